#include "data/db/LockTable.h"

#include <cstdint>
#include <cstring>
#include <pthread.h>
#include <unordered_set>
#include <vector>

namespace db {

namespace {

using Offset = int32_t;

// The head: type, header version and version, then the table's own fields.
const size_t kTableType = 80;
const size_t kSecondary = 84;
const size_t kFreeLocks = 124;
const size_t kFreeRequests = 132;
const size_t kLength = 140;
const size_t kUsed = 144;
const size_t kHashSlots = 148;
const size_t kDataQueues = 368;
const size_t kHash = 424;
const int kSeries = 7;
// The secondary head marks the queue change in progress: a node being taken out, or a queue being
// added to with its last node before.
const size_t kRemoving = 8;
const size_t kInsertingInto = 12;
const size_t kInsertingAfter = 16;
const unsigned char kHeadType = 1;
const unsigned char kSecondaryType = 5;
const size_t kSecondarySize = 20;

const unsigned char kProcessType = 7;
const size_t kProcessId = 4;
const size_t kProcessLink = 8;

const unsigned char kOwnerType = 6;
const size_t kOwnerSize = 184;
const size_t kOwnerLink = 16;
const size_t kOwnerRequests = 32;
const size_t kOwnerProcess = 56;
const size_t kOwnerWaits = 72;
const size_t kOwnerWakeup = 80;
const size_t kOwnerFlags = 176;
const uint16_t kOwnerWokenUp = 2;
// The wakeup: count, process, mutex, condition.
const size_t kEventMutex = 8;
const size_t kEventCondition = 48;

const unsigned char kFreeType = 0;
const unsigned char kLockType = 3;
const size_t kLockSize = 58;
const size_t kLockState = 1;
const size_t kLockRequests = 4;
const size_t kLockHashLink = 12;
const size_t kLockDataLink = 20;
const size_t kLockData = 32;
const size_t kLockSeries = 40;
const size_t kLockPending = 42;
const size_t kLockCounts = 44;

const unsigned char kRequestType = 2;
const size_t kRequestSize = 72;
const size_t kRequested = 1;
const size_t kRequestState = 2;
const size_t kRequestFlags = 4;
const size_t kRequestOwner = 8;
const size_t kRequestLock = 12;
const size_t kRequestData = 16;
const size_t kRequestOwnerLink = 24;
const size_t kRequestLockLink = 32;
const size_t kRequestBlocksLink = 40;
const size_t kRequestPendingLink = 48;
const size_t kRequestAst = 56;
const uint16_t kBlocking = 1;
const uint16_t kPending = 2;
const uint16_t kBlockingSeen = 64;
const uint16_t kJustGranted = 128;

// Lock levels: none, null, shared read, protected read, shared write, protected write, exclusive.
const int kLevels = 7;
const bool kCompatible[kLevels][kLevels] = {
    { true, true, true, true, true, true, true },
    { true, true, true, true, true, true, true },
    { true, true, true, true, true, true, false },
    { true, true, true, true, false, false, false },
    { true, true, true, false, true, false, false },
    { true, true, true, false, false, false, false },
    { true, true, false, false, false, false, false },
};

// More blocks than a table of a few megabytes holds: a queue that goes on longer runs in a circle.
const int kMaxNodes = 200000;

// What a queue links: its head in the table's head (0 for a queue whose head is in a block), the offset of
// the link within each block, the blocks' type and least size.
struct QueueKind
{
    Offset head;
    size_t link;
    unsigned char type;
    size_t size;
};

class Table
{
public:
    Table(char* base, size_t size)
        : m_base(base)
        , m_size(size)
    {
        const uint32_t used = get<uint32_t>(kUsed);
        if (used < m_size)
            m_size = used;
    }

    template <typename T> T get(size_t offset) const
    {
        T value;
        std::memcpy(&value, m_base + offset, sizeof value);
        return value;
    }
    template <typename T> void set(size_t offset, T value) { std::memcpy(m_base + offset, &value, sizeof value); }
    unsigned char byte(Offset at) const { return static_cast<unsigned char>(m_base[at]); }
    char* address(Offset at) const { return m_base + at; }

    // Nothing the table links to lies before its first queue.
    bool fits(Offset at, size_t length) const
    {
        return at >= Offset(lockTable::kOwnerQueue) && at % 4 == 0 && size_t(at) + length <= m_size;
    }
    bool isBlock(Offset at, unsigned char type, size_t length) const { return fits(at, length) && byte(at) == type; }

    Offset forward(Offset node) const { return get<Offset>(node); }
    Offset backward(Offset node) const { return get<Offset>(node + 4); }

    // The nodes of the queue at `head` in order; false when a link leads outside or does not point back.
    bool nodes(Offset head, std::vector<Offset>* found) const
    {
        found->clear();
        Offset at = head;
        for (int n = 0; n <= kMaxNodes; ++n) {
            const Offset next = forward(at);
            if (!fits(next, 8) || backward(next) != at)
                return false;
            if (next == head)
                return true;
            found->push_back(next);
            at = next;
        }
        return false;
    }

    // The secondary head, which marks a queue change in progress; 0 when it is not where it must be.
    Offset secondary() const
    {
        const Offset at = get<Offset>(kSecondary);
        return isBlock(at, kSecondaryType, kSecondarySize) ? at : 0;
    }

    // Whether `link` is the queue's head or a link at its place in a block of the queue's kind.
    bool member(Offset link, const QueueKind& kind) const
    {
        if (kind.head != 0 && link == kind.head)
            return true;
        return link >= Offset(kind.link) && isBlock(link - Offset(kind.link), kind.type, kind.size);
    }

    // Takes `node` out of its queue, marked as the engine marks it, so that a kill meanwhile is redone.
    bool unlink(Offset node)
    {
        if (!fits(node, 8))
            return false;
        const Offset next = forward(node);
        const Offset prior = backward(node);
        if (next == node)
            return true;
        const Offset secondary = this->secondary();
        if (!fits(next, 8) || !fits(prior, 8) || backward(next) != node || forward(prior) != node || secondary == 0)
            return false;
        set<Offset>(secondary + kRemoving, node);
        set<Offset>(next + 4, prior);
        set<Offset>(prior, next);
        set<Offset>(secondary + kRemoving, 0);
        set<Offset>(node, node);
        set<Offset>(node + 4, node);
        return true;
    }

    // Adds `node` at the end of the queue at `head`, marked as the engine marks it. Writes nothing and
    // answers false unless the head, its last node and the new node are all of the queue's kind and the last
    // node points back at the head: a damaged queue is left as it is.
    bool insertTail(Offset head, Offset node, const QueueKind& kind)
    {
        const Offset secondary = this->secondary();
        if (secondary == 0 || !member(head, kind) || !member(node, kind) || node == kind.head)
            return false;
        const Offset prior = backward(head);
        if (!member(prior, kind) || forward(prior) != head)
            return false;
        set<Offset>(secondary + kInsertingInto, head);
        set<Offset>(secondary + kInsertingAfter, prior);
        set<Offset>(node, head);
        set<Offset>(node + 4, prior);
        set<Offset>(prior, node);
        set<Offset>(head + 4, node);
        set<Offset>(secondary + kInsertingInto, 0);
        set<Offset>(secondary + kInsertingAfter, 0);
        return true;
    }

private:
    char* m_base;
    size_t m_size;
};

const QueueKind kFreeRequestQueue { Offset(kFreeRequests), kRequestLockLink, kFreeType, kRequestSize };
const QueueKind kFreeLockQueue { Offset(kFreeLocks), kLockHashLink, kFreeType, kLockSize };

uint16_t count(const Table& t, Offset lock, int level)
{
    return t.get<uint16_t>(lock + kLockCounts + 2 * level);
}

unsigned char lockState(const Table& t, Offset lock)
{
    for (int level = kLevels - 1; level > 0; --level)
        if (count(t, lock, level) != 0)
            return static_cast<unsigned char>(level);
    return 0;
}

// Redoes the queue change the secondary head marks, as the engine would at its next entry: the walks below
// need whole queues, and the changes made here use the same marks.
// A marked change is redone only when the queue around it is as such a change leaves it; otherwise the
// table is left as it is (false).
bool redoMarkedChange(Table& t, int* mended)
{
    const Offset secondary = t.secondary();
    if (secondary == 0)
        return false;
    const Offset removing = t.get<Offset>(secondary + kRemoving);
    const Offset into = t.get<Offset>(secondary + kInsertingInto);
    const Offset after = t.get<Offset>(secondary + kInsertingAfter);
    if (removing != 0) {
        if (!t.fits(removing, 8))
            return false;
        const Offset next = t.forward(removing);
        const Offset prior = t.backward(removing);
        // Half taken out: each neighbour points at the node or already past it.
        if (!t.fits(next, 8) || !t.fits(prior, 8) || (t.backward(next) != removing && t.backward(next) != prior)
            || (t.forward(prior) != removing && t.forward(prior) != next))
            return false;
        t.set<Offset>(next + 4, prior);
        t.set<Offset>(prior, next);
        t.set<Offset>(removing, removing);
        t.set<Offset>(removing + 4, removing);
        ++*mended;
        t.set<Offset>(secondary + kRemoving, 0);
    } else if (into != 0 && after != 0) {
        if (!t.fits(into, 8) || !t.fits(after, 8))
            return false;
        // Half added: each end points at the other or at a node that points at both.
        const auto between = [&t, into, after](Offset node) {
            return t.fits(node, 8) && t.forward(node) == into && t.backward(node) == after;
        };
        const Offset first = t.forward(after);
        const Offset last = t.backward(into);
        if ((first != into && !between(first)) || (last != after && !between(last)))
            return false;
        // The queue goes back to how it was before the node came.
        t.set<Offset>(into + 4, after);
        t.set<Offset>(after, into);
        ++*mended;
        t.set<Offset>(secondary + kInsertingInto, 0);
        t.set<Offset>(secondary + kInsertingAfter, 0);
    }
    return true;
}

// Wakes `owner` if it waits, as the engine does after it granted one of its requests.
void wake(Table& t, Offset owner)
{
    if (!t.isBlock(owner, kOwnerType, kOwnerSize) || t.get<uint16_t>(owner + kOwnerWaits) == 0)
        return;
    t.set<uint16_t>(owner + kOwnerFlags, t.get<uint16_t>(owner + kOwnerFlags) | kOwnerWokenUp);
    // The flag alone lets it go at its next look; the signal makes that look now.
    auto* mutex = reinterpret_cast<pthread_mutex_t*>(t.address(owner + kOwnerWakeup + kEventMutex));
    auto* condition = reinterpret_cast<pthread_cond_t*>(t.address(owner + kOwnerWakeup + kEventCondition));
    if (::pthread_mutex_trylock(mutex) != 0)
        return;
    t.set<int32_t>(owner + kOwnerWakeup, t.get<int32_t>(owner + kOwnerWakeup) + 1);
    ::pthread_cond_broadcast(condition);
    ::pthread_mutex_unlock(mutex);
}

// Keeps the lock in its series' queue, ordered by its data, as the engine does.
bool insertByData(Table& t, Offset lock)
{
    const unsigned char series = t.byte(lock + kLockSeries);
    const int64_t data = t.get<int64_t>(lock + kLockData);
    if (series >= kSeries || data == 0)
        return true;
    const Offset head = Offset(kDataQueues + 8 * series);
    std::vector<Offset> others;
    if (!t.nodes(head, &others))
        return false;
    Offset before = head;
    for (Offset node : others)
        if (data <= t.get<int64_t>(node - kLockDataLink + kLockData)) {
            before = node;
            break;
        }
    return t.insertTail(before, lock + kLockDataLink, { head, kLockDataLink, kLockType, kLockSize });
}

void grant(Table& t, Offset request, Offset lock)
{
    const unsigned char requested = t.byte(request + kRequested);
    t.set<uint16_t>(lock + kLockCounts + 2 * requested, count(t, lock, requested) + 1);
    t.set<unsigned char>(request + kRequestState, requested);
    const int64_t data = t.get<int64_t>(request + kRequestData);
    if (data != 0) {
        t.unlink(lock + kLockDataLink);
        t.set<int64_t>(lock + kLockData, data);
        if (insertByData(t, lock))
            t.set<int64_t>(request + kRequestData, 0);
    }
    t.set<unsigned char>(lock + kLockState, lockState(t, lock));
    const uint16_t flags = t.get<uint16_t>(request + kRequestFlags);
    if (flags & kPending) {
        t.unlink(request + kRequestPendingLink);
        t.set<uint16_t>(request + kRequestFlags, flags & ~kPending);
        t.set<uint16_t>(lock + kLockPending, t.get<uint16_t>(lock + kLockPending) - 1);
    }
    wake(t, t.get<Offset>(request + kRequestOwner));
}

// Grants the waiting requests of `lock` that its state now lets through, in their order, as the engine
// does when a lock's state changes.
void grantPending(Table& t, Offset lock)
{
    if (t.get<uint16_t>(lock + kLockPending) == 0)
        return;
    std::vector<Offset> links;
    if (!t.nodes(lock + kLockRequests, &links))
        return;
    for (Offset link : links) {
        const Offset request = link - kRequestLockLink;
        if (!(t.get<uint16_t>(request + kRequestFlags) & kPending))
            continue;
        const unsigned char requested = t.byte(request + kRequested);
        const unsigned char state = t.byte(request + kRequestState);
        bool compatible;
        if (state != 0) {
            // A conversion: judged without what the request holds already, which it gives up when granted.
            t.set<uint16_t>(lock + kLockCounts + 2 * state, count(t, lock, state) - 1);
            compatible = kCompatible[requested][lockState(t, lock)];
            if (!compatible)
                t.set<uint16_t>(lock + kLockCounts + 2 * state, count(t, lock, state) + 1);
        } else {
            compatible = kCompatible[requested][t.byte(lock + kLockState)];
        }
        if (!compatible) {
            wake(t, t.get<Offset>(request + kRequestOwner));
            break;
        }
        grant(t, request, lock);
    }
    if (t.get<uint16_t>(lock + kLockPending) == 0)
        return;
    // Those granted ahead of a request that still waits are told to give way, as the engine marks them.
    for (Offset link : links) {
        const Offset request = link - kRequestLockLink;
        const uint16_t flags = t.get<uint16_t>(request + kRequestFlags);
        if (flags & kPending)
            break;
        if (!(flags & (kBlocking | kBlockingSeen)) && t.get<uint64_t>(request + kRequestAst) != 0)
            t.set<uint16_t>(request + kRequestFlags, flags | kJustGranted);
    }
}

} // namespace

bool isFirebirdLockTable(const char* base, size_t size)
{
    if (size < kHash)
        return false;
    uint16_t words[3];
    std::memcpy(words, base, sizeof words);
    if (words[0] != lockTable::kType || words[1] != 1 || words[2] != lockTable::kVersion)
        return false;
    uint16_t type;
    uint32_t length;
    uint32_t used;
    uint16_t slots;
    Offset secondary;
    std::memcpy(&type, base + kTableType, sizeof type);
    std::memcpy(&length, base + kLength, sizeof length);
    std::memcpy(&used, base + kUsed, sizeof used);
    std::memcpy(&slots, base + kHashSlots, sizeof slots);
    std::memcpy(&secondary, base + kSecondary, sizeof secondary);
    return type == kHeadType && length <= size && used <= length && slots > 0 && kHash + 8 * size_t(slots) <= used
        && secondary >= Offset(kHash) && secondary % 4 == 0 && size_t(secondary) + kSecondarySize <= used
        && static_cast<unsigned char>(base[secondary]) == kSecondaryType;
}

bool lockTableProcesses(const char* base, size_t size, std::vector<int>* pids)
{
    pids->clear();
    if (!isFirebirdLockTable(base, size))
        return false;
    // Read only: the table's walk is shared with the mend, which never writes through a const table.
    Table t(const_cast<char*>(base), size);
    std::vector<Offset> links;
    if (!t.nodes(lockTable::kProcessQueue, &links))
        return false;
    for (Offset link : links) {
        const Offset process = link - Offset(kProcessLink);
        if (!t.isBlock(process, kProcessType, 16))
            return false;
        pids->push_back(t.get<int32_t>(process + kProcessId));
    }
    return true;
}

int mendLockTableOfDeadHolder(char* base, size_t size, const std::function<bool(int)>& processLives)
{
    if (!isFirebirdLockTable(base, size))
        return 0;
    Table t(base, size);
    int mended = 0;
    if (!redoMarkedChange(t, &mended))
        return mended;

    std::vector<Offset> links;
    std::unordered_set<Offset> deadProcesses;
    if (!t.nodes(lockTable::kProcessQueue, &links))
        return mended;
    for (Offset link : links) {
        const Offset process = link - kProcessLink;
        if (!t.isBlock(process, kProcessType, 16))
            return mended;
        if (!processLives(t.get<int32_t>(process + kProcessId)))
            deadProcesses.insert(process);
    }

    // Every lock, through the hash table.
    std::vector<Offset> locks;
    std::unordered_set<Offset> lockSet;
    const uint16_t hashSlots = t.get<uint16_t>(kHashSlots);
    if (!t.fits(Offset(kHash + 8 * size_t(hashSlots)) - 8, 8))
        return mended;
    for (uint16_t slot = 0; slot < hashSlots; ++slot) {
        if (!t.nodes(Offset(kHash + 8 * slot), &links))
            return mended;
        for (Offset link : links) {
            const Offset lock = link - kLockHashLink;
            if (!t.isBlock(lock, kLockType, kLockSize))
                return mended;
            locks.push_back(lock);
            lockSet.insert(lock);
        }
    }

    // The requests of the dead processes' owners: each in its lock's queue, or in none.
    std::vector<Offset> owners;
    if (!t.nodes(lockTable::kOwnerQueue, &owners))
        return mended;
    for (Offset ownerLink : owners) {
        const Offset owner = ownerLink - kOwnerLink;
        if (!t.isBlock(owner, kOwnerType, kOwnerSize))
            return mended;
        if (!deadProcesses.count(t.get<Offset>(owner + kOwnerProcess)))
            continue;
        std::vector<Offset> requests;
        if (!t.nodes(owner + kOwnerRequests, &requests))
            return mended;
        for (Offset requestLink : requests) {
            const Offset request = requestLink - kRequestOwnerLink;
            if (!t.isBlock(request, kRequestType, kRequestSize))
                return mended;
            Offset lock = 0;
            std::vector<Offset> queue;
            if (t.nodes(request + kRequestLockLink, &queue))
                for (Offset node : queue)
                    if (lockSet.count(node - kLockRequests)) {
                        lock = node - kLockRequests;
                        break;
                    }
            if (lock != 0) {
                if (t.get<Offset>(request + kRequestLock) != lock) {
                    t.set<Offset>(request + kRequestLock, lock);
                    ++mended;
                }
                continue;
            }
            // Never queued on its lock, or taken off it already: freed as the engine frees a request it
            // could not queue.
            const uint16_t flags = t.get<uint16_t>(request + kRequestFlags);
            if (!t.unlink(request + kRequestOwnerLink))
                return mended;
            if (flags & kBlocking)
                t.unlink(request + kRequestBlocksLink);
            if (flags & kPending)
                t.unlink(request + kRequestPendingLink);
            t.set<unsigned char>(request, kFreeType);
            t.set<uint16_t>(request + kRequestFlags, 0);
            if (!t.insertTail(Offset(kFreeRequests), request + kRequestLockLink, kFreeRequestQueue))
                return mended;
            ++mended;
        }
    }

    std::vector<Offset> requests;
    for (Offset lock : locks) {
        if (!t.nodes(lock + kLockRequests, &requests))
            continue;
        // A lock with no request is one whose maker died before queueing its request on it: nobody has
        // seen it yet.
        if (requests.empty()) {
            if (!t.unlink(lock + kLockHashLink))
                continue;
            t.unlink(lock + kLockDataLink);
            t.set<unsigned char>(lock, kFreeType);
            if (!t.insertTail(Offset(kFreeLocks), lock + kLockHashLink, kFreeLockQueue))
                return mended;
            ++mended;
            continue;
        }
        uint16_t counts[kLevels] = {};
        uint16_t pending = 0;
        bool sound = true;
        for (Offset link : requests) {
            const Offset request = link - kRequestLockLink;
            if (!t.isBlock(request, kRequestType, kRequestSize) || t.byte(request + kRequestState) >= kLevels
                || t.byte(request + kRequested) >= kLevels) {
                sound = false;
                break;
            }
            ++counts[t.byte(request + kRequestState)];
            if (t.get<uint16_t>(request + kRequestFlags) & kPending)
                ++pending;
        }
        if (!sound)
            continue;
        bool changed = t.get<uint16_t>(lock + kLockPending) != pending;
        for (int level = 1; level < kLevels; ++level)
            changed = changed || count(t, lock, level) != counts[level];
        if (!changed && t.byte(lock + kLockState) == lockState(t, lock))
            continue;
        t.set<uint16_t>(lock + kLockPending, pending);
        for (int level = 1; level < kLevels; ++level)
            t.set<uint16_t>(lock + kLockCounts + 2 * level, counts[level]);
        t.set<unsigned char>(lock + kLockState, lockState(t, lock));
        grantPending(t, lock);
        ++mended;
    }
    return mended;
}

} // namespace db
