// Files written whole before they take the place of another, and the lock that
// orders the rewrites of one directory's shared files between shells.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "os/files.h"

namespace kesh::os {

// A temporary file beside a target, renamed over it by Commit, so the target
// is either the earlier file or the new one whole, never a part. Where no
// target exists yet the new file has no name at all until it is complete
// (O_TMPFILE), so not even a hard kill leaves anything behind. Destroyed
// uncommitted, the temporary is removed; a shell ended by the kill signal
// removes its temporaries too, so only a hard kill can leave one behind
// (hidden, named ".~kesh.PID.N.tmp"; RemoveStaleTemporaries clears those).
class ReplacementFile {
 public:
  ReplacementFile() = default;
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // target is a shell name; a symbolic link as target is followed, so the file
  // it names is the one replaced. mode: permission bits of the new file.
  // knownMissing: the caller has just looked and found no target, so it is not
  // looked at again (one that appears meanwhile is still replaced whole, as a
  // name: a link made in that moment is replaced, not followed).
  // 0 or a system error.
  int Create(std::string_view target, unsigned mode, bool knownMissing = false);
  // The same on a host name from ResolvedTargetPath; touches no shell state,
  // so helper threads may use it.
  int CreateResolved(const std::string& hostTarget, unsigned mode, bool missing);
  // Gives the temporary the permissions, owner and user.* extended attributes
  // of the file it replaces, when there is one (for files rewritten in place).
  void KeepTargetMetadata();
  Handle handle() const { return fd_; }
  bool active() const { return fd_ >= 0; }
  // The host path that Commit replaces.
  const std::string& hostTarget() const { return target_; }
  // A new target only: gives the complete file the target's name if that is
  // still free. 0 (named; the handle stays open until Commit, TakeBack or the
  // end of the object, which keep the name), kErrorFileExists (nothing
  // changed: Commit replaces the target later), or a system error (the
  // temporary is gone).
  int CommitIfFree();
  // Undoes CommitIfFree: removes the name if it is still this very file.
  // Anything else uncommitted is discarded.
  void TakeBack();
  // Sync (when asked), close and rename over the target. 0 or a system error;
  // the temporary is gone either way.
  int Commit(bool sync);
  void Discard();

 private:
  bool LinkToTarget();
  int LinkUnnamed();

  int fd_ = -1;
  bool unnamed_ = false;  // a new target: the file has no name until Commit
  bool named_ = false;    // named by CommitIfFree, the handle still open
  std::string temp_, target_;
};

// The host file a target names for Create: a symbolic link is followed;
// missing comes back true when the name is free (given true: known free).
std::string ResolvedTargetPath(std::string_view target, bool& missing);

// Removes temporaries of ended shells in the directory of target.
void RemoveStaleTemporaries(std::string_view target);
// Removes this process's uncommitted temporaries (the ways of ending at once call it).
void RemovePendingTemporaries();

// In a copy made by fork: the temporaries are the parent's to commit or remove.
void ForgetPendingTemporaries();
// True while this process has temporaries to commit or remove.
bool TemporariesPending();

// An exclusive lock on a directory, held while the object lives; every shell
// that rewrites a file of the directory takes it first. A holder that dies
// releases it.
class DirectoryLock {
 public:
  explicit DirectoryLock(std::string_view directory);
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  int error() const { return error_; }

 private:
  int fd_ = -1;
  int error_ = 0;
};

// Copies the user.* extended attributes of one open file to another. 0, or
// the first system error (the others are still tried).
// keptAttributes (when given) tells whether user.kesh.attrib was among them.
int CopyUserAttributes(Handle from, Handle to, bool* keptAttributes = nullptr);
// Syncs a handle's data to the disk. 0 or a system error.
int SyncHandle(Handle h);

}  // namespace kesh::os
