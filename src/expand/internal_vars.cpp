// The internal-variable table and its lookup. The names are kept in the order
// the shell has always listed them; lookups try them in that order.
#include "expand/internal_vars.h"

#include "core/shell.h"
#include "expand/internal_vars_impl.h"

namespace kesh {
namespace {

using namespace internal_vars;
using Getter = Value (*)();

struct InternalVariable {
  std::string_view name;   // without the leading "_"
  Getter get;              // nullptr: a constant, or reserved when constant is empty
  std::string_view constant;
};

constexpr InternalVariable Reserved(std::string_view name) { return {name, nullptr, {}}; }

constexpr std::array<InternalVariable, 63> kInternalVariables = {{
    {"kver", Version, {}},          {"?", LastResult, {}},           Reserved("alias"),
    {"ansi", nullptr, "1"},         Reserved("apmac"),               Reserved("apmbatt"),
    Reserved("apmlife"),            {"batch", BatchLevel, {}},       {"batchline", BatchLine, {}},
    {"batchname", BatchName, {}},   {"bg", Background, {}},          {"boot", BootDrive, {}},
    {"ci", CursorInsert, {}},       {"co", CursorOverstrike, {}},    {"codepage", CodePage, {}},
    {"column", CursorColumn, {}},   {"columns", ScreenColumnCount, {}},
    {"country", CountryCode, {}},   {"cpu", Processor, {}},          {"cwd", WorkingDirectory, {}},
    {"cwds", WorkingDirectorySlash, {}}, {"cwp", WorkingPath, {}},   {"cwps", WorkingPathSlash, {}},
    {"date", Date, {}},             {"day", Day, {}},                {"disk", CurrentDisk, {}},
    {"dname", DescriptionFile, {}}, {"dos", OsName, {}},             {"dosver", OsVersion, {}},
    {"dow", DayOfWeek, {}},         {"doy", DayOfYearValue, {}},     Reserved("dpmi"),
    Reserved("dv"),                 Reserved("env"),                 {"fg", Foreground, {}},
    {"hlogfile", HistoryLogFile, {}}, {"hour", Hour, {}},            {"kbhit", KeyWaiting, {}},
    Reserved("kstack"),             {"lastdisk", LastDisk, {}},      {"logfile", CommandLogFile, {}},
    {"minute", Minute, {}},         {"monitor", Monitor, {}},        {"month", Month, {}},
    {"mouse", nullptr, "1"},        {"ndp", Coprocessor, {}},        {"pid", ProcessId, {}},
    {"pipe", OutputIsPipe, {}},     {"row", CursorRow, {}},          {"rows", ScreenRowCount, {}},
    {"second", Second, {}},         {"shell", ShellLevel, {}},       Reserved("swapping"),
    {"syserr", SystemError, {}},    {"time", Time, {}},              {"transient", Transient, {}},
    {"video", Video, {}},           {"win", nullptr, "0"},           {"wintitle", WindowTitle, {}},
    {"year", Year, {}},             {"ppid", ParentProcessId, {}},   {"sid", SessionId, {}},
    {"ptype", ProcessType, {}},
}};

constexpr char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

constexpr bool NamesAreDistinct() {
  for (std::size_t i = 0; i < kInternalVariables.size(); ++i)
    for (std::size_t j = i + 1; j < kInternalVariables.size(); ++j)
      if (SameName(kInternalVariables[i].name, kInternalVariables[j].name)) return false;
  return true;
}

constexpr int CountReserved() {
  int n = 0;
  for (const InternalVariable& v : kInternalVariables) n += !v.get && v.constant.empty();
  return n;
}

static_assert(NamesAreDistinct());
static_assert(CountReserved() == 9);
static_assert(kInternalVariables.front().name == "kver" && kInternalVariables.back().name == "ptype");

}  // namespace

std::optional<std::string> GetInternalVariable(std::string_view name) {
  if (name == "?") {
    return std::to_string(static_cast<unsigned>(TheShell().errorLevel) & 0xFFFFu);
  }
  if (name.empty() || name.front() != '_') return std::nullopt;
  name.remove_prefix(1);
  for (const InternalVariable& variable : kInternalVariables) {
    if (!SameName(variable.name, name)) continue;
    if (variable.get) return variable.get();
    if (variable.constant.empty()) return std::nullopt;
    return std::string(variable.constant);
  }
  return std::nullopt;
}

}  // namespace kesh
