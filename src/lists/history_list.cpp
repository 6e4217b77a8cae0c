// The command history and the directory lists. Every walk is bounded by the
// list's size: a global history another shell is changing is never overrun,
// and a stale position only lands on some other entry.
#include "lists/history.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>
#include <cstring>

#include "config/options.h"
#include "lists/lists.h"
#include "os/host_file.h"
#include "os/paths.h"
#include "text/ascii.h"

namespace kesh {
namespace {

constexpr std::size_t kPushdStackSize = 256;

// Removes the first entry; end is the position of the final empty entry.
std::size_t DropFirst(StringList& list, std::size_t end) {
  // With "ab" and "cd" stored, end is 6 and first is 3: four bytes move down (the final NUL
  // included) and the new end is 3. The callers make sure that the list is not empty.
  const std::size_t first = ListNext(list, 0);
  std::memmove(list.Data(), list.Data() + first, end + 1 - first);
  return end - first;
}

// Runs change under ListLock when the list is shared with other shells.
template <typename Change>
void Locked(StringList& list, Change change) {
  if (IsSharedList(list)) {
    ListLockGuard lock;
    ListChange marked(list);  // for readers that take no lock
    change();
  } else {
    change();
  }
}

// Writes text and a new final empty entry at end.
void Append(StringList& list, std::size_t end, std::string_view text) {
  // Needs text.size() + 2 bytes from end on, and the callers make that room beforehand. The text
  // overwrites the old final NUL.
  std::memcpy(list.Data() + end, text.data(), text.size());
  list.Data()[end + text.size()] = '\0';
  list.Data()[end + text.size() + 1] = '\0';
}

}  // namespace

std::size_t& RecallPosition() {
  static std::size_t position = kNoEntry;
  return position;
}

bool AddToHistory(StringList& list, std::string_view line, std::size_t histMin, std::size_t& recall) {
  // A NUL inside the line would split it into two entries, so the text stops there.
  line = line.substr(0, line.find('\0'));
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  const std::size_t n = line.size();
  const std::size_t limit = list.Size();
  // The text needs its own NUL and the final one, and their sum must stay below the limit: with
  // 256 bytes a line of 253 is stored and one of 254 is refused. A refusal leaves recall as it
  // was.
  if (recall != kNoEntry || line.empty() || line.front() == '@' || n < histMin || n + 2 >= limit) return false;
  Locked(list, [&] {
    // The end is looked up inside the lock, since another shell may move it before. Entries are
    // then dropped until the line fits: with limit 20, end 12 and n 8, 22 is too much; dropping a
    // five-character entry makes end 6, and 16 fits. The check above ensures that an empty list
    // has room.
    std::size_t end = ListEnd(list);
    while (end > 0 && end + n + 2 >= limit) end = DropFirst(list, end);
    Append(list, end, line);
    recall = kNoEntry;
  });
  return true;
}

std::string HistoryFileHostPath() {
  const std::string_view name = OptionText(Options().HistoryFile);
  return name.empty() ? std::string() : os::HostPath(name);
}

void AddToHistory(std::string_view line) {
  const SessionOptions& options = Options();
  // Only a line that was really stored goes on to the file.
  if (!AddToHistory(HistoryList(), line, options.HistMin, RecallPosition())) return;
  if (const std::string file = HistoryFileHostPath(); !file.empty()) {
    // The other overload trimmed its own copy of the view, so the blanks and anything from a NUL
    // on are cut again here.
    line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
    os::AppendSharedFile(file, line.substr(0, line.find('\0')));
  }
}

void LoadHistoryFile(StringList& list) {
  const std::string file = HistoryFileHostPath();
  if (file.empty()) return;
  const std::string contents = os::ReadSharedFile(file);
  // The newest lines that fit, oldest first.
  std::vector<std::string_view> kept;
  std::size_t used = 0;
  std::string_view rest = contents;
  std::vector<std::string_view> lines;
  while (!rest.empty()) {
    // A last line without a line end runs to the end of the contents; the min calls here and below
    // turn npos into that length.
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    std::string_view text = rest.substr(0, end);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (!text.empty()) lines.push_back(text);
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    // The same limit as in AddToHistory, counted as if the list were empty. The first line that
    // does not fit ends the walk, so the kept lines are an unbroken run of the newest ones.
    if (used + it->size() + 1 + 1 >= list.Size()) break;
    used += it->size() + 1;
    kept.push_back(*it);
  }
  std::string trimmed;
  // A local recall position and a minimum length of 0 keep the shell's own recall state and
  // HistMin out of the loading.
  std::size_t recall = kNoEntry;
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
    AddToHistory(list, *it, 0, recall);
    trimmed.append(*it).append("\n");
  }
  // The file is rewritten only when older lines were left out.
  if (kept.size() != lines.size()) os::ReplaceSharedFile(file, trimmed);
}

std::size_t PreviousEntry(const StringList& list, std::size_t position) {
  const std::size_t end = ListEnd(list);
  if (end == 0) return kNoEntry;
  // Starts on the NUL before position, or on the last entry's NUL to wrap around. With "ab" at 0
  // and "cd" at 3, position 3 gives 0 and position 0 gives 3. Position 4, a start plus one, gives
  // 3 again: the recalled entry itself.
  std::size_t p = position == kNoEntry || position == 0 || position > end ? end - 1 : position - 1;
  const char* data = list.Data();
  while (p > 0 && data[p - 1] != '\0') --p;
  return p;
}

std::size_t NextEntry(const StringList& list, std::size_t position) {
  const std::size_t end = ListEnd(list);
  if (end == 0) return kNoEntry;
  if (position == kNoEntry || position >= end) return 0;
  const void* nul = std::memchr(list.Data() + position, '\0', end - position);
  if (!nul) return 0;
  const std::size_t next = static_cast<std::size_t>(static_cast<const char*>(nul) - list.Data()) + 1;
  // The final empty entry is not a result, so the walk wraps to the first entry there.
  return next < end ? next : 0;
}

std::string_view EntryAt(const StringList& list, std::size_t position) {
  const std::size_t end = ListEnd(list);
  if (position >= end) return {};
  const std::size_t next = ListNext(list, position);
  // The length leaves out the NUL. The view points into the list and is only good until its bytes
  // change.
  return std::string_view(list.Data() + position, next - position - 1);
}

bool EntryMatches(const StringList& list, std::size_t position, std::string_view prefix) {
  const std::string_view entry = EntryAt(list, position);
  return StartsWithNoCase(entry, prefix);
}

void DeleteEntry(StringList& list, std::size_t position) {
  Locked(list, [&] {
    const std::size_t end = ListEnd(list);
    // Leaves only the lambda; a position at or past the end removes nothing.
    if (position >= end) return;
    std::size_t start = position;
    while (start > 0 && list.Data()[start - 1] != '\0') --start;
    const std::size_t next = ListNext(list, start);
    std::memmove(list.Data() + start, list.Data() + next, end + 1 - next);
  });
}

void AddToDirList(StringList& list, std::string_view directory) {
  directory = directory.substr(0, directory.find('\0'));
  const std::size_t limit = list.Size();
  Locked(list, [&] {
    std::size_t end = ListEnd(list);
    // Removing the earlier occurrence lets the directory come back as the newest entry. After a
    // removal entry stays put, because the following entry has moved into its place.
    if (list.kind == ListKind::Directories) {
      for (std::size_t entry = 0; entry < end;) {
        const std::size_t next = ListNext(list, entry);
        if (EqualNoCase(std::string_view(list.Data() + entry, next - entry - 1), directory)) {
          std::memmove(list.Data() + entry, list.Data() + next, end + 1 - next);
          end -= next - entry;
        } else {
          entry = next;
        }
      }
    }
    // n counts the text's NUL here, so n + 1 is the same need as n + 2 in AddToHistory.
    const std::size_t n = directory.size() + 1;
    if (directory.empty() || n + 1 >= limit) return;
    while (end > 0 && end + n + 1 >= limit) end = DropFirst(list, end);
    Append(list, end, directory);
  });
}

StringList& PushdStack() {
  static std::array<char, kPushdStackSize> storage{};
  static std::uint32_t size = kPushdStackSize;
  // The Plain kind skips the search for duplicates, so a directory may stand in the stack more
  // than once.
  static StringList stack{std::span<char>(storage), &size, ListKind::Plain, nullptr};
  return stack;
}

}  // namespace kesh
