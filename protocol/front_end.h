#pragma once
// The program-wide objects of the front end, one of each, created by the program entry and
// alive until it returns.
#include <iosfwd>

#include "position/position.h"
#include "protocol/channel.h"
#include "protocol/game_record.h"
#include "protocol/settings.h"
#include "search/control.h"

namespace vireo {

struct FrontEnd {
  FrontEnd(std::istream& input, std::ostream& output,
           LineEnds lineEnds = LineEnds::DropCarriageReturn)
      : channel(input, output, lineEnds) {}

  ProtocolChannel channel;
  GameRecord record;
  EngineSettings settings;
  Position position;  ///< the engine's position, reloaded by every move request
  /// Told of every move request's search when set (the browser's reports); the console
  /// programs leave it unset.
  SearchObserver* observer = nullptr;
};

}  // namespace vireo
