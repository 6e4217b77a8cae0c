// SETLOCAL and ENDLOCAL state of a frame: copies of the environment and
// alias lists and the current drive and directory.
#include <algorithm>
#include <cstring>
#include <string>

#include "batch/batch_internal.h"
#include "filecmds/files.h"
#include "lists/lists.h"
#include "os/paths.h"

namespace kesh {
namespace {

// Copies a saved block back over the start of the list.
void PutBackList(StringList& list, const std::string& block) {
  if (block.size() > list.bytes.size()) return;  // cannot happen: the list never shrinks below it
  if (block.size() + 1 > list.Size()) list.SetSize(std::min(list.bytes.size(), block.size() + kListGrowth));
  std::memcpy(list.Data(), block.data(), block.size());
  ListChanged(list);
}

}  // namespace

void SaveLocalState(BatchFrame& frame) {
  frame.savedEnvironment = ListCopy(EnvList());
  frame.savedAliases = ListCopy(AliasList());
  const char drive = os::CurrentDrive();
  const std::string dir = os::CurrentDirectory(drive);
  std::string full;
  full += drive;
  full += ':';
  if (dir.empty() || dir[0] != '\\') full += '\\';
  full += dir;
  frame.savedDirectory = full;
}

int RestoreLocalState(BatchFrame& frame) {
  if (frame.savedEnvironment) PutBackList(EnvList(), *frame.savedEnvironment);
  if (frame.savedAliases) {
    ListLockGuard lock;
    ListChange change(AliasList());
    PutBackList(AliasList(), *frame.savedAliases);
  }
  frame.savedEnvironment.reset();
  frame.savedAliases.reset();
  int rc = 0;
  if (frame.savedDirectory) {
    rc = ChangeDirectory(*frame.savedDirectory, true, false);
    frame.savedDirectory.reset();
  }
  return rc;
}

}  // namespace kesh
