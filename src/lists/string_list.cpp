// The StringList walk, lookup and change. Every walk is bounded by the list's
// current size, so a list another process is changing can never be overrun.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "config/options.h"
#include "core/messages.h"
#include "lists/lists.h"
#include "os/console.h"
#include "text/ascii.h"

namespace kesh {
namespace {

// An entry found by name: its start, the start of its value and its NUL.
struct Located {
  std::size_t entry, value, end;
};

std::size_t NameLength(std::string_view name) {
  std::size_t n = 0;
  while (n < name.size() && name[n] != '=' && name[n] != '\0') ++n;
  return n;
}

// Position of the NUL that ends the text at from, or limit when there is none.
std::size_t NulFrom(const char* data, std::size_t from, std::size_t limit) {
  const void* nul = from < limit ? std::memchr(data + from, '\0', limit - from) : nullptr;
  return nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - data) : limit;
}

bool SameUpper(char a, char b) { return a == b || ListUpper(a) == ListUpper(b); }

// Alias entries may be abbreviable ("di*r"); the full rules of the lookup.
std::optional<Located> LocateAlias(const char* data, std::size_t limit, std::string_view name, std::size_t nameLength) {
  std::size_t entry = 0;
  while (entry < limit && data[entry] != '\0') {
    std::size_t e = entry, n = 0;
    bool abbreviable = false;
    while (e < limit) {
      if (data[e] == '*') {
        abbreviable = true;
        ++e;
        if (n < nameLength && name[n] == '*') ++n;
        continue;
      }
      if (n == nameLength) {
        if (data[e] != '=' && !abbreviable) break;
        const std::size_t end = NulFrom(data, e, limit);
        if (end == limit) return std::nullopt;
        const void* eq = std::memchr(data + e, '=', end - e);
        if (!eq) return std::nullopt;
        return Located{entry, static_cast<std::size_t>(static_cast<const char*>(eq) - data) + 1, end};
      }
      if (!SameUpper(data[e], name[n])) break;
      ++e;
      ++n;
    }
    const std::size_t end = NulFrom(data, e, limit);
    if (end == limit) return std::nullopt;
    entry = end + 1;
  }
  return std::nullopt;
}

// Other lists: the name and "=" must match exactly (without regard to case).
// The compare of an entry stops at its first differing character; since a NUL
// differs from every name character, it never runs past the entry.
std::optional<Located> LocateExact(const char* data, std::size_t limit, std::string_view name, std::size_t nameLength) {
  const char* want = name.data();
  std::size_t entry = 0;
  while (entry < limit && data[entry] != '\0') {
    const char* have = data + entry;
    std::size_t k = 0;
    const std::size_t room = limit - entry;
    const std::size_t span = nameLength < room ? nameLength : room;
    while (k < span && SameUpper(have[k], want[k])) ++k;
    if (k == nameLength && k < room && have[k] == '=') {
      const std::size_t end = NulFrom(data, entry + k, limit);
      if (end == limit) return std::nullopt;
      return Located{entry, entry + k + 1, end};
    }
    const std::size_t end = NulFrom(data, entry + k, limit);
    if (end == limit) return std::nullopt;
    entry = end + 1;
  }
  return std::nullopt;
}

// Through the list's index: the same answer as LocateExact.
std::optional<Located> LocateIndexed(const StringList& list, std::string_view name, std::size_t nameLength) {
  const std::size_t entry = list.index->Lookup(list, name.substr(0, nameLength));
  if (entry == ListIndex::kNone) return std::nullopt;
  const std::size_t value = entry + nameLength + 1;
  const std::size_t limit = list.Size();
  const std::size_t end = NulFrom(list.Data(), value, limit);
  if (end == limit) return std::nullopt;
  return Located{entry, value, end};
}

std::optional<Located> Locate(const StringList& list, std::string_view name) {
  const std::size_t nameLength = NameLength(name);
  if (list.kind == ListKind::Alias) return LocateAlias(list.Data(), list.Size(), name, nameLength);
  if (list.index) return LocateIndexed(list, name, nameLength);
  return LocateExact(list.Data(), list.Size(), name, nameLength);
}

// Name, "=" and value of a text as ListSet stores it; value is where it starts.
std::size_t ShapeText(std::string& text, bool alias) {
  std::size_t i = 0;
  while (i < text.size() && text[i] != '=') {
    if (alias && IsBlank(text[i])) {
      std::size_t j = i;
      while (j < text.size() && IsBlank(text[j])) ++j;
      text.erase(i, j - i);
      break;
    }
    ++i;
  }
  if (i == text.size()) return i;
  if (text[i] != '=') text.insert(i, 1, '=');
  std::size_t value = i + 1;
  if (alias) {
    std::size_t j = value;
    while (j < text.size() && IsBlank(text[j])) ++j;
    text.erase(value, j - value);
    if (value < text.size() && text[value] == '`') {
      text.erase(value, 1);
      if (value < text.size() && text.back() == '`') text.pop_back();
    }
  }
  return value;
}

// 0, or the error to report (reported by the caller once ListLock is released,
// since an error handler may run commands that change the lists again).
int Apply(StringList& list, const std::string& text, std::size_t valueStart) {
  char* data = list.Data();
  const std::optional<Located> found = Locate(list, text);
  const std::string_view value = std::string_view(text).substr(valueStart);
  if (found && !value.empty() && value.size() == found->end - found->value) {
    std::memcpy(data + found->value, value.data(), value.size());
    return 0;
  }
  const std::size_t end = ListEnd(list);
  if (data[end] != '\0') {  // cuts an entry a crashed writer left unterminated
    data[end] = '\0';
    ListChanged(list);
  }
  if (value.empty()) {
    if (found) {
      std::memmove(data + found->entry, data + found->end + 1, end - found->end);
      if (list.index) list.index->Removed(found->entry, found->end + 1 - found->entry);
    }
    return 0;
  }
  const long long growth =
      found ? static_cast<long long>(value.size()) - static_cast<long long>(found->end - found->value)
            : static_cast<long long>(text.size()) + 1;
  std::size_t size = list.Size();
  while (static_cast<long long>(end) + growth >= static_cast<long long>(size) - 4) {
    if (size + kListGrowth > list.bytes.size())
      return list.kind == ListKind::Alias ? kOutOfAliasSpace : kOutOfEnvironmentSpace;
    size += kListGrowth;
  }
  if (size != list.Size()) list.SetSize(size);
  if (found) {
    const std::size_t tail = end + 1 - found->end;
    std::memmove(data + static_cast<long long>(found->end) + growth, data + found->end, tail);
    std::memcpy(data + found->value, value.data(), value.size());
    if (list.index) list.index->Resized(found->entry, growth);
  } else {
    std::memcpy(data + end, text.data(), text.size());
    data[end + text.size()] = '\0';
    data[end + text.size() + 1] = '\0';
    if (list.index) list.index->Added(std::string_view(text).substr(0, valueStart - 1), end, text.size() + 1);
  }
  return 0;
}

}  // namespace

char UpperHighCharacter(char c) {
  if (!os::CodePage437()) return c;
  switch (static_cast<unsigned char>(c)) {
    case 0x81: return '\x9A';  // u umlaut
    case 0x82: return '\x90';  // e acute
    case 0x84: return '\x8E';  // a umlaut
    case 0x86: return '\x8F';  // a ring
    case 0x87: return '\x80';  // c cedilla
    case 0x91: return '\x92';  // ae
    case 0x94: return '\x99';  // o umlaut
    case 0xA4: return '\xA5';  // n tilde
    default: return c;
  }
}

std::size_t StringList::Size() const {
  if (!size) return 0;
  const std::size_t current = std::atomic_ref<std::uint32_t>(*size).load(std::memory_order_acquire);
  return current < bytes.size() ? current : bytes.size();
}

void StringList::SetSize(std::size_t newSize) {
  std::atomic_ref<std::uint32_t>(*size).store(static_cast<std::uint32_t>(newSize), std::memory_order_release);
  if (sizeOption) *sizeOption = static_cast<std::uint16_t>(newSize > 0xFFFF ? 0xFFFF : newSize);
}

std::size_t ListNext(const StringList& list, std::size_t entry) {
  const std::size_t limit = list.Size();
  if (entry >= limit || list.Data()[entry] == '\0') return entry;
  const void* nul = std::memchr(list.Data() + entry, '\0', limit - entry);
  return nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - list.Data()) + 1 : limit;
}

std::size_t ListEnd(const StringList& list) {
  if (list.index && list.kind != ListKind::Alias) {
    list.index->Prepare(list);
    return list.index->End();
  }
  const std::size_t limit = list.Size();
  std::size_t entry = 0;
  while (entry < limit && list.Data()[entry] != '\0') {
    const std::size_t next = ListNext(list, entry);
    if (next >= limit) return entry;  // unterminated: the list ends before it
    entry = next;
  }
  return entry < limit ? entry : 0;
}

std::optional<std::string_view> ListLookup(const StringList& list, std::string_view name) {
  const std::optional<Located> found = Locate(list, name);
  if (!found) return std::nullopt;
  return std::string_view(list.Data() + found->value, found->end - found->value);
}

std::optional<std::string_view> ListLookupEntry(const StringList& list, std::string_view name) {
  const std::optional<Located> found = Locate(list, name);
  if (!found) return std::nullopt;
  return std::string_view(list.Data() + found->entry, found->end - found->entry);
}

int ListSet(StringList& list, std::string& text) {
  // Entries are C strings: a NUL inside the text would end the entry there
  // and leave the rest as a stray entry (or end the list early).
  text.resize(std::min(text.find('\0'), text.size()));
  if (!text.empty() && text[0] == '=') return ReportError(kSyntaxError, text);
  const bool alias = list.kind == ListKind::Alias;
  const std::size_t valueStart = ShapeText(text, alias);
  int error = 0;
  if (alias) {
    ListLockGuard lock;
    ListChange change(list);
    error = Apply(list, text, valueStart);
  } else {
    error = Apply(list, text, valueStart);
  }
  return error ? ReportError(error) : 0;
}

void ListClear(StringList& list) {
  if (list.Size() < 2) return;
  auto clear = [&] {
    list.Data()[0] = '\0';
    list.Data()[1] = '\0';
    ListChanged(list);
  };
  if (IsSharedList(list)) {
    ListLockGuard lock;
    ListChange change(list);
    clear();
  } else {
    clear();
  }
}

std::vector<std::string_view> ListEntries(const StringList& list) {
  std::vector<std::string_view> entries;
  const std::size_t end = ListEnd(list);
  for (std::size_t entry = 0; entry < end;) {
    const std::size_t next = ListNext(list, entry);
    if (next <= entry) break;  // the list changed under a reader without the lock
    entries.emplace_back(list.Data() + entry, next - entry - 1);
    entry = next;
  }
  return entries;
}

}  // namespace kesh
