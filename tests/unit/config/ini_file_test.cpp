/*
 * Runs the ini loader on real files in a temporary directory and checks both the session option
 * record and the text the loader prints. Options() is shared by the whole process, so the fixture
 * puts it back to defaults before and after each test. Typically a test creates a file with Write,
 * passes its path to Load, which captures standard error, and then compares fields. Tests that
 * involve key presses first put a pipe on standard input.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "os/files.h"
#include "config/ini.h"
#include "config/options.h"
#include "core/shell.h"
#include "os/paths.h"

namespace kesh {
namespace {

namespace fs = std::filesystem;

// Standard input replaced by a pipe holding the given keys for one test.
class KeysOnStdin {
 public:
  explicit KeysOnStdin(const std::string& keys) {
    // The keys are written before anything reads them, so they must fit in the pipe's buffer. With
    // the write end closed, a read past the last key finds end of file instead of waiting.
    int fds[2];
    if (::pipe(fds) != 0) std::abort();
    if (::write(fds[1], keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) std::abort();
    ::close(fds[1]);
    saved_ = ::dup(0);
    ::dup2(fds[0], 0);
    os::NoteStandardHandlesChanged();  // handles swapped behind the layer
    ::close(fds[0]);
  }
  ~KeysOnStdin() {
    ::dup2(saved_, 0);
    os::NoteStandardHandlesChanged();  // handles swapped behind the layer
    ::close(saved_);
  }

 private:
  int saved_ = -1;
};

class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = std::getenv("KESH_UNIT_TMP");
    // The process id and test name keep parallel runs apart; remove_all then clears whatever an
    // earlier process with the same id left behind.
    dir = fs::path(base ? base : fs::temp_directory_path().string()) /
          ("ini-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    Reset();
  }
  void TearDown() override {
    Reset();
    // Deleting entries needs write and search permission on the directory, so the owner's rights
    // are restored first.
    fs::permissions(dir, fs::perms::owner_all);
    fs::remove_all(dir);
  }

  static void Reset() {
    // Tests set ShellNumber to 1 to act as a secondary shell, and it decides which sections apply,
    // so it is reset explicitly.
    Options().ShellNumber = 0;
    SetDefaults(Options());
  }

  std::string Write(const std::string& name, const std::string& contents) {
    const fs::path path = dir / name;
    fs::create_directories(path.parent_path());
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before a caller loads it.
    std::ofstream(path, std::ios::binary) << contents;
    return path.string();
  }

  // Loads the file; returns what it wrote to standard error.
  std::string Load(const std::string& path, int expected = 0) {
    ::testing::internal::CaptureStderr();
    // EXPECT carries on after a mismatch, so the capture is still ended and the next one can
    // start.
    EXPECT_EQ(LoadIniFile(path), expected);
    return ::testing::internal::GetCapturedStderr();
  }

  fs::path dir;
};

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  // Stepping by one character counts overlapping matches too: "aa" is found twice in "aaa".
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

TEST_F(IniFileTest, ErrorsAreReportedByLineAndTheGoodLinesApplied) {
  const std::string path = Write("kesh.ini",
                                 "PauseOnError=No\r\n"
                                 "; a comment\r\n"
                                 "History=100\r\n"
                                 "\r\n"
                                 "   EvalMax=4\r\n"
                                 "Colour=red on blue\r\n"
                                 "History=2048\n"
                                 "History=4096\n"
                                 "BeepFreq = 4x0 ; typo\n");
  const std::string errors = Load(path);
  const std::string name = os::FullName(path);
  EXPECT_EQ(errors, "Error on line 3 of " + name + ":\r\n  Invalid numeric value for \"History\"\r\n" +
                        "Error on line 6 of " + name + ":\r\n  Invalid item name \"Colour\"\r\n" +
                        "Error on line 9 of " + name + ":\r\n  Invalid numeric value for \"BeepFreq\"\r\n");
  const SessionOptions& o = Options();
  // The last valid line wins: 100 is refused, 2048 is stored, then 4096 replaces it. The refused
  // BeepFreq line leaves the default 440.
  EXPECT_EQ(o.History, 4096);
  EXPECT_EQ(o.EvalMax, 4);
  EXPECT_EQ(o.BeepFreq, 440);
  EXPECT_EQ(OptionText(o, o.LoadedIniFile), name);
}

TEST_F(IniFileTest, PauseOnErrorLeavesRedirectedInputAlone) {
  const std::string path = Write("kesh.ini", "Bad1=1\nBad2=2\nHistory=2048\n");
  KeysOnStdin keys("ab");
  const std::string errors = Load(path);
  EXPECT_EQ(Count(errors, "Invalid item name"), 2u);
  EXPECT_EQ(Count(errors, "Press any key"), 0u);
  EXPECT_EQ(Options().History, 2048);
  // Room for one byte more than the two keys, so a result of 2 means exactly both are unread.
  char rest[3];
  EXPECT_EQ(::read(0, rest, 3), 2);  // the input is still there for the commands
}

TEST_F(IniFileTest, SectionsSelectLinesByShell) {
  const std::string text =
      "EvalMin=1\n[Primary]\nHistory=2048\n[Secondary]\nEvalMax=3\n[Whatever]\nDebug=1\nNoSuch=1\n[primary]\nHistMin="
      "5\n";
  const std::string path = Write("kesh.ini", text);
  // As shell 0, the lines before any section and those under [Primary] in either case apply. Lines
  // under the unknown section are skipped unchecked, so even NoSuch=1 gives no error.
  EXPECT_EQ(Load(path), "");
  SessionOptions& o = Options();
  EXPECT_EQ(o.EvalMin, 1);
  EXPECT_EQ(o.History, 2048);
  EXPECT_EQ(o.EvalMax, 8);
  EXPECT_EQ(o.Debug, 0);
  EXPECT_EQ(o.HistMin, 5);
  // Both known sections were seen; a file with [Secondary] alone gives 0x40.
  EXPECT_EQ(o.IniSections, 0xC0);

  // The same file is read again as shell 1: now only EvalMin and the [Secondary] line take effect,
  // and History and HistMin stay at their defaults.
  SetDefaults(o);
  o.ShellNumber = 1;
  EXPECT_EQ(Load(path), "");
  EXPECT_EQ(o.EvalMin, 1);
  EXPECT_EQ(o.History, 1024);
  EXPECT_EQ(o.EvalMax, 3);
  EXPECT_EQ(o.HistMin, 0);
}

TEST_F(IniFileTest, LineEndsLongLinesAndEndOfFileMark) {
  const std::string path = Write("kesh.ini", std::string(10000, 'H') +
                                                 "\nPauseOnError=No\r\rHistory=2048\r\n\x1a"
                                                 "EvalMax=1\n");
  // 19 pieces of 511 make 9709 characters and the last 291 form the 20th, each numbered as a line.
  // A lone carriage return also ends a line, and 0x1a ends the file, so EvalMax=1 is never
  // reached.
  const std::string errors = Load(path);
  // 10000 characters are read as 20 lines of at most 511.
  EXPECT_EQ(Count(errors, "Invalid item name"), 20u);
  EXPECT_NE(errors.find("Error on line 20 of"), std::string::npos);
  EXPECT_EQ(Options().History, 2048);
  EXPECT_EQ(Options().EvalMax, 8);
}

TEST_F(IniFileTest, HostileFilesLeaveTheRecordSound) {
  std::string binary = "PauseOnError=No\n";
  // 37 is odd, so the sequence passes through all 256 byte values, 16 times over. 0x1a is swapped
  // for 'x' because it would end the file before the History line.
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 37 + 11) % 256 == 0x1a ? 'x' : (i * 37 + 11) % 256);
  binary += "\n[Primary]\nHistory=2048\n";
  Load(Write("binary.ini", binary));
  EXPECT_EQ(Options().History, 2048);

  // Thousands of text settings: the area fills up and then refuses.
  std::string many = "PauseOnError=No\n";
  for (int i = 0; i < 3000; ++i)
    many += (i % 2 ? "HelpBook=" : "ColorDir=") + std::string(400, static_cast<char>('a' + i % 26)) + "\n";
  many += "Printer=" + std::string(500, 'p') + "\nDescriptionName=" + std::string(500, 'd') + "\n" +
          "NextINIFile=" + std::string(500, 'n') + "\nHelpBook=" + std::string(500, 'h') + "\n" +
          "ColorDir=" + std::string(500, 'c') + "\n";
  SetDefaults(Options());
  const std::string errors = Load(Write("many.ini", many));
  // Which setting gets refused is left open; what matters is that a refusal neither overruns the
  // area nor damages the Printer and HelpBook texts.
  EXPECT_GE(Count(errors, "String area overflow"), 1u);
  const SessionOptions& o = Options();
  EXPECT_LE(o.stringAreaUsed, kStringAreaSize);
  EXPECT_EQ(OptionText(o, o.Printer), std::string(500, 'p'));
  EXPECT_EQ(OptionText(o, o.HelpBook), std::string(500, 'h'));
}

TEST_F(IniFileTest, FilesThatCannotBeReadAreSkippedSilently) {
  fs::create_directories(dir / "adir");
  EXPECT_EQ(Load((dir / "adir").string(), -1), "");
  EXPECT_EQ(Load((dir / "missing.ini").string(), -1), "");
  fs::create_symlink(dir / "nowhere", dir / "dangling.ini");
  EXPECT_EQ(Load((dir / "dangling.ini").string(), -1), "");
  // A failed load must not record its path as the loaded file.
  EXPECT_EQ(Options().LoadedIniFile, kNotSet);
}

TEST_F(IniFileTest, UnreadableFileIsSkippedSilently) {
  const std::string locked = Write("locked.ini", "History=2048\n");
  fs::permissions(locked, fs::perms::none);
  // A user such as root can read the file despite its mode, and then there is nothing to test.
  if (::access(locked.c_str(), R_OK) == 0) GTEST_SKIP() << "permissions do not bind this user";
  EXPECT_EQ(Load(locked, -1), "");
  EXPECT_EQ(Options().History, 1024);
}

TEST_F(IniFileTest, QueryModeAsksAboutEachLine) {
  const std::string path = Write("kesh.ini", "INIQuery=Yes\nHistory=2048\nEvalMax=4\nBeepFreq=500\nEvalMin=2\n");
  // One key per question: y applies History, n skips EvalMax, ? is no answer so BeepFreq is asked
  // again, and r applies it and all that follows. EvalMin is therefore set without a prompt, and
  // INIQuery ends up off.
  KeysOnStdin keys("yn?r");
  ::testing::internal::CaptureStdout();
  Load(path);
  const std::string shown = ::testing::internal::GetCapturedStdout();
  const SessionOptions& o = Options();
  EXPECT_EQ(o.History, 2048);
  EXPECT_EQ(o.EvalMax, 8);
  EXPECT_EQ(o.BeepFreq, 500);
  EXPECT_EQ(o.EvalMin, 2);
  EXPECT_EQ(o.INIQuery, 0);
  EXPECT_EQ(shown,
            "History=2048  (Y/N/Q/R/E) ? Y\r\n"
            "EvalMax=4  (Y/N/Q/R/E) ? N\r\n"
            "BeepFreq=500  (Y/N/Q/R/E) ? \r\n"
            "BeepFreq=500  (Y/N/Q/R/E) ? R\r\n");
}

TEST_F(IniFileTest, QueryModeQuitStopsReading) {
  const std::string path = Write("kesh.ini", "INIQuery=Yes\nHistory=2048\nEvalMax=4\n");
  KeysOnStdin keys("q");
  ::testing::internal::CaptureStdout();
  Load(path);
  ::testing::internal::GetCapturedStdout();
  // Quitting drops the line being asked about as well as the rest, and unlike R it leaves INIQuery
  // on.
  EXPECT_EQ(Options().History, 1024);
  EXPECT_EQ(Options().EvalMax, 8);
  EXPECT_EQ(Options().INIQuery, 1);
}

TEST_F(IniFileTest, SecondaryShellsRereadTheirFile) {
  const std::string first = Write("first.ini", "[Secondary]\nHistory=2048\n");
  const std::string next = Write("next.ini", "EvalMax=2\n");
  SessionOptions& o = Options();
  Load(first);
  // Shell 0 skipped the History line but noted that a [Secondary] section exists.
  ASSERT_EQ(o.IniSections, 0x40);
  o.ShellNumber = 1;
  LoadSecondaryIniFile();
  EXPECT_EQ(o.History, 2048);

  StoreString(o, &SessionOptions::NextINIFile, next);
  // Were first.ini read again, History would return to 2048; staying at 1024 shows that
  // NextINIFile takes its place.
  o.History = 1024;
  LoadSecondaryIniFile();
  EXPECT_EQ(o.EvalMax, 2);
  EXPECT_EQ(o.History, 1024);
  EXPECT_EQ(OptionText(o, o.LoadedIniFile), os::FullName(next));
}

// The default search runs once per process, so one test covers it and the
// command-line directives that depend on it.
TEST_F(IniFileTest, DefaultSearchAndCommandLineDirectives) {
  Write("program/kesh", "");
  Write("xdg/kesh/KESH.INI", "History=4096\nEvalMax=3\n");
  // A FIFO where the search looks would hold the start-up until a writer came.
  ASSERT_EQ(::mkfifo((dir / "program" / "KESH.INI").c_str(), 0600), 0);
  // The search looks beside this path first, must pass over the FIFO there, and goes on to the XDG
  // directory.
  TheShell().shellPath = (dir / "program" / "kesh").string();
  ::setenv("XDG_CONFIG_HOME", (dir / "xdg").c_str(), 1);
  ForgetIniFileLoaded();
  // The directive loads the default file before it is applied, so 2048 overrides the file's 4096
  // while EvalMax=3 comes from the file.
  EXPECT_EQ(ApplyCommandLineDirective("History=2048"), 0);
  EXPECT_TRUE(IniFileLoaded());
  EXPECT_EQ(Options().EvalMax, 3);
  EXPECT_EQ(Options().History, 2048);

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ApplyCommandLineDirective("History=100"), 2);
  EXPECT_FALSE(::testing::internal::GetCapturedStderr().empty());
  EXPECT_EQ(ApplyCommandLineDirective("[Secondary]"), 0);
  EXPECT_EQ(Options().History, 2048);

  // Once loaded, the search does not run again.
  fs::remove(dir / "program" / "KESH.INI");
  // A regular file now stands where the FIFO was, so a second search would show up as 8192.
  Write("program/KESH.INI", "History=8192\n");
  LoadDefaultIniFile();
  EXPECT_EQ(Options().History, 2048);
  ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace kesh
