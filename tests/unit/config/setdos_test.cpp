/*
 * Drives the SETDOS command through its argument vector and checks its return value, its printed
 * listing and the option fields it changes. The fixture's Setdos helper builds the vector,
 * captures both output streams and keeps them in output and errors for the test to inspect.
 * Options, the description file name and the disabled commands outlive a single call, so the tests
 * depend on SetUp or on undoing their own changes.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/ini.h"
#include "config/options.h"
#include "core/commands.h"

namespace kesh {
namespace {

class SetdosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Options().ShellNumber = 0;
    SetDefaults(Options());
    SetDescriptionFileName("DESCRIPT.ION");
  }
  // Leaves the defaults behind for whatever test runs next in this process.
  void TearDown() override { SetUp(); }

  // SETDOS with each argument cut off on its own; returns the result.
  int Setdos(std::vector<std::string> args) {
    // The vector points into name and into the by-value args, giving the command writable text
    // that lives until it returns.
    std::vector<char*> argv{name.data()};
    for (auto& a : args) argv.push_back(a.data());
    const int argc = static_cast<int>(argv.size());
    // The closing null is added after argc is taken, so it is not counted as an argument.
    argv.push_back(nullptr);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int result = CmdSetdos(argc, argv.data());
    errors = ::testing::internal::GetCapturedStderr();
    output = ::testing::internal::GetCapturedStdout();
    return result;
  }

  std::string name = "SETDOS";
  std::string output, errors;
};

TEST_F(SetdosTest, ListsTheSettings) {
  Options().ScreenRows = 30;
  ASSERT_EQ(Setdos({}), 0);
  EXPECT_EQ(output,
            "BRIGHTBG=2\r\nCOMPOUND=&\r\nDESCRIPTIONS=1  (DESCRIPT.ION)\r\nESCAPE=^\r\nEVAL=0.8\r\n"
            "EXPANSION=0\r\nINPUT=0\r\nMODE=0\r\nNOCLOBBER=0\r\nPARAMETERS=$\r\nROWS=30\r\n"
            "CURSOR OVERSTRIKE=15\r\nCURSOR INSERT=100\r\nUPPER CASE=0\r\nVERBOSE=1\r\nSINGLESTEP=0\r\n");
}

TEST_F(SetdosTest, SwitchesChangeTheirFields) {
  ASSERT_EQ(Setdos({"/X-45", "/C%", "/e~", "/P#", "/D0", "/D\"FILES.BBS\"", "/B1", "/L1", "/M1", "/N1", "/R43",
                    "/S-1:50", "/U1", "/V2", "/Y1", "/F2.4"}),
            0)
      << errors;
  const SessionOptions& o = Options();
  // Digit n stands for bit n-1, so 4 and 5 give 0x08 + 0x10 = 0x18.
  EXPECT_EQ(o.ExpansionFlags, 0x18);
  EXPECT_EQ(o.CommandSep, '%');
  EXPECT_EQ(o.EscapeChar, '~');
  EXPECT_EQ(o.ParameterChar, '#');
  EXPECT_EQ(o.Descriptions, 0);
  EXPECT_EQ(DescriptionFileName(), "FILES.BBS");
  EXPECT_EQ(o.BrightBG, 1);
  EXPECT_EQ(o.LineInput, 1);
  EXPECT_EQ(o.EditMode, 1);
  EXPECT_EQ(o.NoClobber, 1);
  EXPECT_EQ(o.ScreenRows, 43);
  EXPECT_EQ(o.CursorOver, -1);
  EXPECT_EQ(o.CursorIns, 50);
  EXPECT_EQ(o.UpperCase, 1);
  EXPECT_EQ(o.BatchEcho, 2);
  EXPECT_EQ(o.SingleStep, 1);
  EXPECT_EQ(o.EvalMin, 2);
  EXPECT_EQ(o.EvalMax, 4);

  ASSERT_EQ(Setdos({}), 0);
  EXPECT_NE(output.find("EXPANSION=45\r\n"), std::string::npos);
  EXPECT_NE(output.find("DESCRIPTIONS=0  (FILES.BBS)\r\n"), std::string::npos);
  // The stored -1 is listed as an unsigned 16-bit number.
  EXPECT_NE(output.find("CURSOR OVERSTRIKE=65535\r\n"), std::string::npos);
  EXPECT_NE(output.find("EVAL=2.4\r\n"), std::string::npos);
}

TEST_F(SetdosTest, ExpansionFlags) {
  // A minus sets the bits of the digits after it and a plus clears them, as does a digit with no
  // sign: "5" turns 0x10 into 0. "-1+1-8" sets and clears bit 0, then leaves 0x80. Reading stops
  // at the x in "-12x-3", and 9 has no bit.
  struct Case {
    const char* list;
    std::uint8_t start, result;
  } const cases[] = {
      {"-45", 0, 0x18},    {"0", 0xFF, 0}, {"+4", 0x18, 0x10}, {"-1+1-8", 0, 0x80},
      {"-12x-3", 0, 0x03}, {"-9", 0, 0},   {"5", 0x10, 0},
  };
  for (const Case& c : cases) {
    Options().ExpansionFlags = c.start;
    ASSERT_EQ(Setdos({std::string("/X") + c.list}), 0) << c.list;
    EXPECT_EQ(Options().ExpansionFlags, c.result) << c.list;
  }
}

TEST_F(SetdosTest, BadSwitchesStopWithError87) {
  for (const char* arg : {"/CA", "/C5", "/B", "/Q1", "X1", "/", "/Nfoo", "/Sx:1", "/D\"\""}) {
    // Each bad switch starts from defaults, so BatchEcho is 1 unless the /V0 after it was wrongly
    // applied.
    SetUp();
    EXPECT_EQ(Setdos({arg, "/V0"}), 2) << arg;
    EXPECT_FALSE(errors.empty()) << arg;
    EXPECT_EQ(Options().BatchEcho, 1) << arg;  // later switches are not applied
    EXPECT_EQ(Options().CommandSep, '&') << arg;
  }
  // Switches before the bad one stay applied.
  EXPECT_EQ(Setdos({"/V0", "/CA"}), 2);
  EXPECT_EQ(Options().BatchEcho, 0);
}

TEST_F(SetdosTest, EnablesAndDisablesInternalCommands) {
  const int dir = FindCommandByName("DIR");
  ASSERT_GE(dir, 0);
  EXPECT_EQ(Setdos({"/I-dir"}), 0);
  EXPECT_TRUE(CommandDisabled(dir));
  EXPECT_EQ(Setdos({"/I+DIR"}), 0);
  EXPECT_FALSE(CommandDisabled(dir));
  EXPECT_EQ(Setdos({"/I-NOSUCH"}), 2);
  // The sign is required; without it the command is refused and DIR stays enabled.
  EXPECT_EQ(Setdos({"/IDIR"}), 2);
  EXPECT_FALSE(CommandDisabled(dir));
}

}  // namespace
}  // namespace kesh
