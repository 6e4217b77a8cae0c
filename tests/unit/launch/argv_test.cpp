// The C run-time's argument work for Linux programs.
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <gtest/gtest.h>

#include "filecmds/files.h"
#include "os/argv.h"
#include "os/paths.h"

namespace kesh::os {
namespace {

namespace fs = std::filesystem;
using Words = std::vector<std::string>;

bool Match(std::string_view p, std::string_view n) { return kesh::WildcardMatch(p, n); }

TEST(RuntimeSplit, QuotesAndBackslashes) {
  struct Case {
    const char* text;
    Words words;
  } cases[] = {
      {"  a\tb  c ", {"a", "b", "c"}},
      {"\"my file\" x", {"my file", "x"}},
      {"a\"b c\"d", {"ab cd"}},
      {"\"\"", {""}},
      {"a\\\"b", {"a\"b"}},            // \" is a literal quote
      {"a\\\\\"b c\"", {"a\\b c"}},    // \\" : one backslash, the quote groups
      {"C:\\dir\\x", {"C:\\dir\\x"}},  // backslashes elsewhere stay
      {"\"unclosed text", {"unclosed text"}},
      {"'s/a b/c/g' x", {"s/a b/c/g", "x"}},     // single quotes group, literally
      {"'\\\"' \"it's\"", {"\\\"", "it's"}},     // no escapes inside; inside double quotes ordinary
      {"--format='%h %s'", {"--format=%h %s"}},  // opened after "="
      {"don't stop", {"don't", "stop"}},         // mid-word: an ordinary character
      {"don't 'x y'", {"don't", "x y"}},
      {"'unclosed text", {"'unclosed", "text"}},
  };
  for (const Case& c : cases) {
    Words got;
    for (auto& w : SplitRuntimeWords(c.text)) got.push_back(w.text);
    EXPECT_EQ(got, c.words) << c.text;
  }
}

class ProgramArgs : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("kesh-argv-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "sub");
    for (const char* f : {"b.txt", "a.txt", ".hidden.txt", "c.dat", "sub/x.c"}) std::ofstream(root_ / f) << "";
    saved_ = fs::current_path();
    fs::current_path(root_);
    os::LoadDriveTable();  // the shell's current directory follows
  }
  void TearDown() override {
    fs::current_path(saved_);
    os::LoadDriveTable();
    fs::remove_all(root_);
  }
  fs::path root_, saved_;
};

TEST_F(ProgramArgs, WildcardsPathsAndQuotes) {
  struct Case {
    const char* text;
    Words args;
  } cases[] = {
      {"*.txt", {"a.txt", "b.txt"}},  // sorted, hidden names left out
      {".*.txt", {".hidden.txt"}},
      {"*.none", {"*.none"}},    // nothing matched: as written
      {"\"*.txt\"", {"*.txt"}},  // quoted: no expansion
      {"sub\\*.c", {"sub/x.c"}},
      {"[ab].txt", {"a.txt", "b.txt"}},
      {"sub\\x.c", {"sub/x.c"}},   // directory exists: host path
      {"nodir\\x", {"nodir\\x"}},  // it does not: unchanged
      {"\"sub\\x.c\"", {"sub\\x.c"}},
      {"s:a:b:", {"s:a:b:"}},
      {"-l \"my file\"", {"-l", "my file"}},
      {"'*.txt' 'sub\\x.c' 'C:\\x'", {"*.txt", "sub\\x.c", "C:\\x"}},  // single-quoted: no conversion
  };
  for (const Case& c : cases) EXPECT_EQ(ProgramArguments(c.text, Match), c.args) << c.text;
}

}  // namespace
}  // namespace kesh::os
