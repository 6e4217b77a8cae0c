// The internal commands: one row each (name, handler, flags, usage text),
// sorted by name and searched by halving. The rows are constant; the SETDOS /I
// disabled marks live beside them.
#include <algorithm>
#include <array>
#include <bitset>
#include <string_view>

#include "core/commands.h"
#include "text/ascii.h"

namespace kesh {
namespace {

// Flags: E expand, R redirect, S escapes, T terminate, G groups, C close batch,
// B batch only; extra: L sets ErrorLevel, P backslash allowed, W whole line.
// Usage texts: "?" stands for "[d:][path]name", "~" for "[d:]pathname" and "#"
// for the colour words (ShowUsage expands them).
// clang-format off
constexpr auto kCommands = std::to_array<CommandEntry>({
    {"?", CmdListCommands, kExpand | kRedirect | kEscapes, 0, ""},
    {"ALIAS", CmdSet, kExpand | kRedirect | kEscapes | kCloseBatch, 0, "[/PR ?] name=value"},
    {"ATTRIB", CmdAttrib, kExpand | kRedirect | kEscapes, kSetsErrorLevel | kBackslashOk, "[/A:-rhsda /DPQS] [+|-AHRS] ?..."},
    {"BEEP", CmdBeep, kExpand | kRedirect | kEscapes | kTerminate, 0, ""},
    {"CALL", CmdCall, kCloseBatch, kBackslashOk, "[/Q] ?"},
    {"CANCEL", CmdQuit, kExpand | kRedirect | kEscapes | kBatchOnly, 0, ""},
    {"CD", CmdCd, kExpand | kRedirect | kEscapes, kSetsErrorLevel | kBackslashOk, ""},
    {"CDD", CmdCdd, kExpand | kRedirect | kEscapes, kSetsErrorLevel | kBackslashOk, "~"},
    {"CHCP", CmdChcp, kExpand | kRedirect | kEscapes | kTerminate, kSetsErrorLevel, ""},
    {"CHDIR", CmdCd, kExpand | kRedirect | kEscapes | kTerminate, kSetsErrorLevel | kBackslashOk, ""},
    {"CLS", CmdCls, kExpand | kRedirect | kEscapes, 0, ""},
    {"COLOR", CmdColor, kExpand | kRedirect | kEscapes, 0, "# [BORDER bc]"},
    {"COPY", CmdCopy, kExpand | kRedirect | kEscapes | kCloseBatch, kSetsErrorLevel | kBackslashOk, "[/A:-rhsda /CHMNPQRSTUV] ?...[/AB] ?[/AB]"},
    {"DATE", CmdDate, kExpand | kRedirect | kEscapes, kSetsErrorLevel, ""},
    {"DEL", CmdDel, kExpand | kRedirect | kEscapes | kCloseBatch, kSetsErrorLevel | kBackslashOk, "[/A:-rhsda /FNPQSTXYZ] ?..."},
    {"DELAY", CmdDelay, kExpand | kRedirect | kEscapes | kTerminate, 0, ""},
    {"DESCRIBE", CmdDescribe, kExpand | kRedirect | kEscapes | kCloseBatch, 0, "?..."},
    {"DETACH", CmdDetach, kEscapes | kCloseBatch, kSetsErrorLevel | kWholeLine, "command"},
    {"DIR", CmdDir, kExpand | kRedirect | kEscapes, kSetsErrorLevel | kBackslashOk, "[/A:-rhsda /O:-deginrsu /T:acw /124BDEFHIJKLMNPRSTUVWZ] ?..."},
    {"DIRS", CmdDirs, kExpand | kRedirect | kEscapes, 0, ""},
    {"DO", CmdDo, kEscapes | kGroups | kBatchOnly, 0, "[repetitor] [WHILE][UNTIL] ...] ... ENDDO"},
    {"DPATH", CmdDpath, kExpand | kRedirect | kEscapes, kBackslashOk, ""},
    {"DRAWBOX", CmdDrawBox, kExpand | kRedirect | kEscapes, 0, "top left bottom right style # [FILL bg] [SHA] [ZOOM]"},
    {"DRAWHLINE", CmdDrawLine, kExpand | kRedirect | kEscapes, 0, "row col len style #"},
    {"DRAWVLINE", CmdDrawLine, kExpand | kRedirect | kEscapes, 0, "row col len style #"},
    {"ECHO", CmdEcho, kExpand | kRedirect | kEscapes, kBackslashOk, ""},
    {"ECHOS", CmdEchos, kExpand | kRedirect | kEscapes, 0, ""},
    {"ENDLOCAL", CmdEndLocal, kExpand | kRedirect | kEscapes | kBatchOnly, 0, ""},
    {"ERASE", CmdDel, kExpand | kRedirect | kEscapes | kCloseBatch, kSetsErrorLevel | kBackslashOk, "[/A:-rhsda /FNPQSTXYZ] ?..."},
    {"ESET", CmdEset, kExpand | kRedirect | kEscapes, 0, "[/A] name..."},
    {"EXCEPT", CmdExcept, kGroups, 0, "(?...) ..."},
    {"EXIT", CmdExit, kExpand | kRedirect | kEscapes, 0, ""},
    {"FFIND", CmdFfind, kExpand | kRedirect | kEscapes, 0, "[/A:-rhsda /O:-acdeginrsu /D[a-z] /BCEKLMNPSV] [/T|X\"text\"] ?..."},
    {"FOR", CmdFor, kGroups | kCloseBatch, 0, "[/A[:-rhsda] /D /H] %var IN (set) DO ... [args]"},
    {"FREE", CmdFree, kExpand | kRedirect | kEscapes | kTerminate, 0, ""},
    {"GLOBAL", CmdGlobal, kGroups, 0, "[/HIPQ] ..."},
    {"GOSUB", CmdGosub, kExpand | kRedirect | kEscapes | kTerminate | kBatchOnly, 0, ""},
    {"GOTO", CmdGoto, kExpand | kRedirect | kEscapes | kBatchOnly, 0, ""},
    {"HELP", CmdHelp, kExpand | kRedirect | kEscapes, 0, ""},
    {"HISTORY", CmdHistory, kExpand | kRedirect | kEscapes | kCloseBatch, 0, "[/AFP /R ?]"},
    {"IF", CmdIf, kGroups, 0, "[NOT] condition ..."},
    {"IFF", CmdIf, kGroups, 0, "[NOT] condition THEN & ... [ELSE[IFF] & ...] ENDIFF"},
    {"INKEY", CmdInput, kExpand | kRedirect | kEscapes, 0, "[/CDPX /K\"mask\" /Wn] [text] %%var"},
    {"INPUT", CmdInput, kExpand | kRedirect | kEscapes, 0, "[/CDENPX /Ln /Wn] [text] %%var"},
    {"KEYBD", CmdKeybd, kExpand | kRedirect | kEscapes | kTerminate, 0, "[/Cn /Nn /Sn]"},
    {"KEYS", CmdKeys, kExpand | kRedirect | kEscapes | kTerminate, 0, "[ON | OFF | LIST]"},
    {"LIST", CmdList, kExpand | kRedirect | kEscapes, 0, "[/A:-rhsda /HSWX] ?..."},
    {"LOADBTM", CmdLoadBtm, kExpand | kRedirect | kEscapes | kTerminate | kBatchOnly, 0, "[ON | OFF]"},
    {"LOG", CmdLog, kExpand | kRedirect | kEscapes, 0, "[/H][ON | OFF | /W ?][text]"},
    {"MD", CmdMd, kExpand | kRedirect | kEscapes, kSetsErrorLevel | kBackslashOk, "[/S] ~..."},
    {"MEMORY", CmdMemory, kExpand | kRedirect | kEscapes, 0, ""},
    {"MKDIR", CmdMd, kExpand | kRedirect | kEscapes, kSetsErrorLevel | kBackslashOk, "[/S] ~..."},
    {"MOVE", CmdMove, kExpand | kRedirect | kEscapes | kCloseBatch, kSetsErrorLevel, "[/A:-rhsda /CDFHMNPQRSTUV] ?[... ?]"},
    {"ON", CmdOn, kGroups | kBatchOnly, 0, "[BREAK | ERROR | ERRORMSG] ..."},
    {"PATH", CmdPath, kExpand | kRedirect | kEscapes, kBackslashOk, ""},
    {"PAUSE", CmdPause, kExpand | kRedirect | kEscapes | kCloseBatch, 0, ""},
    {"POPD", CmdPopd, kExpand | kRedirect | kEscapes, 0, "[*]"},
    {"PROMPT", CmdPrompt, kExpand | kRedirect | kEscapes, kBackslashOk, ""},
    {"PUSHD", CmdPushd, kExpand | kRedirect | kEscapes | kTerminate, kBackslashOk, ""},
    {"QUIT", CmdQuit, kExpand | kRedirect | kEscapes, 0, ""},
    {"RD", CmdRd, kExpand | kRedirect | kEscapes, kSetsErrorLevel | kBackslashOk, "~..."},
    {"REBOOT", CmdReboot, kExpand | kRedirect | kEscapes, 0, "[/SV]"},
    {"REM", CmdRem, kExpand | kRedirect | kEscapes, kBackslashOk, ""},
    {"REN", CmdRen, kExpand | kRedirect | kEscapes | kCloseBatch, kSetsErrorLevel | kBackslashOk, "[/A:-rhsda /NPQST] ?... ?"},
    {"RENAME", CmdRen, kExpand | kRedirect | kEscapes | kCloseBatch, kSetsErrorLevel | kBackslashOk, "[/A:-rhsda /NPQST] ?... ?"},
    {"RETURN", CmdReturn, kExpand | kRedirect | kEscapes | kBatchOnly, 0, ""},
    {"RMDIR", CmdRd, kExpand | kRedirect | kEscapes, kSetsErrorLevel | kBackslashOk, "~..."},
    {"SCREEN", CmdScreen, kExpand | kRedirect | kEscapes, 0, "row col [text]"},
    {"SCRPUT", CmdScrPut, kExpand | kRedirect, 0, "row col # text"},
    {"SELECT", CmdSelect, kGroups, 0, "[/A:-rhsda /DEHILZ /O:-deginrsu] ... (?) ..."},
    {"SET", CmdSet, kExpand | kRedirect | kEscapes, kSetsErrorLevel, "[/PR ?] name=value"},
    {"SETDOS", CmdSetdos, kExpand | kRedirect | kEscapes | kTerminate, 0, ""},
    {"SETLOCAL", CmdSetLocal, kExpand | kRedirect | kEscapes | kBatchOnly, 0, ""},
    {"SHIFT", CmdShift, kExpand | kRedirect | kEscapes | kBatchOnly, 0, ""},
    {"START", CmdStart, kExpand | kEscapes | kCloseBatch, kSetsErrorLevel, ""},
    {"TEE", CmdTee, kExpand | kRedirect | kEscapes | kCloseBatch, 0, "[/A] ?..."},
    {"TEXT", CmdText, kExpand | kRedirect | kEscapes | kBatchOnly, 0, ""},
    {"TIME", CmdTime, kExpand | kRedirect | kEscapes, kSetsErrorLevel, ""},
    {"TIMER", CmdTimer, kExpand | kRedirect | kEscapes, 0, "[/123S]"},
    {"TYPE", CmdType, kExpand | kRedirect | kEscapes | kCloseBatch, kSetsErrorLevel | kBackslashOk, "[/A:-rhsda /LP] ?..."},
    {"UNALIAS", CmdUnset, kExpand | kRedirect | kEscapes, 0, "[/Q] name..."},
    {"UNSET", CmdUnset, kExpand | kRedirect | kEscapes, 0, "[/Q] name..."},
    {"VER", CmdVer, kExpand | kRedirect | kEscapes, 0, "[/R]"},
    {"VERIFY", CmdVerify, kExpand | kRedirect | kEscapes | kTerminate, 0, "[ON | OFF]"},
    {"VOL", CmdVol, kExpand | kRedirect | kEscapes | kTerminate, kSetsErrorLevel, ""},
    {"VSCRPUT", CmdScrPut, kExpand | kRedirect, 0, "row col # text"},
    {"WINDOW", CmdWindow, kExpand | kRedirect | kEscapes, kSetsErrorLevel, "MIN | MAX | POS=lx,ly,lcx,lcy | RESTORE | \"title\""},
    {"Y", CmdY, kExpand | kRedirect | kEscapes | kCloseBatch, 0, ""},
});
// clang-format on

constexpr std::size_t kLongestName = 9;

// Runs at compile time and proves what FindCommandByName takes for granted. The first loop checks
// the spelling of each name, the second the order of neighbours. With a row out of place the
// halving could turn to the wrong side and miss a command that is in the table.
constexpr bool RowsAreSorted() {
  for (const CommandEntry& row : kCommands) {
    const std::string_view name = row.name;
    // Only lower-case letters are refused, not everything outside A to Z, so the row "?" passes. A
    // name with a lower-case letter could never match, because the searched word is upper-cased
    // first; one longer than the limit could not either, because such words are turned away before
    // the search.
    if (name.empty() || name.size() > kLongestName ||
        std::any_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
      return false;
  }
  // Comparing neighbours is enough, as the order carries over from row to row. The test is strict,
  // so a duplicate name fails as well. A name that begins another comes first: "ECHO" before
  // "ECHOS", "IF" before "IFF".
  for (std::size_t i = 1; i < kCommands.size(); ++i)
    if (!(std::string_view(kCommands[i - 1].name) < std::string_view(kCommands[i].name))) return false;
  return true;
}
// A new command goes in at its sorted place or the build stops here. One with more than nine
// characters needs a larger kLongestName, which also sizes the buffer of the search; DRAWHLINE and
// DRAWVLINE use the nine in full.
static_assert(RowsAreSorted(), "command names are upper case, at most nine letters, and sorted");

// One bit for each row, at the same index as the row. All bits start clear, so every command
// starts enabled, and the marks last for the life of the process. Adding a row shifts the indexes
// after it, so an index has meaning only within one build.
std::bitset<kCommands.size()> gDisabled;

}  // namespace

// The span covers the constant table and stays valid for the whole run. A position in it is the
// index that CommandDisabled and SetCommandDisabled take. Disabled commands are included, so a
// caller that wants to leave them out has to ask for each mark.
std::span<const CommandEntry> Commands() { return kCommands; }

// The index has to be that of a row. The -1 of a failed search becomes a huge value in the cast,
// and test then throws std::out_of_range, so callers check for a negative index first.
bool CommandDisabled(int index) { return gDisabled.test(static_cast<std::size_t>(index)); }

// The same range rule holds as for CommandDisabled, since set throws as well. Setting a mark that
// is already set, or clearing a clear one, changes nothing.
void SetCommandDisabled(int index, bool disabled) { gDisabled.set(static_cast<std::size_t>(index), disabled); }

// Returns the row's index, or -1 when no name is equal to the whole word; beginnings of names do
// not count. The disabled mark is not looked at here, so whoever runs the command has to check it.
int FindCommandByName(std::string_view name) {
  // Every command name is upper case and at most nine letters: the word is
  // upper-cased once, then the halving compares plain bytes.
  if (name.empty() || name.size() > kLongestName || name.find('\0') != std::string_view::npos) return -1;
  // Exactly nine bytes, with no place for a NUL after a nine-letter word, which is why the length
  // is kept beside it. The length test above is what keeps the transform within the array.
  std::array<char, kLongestName> upper{};
  std::transform(name.begin(), name.end(), upper.begin(), UpperAscii);
  const std::size_t length = name.size();
  // The table's names end with a NUL; the word ends at its length.
  const auto compare = [&](const char* entry) {
    // The loop needs no bound: past its length the word reads as NUL, and there the entry either
    // ends too or differs. An entry that ends first differs at its own NUL, so nothing behind it
    // is read. This relies on words with a NUL inside being refused above: "CD", a NUL and "X"
    // would otherwise match CD.
    for (std::size_t i = 0;; ++i) {
      // Bytes are compared unsigned, the way string_view orders them in RowsAreSorted. With a
      // signed char, a byte above 127 in the word would sort before the letters and disagree with
      // the table's order.
      const auto w = static_cast<unsigned char>(i < length ? upper[i] : '\0');
      const auto e = static_cast<unsigned char>(entry[i]);
      // A word that is only the start of a name sorts before it: "ECH" against "ECHO" compares NUL
      // with "O" and gives -1.
      if (w != e) return w < e ? -1 : 1;
      if (w == 0) return 0;
    }
  };
  // The rows still possible are lo up to but not including hi. With the 88 rows here, "dir" tries
  // 44 (KEYBD), 22 (DRAWBOX), 11 (COLOR), 17 (DETACH), 20 (DO), 19 (DIRS) and finds 18 (DIR);
  // seven tries are the most a search takes.
  std::size_t lo = 0, hi = kCommands.size();
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    const int c = compare(kCommands[mid].name);
    if (c == 0) return static_cast<int>(mid);
    // Either way the row just tried is left out, so the range shrinks on each turn and the loop
    // ends for a word that is not in the table.
    if (c < 0)
      hi = mid;
    else
      lo = mid + 1;
  }
  return -1;
}

// An empty result has two meanings: the name is unknown, or the command has no usage text, as with
// CLS. The text comes back as it stands in the table, with its "?", "~" and "#" marks not yet
// expanded. Two names for one handler can have different texts, as DEL and ERASE do.
std::string_view UsageText(std::string_view commandName) {
  const int index = FindCommandByName(commandName);
  // The negative index is ruled out before the cast, which would otherwise turn -1 into an index
  // far past the table.
  return index < 0 ? std::string_view() : kCommands[static_cast<std::size_t>(index)].usage;
}

}  // namespace kesh
