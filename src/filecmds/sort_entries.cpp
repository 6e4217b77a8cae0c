// Sort keys and the order of directory entries.
#include <algorithm>
#include <functional>
#include <cstdint>
#include <string>
#include <vector>

#include "filecmds/directory_reader.h"
#include "os/parallel.h"
#include "text/ascii.h"

namespace kesh {
namespace {

constexpr std::string_view kSortKeyLetters = "-acdeginsurtz";

// Compares two runs of digits by value, whatever their length: leading zeros
// are dropped, then the longer run is the larger number.
int CompareNumbers(std::string_view a, std::string_view b) {
  while (a.size() > 1 && a[0] == '0') a.remove_prefix(1);
  while (b.size() > 1 && b[0] == '0') b.remove_prefix(1);
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  const int c = a.compare(b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

std::size_t DigitRun(std::string_view s, std::size_t from) {
  std::size_t end = from;
  while (end < s.size() && IsDigit(s[end])) ++end;
  return end - from;
}

// Appends bytes whose plain order is NaturalCompare's order: letters upper
// cased, and each run of digits as the mark '0' (every digit sorts the same
// against any other character), its length without leading zeros (one byte
// below 255, else 255 and four bytes), then those digits. No byte that starts
// a part of the key is 0, so a 0 after it ends it before any longer key.
void AppendNaturalKey(std::string& out, std::string_view s, bool plain) {
  for (std::size_t i = 0; i < s.size();) {
    if (plain || !IsDigit(s[i])) {
      // The text up to the next digit at once, then upper cased in place.
      std::size_t end = i + 1;
      while (end < s.size() && (plain || !IsDigit(s[end]))) ++end;
      const std::size_t at = out.size();
      out.append(s.substr(i, end - i));
      for (std::size_t k = at; k < out.size(); ++k) out[k] = UpperAscii(out[k]);
      i = end;
      continue;
    }
    std::size_t run = DigitRun(s, i);
    std::string_view digits = s.substr(i, run);
    i += run;
    while (digits.size() > 1 && digits[0] == '0') digits.remove_prefix(1);
    out += '0';
    if (digits.size() < 255) {
      out += static_cast<char>(digits.size());
    } else {
      out += '\xFF';
      for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((digits.size() >> shift) & 0xFF);
    }
    out += digits;
  }
}

// What the keys compare of an entry, kept small and together so that sorting
// a large directory stays in the caches. The names and extensions are there
// as precomputed keys (see AppendNaturalKey), in the form the keys ask for.
struct SortView {
  std::string_view name, description;
  std::string_view nameKey, extensionKey;  // natural or plain, as the keys ask
  std::uint64_t size;
  std::uint32_t when;  // date, then the time on the 24-hour clock
  bool directory;
  std::uint32_t index = 0;  // the entry's place before sorting
};

std::uint32_t When(const DirEntry& e) {
  unsigned hour = e.time >> 11;
  if (e.timeMarker == 'a' && hour == 12) hour = 0;
  if (e.timeMarker == 'p' && hour < 12) hour += 12;
  return static_cast<std::uint32_t>(e.date) << 16 | (hour << 11) | (e.time & 0x7FFu);
}

SortView ViewOf(const DirEntry& e, std::string_view name) {
  return {name, e.description, {}, {}, e.size, When(e), e.IsDirectory(), 0};
}

int Sign(std::uint64_t a, std::uint64_t b) { return a < b ? -1 : a > b ? 1 : 0; }

int CompareText(std::string_view a, std::string_view b) {
  const int c = a.compare(b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Keys: whether the views carry precomputed name and extension keys (then the
// keys' "a" is the same all through: see KeysFor).
int CompareKey(char key, const SortView& a, const SortView& b, bool plain, bool longNames, bool keyed) {
  switch (key) {
    case 'n': return keyed ? CompareText(a.nameKey, b.nameKey) : NaturalCompare(a.name, b.name, plain);
    case 'e':
      return keyed ? CompareText(a.extensionKey, b.extensionKey)
                   : NaturalCompare(SortExtension(a.name, longNames), SortExtension(b.name, longNames), plain);
    case 'd':
    case 't': return Sign(a.when, b.when);
    case 's':
    case 'z': return Sign(a.size, b.size);
    case 'i': return NaturalCompare(a.description, b.description, plain);
    case 'g': return a.directory == b.directory ? 0 : a.directory ? -1 : 1;
    default: return 0;
  }
}

int CompareViews(const SortView& a, const SortView& b, std::string_view keys, bool longNames, bool keyed = false) {
  bool plain = false, negate = false;
  int result = 0;
  for (std::size_t k = 0; k < keys.size() && result == 0; ++k) {
    const char key = keys[k];
    if (key == '-') {
      negate = true;
      continue;
    }
    if (key == 'a') plain = true;
    result = CompareKey(key, a, b, plain, longNames, keyed);
    if (negate) result = -result;
    negate = false;
  }
  if (result == 0) result = CompareKey('g', a, b, plain, longNames, keyed);
  if (result == 0) result = CompareKey('n', a, b, plain, longNames, keyed);
  // Names equal but for case or leading zeros still get one fixed order.
  if (result == 0) result = a.name.compare(b.name);
  if (keys.find('r') != std::string_view::npos) result = -result;
  return result;
}

// Precomputed keys hold one form of comparison per entry: they serve when "a"
// (plain comparison from there on) either leads the keys or is absent, so
// that every name comparison is of the same form. Returns whether that holds
// and, in plain, which form it is.
bool KeysFor(std::string_view keys, bool& plain) {
  const std::size_t a = keys.find('a');
  plain = a != std::string_view::npos;
  return !plain || keys.find_first_of("ne") > a;
}

// One entry's whole order as one byte string: the keys in turn (a name or
// extension key ended by a 0, a directory as 0 before a file's 1), then the
// comparison's own tie-breaks (directories first, the name, its bytes). The
// first eight bytes as a number settle most comparisons.
struct WholeKey {
  std::uint64_t head;
  std::string_view key;
  std::uint32_t index;
};

std::uint64_t Head(std::string_view key) {
  std::uint64_t head = 0;
  for (std::size_t i = 0; i < 8; ++i) head = head << 8 | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
  return head;
}

void AppendWholeKey(std::string& out, const DirEntry& e, std::string_view keys, bool plain, bool longNames) {
  const char group = e.IsDirectory() ? '\0' : '\1';
  bool negate = false;
  for (char key : keys) {
    if (key == '-') {
      negate = true;
      continue;
    }
    const std::size_t from = out.size();
    if (key == 'g') out += group;
    if (key == 'n' || key == 'e') {
      AppendNaturalKey(out, key == 'n' ? std::string_view(e.name) : SortExtension(e.name, longNames), plain);
      out += '\0';
    }
    // A reversed key: its bytes inverted sort the other way round, and its
    // end mark (0, below every byte of a key) becomes 0xFF, above them all.
    if (negate)
      for (std::size_t k = from; k < out.size(); ++k) out[k] = static_cast<char>(~out[k]);
    negate = false;
  }
  out += group;
  AppendNaturalKey(out, e.name, plain);
  out += '\0';
  out += e.name;
}

// Puts the entries in the order given (order[k] is the place before sorting
// of the entry that goes to place k), moving each record once, in place: a
// second array of records as large would cost as much again in fresh memory.
void Rearrange(std::vector<DirEntry>& entries, const std::vector<std::uint32_t>& order) {
  std::vector<bool> placed(entries.size(), false);
  for (std::size_t start = 0; start < entries.size(); ++start) {
    if (placed[start]) continue;
    DirEntry held = std::move(entries[start]);
    std::size_t to = start;
    for (;;) {
      placed[to] = true;
      const std::size_t from = order[to];
      if (from == start) {
        entries[to] = std::move(held);
        break;
      }
      // The records a few steps on are far off in memory: ask for them early.
      if (std::size_t ahead = order[from]; ahead != start) {
        ahead = order[ahead] == start ? ahead : order[ahead];
        ahead = order[ahead] == start ? ahead : order[ahead];
        __builtin_prefetch(&entries[ahead]);
        __builtin_prefetch(reinterpret_cast<const char*>(&entries[ahead]) + 64);
      }
      entries[to] = std::move(entries[from]);
      to = from;
    }
  }
}

// Sorts items by less, a strict order without ties, the parts of a large
// array side by side on the helper threads and then merged pairwise (each
// level's merges side by side too).
template <class T, class Less>
void SortInParts(std::vector<T>& items, std::vector<std::size_t> bounds, const Less& less) {
  const auto sortPart = [&](std::size_t p) {
    std::sort(items.begin() + static_cast<std::ptrdiff_t>(bounds[p]),
              items.begin() + static_cast<std::ptrdiff_t>(bounds[p + 1]), less);
  };
  os::ForEachPart(bounds.size() - 1, sortPart);
  if (bounds.size() <= 2) return;
  std::vector<T> buffer(items.size());
  std::vector<T>*from = &items, *to = &buffer;
  while (bounds.size() > 2) {
    std::vector<std::size_t> merged{0};
    {
      os::TaskGroup group;
      for (std::size_t i = 0; i + 1 < bounds.size(); i += 2) {
        const std::size_t a = bounds[i], b = bounds[i + 1], c = i + 2 < bounds.size() ? bounds[i + 2] : b;
        const auto merge = [from, to, a, b, c, &less] {
          std::merge(from->begin() + static_cast<std::ptrdiff_t>(a), from->begin() + static_cast<std::ptrdiff_t>(b),
                     from->begin() + static_cast<std::ptrdiff_t>(b), from->begin() + static_cast<std::ptrdiff_t>(c),
                     to->begin() + static_cast<std::ptrdiff_t>(a), less);
        };
        group.Add(merge);
        merged.push_back(c);
      }
      group.Finish();
    }
    std::swap(from, to);
    bounds = std::move(merged);
  }
  if (from != &items) items.swap(buffer);
}

// Where the parts of count items start: one per worker thread once there are
// enough items for each, else one part.
std::vector<std::size_t> PartBounds(std::size_t count) {
  constexpr std::size_t kItemsPerPart = 4096;
  const std::size_t parts = std::max<std::size_t>(1, std::min(os::WorkerThreads(), count / kItemsPerPart));
  std::vector<std::size_t> bounds;
  for (std::size_t p = 0; p <= parts; ++p) bounds.push_back(count * p / parts);
  return bounds;
}

// Whether a name holds a run of digits too long for one length byte: its
// key holds bytes that, inverted for a reversed key, would pass for an end.
bool AnyLongDigitRun(const std::vector<DirEntry>& entries) {
  return std::any_of(entries.begin(), entries.end(), [](const DirEntry& e) {
    for (std::size_t i = 0, run = 0; i < e.name.size(); ++i)
      if ((run = IsDigit(e.name[i]) ? run + 1 : 0) >= 255) return true;
    return false;
  });
}

// Sorts by keys made only of "a", "e", "g", "n", "r" and "-" (see KeysFor).
void SortByWholeKeys(std::vector<DirEntry>& entries, std::string_view keys, bool plain, bool longNames) {
  const std::vector<std::size_t> bounds = PartBounds(entries.size());
  const std::size_t parts = bounds.size() - 1;
  // Each part's keys in a block of its own, built side by side.
  std::vector<std::string> pools(parts);
  std::vector<WholeKey> order(entries.size());
  os::ForEachPart(parts, [&](std::size_t p) {
    std::string& pool = pools[p];
    std::vector<std::size_t> at;
    at.reserve(bounds[p + 1] - bounds[p] + 1);
    for (std::size_t i = bounds[p]; i < bounds[p + 1]; ++i) {
      at.push_back(pool.size());
      AppendWholeKey(pool, entries[i], keys, plain, longNames);
    }
    at.push_back(pool.size());
    for (std::size_t i = bounds[p]; i < bounds[p + 1]; ++i) {
      const std::size_t k = i - bounds[p];
      order[i] = {0, std::string_view(pool).substr(at[k], at[k + 1] - at[k]), static_cast<std::uint32_t>(i)};
    }
  });
  // The bytes every key begins with decide nothing (names such as
  // "IMG_0001" .. "IMG_9999"): the heads are taken after them.
  std::size_t common = entries.empty() ? 0 : order[0].key.size();
  for (std::size_t i = 1; i < order.size() && common > 0; ++i) {
    const std::string_view a = order[0].key.substr(0, common), b = order[i].key;
    common = static_cast<std::size_t>(
        std::mismatch(a.begin(), a.begin() + std::min(a.size(), b.size()), b.begin()).first - a.begin());
  }
  os::ForEachPart(parts, [&](std::size_t p) {
    for (std::size_t i = bounds[p]; i < bounds[p + 1]; ++i) {
      order[i].key.remove_prefix(common);
      order[i].head = Head(order[i].key);
    }
  });
  // Equal keys keep the order they came in, as a stable sort keeps them.
  const bool reverse = keys.find('r') != std::string_view::npos;
  SortInParts(order, bounds, [reverse](const WholeKey& a, const WholeKey& b) {
    const WholeKey& x = reverse ? b : a;
    const WholeKey& y = reverse ? a : b;
    if (x.head != y.head) return x.head < y.head;
    if (const int c = x.key.compare(y.key); c != 0) return c < 0;
    return a.index < b.index;
  });
  std::vector<std::uint32_t> places;
  places.reserve(order.size());
  for (const WholeKey& k : order) places.push_back(k.index);
  Rearrange(entries, places);
}

}  // namespace

std::string& SortKeys() {
  static std::string keys;
  return keys;
}

std::string& DescriptionFilter() {
  static std::string filter;
  return filter;
}

std::size_t ParseSortKeys(std::string_view text) {
  std::string& keys = SortKeys();
  keys.clear();
  std::size_t i = 0;
  if (i < text.size() && text[i] == ':') ++i;
  for (; i < text.size() && keys.size() < kMaxSortKeys; ++i) {
    const char c = LowerAscii(text[i]);
    if (kSortKeyLetters.find(c) == std::string_view::npos) break;
    keys += c;
  }
  return i;
}

std::size_t ParseDescriptionFilter(std::string_view text, std::size_t limit) {
  std::size_t used = text.size();
  if (!text.empty() && text[0] == '"') {
    const std::size_t close = text.find('"', 1);
    used = close == std::string_view::npos ? text.size() : close + 1;
    text = text.substr(1, std::min(close, text.size()) - 1);
  }
  DescriptionFilter() = std::string(text.substr(0, limit));
  return used;
}

int NaturalCompare(std::string_view a, std::string_view b, bool plain) {
  // Identical leading bytes compare equal either way; a run of digits that the
  // common part ends inside is compared whole, from its start.
  const std::size_t common = static_cast<std::size_t>(
      std::mismatch(a.begin(), a.begin() + std::min(a.size(), b.size()), b.begin()).first - a.begin());
  std::size_t i = common;
  if (!plain)
    while (i > 0 && IsDigit(a[i - 1])) --i;
  std::size_t j = i;
  for (;;) {
    if (!plain && i < a.size() && j < b.size() && IsDigit(a[i]) && IsDigit(b[j])) {
      const std::size_t na = DigitRun(a, i), nb = DigitRun(b, j);
      if (const int c = CompareNumbers(a.substr(i, na), b.substr(j, nb)); c != 0) return c;
      i += na;
      j += nb;
      continue;
    }
    const int ca = i < a.size() ? static_cast<unsigned char>(UpperAscii(a[i])) : 0;
    const int cb = j < b.size() ? static_cast<unsigned char>(UpperAscii(b[j])) : 0;
    if (ca != cb) return ca - cb;
    if (ca == 0 && i >= a.size() && j >= b.size()) return 0;
    ++i;
    ++j;
  }
}

std::string_view SortExtension(std::string_view name, bool longNames) {
  const std::size_t start = name.find_first_not_of('.');
  if (start == std::string_view::npos) return {};
  name.remove_prefix(start);
  const std::size_t dot = longNames ? name.rfind('.') : name.find('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

int CompareEntries(const DirEntry& a, const DirEntry& b, std::string_view keys, bool longNames) {
  return CompareViews(ViewOf(a, a.name), ViewOf(b, b.name), keys, longNames);
}

void SortEntries(std::vector<DirEntry>& entries, std::string_view keys, bool longNames) {
  if (!keys.empty() && keys[0] == 'u') return;
  bool plain = false;
  const bool keyed = KeysFor(keys, plain);
  if (keyed && keys.find_first_not_of("-aegnr") == std::string_view::npos &&
      (plain || keys.find('-') == std::string_view::npos || !AnyLongDigitRun(entries))) {
    SortByWholeKeys(entries, keys, plain, longNames);
    return;
  }
  const bool extensions = keyed && keys.find('e') != std::string_view::npos;
  // The names and their keys side by side in one block, the views in one
  // array; the records themselves move once, at the end.
  std::string pool;
  std::vector<std::size_t> at;  // per entry: name, name key, extension key, end
  at.reserve(entries.size() * 3 + 1);
  for (const DirEntry& e : entries) {
    at.push_back(pool.size());
    pool += e.name;
    at.push_back(pool.size());
    if (keyed) AppendNaturalKey(pool, e.name, plain);
    at.push_back(pool.size());
    if (extensions) AppendNaturalKey(pool, SortExtension(e.name, longNames), plain);
  }
  at.push_back(pool.size());
  const std::string_view all(pool);
  const auto part = [&](std::size_t k) { return all.substr(at[k], at[k + 1] - at[k]); };
  std::vector<SortView> views;
  views.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SortView v = ViewOf(entries[i], part(3 * i));
    v.nameKey = part(3 * i + 1);
    v.extensionKey = part(3 * i + 2);
    v.index = static_cast<std::uint32_t>(i);
    views.push_back(v);
  }
  // Sorting the views themselves (not positions into them) keeps the merge
  // passes sequential in memory. Equal entries keep the order they came in.
  SortInParts(views, PartBounds(views.size()), [&](const SortView& a, const SortView& b) {
    const int c = CompareViews(a, b, keys, longNames, keyed);
    return c != 0 ? c < 0 : a.index < b.index;
  });
  std::vector<std::uint32_t> places;
  places.reserve(views.size());
  for (const SortView& v : views) places.push_back(v.index);
  Rearrange(entries, places);
}

}  // namespace kesh
