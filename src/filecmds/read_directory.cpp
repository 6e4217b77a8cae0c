// ReadDirectory: the matching entries of one directory as DirEntry records,
// described, filtered by description and sorted.
#include <new>
#include <string>
#include <unordered_map>

#include "config/options.h"
#include "core/messages.h"
#include "expand/dates.h"
#include "filecmds/descriptions.h"
#include "filecmds/directory_reader.h"
#include "os/errors.h"
#include "text/ascii.h"
#include "text/display_text.h"

namespace kesh {
namespace {

constexpr std::size_t kShortNameLength = 12;

std::string CasedName(const DirectoryRequest& r, std::string name, bool directory) {
  if (r.longNames) {
    if (r.lowerCase) return LowerCopy(name);
    if (r.upperCase) return UpperCopy(name);
    return name;
  }
  // FAT names: files lower case unless asked otherwise, directories as stored.
  if (r.lowerCase || (!r.upperCase && !directory && Options().UpperCase == 0)) return LowerCopy(name);
  return UpperCopy(name);
}

// The first 12 characters, the 12th replaced by the cut mark when there are more.
std::string ShortForm(std::string_view name) {
  if (DisplayWidth(name) <= kShortNameLength) return std::string(name);
  std::string out(FirstCharacters(name, kShortNameLength - 1));
  out += kCutMark;
  return out;
}

void SetStamp(const DirectoryRequest& r, const os::DirectoryEntry& found, DirEntry& e) {
  const int selector = r.longNames ? r.stamp : 0;
  const std::int64_t seconds = selector == 1 ? found.accessTime : selector == 2 ? found.createTime : found.writeTime;
  const std::uint16_t date = PackedDate(seconds);
  std::uint16_t time = PackedTime(seconds);
  e.date = date;
  if (TwelveHourClock()) {
    unsigned hour = time >> 11;
    e.timeMarker = hour < 12 ? 'a' : 'p';
    if (hour >= 12) hour -= 12;
    if (hour == 0) hour = 12;
    time = static_cast<std::uint16_t>((hour << 11) | (time & 0x7FF));
  } else {
    e.timeMarker = ' ';
  }
  e.time = time;
}

std::string CutDescription(std::string text, std::size_t room) {
  if (room == 0 || DisplayWidth(text) <= room) return text;
  std::string out(FirstCharacters(text, room - 1));
  out += kCutMark;
  return out;
}

// Gives each description of the directory's file to the first entry of that
// name (without regard to case) that has none yet.
void LoadDescriptions(const DirectoryRequest& r, DirectoryListing& out) {
  std::vector<Description> lines;
  if (ReadDescriptions(PathPart(r.spec), lines) != 0 || lines.empty()) return;
  std::unordered_map<std::string, std::vector<std::size_t>> byName;
  for (std::size_t i = 0; i < out.entries.size(); ++i) byName[UpperCopy(out.entries[i].name)].push_back(i);
  for (Description& line : lines) {
    const auto it = byName.find(UpperCopy(line.name));
    if (it == byName.end()) continue;
    for (std::size_t index : it->second) {
      DirEntry& e = out.entries[index];
      if (!e.description.empty()) continue;
      e.description = std::move(line.text);
      break;
    }
  }
}

int Read(const DirectoryRequest& r, DirectoryListing& out) {
  std::string spec = r.spec;  // an include list is consumed by the search
  FindContext ctx;
  ctx.ranges = r.ranges;
  ctx.fields = r.fields;
  ctx.sorted = false;
  const std::uint16_t flags = r.flags | kFindNoName | kFindQuiet;
  int failure = 0;
  for (bool first = true; FindFile(first, spec, flags, ctx, nullptr); first = false) {
    if (ctx.lastError) failure = ctx.lastError;
    if (first) out.entries.reserve(ctx.listing.size());
    os::DirectoryEntry& found = FoundEntry(ctx);
    const bool dots = found.name == "." || found.name == "..";
    if (dots && r.hideDots) continue;
    DirEntry e;
    e.attributes = found.attributes;
    e.link = found.link;
    e.size = e.IsDirectory() ? 0 : found.size;
    e.name = CasedName(r, std::move(found.name), e.IsDirectory());
    if (r.longNames) {
      out.longestName = std::max(out.longestName, DisplayWidth(e.name));
      if (r.shortNames) e.shortName = ShortForm(e.name);
    }
    // Without the status there is no time stamp to convert.
    if (r.mode != ReadMode::NamesOnly && (r.fields & os::kFieldStatus)) {
      SetStamp(r, found, e);
      e.eaSize = found.eaSize;
    }
    out.entries.push_back(std::move(e));
  }
  if (ctx.lastError) failure = ctx.lastError;
  if (out.entries.empty()) {
    // Inside /S a directory without matches is no error; one that cannot be
    // read (or went away meanwhile) still is.
    if (failure != 0) {
      ReportError(failure, r.spec);
      out.failed = true;
    } else if (!r.recursing)
      ReportError(os::kErrorFileNotFound, r.spec);
    return 0;
  }
  if (r.mode == ReadMode::WithDescriptions && (!r.longNames || r.shortNames || !DescriptionFilter().empty()))
    LoadDescriptions(r, out);
  // The filter sees whole descriptions; cutting them to the screen comes after.
  if (const std::string& filter = DescriptionFilter(); !filter.empty())
    std::erase_if(out.entries, [&](const DirEntry& e) { return WildcardMatch(filter, e.description, false) != 0; });
  if (r.descriptionRoom > 0)
    for (DirEntry& e : out.entries) e.description = CutDescription(std::move(e.description), r.descriptionRoom);
  SortEntries(out.entries, SortKeys(), r.longNames);
  return 0;
}

}  // namespace

int ReadDirectory(const DirectoryRequest& request, DirectoryListing& out) {
  out = DirectoryListing{};
  try {
    return Read(request, out);
  } catch (const std::bad_alloc&) {
    out = DirectoryListing{};
    return ReportError(os::kErrorNotEnoughMemory);
  }
}

}  // namespace kesh
