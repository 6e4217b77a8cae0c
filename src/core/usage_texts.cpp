// The usage texts of the internal commands. ShowUsage expands "?" to
// "[d:][path]name", "~" to "[d:]pathname" and "#" to the colour words.
#include <algorithm>
#include <array>
#include <string_view>

#include "core/messages.h"
#include "text/ascii.h"

namespace kesh {
namespace {

// Keeps the usage text of each listed command and finds it by name. The entries form a sorted
// table built at compile time, and UsageText searches it by halving, without regard to case. The
// texts are templates with placeholder characters, returned here unexpanded. Two names for one
// command, such as DEL and ERASE, have an entry each, so a change to one must be made to the other
// too.
struct Usage {
  std::string_view name;
  std::string_view text;
};

// Sorted by name so that it can be searched by halving.
constexpr std::array kUsages = {
    Usage{"ALIAS", "[/PR ?] name=value"},
    Usage{"ATTRIB", "[/A:-rhsda /DPQS] [+|-AHRS] ?..."},
    Usage{"CALL", "[/Q] ?"},
    Usage{"CDD", "~"},
    Usage{"COLOR", "# [BORDER bc]"},
    Usage{"COPY", "[/A:-rhsda /CHMNPQRSTUV] ?...[/AB] ?[/AB]"},
    Usage{"DEL", "[/A:-rhsda /FNPQSTXYZ] ?..."},
    Usage{"DESCRIBE", "?..."},
    Usage{"DETACH", "command"},
    Usage{"DIR", "[/A:-rhsda /O:-deginrsu /T:acw /124BDEFHIJKLMNPRSTUVWZ] ?..."},
    Usage{"DO", "[repetitor] [WHILE][UNTIL] ...] ... ENDDO"},
    Usage{"DRAWBOX", "top left bottom right style # [FILL bg] [SHA] [ZOOM]"},
    Usage{"DRAWHLINE", "row col len style #"},
    Usage{"DRAWVLINE", "row col len style #"},
    Usage{"ERASE", "[/A:-rhsda /FNPQSTXYZ] ?..."},
    Usage{"ESET", "[/A] name..."},
    Usage{"EXCEPT", "(?...) ..."},
    Usage{"FFIND", "[/A:-rhsda /O:-acdeginrsu /D[a-z] /BCEKLMNPSV] [/T|X\"text\"] ?..."},
    Usage{"FOR", "[/A[:-rhsda] /D /H] %var IN (set) DO ... [args]"},
    Usage{"GLOBAL", "[/HIPQ] ..."},
    Usage{"HISTORY", "[/AFP /R ?]"},
    Usage{"IF", "[NOT] condition ..."},
    Usage{"IFF", "[NOT] condition THEN & ... [ELSE[IFF] & ...] ENDIFF"},
    Usage{"INKEY", "[/CDPX /K\"mask\" /Wn] [text] %%var"},
    Usage{"INPUT", "[/CDENPX /Ln /Wn] [text] %%var"},
    Usage{"KEYBD", "[/Cn /Nn /Sn]"},
    Usage{"KEYS", "[ON | OFF | LIST]"},
    Usage{"LIST", "[/A:-rhsda /HSWX] ?..."},
    Usage{"LOADBTM", "[ON | OFF]"},
    Usage{"LOG", "[/H][ON | OFF | /W ?][text]"},
    Usage{"MD", "[/S] ~..."},
    Usage{"MKDIR", "[/S] ~..."},
    Usage{"MOVE", "[/A:-rhsda /CDFHMNPQRSTUV] ?[... ?]"},
    Usage{"ON", "[BREAK | ERROR | ERRORMSG] ..."},
    Usage{"POPD", "[*]"},
    Usage{"RD", "~..."},
    Usage{"REBOOT", "[/SV]"},
    Usage{"REN", "[/A:-rhsda /NPQST] ?... ?"},
    Usage{"RENAME", "[/A:-rhsda /NPQST] ?... ?"},
    Usage{"RMDIR", "~..."},
    Usage{"SCREEN", "row col [text]"},
    Usage{"SCRPUT", "row col # text"},
    Usage{"SELECT", "[/A:-rhsda /DEHILZ /O:-deginrsu] ... (?) ..."},
    Usage{"SET", "[/PR ?] name=value"},
    Usage{"TEE", "[/A] ?..."},
    Usage{"TIMER", "[/123S]"},
    Usage{"TYPE", "[/A:-rhsda /LP] ?..."},
    Usage{"UNALIAS", "[/Q] name..."},
    Usage{"UNSET", "[/Q] name..."},
    Usage{"VER", "[/R]"},
    Usage{"VERIFY", "[ON | OFF]"},
    Usage{"VSCRPUT", "row col # text"},
    Usage{"WINDOW", "MIN | MAX | POS=lx,ly,lcx,lcy | RESTORE | \"title\""},
};

// A new entry in the wrong place stops the build here; otherwise the search could miss names that
// are in the table. Equal neighbours pass this check, and the search would then find only the
// first of them.
static_assert(std::is_sorted(kUsages.begin(), kUsages.end(),
                             [](const Usage& a, const Usage& b) { return a.name < b.name; }));

// The search must order names as the table does. The check above compares plain characters, which
// agrees with this folded order as long as table names are written in capitals.
bool LessIgnoringCase(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return UpperAscii(x) < UpperAscii(y); });
}

}  // namespace

// Gives an empty view for a name without an entry. The view returned points into a string literal,
// so it stays valid for the life of the process.
std::string_view UsageText(std::string_view commandName) {
  const auto it = std::lower_bound(kUsages.begin(), kUsages.end(), commandName,
                                   [](const Usage& u, std::string_view n) { return LessIgnoringCase(u.name, n); });
  // The search stops at the first entry not below the name, which need not be equal to it. "DI"
  // stops at "DIR", and since "DI" sorts before "DIR" the result is empty; "dir" stops there too,
  // sorts neither before nor after it, and gets its text.
  if (it == kUsages.end() || LessIgnoringCase(commandName, it->name)) return {};
  return it->text;
}

}  // namespace kesh
