// Named first-in first-out queues ("\QUEUES\..."): the termination queue by
// which a session started by the shell reports its end. A queue is a FIFO
// beside the shared segments, private to the user; each record is one line.
#pragma once
#include <string>
#include <string_view>

namespace kesh::os {

struct NamedQueue {
  int fd = -1;
  std::string name;
  std::string pending;  // bytes read but not yet returned as a record
  bool IsOpen() const { return fd >= 0; }
};

// Creates the queue (replacing a stale one of that name): 0 or a system error.
int CreateQueue(std::string_view name, NamedQueue& out);
// Writes one record (without line ends) to the queue of that name: 0, or 2
// when nobody has created it.
int WriteQueue(std::string_view name, std::string_view record);
// Reads the next record; timeoutMs < 0 waits forever. 0, or 640 on timeout.
int ReadQueue(NamedQueue& queue, std::string& record, int timeoutMs);
// Discards every record waiting in the queue.
void PurgeQueue(NamedQueue& queue);
void CloseQueue(NamedQueue& queue);
// The host path of a queue, for a program in another session to write to.
std::string QueueHostPath(std::string_view name);

}  // namespace kesh::os
