#include "protocol/info_commands.h"

#include "config/config.h"

#ifndef VIREO_EMAIL
#error "VIREO_EMAIL (the contact address shown by ABOUT) is set by the build"
#endif
// The project's version, from project() in CMakeLists.txt. ABOUT must show version "8"
// exactly (the protocol tests pin it), so the project version is a bare major number.
#ifndef VIREO_VERSION
#error "VIREO_VERSION (the version shown by ABOUT) is set by the build"
#endif

namespace vireo {

// __DATE__ is "Mmm dd yyyy" with the day padded by a blank, __TIME__ is "hh:mm:ss".
const std::array<AboutPair, 7> AboutTable{{
    {"name", "Vireo"},
    {"author", "Ferrowan"},
    {"country", "Czech Republic"},
    {"email", VIREO_EMAIL},
    {"version", VIREO_VERSION},
    {"build-date", __DATE__ " " __TIME__},
    {"target-rule", TargetRuleName},
}};

std::string aboutLine() {
  std::string line;
  for (const AboutPair& pair : AboutTable) {
    if (!line.empty()) line += ", ";
    line.append(pair.key).append("=\"").append(pair.value).append("\"");
  }
  return line;
}

void handleInfo(ProtocolChannel& channel, EngineSettings& settings) {
  const std::string key = channel.readToken();
  const std::string value = channel.readToken();
  if (!channel.expectEndOfLine()) return;
  if (!key.empty() && !value.empty()) applySetting(settings, key, value);
}

void handleAbout(ProtocolChannel& channel) {
  if (!channel.expectEndOfLine()) return;
  channel.replyLine(aboutLine());
}

void handleConfig(ProtocolChannel& channel) { channel.expectEndOfLine(); }

}  // namespace vireo
