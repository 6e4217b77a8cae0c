// Internal variables that report the state of the shell, its batch files,
// its options and the process.
#include "batch/batch.h"
#include "config/options.h"
#include "core/shell.h"
#include "expand/dates.h"
#include "expand/internal_vars_impl.h"
#include "os/console.h"
#include "os/cpu_info.h"
#include "os/files.h"

namespace kesh::internal_vars {
namespace {

Value Number(long long n) { return std::to_string(n); }

// A log file's name while its logging is on; a name not set yet is the one the
// log command makes on first use.
Value LogFile(bool on, std::int16_t field, std::string_view defaultName) {
  // Logging that is off gives an empty string rather than no value, so the name still counts as a
  // known variable.
  if (!on) return std::string();
  const std::string_view name = OptionText(field);
  if (!name.empty()) return std::string(name);
  // With boot drive C and default name KESHLOG this gives C:\KESHLOG.
  return std::string(1, Options().BootDrive) + ":\\" + std::string(defaultName);
}

}  // namespace

// The separator follows the country settings, so the text is "2.51" or "2,51"; a caller comparing
// it cannot rely on a period.
Value Version() { return std::string("2") + Country().decimalSeparator + "51"; }
Value LastResult() { return Number(TheShell().lastResult); }
// The stored level counts from zero, so level 0 is reported as 1.
Value BatchLevel() { return Number(Batch().level + 1); }
// The current frame is read only while a batch file runs; -1 stands for no line.
Value BatchLine() { return Number(BatchRunning() ? CurrentFrame().line : -1); }
Value BatchName() { return BatchRunning() ? CurrentFrame().name : std::string(); }
Value BootDrive() { return std::string(1, Options().BootDrive); }
Value CursorInsert() { return Number(Options().CursorIns); }
Value CursorOverstrike() { return Number(Options().CursorOver); }
Value CodePage() { return Number(CurrentCodePage()); }
Value CountryCode() { return Number(Country().country); }

Value DescriptionFile() {
  const std::string_view name = OptionText(Options().DescriptionName);
  // An empty option means the default name, so the result is never empty.
  return std::string(name.empty() ? "DESCRIPT.ION" : name);
}

Value OsName() { return std::string("OS2"); }
Value OsVersion() { return TheShell().osVersionText; }
Value HistoryLogFile() { return LogFile(Options().HistLogOn != 0, Options().HistLogName, "KESHHLOG"); }
Value CommandLogFile() { return LogFile(Options().LogOn != 0, Options().LogName, "KESHLOG"); }
Value KeyWaiting() { return Number(os::KeyWaiting() ? 1 : 0); }
Value ProcessId() { return Number(TheShell().process.processId); }
Value ParentProcessId() { return Number(TheShell().process.parentProcessId); }
Value SessionId() { return Number(TheShell().process.sessionId); }

Value ProcessType() {
  static constexpr std::string_view kNames[] = {"FS", "", "AVIO", "PM", "DT"};
  const int type = TheShell().process.processType;
  // The range check keeps an unexpected type from indexing past the five names; it gives an empty
  // string, as type 1 does.
  return std::string(type >= 0 && type < 5 ? kNames[type] : "");
}

// Gives 1 only when standard output is a pipe; a file or the console gives 0.
Value OutputIsPipe() { return Number(os::KindOf(os::kStdOut) == os::HandleKind::Pipe ? 1 : 0); }
Value ShellLevel() { return Number(Options().ShellNumber); }
Value SystemError() { return Number(TheShell().lastSystemError); }
Value Transient() { return Number(TheShell().transient ? 1 : 0); }
Value WindowTitle() { return TheShell().windowTitle; }
Value Processor() { return Number(os::ProcessorType()); }
Value Coprocessor() { return Number(os::CoprocessorType()); }

}  // namespace kesh::internal_vars
