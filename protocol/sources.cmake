set(VIREO_PROTOCOL_SOURCES
  protocol/channel.cpp
  protocol/decimal.cpp
  protocol/game_commands.cpp
  protocol/info_commands.cpp
  protocol/move_request.cpp
  protocol/settings.cpp
  protocol/startup.cpp)
