// The popup list window on the console: what it sends to the terminal.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "config/options.h"
#include "editor/popup.h"
#include "lists/options_guard.h"
#include "os/console.h"
#include "os/terminal.h"

namespace kesh {
namespace {

// How often each cell was given a character by the bytes sent (cursor
// positioning, save and restore, and erasing followed; colours ignored).
std::map<std::pair<int, int>, int> CharactersPerCell(const std::string& bytes) {
  std::map<std::pair<int, int>, int> counts;
  int row = 0, column = 0, savedRow = 0, savedColumn = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == 0x1b && i + 1 < bytes.size() && (bytes[i + 1] == '7' || bytes[i + 1] == '8')) {
      if (bytes[i + 1] == '7') {
        savedRow = row, savedColumn = column;
      } else {
        row = savedRow, column = savedColumn;
      }
      i += 2;
      continue;
    }
    if (c == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7e)) ++end;
      const std::string params = bytes.substr(i + 2, end - i - 2);
      const char final = end < bytes.size() ? bytes[end] : 0;
      if (final == 'H') {
        const std::size_t semicolon = params.find(';');
        row = std::stoi(params.substr(0, semicolon)) - 1;
        column = std::stoi(params.substr(semicolon + 1)) - 1;
      } else if (final == 'C') {
        column += params.empty() ? 1 : std::stoi(params);
      }
      i = end + 1;
      continue;
    }
    const std::size_t length = c < 0x80 ? 1 : c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : 2;
    ++counts[{row, column++}];
    i += length;
  }
  return counts;
}

// What the console is sent while a popup of twelve entries opens at (2, 10)
// with entry 3 highlighted and Enter chooses it, on a blank screen. More
// entries than rows (a scroll bar over the right side) and a title over the
// top side: the layers overlap.
std::string PopupBytes() {
  std::FILE* sink = std::tmpfile();
  EXPECT_NE(sink, nullptr);
  if (sink == nullptr) return {};
  os::SetConsoleOutputFd(::fileno(sink));
  os::ConsoleWrite("\x1b[0m\x1b[2J\x1b[H");
  const long start = ::lseek(::fileno(sink), 0, SEEK_END);

  int keys[2];
  EXPECT_EQ(::pipe(keys), 0);
  EXPECT_EQ(::write(keys[1], "\r", 1), 1);
  const int savedInput = ::dup(0);
  ::dup2(keys[0], 0);
  std::vector<std::string> texts;
  for (int i = 1; i <= 12; ++i) texts.push_back("entry " + std::to_string(i));
  std::vector<std::string_view> views(texts.begin(), texts.end());
  const auto choice = PopupList(2, 10, 6, 30, views, 3, " Test ");
  ::dup2(savedInput, 0);
  for (int fd : {savedInput, keys[0], keys[1]}) ::close(fd);

  EXPECT_EQ(choice.value_or("nothing"), "entry 3");
  std::string bytes(static_cast<std::size_t>(::lseek(::fileno(sink), 0, SEEK_END) - start), '\0');
  EXPECT_EQ(::pread(::fileno(sink), bytes.data(), bytes.size(), start), static_cast<ssize_t>(bytes.size()));
  os::SetConsoleOutputFd(-1);  // later output goes nowhere, never to a reused descriptor
  std::fclose(sink);
  return bytes;
}

// The colour sequence in force where text is first sent.
std::string ColourOf(const std::string& bytes, std::string_view text) {
  const std::size_t at = bytes.find(text);
  const std::size_t sgr = bytes.rfind("\x1b[0;", at);
  if (at == std::string::npos || sgr == std::string::npos) return "not sent";
  return bytes.substr(sgr, bytes.find('m', sgr) + 1 - sgr);
}

TEST(PopupListTest, OpeningSendsEachCellOnceAndClosingPutsTheScreenBack) {
  const auto counts = CharactersPerCell(PopupBytes());
  // The frame from (2, 10) to (9, 41) and its shadow: the row below from
  // column 12 and the two columns to the right from row 3. The screen was
  // blank, so closing erases and writes no characters.
  EXPECT_EQ(counts.size(), static_cast<std::size_t>(8 * 32 + 30 + 8 * 2));
  for (const auto& [cell, count] : counts) EXPECT_EQ(count, 1) << "row " << cell.first << " column " << cell.second;
  EXPECT_EQ(os::ReadCell(2, 10).ch, " ");  // put back
}

class PopupColours : public RestoresOptions {};

// The highlighted entry is the window's colours swapped; where that would be
// black on black (a dark grey or blinking black window) it is black on white.
TEST_F(PopupColours, HighlightIsTheWindowColourSwappedNeverBlackOnBlack) {
  const struct {
    std::uint16_t window;
    const char* entry;
    const char* highlight;
  } cases[] = {
      {0x1F, "\x1b[0;37;44;1m", "\x1b[0;34;47m"},  // bright white on blue: blue on white
      {0x08, "\x1b[0;30;40;1m", "\x1b[0;30;47m"},  // dark grey on black
      {0x80, "\x1b[0;30;40;5m", "\x1b[0;30;47m"},  // blinking black on black
  };
  for (const auto& c : cases) {
    Options().HistWinColors = c.window;
    const std::string bytes = PopupBytes();
    EXPECT_EQ(ColourOf(bytes, "entry 2"), c.entry) << "window " << c.window;
    EXPECT_EQ(ColourOf(bytes, "entry 3"), c.highlight) << "window " << c.window;
  }
}

}  // namespace
}  // namespace kesh
