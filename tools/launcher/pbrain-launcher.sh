#!/bin/sh
exec "$(CDPATH='' cd -- "$(dirname -- "$0")" && pwd -P)/$(basename -- "$0" .sh)" "$@"
