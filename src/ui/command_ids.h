// The wx ids of the menu commands. They are the command numbers, except that wx menu ids stop
// below 0x7FFF: the commands from 32768 up (About, Update FirmWare and the context menu's
// entries) are moved down by 10000 into ids that nothing else uses.
#pragma once

inline constexpr int kHighCommandShift = 10000;

constexpr int WxId(int command) {
  return command >= 0x8000 ? command - kHighCommandShift : command;
}
constexpr int CommandOf(int wxId) {
  return wxId >= 0x8000 - kHighCommandShift && wxId < 0x8000 ? wxId + kHighCommandShift : wxId;
}
