// The options record of this shell, its string area and its key map.
#include "config/options.h"

#include <algorithm>
#include <cstring>

namespace kesh {
namespace {

// Every text setting of the record: these offsets move when a text is freed.
constexpr std::int16_t SessionOptions::*kTextFields[] = {
    &SessionOptions::KStartPath,    &SessionOptions::Printer,         &SessionOptions::HistLogName,
    &SessionOptions::LogName,       &SessionOptions::DescriptionName, &SessionOptions::NextINIFile,
    &SessionOptions::LoadedIniFile, &SessionOptions::ColorDir,        &SessionOptions::HelpBook,
    &SessionOptions::SwapFilePath,
};

// kNotSet (-1) fails the first test. The last test keeps a damaged stringAreaUsed from letting
// scans that stop at the used count run past the array.
bool ValidOffset(const SessionOptions& options, std::int16_t offset) {
  return offset >= 0 && offset < options.stringAreaUsed &&
         static_cast<std::size_t>(options.stringAreaUsed) <= options.stringArea.size();
}

// Bytes a stored text occupies: the text, its NUL and the NUL padding kept
// after it (a text is never empty, so the next text starts with another byte).
std::size_t SlotLength(const SessionOptions& options, std::int16_t offset) {
  const std::size_t used = options.stringAreaUsed;
  std::size_t end = static_cast<std::size_t>(offset);
  while (end < used && options.stringArea[end] != '\0') ++end;
  while (end < used && options.stringArea[end] == '\0') ++end;
  // Text "LPT1" stored with a reserve of 8 gives 8 here: four letters and four NULs.
  return end - static_cast<std::size_t>(offset);
}

// The buffer is one per process and not part of the options record, so copying the record does not
// carry it along.
std::array<char, 64>& DescriptionBuffer() {
  static std::array<char, 64> buffer = [] {
    std::array<char, 64> b{};
    std::memcpy(b.data(), "DESCRIPT.ION", 12);
    return b;
  }();
  return buffer;
}

}  // namespace

// Takes the offset held in a setting, not a member pointer. The view points into the string area,
// so use it up before the next StoreString, which may move the bytes under it.
std::string_view OptionText(const SessionOptions& options, std::int16_t field) {
  if (!ValidOffset(options, field)) return {};
  const char* start = options.stringArea.data() + field;
  const std::size_t room = options.stringAreaUsed - static_cast<std::size_t>(field);
  return std::string_view(start, strnlen(start, room));
}

// The text must not lie in this record's own string area, because closing the gap moves those
// bytes before the text is copied.
int StoreString(SessionOptions& options, std::int16_t SessionOptions::*field, std::string_view text,
                std::size_t reserve) {
  // The area holds C strings: a text ends at its first NUL.
  text = text.substr(0, std::min(text.find('\0'), text.size()));
  const std::int16_t old = options.*field;
  const std::size_t freed = ValidOffset(options, old) ? SlotLength(options, old) : 0;
  // "abc" needs 4 bytes, or 16 with a reserve of 16; an empty text needs none, whatever the
  // reserve.
  const std::size_t needed = text.empty() ? 0 : std::max(text.size() + 1, reserve);
  const std::size_t used = options.stringAreaUsed;
  // The slot about to be freed counts as room, and the test comes before any change, so a refusal
  // leaves the old text in place.
  if (used - freed + needed > options.stringArea.size()) return 1;

  std::size_t end = used;
  if (freed > 0) {
    const auto start = static_cast<std::size_t>(old);
    // Closes the gap: with 20 bytes used and a slot of 6 at offset 5, the 9 bytes from 11 on move
    // down to 5 and the end becomes 14.
    std::memmove(options.stringArea.data() + start, options.stringArea.data() + start + freed, used - start - freed);
    end -= freed;
    for (auto member : kTextFields)
      if (options.*member > old) options.*member = static_cast<std::int16_t>(options.*member - freed);
  }
  options.*field = kNotSet;
  if (needed > 0) {
    std::memcpy(options.stringArea.data() + end, text.data(), text.size());
    std::memset(options.stringArea.data() + end + text.size(), 0, needed - text.size());
    options.*field = static_cast<std::int16_t>(end);
    end += needed;
  }
  // Clears what a shrinking area leaves behind its new end; the condition keeps the unsigned
  // difference from wrapping when the area grew.
  std::memset(options.stringArea.data() + end, 0, used > end ? used - end : 0);
  options.stringAreaUsed = static_cast<std::uint16_t>(end);
  return 0;
}

// Limiting the stored count to the capacity keeps key and value indexes inside the array even when
// the count is too large.
std::size_t KeyMapSize(const SessionOptions& options) {
  return std::min<std::size_t>(options.keyMapCount, kKeyMapCapacity);
}

std::uint16_t KeyMapKey(const SessionOptions& options, std::size_t i) {
  return i < KeyMapSize(options) ? options.keyMap[i] : 0;
}

std::uint16_t KeyMapValue(const SessionOptions& options, std::size_t i) {
  return i < KeyMapSize(options) ? options.keyMap[KeyMapSize(options) + i] : 0;
}

void SetKeyMapValue(SessionOptions& options, std::size_t i, std::uint16_t value) {
  if (i < KeyMapSize(options)) options.keyMap[KeyMapSize(options) + i] = value;
}

bool AppendKeyMapEntry(SessionOptions& options, std::uint16_t key, std::uint16_t value) {
  const std::size_t count = options.keyMapCount;
  if (count >= kKeyMapCapacity) return false;
  auto& map = options.keyMap;
  // The values move up one place to make room for the new key.
  std::copy_backward(map.begin() + static_cast<std::ptrdiff_t>(count),
                     map.begin() + static_cast<std::ptrdiff_t>(2 * count),
                     map.begin() + static_cast<std::ptrdiff_t>(2 * count + 1));
  // With 4 entries the values have just moved from places 4-7 to 5-8, so the key takes place 4 and
  // its value place 9.
  map[count] = key;
  map[2 * count + 1] = value;
  options.keyMapCount = static_cast<std::uint16_t>(count + 1);
  return true;
}

void ClearKeyMap(SessionOptions& options) { options.keyMapCount = 0; }

std::string_view DescriptionFileName() { return DescriptionBuffer().data(); }

void SetDescriptionFileName(std::string_view name) {
  auto& buffer = DescriptionBuffer();
  buffer.fill('\0');
  // One byte is held back so that the buffer, filled with NULs above, still ends in a NUL after 63
  // characters.
  name = name.substr(0, std::min(name.find('\0'), buffer.size() - 1));
  std::copy(name.begin(), name.end(), buffer.begin());
}

}  // namespace kesh
