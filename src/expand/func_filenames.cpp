// Variable functions on file names: @ext, @filename, @name, @path, @full,
// @search and @unique (@exetype has its own file).
#include "core/commands.h"
#include "core/launch.h"
#include "expand/functions.h"
#include "filecmds/files.h"
#include "os/clock.h"
#include "os/errors.h"
#include "os/files.h"
#include "os/process.h"
#include "os/paths.h"
#include "text/ascii.h"
#include "text/path_parts.h"

namespace kesh::functions {
namespace {

// The highest value the three hex digits in UniqueName can hold (fff); Hex would cut 4096 to 000
// and repeat a name.
constexpr int kLastUniqueCounter = 4095;

// Where the name part starts: after the last "\", "/" or ":".
std::size_t NameStart(std::string_view name) {
  const std::size_t slash = name.find_last_of("\\/:");
  return slash == std::string_view::npos ? 0 : slash + 1;
}

// Lower-case hexadecimal, as the name scheme wants.
std::string Hex(int value, int digits) {
  std::string text(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = "0123456789abcdef"[value & 15];
  return text;
}

// Day 15, 13:45:30 and counter 7 give 0f0d2d1e.007. Month and year are left out, so a later month
// can bring the same name again.
std::string UniqueName(const os::DateTime& now, int counter) {
  return Hex(now.day, 2) + Hex(now.hour, 2) + Hex(now.minute, 2) + Hex(now.second, 2) + "." + Hex(counter, 3);
}

}  // namespace

std::string NameArgument(std::string_view argument) {
  std::string name = NthArg(argument, 0);
  // Quotes go first, so blanks just inside a closing quote are trimmed as well.
  std::erase(name, '"');
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
  return name;
}

int Ext(Call& call) {
  const std::string name = NameArgument(call.argument);
  const std::size_t dot = name.rfind('.');
  // A dot before the name part belongs to a directory: "a.b\c" has no extension.
  if (dot == std::string::npos || dot < NameStart(name)) return 0;
  // At most three characters are kept, so "page.html" gives "htm"; a name ending in its dot gives
  // nothing.
  call.result = name.substr(dot + 1, 3);
  return 0;
}

int FileName(Call& call) {
  call.result = FileNamePart(NameArgument(call.argument));
  return 0;
}

int Name(Call& call) {
  call.result = FileNamePart(NameArgument(call.argument));
  // Only the last extension goes: "a.tar.gz" gives "a.tar".
  if (const std::size_t dot = call.result.rfind('.'); dot != std::string::npos) call.result.resize(dot);
  return 0;
}

int Path(Call& call) {
  const std::string name = NameArgument(call.argument);
  // The closing separator stays, and a bare file name gives an empty path.
  call.result = name.substr(0, NameStart(name));
  return 0;
}

int Full(Call& call) {
  call.result = MakeFullPath(NameArgument(call.argument), true).value_or("");
  return 0;
}

int Search(Call& call) {
  const std::string name = NameArgument(call.argument);
  if (!name.empty()) call.result = SearchProgram(name);
  return 0;
}

// "%02x%02x%02x%02x.%03x" of day, hour, minute, second and a counter that
// starts at the hundredths; each name is created exclusively (0600).
int Unique(Call& call) {
  std::string directory = NameArgument(call.argument);
  if (directory.empty()) directory = ".";
  const auto full = MakeFullPath(directory, false);
  if (!full) return -1;
  const os::DateTime now = os::Now();
  int error = 0;
  for (int counter = now.hundredths; counter <= kLastUniqueCounter; ++counter) {
    const std::string candidate = AppendName(*full, UniqueName(now, counter));
    os::Handle handle = -1;
    // Creating the file is itself the test that the name is free, so two shells cannot both get
    // it; the empty file stays to hold the name.
    error = os::OpenFile(candidate, os::OpenMode::CreatePrivate, handle);
    if (error == 0) {
      os::CloseHandle(handle);
      call.result = candidate;
      return 0;
    }
    // A taken or refused name moves on to the next counter, other errors end the loop; either way
    // error keeps the last failure for the return.
    if (error != os::kErrorFileExists && error != os::kErrorAccessDenied) break;
  }
  return error ? error : os::kErrorCannotMake;
}

}  // namespace kesh::functions
