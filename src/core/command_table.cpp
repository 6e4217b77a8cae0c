// The internal commands, sorted by name and searched by halving.
#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "core/commands.h"
#include "text/ascii.h"

namespace kesh {
namespace {

constexpr int CompareNames(std::string_view a, std::string_view b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    const char x = UpperAscii(a[i]), y = UpperAscii(b[i]);
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

constexpr std::uint8_t F(int f) { return static_cast<std::uint8_t>(f); }

// Flags: E expand, R redirect, S escapes, T terminate, G groups, C close batch,
// B batch only; extra: L sets ErrorLevel, P backslash allowed, W whole line.
#define ROW(name, handler, flags, extra) \
  CommandEntry { name, handler, F(flags), F(extra) }
std::array<CommandEntry, kCommandCount> table = {{
    ROW("?", CmdListCommands, kExpand | kRedirect | kEscapes, 0),
    ROW("ALIAS", CmdSet, kExpand | kRedirect | kEscapes | kCloseBatch, 0),
    ROW("ATTRIB", CmdAttrib, kExpand | kRedirect | kEscapes, kSetsErrorLevel | kBackslashOk),
    ROW("BEEP", CmdBeep, kExpand | kRedirect | kEscapes | kTerminate, 0),
    ROW("CALL", CmdCall, kCloseBatch, kBackslashOk),
    ROW("CANCEL", CmdQuit, kExpand | kRedirect | kEscapes | kBatchOnly, 0),
    ROW("CD", CmdCd, kExpand | kRedirect | kEscapes, kSetsErrorLevel | kBackslashOk),
    ROW("CDD", CmdCdd, kExpand | kRedirect | kEscapes, kSetsErrorLevel | kBackslashOk),
    ROW("CHCP", CmdChcp, kExpand | kRedirect | kEscapes | kTerminate, kSetsErrorLevel),
    ROW("CHDIR", CmdCd, kExpand | kRedirect | kEscapes | kTerminate, kSetsErrorLevel | kBackslashOk),
    ROW("CLS", CmdCls, kExpand | kRedirect | kEscapes, 0),
    ROW("COLOR", CmdColor, kExpand | kRedirect | kEscapes, 0),
    ROW("COPY", CmdCopy, kExpand | kRedirect | kEscapes | kCloseBatch, kSetsErrorLevel | kBackslashOk),
    ROW("DATE", CmdDate, kExpand | kRedirect | kEscapes, kSetsErrorLevel),
    ROW("DEL", CmdDel, kExpand | kRedirect | kEscapes | kCloseBatch, kSetsErrorLevel | kBackslashOk),
    ROW("DELAY", CmdDelay, kExpand | kRedirect | kEscapes | kTerminate, 0),
    ROW("DESCRIBE", CmdDescribe, kExpand | kRedirect | kEscapes | kCloseBatch, 0),
    ROW("DETACH", CmdDetach, kEscapes | kCloseBatch, kSetsErrorLevel | kWholeLine),
    ROW("DIR", CmdDir, kExpand | kRedirect | kEscapes, kSetsErrorLevel | kBackslashOk),
    ROW("DIRS", CmdDirs, kExpand | kRedirect | kEscapes, 0),
    ROW("DO", CmdDo, kEscapes | kGroups | kBatchOnly, 0),
    ROW("DPATH", CmdDpath, kExpand | kRedirect | kEscapes, kBackslashOk),
    ROW("DRAWBOX", CmdDrawBox, kExpand | kRedirect | kEscapes, 0),
    ROW("DRAWHLINE", CmdDrawLine, kExpand | kRedirect | kEscapes, 0),
    ROW("DRAWVLINE", CmdDrawLine, kExpand | kRedirect | kEscapes, 0),
    ROW("ECHO", CmdEcho, kExpand | kRedirect | kEscapes, kBackslashOk),
    ROW("ECHOS", CmdEchos, kExpand | kRedirect | kEscapes, 0),
    ROW("ENDLOCAL", CmdEndLocal, kExpand | kRedirect | kEscapes | kBatchOnly, 0),
    ROW("ERASE", CmdDel, kExpand | kRedirect | kEscapes | kCloseBatch, kSetsErrorLevel | kBackslashOk),
    ROW("ESET", CmdEset, kExpand | kRedirect | kEscapes, 0),
    ROW("EXCEPT", CmdExcept, kGroups, 0),
    ROW("EXIT", CmdExit, kExpand | kRedirect | kEscapes, 0),
    ROW("FFIND", CmdFfind, kExpand | kRedirect | kEscapes, 0),
    ROW("FOR", CmdFor, kGroups | kCloseBatch, 0),
    ROW("FREE", CmdFree, kExpand | kRedirect | kEscapes | kTerminate, 0),
    ROW("GLOBAL", CmdGlobal, kGroups, 0),
    ROW("GOSUB", CmdGosub, kExpand | kRedirect | kEscapes | kTerminate | kBatchOnly, 0),
    ROW("GOTO", CmdGoto, kExpand | kRedirect | kEscapes | kBatchOnly, 0),
    ROW("HELP", CmdHelp, kExpand | kRedirect | kEscapes, 0),
    ROW("HISTORY", CmdHistory, kExpand | kRedirect | kEscapes | kCloseBatch, 0),
    ROW("IF", CmdIf, kGroups, 0),
    ROW("IFF", CmdIf, kGroups, 0),
    ROW("INKEY", CmdInput, kExpand | kRedirect | kEscapes, 0),
    ROW("INPUT", CmdInput, kExpand | kRedirect | kEscapes, 0),
    ROW("KEYBD", CmdKeybd, kExpand | kRedirect | kEscapes | kTerminate, 0),
    ROW("KEYS", CmdKeys, kExpand | kRedirect | kEscapes | kTerminate, 0),
    ROW("LIST", CmdList, kExpand | kRedirect | kEscapes, 0),
    ROW("LOADBTM", CmdLoadBtm, kExpand | kRedirect | kEscapes | kTerminate | kBatchOnly, 0),
    ROW("LOG", CmdLog, kExpand | kRedirect | kEscapes, 0),
    ROW("MD", CmdMd, kExpand | kRedirect | kEscapes, kSetsErrorLevel | kBackslashOk),
    ROW("MEMORY", CmdMemory, kExpand | kRedirect | kEscapes, 0),
    ROW("MKDIR", CmdMd, kExpand | kRedirect | kEscapes, kSetsErrorLevel | kBackslashOk),
    ROW("MOVE", CmdMove, kExpand | kRedirect | kEscapes | kCloseBatch, kSetsErrorLevel),
    ROW("ON", CmdOn, kGroups | kBatchOnly, 0),
    ROW("PATH", CmdPath, kExpand | kRedirect | kEscapes, kBackslashOk),
    ROW("PAUSE", CmdPause, kExpand | kRedirect | kEscapes | kCloseBatch, 0),
    ROW("POPD", CmdPopd, kExpand | kRedirect | kEscapes, 0),
    ROW("PROMPT", CmdPrompt, kExpand | kRedirect | kEscapes, kBackslashOk),
    ROW("PUSHD", CmdPushd, kExpand | kRedirect | kEscapes | kTerminate, kBackslashOk),
    ROW("QUIT", CmdQuit, kExpand | kRedirect | kEscapes, 0),
    ROW("RD", CmdRd, kExpand | kRedirect | kEscapes, kSetsErrorLevel | kBackslashOk),
    ROW("REBOOT", CmdReboot, kExpand | kRedirect | kEscapes, 0),
    ROW("REM", CmdRem, kExpand | kRedirect | kEscapes, kBackslashOk),
    ROW("REN", CmdRen, kExpand | kRedirect | kEscapes | kCloseBatch, kSetsErrorLevel | kBackslashOk),
    ROW("RENAME", CmdRen, kExpand | kRedirect | kEscapes | kCloseBatch, kSetsErrorLevel | kBackslashOk),
    ROW("RETURN", CmdReturn, kExpand | kRedirect | kEscapes | kBatchOnly, 0),
    ROW("RMDIR", CmdRd, kExpand | kRedirect | kEscapes, kSetsErrorLevel | kBackslashOk),
    ROW("SCREEN", CmdScreen, kExpand | kRedirect | kEscapes, 0),
    ROW("SCRPUT", CmdScrPut, kExpand | kRedirect, 0),
    ROW("SELECT", CmdSelect, kGroups, 0),
    ROW("SET", CmdSet, kExpand | kRedirect | kEscapes, kSetsErrorLevel),
    ROW("SETDOS", CmdSetdos, kExpand | kRedirect | kEscapes | kTerminate, 0),
    ROW("SETLOCAL", CmdSetLocal, kExpand | kRedirect | kEscapes | kBatchOnly, 0),
    ROW("SHIFT", CmdShift, kExpand | kRedirect | kEscapes | kBatchOnly, 0),
    ROW("START", CmdStart, kExpand | kEscapes | kCloseBatch, kSetsErrorLevel),
    ROW("TEE", CmdTee, kExpand | kRedirect | kEscapes | kCloseBatch, 0),
    ROW("TEXT", CmdText, kExpand | kRedirect | kEscapes | kBatchOnly, 0),
    ROW("TIME", CmdTime, kExpand | kRedirect | kEscapes, kSetsErrorLevel),
    ROW("TIMER", CmdTimer, kExpand | kRedirect | kEscapes, 0),
    ROW("TYPE", CmdType, kExpand | kRedirect | kEscapes | kCloseBatch, kSetsErrorLevel | kBackslashOk),
    ROW("UNALIAS", CmdUnset, kExpand | kRedirect | kEscapes, 0),
    ROW("UNSET", CmdUnset, kExpand | kRedirect | kEscapes, 0),
    ROW("VER", CmdVer, kExpand | kRedirect | kEscapes, 0),
    ROW("VERIFY", CmdVerify, kExpand | kRedirect | kEscapes | kTerminate, 0),
    ROW("VOL", CmdVol, kExpand | kRedirect | kEscapes | kTerminate, kSetsErrorLevel),
    ROW("VSCRPUT", CmdScrPut, kExpand | kRedirect, 0),
    ROW("WINDOW", CmdWindow, kExpand | kRedirect | kEscapes, kSetsErrorLevel),
    ROW("Y", CmdY, kExpand | kRedirect | kEscapes | kCloseBatch, 0),
}};
#undef ROW

constexpr bool TableIsSorted() {
  constexpr const char* names[] = {
      "?",       "ALIAS",  "ATTRIB",   "BEEP",      "CALL",      "CANCEL",  "CD",       "CDD",      "CHCP",   "CHDIR",
      "CLS",     "COLOR",  "COPY",     "DATE",      "DEL",       "DELAY",   "DESCRIBE", "DETACH",   "DIR",    "DIRS",
      "DO",      "DPATH",  "DRAWBOX",  "DRAWHLINE", "DRAWVLINE", "ECHO",    "ECHOS",    "ENDLOCAL", "ERASE",  "ESET",
      "EXCEPT",  "EXIT",   "FFIND",    "FOR",       "FREE",      "GLOBAL",  "GOSUB",    "GOTO",     "HELP",   "HISTORY",
      "IF",      "IFF",    "INKEY",    "INPUT",     "KEYBD",     "KEYS",    "LIST",     "LOADBTM",  "LOG",    "MD",
      "MEMORY",  "MKDIR",  "MOVE",     "ON",        "PATH",      "PAUSE",   "POPD",     "PROMPT",   "PUSHD",  "QUIT",
      "RD",      "REBOOT", "REM",      "REN",       "RENAME",    "RETURN",  "RMDIR",    "SCREEN",   "SCRPUT", "SELECT",
      "SET",     "SETDOS", "SETLOCAL", "SHIFT",     "START",     "TEE",     "TEXT",     "TIME",     "TIMER",  "TYPE",
      "UNALIAS", "UNSET",  "VER",      "VERIFY",    "VOL",       "VSCRPUT", "WINDOW",   "Y"};
  static_assert(std::size(names) == kCommandCount, "the command table has 88 entries");
  for (std::string_view name : names)
    if (name.size() > 9 || std::any_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
      return false;
  for (std::size_t i = 1; i < std::size(names); ++i)
    if (CompareNames(names[i - 1], names[i]) >= 0) return false;
  return true;
}
static_assert(TableIsSorted(), "the command table must stay sorted by name");

}  // namespace

CommandEntry* CommandTable() { return table.data(); }

int FindCommandByName(std::string_view name) {
  // Every command name is upper case and at most nine letters: the word is
  // upper-cased once, then the halving compares plain bytes.
  constexpr std::size_t kLongestName = 9;
  if (name.empty() || name.size() > kLongestName || name.find('\0') != std::string_view::npos) return -1;
  std::array<char, kLongestName> upper{};
  std::transform(name.begin(), name.end(), upper.begin(), UpperAscii);
  const std::size_t length = name.size();
  // The table's names end with a NUL; the word ends at its length.
  const auto compare = [&](const char* entry) {
    for (std::size_t i = 0;; ++i) {
      const auto w = static_cast<unsigned char>(i < length ? upper[i] : '\0');
      const auto e = static_cast<unsigned char>(entry[i]);
      if (w != e) return w < e ? -1 : 1;
      if (w == 0) return 0;
    }
  };
  std::size_t lo = 0, hi = table.size();
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    const int c = compare(table[mid].name);
    if (c == 0) return static_cast<int>(mid);
    if (c < 0)
      hi = mid;
    else
      lo = mid + 1;
  }
  return -1;
}

}  // namespace kesh
