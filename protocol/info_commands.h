#pragma once
// INFO, ABOUT and CONFIG: the commands that do not touch the game. All are allowed in
// every protocol state.
#include <array>
#include <string>
#include <string_view>

#include "protocol/channel.h"
#include "protocol/settings.h"

namespace vireo {

struct AboutPair {
  std::string_view key;
  std::string_view value;
};

/// The engine's description, in the order of the ABOUT line.
extern const std::array<AboutPair, 7> AboutTable;

/// The ABOUT line: key="value" pairs joined by ", ".
std::string aboutLine();

/// INFO key value: reads both tokens (always both), then the end of the line, and applies
/// the setting when all three succeeded. Its only replies are the channel's error lines.
void handleInfo(ProtocolChannel& channel, EngineSettings& settings);
/// ABOUT: the description line, if the word ends the line.
void handleAbout(ProtocolChannel& channel);
/// CONFIG: accepted without a reply, if the word ends the line.
void handleConfig(ProtocolChannel& channel);

}  // namespace vireo
