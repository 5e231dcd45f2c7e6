#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace db {

// The lock table of the distribution's Firebird 3 on 64-bit Linux: a shared file with a head, then blocks
// (processes, owners, locks, requests) linked in queues of offsets relative to the file. Every change to it
// is made under the mutex at its head.
namespace lockTable {
constexpr unsigned short kType = 0xFF;
constexpr unsigned short kVersion = 146;
// The queues of owner and process blocks in the head.
constexpr size_t kOwnerQueue = 92;
constexpr size_t kProcessQueue = 100;
} // namespace lockTable

// Whether the shared file mapped at `base`, `size` bytes long, is such a lock table: its type and version,
// and its own head fields (the table's type, length, bytes in use, hash slots, the secondary head) where
// this layout has them.
bool isFirebirdLockTable(const char* base, size_t size);

// The process ids of the table's process blocks, each as its process's own pid namespace numbers it. Read
// without the table's mutex: false when it is not such a table or the queue does not read whole.
bool lockTableProcesses(const char* base, size_t size, std::vector<int>* pids);

// A process killed while it held the lock table's mutex may have left a change to it half done. The engine
// redoes only the last queue change it marked, and only when the dead one held the mutex for an owner.
// What else such a kill leaves hurts when the engine later purges the dead process, or hangs whoever waits:
// a request in the dead owner's list but in no lock's queue, whose purge writes through an offset 0 over
// the table's head, so that nobody attaches any more; a request in a lock's queue whose lock pointer was
// not yet set; a lock made without its request; a lock's counts or pending tally not matching its requests,
// so that a request waits for a lock nobody holds.
//
// Called with the mutex still held by the dead process, so that no engine process is inside the table:
// redoes the marked queue change as the engine would, takes such requests out of the dead processes'
// owners, frees such locks, sets each lock's counts, state and pending tally from its requests, and
// grants what waited on a lock whose state came down, waking its owner as the engine does.
// `processLives(pid)` tells whether a process block's process lives. A table whose queues do not hold
// together is left as it is from there on: every offset a change writes through is checked first to lie
// inside the table and in a block of the kind the queue holds. Answers how many things it mended.
int mendLockTableOfDeadHolder(char* base, size_t size, const std::function<bool(int)>& processLives);

} // namespace db
