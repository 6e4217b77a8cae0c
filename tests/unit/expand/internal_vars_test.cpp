/*
 * Looks up built-in variable names through GetInternalVariable and compares the text with
 * process-wide state that the tests set up beforehand: the Shell, the batch frames, the session
 * options and TERM. Later tests go straight to the functions behind such values, for colour names,
 * the day of the year and processor facts. Tests that change shared state put it back by hand at
 * their end, and they check with EXPECT rather than ASSERT so that a failed check does not skip
 * the restoring lines.
 */
#include <gtest/gtest.h>

#include "batch/batch.h"
#include "config/options.h"
#include "core/shell.h"
#include "country_fixture.h"
#include "expand/dates.h"
#include "expand/internal_vars.h"
#include "os/cpu_info.h"
#include "os/video_info.h"

namespace kesh {
namespace {

// Having no value is different from an empty one: these names give an empty optional, while a
// known name such as _batchname outside a batch file gives "". "kver" lacks the underscore and
// "_cwdx" has a letter too many, so neither a bare name nor a mere prefix may match.
TEST(InternalVariables, ReservedAndUnknownNamesGiveNothing) {
  for (const char* name : {"_alias", "_apmac", "_apmbatt", "_apmlife", "_dpmi", "_dv", "_env", "_kstack", "_swapping",
                           "_nosuch", "_", "kver", "cwd", "", "_cwdx"}) {
    EXPECT_FALSE(GetInternalVariable(name).has_value()) << name;
  }
}

TEST(InternalVariables, ConstantsAndNamesIgnoreCase) {
  struct Case {
    const char* name;
    const char* value;
  };
  const Case cases[] = {
      {"_ansi", "1"}, {"_MOUSE", "1"}, {"_Win", "0"}, {"_dos", "OS2"}, {"_DName", "DESCRIPT.ION"},
  };
  // The optional is compared directly with the text, so a name that is not found fails the check
  // without being dereferenced.
  for (const Case& c : cases) EXPECT_EQ(GetInternalVariable(c.name), c.value) << c.name;
}

TEST(InternalVariables, ErrorLevelAndLastResultDiffer) {
  Shell& shell = TheShell();
  const int savedLevel = shell.errorLevel, savedResult = shell.lastResult;
  // The two fields get different numbers, so a lookup that reads the wrong one shows up.
  shell.errorLevel = 7;
  shell.lastResult = 2;
  EXPECT_EQ(GetInternalVariable("?"), "7");
  EXPECT_EQ(GetInternalVariable("_?"), "2");
  shell.errorLevel = savedLevel;
  shell.lastResult = savedResult;
}

// Level -1 means that no batch file runs, and _batch reports the level plus one: -1 gives "0" and
// 0 gives "1". The frame is filled and cleared while the level is 0, and the level goes back to -1
// last.
TEST(InternalVariables, BatchState) {
  EXPECT_EQ(GetInternalVariable("_batch"), "0");
  EXPECT_EQ(GetInternalVariable("_batchline"), "-1");
  EXPECT_EQ(GetInternalVariable("_batchname"), "");
  Batch().level = 0;
  CurrentFrame().line = 12;
  CurrentFrame().name = "C:\\work\\t.btm";
  EXPECT_EQ(GetInternalVariable("_batch"), "1");
  EXPECT_EQ(GetInternalVariable("_batchline"), "12");
  EXPECT_EQ(GetInternalVariable("_batchname"), "C:\\work\\t.btm");
  CurrentFrame() = BatchFrame{};
  Batch().level = -1;
}

TEST(InternalVariables, CountryAndShellFacts) {
  // The German settings hold until the end of the test and bring the decimal comma in "2,51". The
  // process number below still comes out as plain digits, without grouping.
  testing::ScopedCountry germany(testing::kGermany);
  EXPECT_EQ(GetInternalVariable("_kver"), "2,51");
  EXPECT_EQ(GetInternalVariable("_country"), "49");
  Shell& shell = TheShell();
  // A copy of the whole Shell lets one assignment at the end undo the changes to four fields.
  const Shell saved = shell;
  shell.osVersionText = "4,50";
  shell.process.processType = 0;
  shell.process.processId = 123456789;
  shell.transient = true;
  EXPECT_EQ(GetInternalVariable("_dosver"), "4,50");
  EXPECT_EQ(GetInternalVariable("_ptype"), "FS");
  EXPECT_EQ(GetInternalVariable("_pid"), "123456789");
  EXPECT_EQ(GetInternalVariable("_transient"), "1");
  shell.process.processType = 2;
  EXPECT_EQ(GetInternalVariable("_ptype"), "AVIO");
  shell = saved;
}

TEST(InternalVariables, LogFileNamesOnlyWhileLogging) {
  SessionOptions& options = Options();
  const std::uint8_t savedLog = options.LogOn, savedHist = options.HistLogOn;
  options.LogOn = 0;
  EXPECT_EQ(GetInternalVariable("_logfile"), "");
  options.LogOn = 1;
  options.HistLogOn = 1;
  // The expected path is built from the configured boot drive, so the test does not depend on a
  // particular letter.
  EXPECT_EQ(GetInternalVariable("_logfile"), std::string(1, options.BootDrive) + ":\\KESHLOG");
  EXPECT_EQ(GetInternalVariable("_hlogfile"), std::string(1, options.BootDrive) + ":\\KESHHLOG");
  options.LogOn = savedLog;
  options.HistLogOn = savedHist;
}

TEST(InternalVariables, ColourNamesOfAnAttribute) {
  struct Case {
    std::uint8_t attribute;
    bool fourBit;
    const char* fg;
    const char* bg;
  };
  // The low four bits are the foreground and the high four the background. Without fourBit the top
  // bit means blinking and is named with the foreground: 0x9E has background 9, which splits into
  // "Bli" and colour 1, "Blu". With fourBit the same bit brightens the background, giving "Bri
  // Blu".
  const Case cases[] = {
      {0x9E, false, "Bri Bli Yel", "Blu"}, {0x9E, true, "Bri Yel", "Bri Blu"}, {0x07, false, "Whi", "Bla"},
      {0xF0, false, "Bli Bla", "Whi"},     {0xF0, true, "Bla", "Bri Whi"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ForegroundName(c.attribute, c.fourBit), c.fg) << int(c.attribute);
    EXPECT_EQ(BackgroundName(c.attribute, c.fourBit), c.bg) << int(c.attribute);
  }
}

TEST(InternalVariables, DayOfYearCountsFebruaryByTheYear) {
  // Days count from 1: 31 + 29 + 1 is 61 in a leap year and 31 + 28 + 1 is 60 otherwise. The year
  // 2000 is divisible by 400 and so has 366 days.
  EXPECT_EQ(DayOfYear(1996, 3, 1), 61);
  EXPECT_EQ(DayOfYear(1997, 3, 1), 60);
  EXPECT_EQ(DayOfYear(2000, 12, 31), 366);
  EXPECT_EQ(DayOfYear(2026, 1, 1), 1);
}

TEST(ProcessorFacts, MappedFromCpuInfo) {
  struct Case {
    const char* text;
    int cpu, ndp;
  };
  // Family 6 is reported as 586, and so is text without a family line, even an empty one. A
  // coprocessor needs either "fpu : yes" or the word "fp" among the features; "half thumb
  // fastmult" has neither and gives 0.
  const Case cases[] = {
      {"processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nfpu\t\t: yes\n", 586, 387},
      {"cpu family\t: 4\nfpu\t\t: no\n", 486, 0},
      {"cpu family\t: 3\nfpu\t\t: yes\n", 386, 387},
      {"processor\t: 0\nFeatures\t: fp asimd evtstrm\nCPU implementer\t: 0x41\n", 586, 387},
      {"processor\t: 0\nFeatures\t: half thumb fastmult\n", 586, 0},
      {"", 586, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(os::ProcessorTypeFrom(c.text), c.cpu) << c.text;
    EXPECT_EQ(os::CoprocessorTypeFrom(c.text), c.ndp) << c.text;
  }
  // This lookup describes the machine the test runs on, so just the set of possible answers can be
  // checked.
  const std::string cpu = *GetInternalVariable("_cpu");
  EXPECT_TRUE(cpu == "386" || cpu == "486" || cpu == "586") << cpu;
}

TEST(DisplayFacts, MonitorFollowsTheTerminalType) {
  const char* saved = std::getenv("TERM");
  // The text is copied because setenv may invalidate what getenv returned. The pointer itself then
  // serves to tell an unset TERM from an empty one when restoring.
  const std::string savedTerm = saved ? saved : "";
  struct Case {
    const char* term;
    const char* monitor;
  };
  const Case cases[] = {
      {"xterm-256color", "color"}, {"linux", "color"},     {"screen", "color"}, {"dumb", "mono"},
      {"vt100", "mono"},           {"xterm-mono", "mono"}, {"linux-m", "mono"}, {"", "mono"},
  };
  for (const Case& c : cases) {
    ::setenv("TERM", c.term, 1);
    EXPECT_EQ(GetInternalVariable("_monitor"), c.monitor) << c.term;
  }
  if (saved)
    ::setenv("TERM", savedTerm.c_str(), 1);
  else
    ::unsetenv("TERM");
  EXPECT_EQ(GetInternalVariable("_video"), "vga");
}

}  // namespace
}  // namespace kesh
