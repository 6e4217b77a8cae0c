// The popup list window on the console: what it sends to the terminal.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "editor/popup.h"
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

TEST(PopupListTest, OpeningSendsEachCellOnceAndClosingPutsTheScreenBack) {
  std::FILE* sink = std::tmpfile();
  ASSERT_NE(sink, nullptr);
  os::SetConsoleOutputFd(::fileno(sink));
  os::ConsoleWrite("\x1b[0m\x1b[2J\x1b[H");
  const long start = ::lseek(::fileno(sink), 0, SEEK_END);

  // Enter chooses the entry highlighted first.
  int keys[2];
  ASSERT_EQ(::pipe(keys), 0);
  ASSERT_EQ(::write(keys[1], "\r", 1), 1);
  const int savedInput = ::dup(0);
  ::dup2(keys[0], 0);
  // More entries than rows (a scroll bar over the right side) and a title
  // over the top side: the layers overlap.
  std::vector<std::string> texts;
  for (int i = 1; i <= 12; ++i) texts.push_back("entry " + std::to_string(i));
  std::vector<std::string_view> views(texts.begin(), texts.end());
  const auto choice = PopupList(2, 10, 6, 30, views, 3, " Test ");
  ::dup2(savedInput, 0);
  for (int fd : {savedInput, keys[0], keys[1]}) ::close(fd);

  ASSERT_TRUE(choice.has_value());
  EXPECT_EQ(*choice, "entry 3");
  std::string bytes(static_cast<std::size_t>(::lseek(::fileno(sink), 0, SEEK_END) - start), '\0');
  ASSERT_EQ(::pread(::fileno(sink), bytes.data(), bytes.size(), start), static_cast<ssize_t>(bytes.size()));
  os::SetConsoleOutputFd(-1);  // later output goes nowhere, never to a reused descriptor
  std::fclose(sink);

  const auto counts = CharactersPerCell(bytes);
  // The frame from (2, 10) to (9, 41) and its shadow: the row below from
  // column 12 and the two columns to the right from row 3. The screen was
  // blank, so closing erases and writes no characters.
  EXPECT_EQ(counts.size(), static_cast<std::size_t>(8 * 32 + 30 + 8 * 2));
  for (const auto& [cell, count] : counts) EXPECT_EQ(count, 1) << "row " << cell.first << " column " << cell.second;
  EXPECT_EQ(os::ReadCell(2, 10).ch, " ");  // put back
}

}  // namespace
}  // namespace kesh
