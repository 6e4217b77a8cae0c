// The environment, alias, history and directory-history lists: NUL-terminated
// entries ended by an empty entry in one segment ("name=value" entries for the
// environment and the aliases).
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lists/list_index.h"
#include "os/queue.h"
#include "os/shared_memory.h"

namespace kesh {

// Value of an environment variable (name compared without regard to case).
std::optional<std::string> FindEnvVar(std::string_view name);
// Sets (value not empty) or removes (empty) a variable; 0 or an error result
// ("Out of environment space" reported).
int SetEnvVar(std::string_view name, std::string_view value);
// Applies a "name=value" text to the environment, as SET does.
int SetEnvVar(std::string_view text);
// Where SetEnvVarAt last put a variable's value.
struct EnvValueSlot {
  std::size_t value = 0, length = 0;
  std::uint64_t layout = ~std::uint64_t{0};
};
// SetEnvVar for a caller that sets one variable again and again (a DO loop's
// variable): while no entry has moved since the last call and the new value
// has the old one's length, it is written over the old one in place.
int SetEnvVarAt(EnvValueSlot& slot, std::string_view name, std::string_view value);
// Whether the environment may hold a name starting with first (false: none does).
bool EnvMayHold(char first);
// Value of an alias (abbreviations "di*r" honoured), or nothing.
std::optional<std::string> FindAlias(std::string_view name);
// The environment as "NAME=value" strings, for child programs (the shell's
// private FOR variables excluded).
std::vector<std::string> EnvironmentStrings();

// Directories: a directory history, where each directory stands once.
enum class ListKind : std::uint8_t { Environment, Alias, Plain, Directories };

inline constexpr std::size_t kListGrowth = 2048;
inline constexpr std::size_t kAliasSegmentSize = 2048;

// One list over its storage. bytes is everything the list may ever occupy (the
// mapping of a shared segment, or the shell's own block); size points at the
// segment's current size, which lives in the segment when it is shared.
struct StringList {
  std::span<char> bytes;
  std::uint32_t* size = nullptr;
  ListKind kind = ListKind::Plain;
  std::uint16_t* sizeOption = nullptr;  // the option that follows growth
  // A name index for a list no other process writes (the environment), or
  // none: lookups then walk the list.
  ListIndex* index = nullptr;
  // The change counter of a shared list (odd while a change is under way), so
  // readers that take no lock can tell a torn read; none for a private list.
  std::uint32_t* sequence = nullptr;

  char* Data() const { return bytes.data(); }
  // The current size, never beyond the storage.
  std::size_t Size() const;
  void SetSize(std::size_t newSize);
};

// Upper case of a character from 128 to 255 through the country case map: the
// code page 437 letters under CHCP 437, none under UTF-8 (so multi-byte
// characters are never changed).
char UpperHighCharacter(char c);
// Upper case as the lists compare and store names.
inline char ListUpper(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  return static_cast<unsigned char>(c) >= 0x80 ? UpperHighCharacter(c) : c;
}

// Position just after the entry at `entry` (the same position for the final
// empty entry).
std::size_t ListNext(const StringList& list, std::size_t entry);
// Position of the final empty entry.
std::size_t ListEnd(const StringList& list);
// Value of the first entry whose name matches name (which ends at its first
// "="), or nothing. The view points into the list.
std::optional<std::string_view> ListLookup(const StringList& list, std::string_view name);
// The whole first entry ("stored name=value") whose name matches, or nothing.
std::optional<std::string_view> ListLookupEntry(const StringList& list, std::string_view name);
// Adds, replaces or deletes (empty value) an entry: 0, or an error result
// after reporting it. The text is shaped in place (names upper-cased, blanks
// and back-quotes of aliases removed).
int ListSet(StringList& list, std::string& text);
inline int ListSet(StringList& list, std::string&& text) { return ListSet(list, text); }
// Empties the list (under ListLock for the shared lists).
void ListClear(StringList& list);
// Every entry in list order.
std::vector<std::string_view> ListEntries(const StringList& list);

// Reads of a list that another process may be changing. Each gives what the
// list held at one moment, never a mix of before and after a change: the
// used part of the list (its final empty entry included), a value, or a whole
// entry ("stored name=value").
std::string ListCopy(const StringList& list);
std::optional<std::string> ListLookupCopy(const StringList& list, std::string_view name);
// Whether the list holds an entry at all.
bool ListHasEntries(const StringList& list);
std::optional<std::string> ListLookupEntryCopy(const StringList& list, std::string_view name);
// Every entry, in list order, of one consistent copy.
std::vector<std::string> ListEntriesCopy(const StringList& list);

// One consistent copy of a list that reads like the list (positions in it are
// the list's positions at that moment), for readers that walk it by position.
class ListSnapshot {
 public:
  explicit ListSnapshot(const StringList& list);
  ListSnapshot(const ListSnapshot&) = delete;
  ListSnapshot& operator=(const ListSnapshot&) = delete;
  const StringList& List() const { return view_; }

 private:
  std::string copy_;
  std::uint32_t size_ = 0;
  StringList view_;
};

// Marks a change of a shared list for its readers, for its lifetime; made
// inside ListLockGuard, which keeps two changes from overlapping.
class ListChange {
 public:
  explicit ListChange(StringList& list);
  ~ListChange();
  ListChange(const ListChange&) = delete;
  ListChange& operator=(const ListChange&) = delete;

 private:
  std::uint32_t* sequence_;
};

// The lists of this shell. The master environment is the session environment.
StringList& EnvList();
StringList& MasterEnvList();
StringList& AliasList();
StringList& HistoryList();
StringList& DirHistoryList();
bool IsSharedList(const StringList& list);

// Holds ListLock ("\SEM\KESH\ALIAS.SEM") with the break signals held, around a
// change of the alias or history list.
class ListLockGuard {
 public:
  ListLockGuard();
  ~ListLockGuard();
  ListLockGuard(const ListLockGuard&) = delete;
  ListLockGuard& operator=(const ListLockGuard&) = delete;

 private:
  os::NamedMutex mutex_;
  std::optional<os::SharedObjectsLock> fallback_;  // when the mutex's name is not ours
};

}  // namespace kesh

namespace kesh {

// Start-up and shut-down of the lists (called by the shell's start-up):
// the per-shell segment with the inherited options, the process environment as
// the shell's EnvList, and the alias, history and directory-history segments.
void AttachShellSegment();
// A pipe child made by fork is numbered by its parent before the fork: the
// parent holds the number with it (the same lock) until it has collected the
// child, so the number stays taken for as long as the child's process lives,
// whatever that process becomes. The child adopts it; its start-up then
// attaches it in place of looking for the first free one.
struct SessionOptions;
// The parent's own number is not asked about (it holds it); when the number
// follows the parent's, the child inherits the options the parent saved just
// before the fork, which are its own copy's (afterParent).
struct ReservedShellNumber {
  os::SharedMemory segment;
  int number = 0;
  bool afterParent = false;
};
ReservedShellNumber ReserveShellNumber();
void AdoptShellNumber(ReservedShellNumber reserved, const SessionOptions& parentOptions);
// True while this shell's number is one its parent holds too.
bool ShellNumberHeldByParent();
// True when every list segment and the shell number this process holds is
// held by its parent as well (which holds them until it has collected this
// process), and it holds nothing else shared that it alone would release.
bool ListsOutliveProcess();
void InitEnvironment(char** environment);
int AttachLists();
void SaveShellSegment();
// processEnding: the shell ends right after, which unmaps the segments anyway.
void ReleaseLists(bool processEnding = false);

// The termination queue "\QUEUES\KESH\TQ%03d.%03d" created by AttachLists;
// EXIT closes it.
os::NamedQueue& TerminationQueue();
void CloseTerminationQueue();

}  // namespace kesh
