#pragma once
// The command loop lives in protocol/ beside its handlers; this header only forwards to it,
// for the browser entry, which still includes it by this name.
#include "protocol/command_loop.h"
