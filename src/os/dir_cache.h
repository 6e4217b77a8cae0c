// Case-insensitive lookup of a name in a host directory, with a cache of
// directory listings keyed by directory and modification time.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>

#include "text/ascii.h"

namespace kesh::os {

// The entry of directory dir whose name equals name without regard to (ASCII)
// case: the exact name first, else the first such entry in byte order.
std::optional<std::string> FindNameIgnoringCase(const std::string& dir, std::string_view name);

// The entry of dir that equals name without regard to case, the first such in
// byte order (the exact name gets no preference unless exactOk, when it wins
// as FindNameIgnoringCase's does); directoryExists is false when dir is no
// directory. The listing is read when the one held is missing or stale.
struct CaseVariant {
  bool directoryExists = false;
  std::optional<std::string> name;
};
CaseVariant FindCaseVariant(const std::string& dir, std::string_view name, bool exactOk = false);

// While a ListingScope lives (scopes nest), a directory checked against the
// disk once is not checked again, and a name its listing lacks is known to be
// missing without asking the system: the many candidates of one program
// search see one state of each directory.
class ListingScope {
 public:
  ListingScope();
  ~ListingScope();
  ListingScope(const ListingScope&) = delete;
  ListingScope& operator=(const ListingScope&) = delete;
};

// The scope in effect (a number no earlier scope had), or 0 outside scopes.
std::uint64_t ActiveListingScope();

// Inside a scope, for a directory already checked in it: whether name is
// there, spelled exactly or in another case (the exact spelling first).
// Nothing when the scope cannot answer without the disk.
struct ScopedAnswer {
  std::optional<std::string> name;  // as on disk, when the entry exists
};
std::optional<ScopedAnswer> LookUpInScope(const std::string& dir, std::string_view name);

// Inside a scope, for a directory whose listing this process holds: the
// directory is checked against the disk (one call, once per scope) and, when
// unchanged, answers as LookUpInScope does. Nothing outside a scope, for a
// directory not held, or one that changed (the caller asks the disk).
std::optional<ScopedAnswer> LookUpInCachedListing(const std::string& dir, std::string_view name);

// Inside a scope, for a small directory whose listing this process holds
// (checked against the disk once a scope, as LookUpInCachedListing does):
// whether any entry begins with prefix, case aside. Nothing when the scope
// cannot answer without the disk. One pass tells that none of a program
// search's candidates ("KSTART" with each extension) is there.
std::optional<bool> AnyEntryStartsWith(const std::string& dir, std::string_view prefix);

// Inside a scope: the status of directory dir just read by its caller
// confirms the listing held of it, as LookUpInCachedListing's own look would.
void NoteDirectoryStatus(const std::string& dir, const struct stat& st);

// Drops this process's listings, as a new process starts without them.
void ForgetCachedListings();

// Whether anything (a dangling link included) has this host path.
bool LinkExists(const std::string& path);

}  // namespace kesh::os
