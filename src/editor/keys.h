// Key codes of the editing functions: each function's code is the key code of
// its default key, which is what MapKey returns for a substituted key.
#pragma once

namespace kesh::keys {

inline constexpr int kExtended = 256;
inline constexpr int kNormalBit = 0x8000;

inline constexpr int kBackspace = 8, kTab = 9, kCtrlEnter = 10, kCtrlK = 11, kCtrlL = 12, kEnter = 13;
inline constexpr int kCtrlD = 4, kCtrlE = 5, kCtrlR = 18, kEsc = 27, kCtrlBksp = 127, kAlt255 = 255;
inline constexpr int kF1 = kExtended + 59, kF3 = kExtended + 61, kF7 = kExtended + 65, kF8 = kExtended + 66,
                     kF9 = kExtended + 67, kF10 = kExtended + 68;
inline constexpr int kHome = kExtended + 71, kUp = kExtended + 72, kPgUp = kExtended + 73, kLeft = kExtended + 75,
                     kRight = kExtended + 77, kEnd = kExtended + 79, kDown = kExtended + 80, kPgDn = kExtended + 81,
                     kIns = kExtended + 82, kDel = kExtended + 83;
inline constexpr int kShiftTab = kExtended + 15, kCtrlLeft = kExtended + 115, kCtrlRight = kExtended + 116,
                     kCtrlEnd = kExtended + 117, kCtrlPgDn = kExtended + 118, kCtrlHome = kExtended + 119,
                     kCtrlPgUp = kExtended + 132, kCtrlTab = kExtended + 148;

// KeyMap contexts.
inline constexpr unsigned kAllInput = 0x0200, kCommandLine = 0x0400, kPopupWindow = 0x0800, kListViewer = 0x1000;

}  // namespace kesh::keys
