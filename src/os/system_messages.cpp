// The texts of the system error numbers the shell reports, in place of the
// system message file. A message may hold one insertion, "%1".
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "os/errors.h"

namespace kesh::os {
namespace {

// Turns a system error number into the line the shell shows for it: a "SYS" prefix with the
// number, then a fixed English text. The texts sit in a table built at compile time, and the
// lookup is a binary search, so the table's order is what makes it work. A text with a "%1" gets
// the caller's insertion there. Nothing here changes after start, and each call returns a string
// of its own.
struct Message {
  int number;
  // A view of a string literal, which lives as long as the program, so no entry owns or frees
  // anything.
  std::string_view text;
};

// Sorted by number.
constexpr std::array kMessages = {
    Message{1, "The requested function is not valid."},
    Message{2, "The system cannot find the file specified."},
    Message{3, "The system cannot find the directory path given."},
    Message{4, "No more files can be opened at this time."},
    Message{5, "Access to the file or directory is denied."},
    Message{6, "The handle given is not valid."},
    Message{8, "There is not enough memory for this operation."},
    Message{13, "The data is not valid."},
    Message{15, "The drive given does not exist."},
    Message{16, "The current directory cannot be removed."},
    Message{17, "The file cannot be moved to a different drive."},
    Message{18, "There are no more files."},
    Message{19, "The media in drive %1 is write protected."},
    Message{21, "Drive %1 is not ready."},
    Message{26, "The disk in drive %1 is not in a format the system can read."},
    Message{31, "The device or file system reported a general failure."},
    Message{32, "The file is in use by another process."},
    Message{33, "Part of the file is locked by another process."},
    Message{50, "The request is not supported."},
    Message{80, "The file already exists."},
    Message{82, "The directory or file cannot be created."},
    Message{85, "The name or handle is already assigned."},
    Message{87, "A parameter is not valid."},
    Message{95, "The operation was interrupted."},
    Message{99, "The device or resource is in use."},
    Message{109, "The pipe has been closed at its other end."},
    Message{110, "The file or device cannot be opened."},
    Message{111, "The buffer is too small for the data."},
    Message{112, "There is not enough space on the disk."},
    Message{123, "The file name or directory name is not valid."},
    Message{126, "A required module cannot be found."},
    Message{127, "An entry point cannot be found in the module."},
    Message{128, "There are no child processes to wait for."},
    Message{132, "A device cannot be positioned."},
    Message{145, "The directory is not empty."},
    Message{170, "The resource is busy; try again later."},
    Message{183, "An object with this name already exists."},
    Message{187, "The named semaphore cannot be found."},
    Message{191, "The file is not a program this system can run."},
    Message{193, "The program file is damaged or has an unknown format."},
    Message{206, "The file name or extension is too long."},
    Message{267, "The directory name is not valid."},
    Message{280, "The extended attributes of the file could not be copied."},
    Message{281, "The target file system does not keep extended attributes."},
    Message{282, "The extended attributes are too large for the target."},
    Message{303, "The process id is not valid."},
    Message{444, "No code pages have been prepared."},
    Message{640, "The wait timed out."},
};

// An entry added out of order stops the build here, instead of making the binary search miss
// numbers. Equal neighbours still pass: of two entries with one number, the search finds the first
// and the second is never shown.
static_assert(std::is_sorted(kMessages.begin(), kMessages.end(),
                             [](const Message& a, const Message& b) { return a.number < b.number; }));

// Pads to at least four digits: 2 gives "SYS0002: ", while 12345 keeps all five. The longest
// 32-bit int takes 11 characters, 16 with the rest, so 24 bytes hold it and the ending zero.
std::string Prefix(int number) {
  std::array<char, 24> buffer{};
  std::snprintf(buffer.data(), buffer.size(), "SYS%04d: ", number);
  return buffer.data();
}

}  // namespace

std::string SystemMessage(int number, std::string_view insertion) {
  // Finds the first entry whose number is not below the one asked for, which need not be equal: 7
  // lands on 8.
  const auto it = std::lower_bound(kMessages.begin(), kMessages.end(), number,
                                   [](const Message& m, int n) { return m.number < n; });
  // The end test must come first, since a number above the last entry leaves nothing to
  // dereference.
  if (it == kMessages.end() || it->number != number)
    return Prefix(number) + "No message text is available for this error number.";
  std::string text = Prefix(number) + std::string(it->text);
  // Only the first "%1" is replaced, and a "%1" inside the insertion stays as it is. For a text
  // without one, the insertion is ignored.
  const std::size_t at = text.find("%1");
  if (at != std::string::npos) {
    // Without an insertion the blank before "%1" goes too.
    const bool dropBlank = insertion.empty() && at > 0 && text[at - 1] == ' ';
    // For 21, "A:" gives "Drive A: is not ready."; an empty insertion removes three characters,
    // blank included, and gives "Drive is not ready."
    text.replace(dropBlank ? at - 1 : at, dropBlank ? 3 : 2, insertion);
  }
  return text;
}

}  // namespace kesh::os
