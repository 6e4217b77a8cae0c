// The internal-variable table and its lookup. The names are kept in the order
// the shell has always listed them; lookups try them in that order.
#include "expand/internal_vars.h"

#include "core/shell.h"
#include "expand/internal_vars_impl.h"
#include "text/ascii.h"

namespace kesh {
namespace {

using namespace internal_vars;
using Getter = Value (*)();

// Selects how GetInternalVariable answers: by calling a getter, by copying a fixed text, or with
// nothing. A Reserved name stays in the table but looks to the caller like a name that does not
// exist.
enum class Kind { Computed, Constant, Reserved };

// One table row. The kind tells which of the last two fields counts: get is null except for
// Computed, and constant is empty except for Constant, so neither may be used before kind is
// examined.
struct InternalVariable {
  std::string_view name;  // without the leading "_"
  Kind kind;
  Getter get;
  std::string_view constant;
};

// Rows are built through these three helpers so that the kind and the filled field agree; the
// lookup calls get for a Computed row without testing it for null.
constexpr InternalVariable Computed(std::string_view name, Getter get) { return {name, Kind::Computed, get, {}}; }
constexpr InternalVariable Constant(std::string_view name, std::string_view value) {
  return {name, Kind::Constant, nullptr, value};
}
constexpr InternalVariable Reserved(std::string_view name) { return {name, Kind::Reserved, nullptr, {}}; }

// Names stand without their underscore, so the row "?" answers to "_?"; a bare "?" is handled
// before the table is searched. The size is written out and must change along with the rows.
constexpr std::array<InternalVariable, 63> kInternalVariables = {{
    Computed("kver", Version),
    Computed("?", LastResult),
    Reserved("alias"),
    Constant("ansi", "1"),
    Reserved("apmac"),
    Reserved("apmbatt"),
    Reserved("apmlife"),
    Computed("batch", BatchLevel),
    Computed("batchline", BatchLine),
    Computed("batchname", BatchName),
    Computed("bg", Background),
    Computed("boot", BootDrive),
    Computed("ci", CursorInsert),
    Computed("co", CursorOverstrike),
    Computed("codepage", CodePage),
    Computed("column", CursorColumn),
    Computed("columns", ScreenColumnCount),
    Computed("country", CountryCode),
    Computed("cpu", Processor),
    Computed("cwd", WorkingDirectory),
    Computed("cwds", WorkingDirectorySlash),
    Computed("cwp", WorkingPath),
    Computed("cwps", WorkingPathSlash),
    Computed("date", Date),
    Computed("day", Day),
    Computed("disk", CurrentDisk),
    Computed("dname", DescriptionFile),
    Computed("dos", OsName),
    Computed("dosver", OsVersion),
    Computed("dow", DayOfWeek),
    Computed("doy", DayOfYearValue),
    Reserved("dpmi"),
    Reserved("dv"),
    Reserved("env"),
    Computed("fg", Foreground),
    Computed("hlogfile", HistoryLogFile),
    Computed("hour", Hour),
    Computed("kbhit", KeyWaiting),
    Reserved("kstack"),
    Computed("lastdisk", LastDisk),
    Computed("logfile", CommandLogFile),
    Computed("minute", Minute),
    Computed("monitor", Monitor),
    Computed("month", Month),
    Constant("mouse", "1"),
    Computed("ndp", Coprocessor),
    Computed("pid", ProcessId),
    Computed("pipe", OutputIsPipe),
    Computed("row", CursorRow),
    Computed("rows", ScreenRowCount),
    Computed("second", Second),
    Computed("shell", ShellLevel),
    Reserved("swapping"),
    Computed("syserr", SystemError),
    Computed("time", Time),
    Computed("transient", Transient),
    Computed("video", Video),
    Constant("win", "0"),
    Computed("wintitle", WindowTitle),
    Computed("year", Year),
    Computed("ppid", ParentProcessId),
    Computed("sid", SessionId),
    Computed("ptype", ProcessType),
}};

// The lookup stops at the first match, so a second row with the same name could never be reached.
// Names are compared without regard to case, exactly as the lookup compares them.
constexpr bool NamesAreDistinct() {
  for (std::size_t i = 0; i < kInternalVariables.size(); ++i)
    for (std::size_t j = i + 1; j < kInternalVariables.size(); ++j)
      if (EqualNoCase(kInternalVariables[i].name, kInternalVariables[j].name)) return false;
  return true;
}

constexpr int CountReserved() {
  int n = 0;
  // The comparison adds 1 for a reserved row and 0 for others.
  for (const InternalVariable& v : kInternalVariables) n += v.kind == Kind::Reserved;
  return n;
}

static_assert(NamesAreDistinct());
// Giving a reserved name a value, or reserving another one, breaks the build until this number is
// changed too.
static_assert(CountReserved() == 9);
// Pins both ends of the order. A missing row would also show here, because the array's last name
// would then be empty.
static_assert(kInternalVariables.front().name == "kver" && kInternalVariables.back().name == "ptype");

}  // namespace

// Returns nothing for an unknown or reserved name, which differs from a known variable whose value
// is an empty string.
std::optional<std::string> GetInternalVariable(std::string_view name) {
  if (name == "?") {
    // Shows the low 16 bits as an unsigned number, so an error level of -1 reads as 65535.
    return std::to_string(static_cast<unsigned>(TheShell().errorLevel) & 0xFFFFu);
  }
  // The underscore is required: "cwd" finds nothing here, while "_cwd" and "_CWD" reach the same
  // row. A lone "_" leaves an empty name, which matches no row.
  if (name.empty() || name.front() != '_') return std::nullopt;
  name.remove_prefix(1);
  for (const InternalVariable& variable : kInternalVariables) {
    if (!EqualNoCase(variable.name, name)) continue;
    switch (variable.kind) {
      // The getter runs on each lookup and nothing is kept here, so values such as the time are
      // current at every use.
      case Kind::Computed: return variable.get();
      case Kind::Constant: return std::string(variable.constant);
      case Kind::Reserved: return std::nullopt;
    }
    // Each kind returns from its own case, so this is reached only by a value outside the three.
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace kesh
