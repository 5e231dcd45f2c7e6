#include "data/db/EngineLocks.h"

#include "data/Error.h"
#include "data/db/FirebirdRoot.h"
#include "data/db/LockFolder.h"
#include "data/db/LockTable.h"

#include <QFile>
#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <ibase.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/futex.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace db {

namespace {

// The engine takes this file's lock while it sets up a shared file; it carries no state of its own.
const char kInitFile[] = "fb_init";
// Every process of the suite holds a shared lock on it while it lives.
const char kUsersFile[] = "veskora.users";
// Taken while a dead holder's mutex is freed, so that two processes never free the same one.
const char kRepairFile[] = "veskora.repair";
// Each program of the suite keeps a file of its own locked while it lives: "veskora-canli-<pid namespace>-<pid>".
const char kLivenessPrefix[] = "veskora-canli-";

// The head of each shared file: type, header version, version, a timestamp, then the mutex.
const size_t kMutexOffset = 16;
const unsigned kSharedTypeMin = 0xF0;
const int kMutexProcessShared = 128;

// The lock table of the distribution's Firebird 3 on 64-bit Linux: after the head, queues of process
// and owner blocks (offsets of the next block's link, relative to the file), each block with a signal
// (count, process id, mutex, condition) that other processes post to while they hold the lock table.
struct SignalBlock
{
    size_t queue;
    unsigned char type;
    size_t link;
    size_t signal;
};
const SignalBlock kProcessBlock { lockTable::kProcessQueue, 7, 8, 24 };
const SignalBlock kOwnerBlock { lockTable::kOwnerQueue, 6, 16, 80 };
const size_t kSignalPid = 4;
const size_t kSignalMutex = 8;
const size_t kSignalCondition = 48;
const size_t kSignalSize = 96;
// More blocks than a lock table of a few megabytes holds: a queue read while it changes ends here.
const int kMaxBlocks = 100000;

// How often a living process looks for mutexes of dead holders.
const int kWatchSeconds = 2;

std::atomic<int> responseBound { 20000 };
// Works begun and not finished: a hanging one keeps its thread inside the engine.
std::atomic<int> unfinishedWorks { 0 };
std::once_flag exitGuard;
// Never destroyed: the watchdog may use it while the process ends.
std::mutex& repairMutex = *new std::mutex;
std::atomic<bool> repairOn { true };

// A lock folder this process uses: the shared lock on its users file and the lock on its liveness file,
// both held until the process ends.
struct ClaimedFolder
{
    std::string path;
    int usersFd;
    int livenessFd;
};
std::mutex& claimMutex = *new std::mutex;
std::vector<ClaimedFolder>& claimedFolders = *new std::vector<ClaimedFolder>;
bool watching = false;

std::vector<std::string> claimedPaths()
{
    std::lock_guard<std::mutex> lock(claimMutex);
    std::vector<std::string> paths;
    for (const ClaimedFolder& folder : claimedFolders)
        paths.push_back(folder.path);
    return paths;
}

void lockWhole(int fd, int operation)
{
    while (::flock(fd, operation) != 0 && errno == EINTR) { }
}

// The engine's own files in the lock folder, the init file left out. Plain system calls only: the
// watchdog uses it up to the end of the process.
std::vector<std::string> engineFiles(const std::string& lockFolder)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(lockFolder.c_str());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, 2, "fb") == 0 && name != kInitFile)
            names.push_back(lockFolder + '/' + name);
    }
    ::closedir(dir);
    return names;
}

// The whole of a small file of the system (a process's status or maps); `found` false when it is not there.
std::string readAll(const char* path, bool* found)
{
    std::string text;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    *found = fd >= 0 || errno != ENOENT;
    if (fd < 0)
        return text;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, size_t(n));
    }
    ::close(fd);
    return text;
}

void removeDeadLivenessFiles(const std::string& lockFolder)
{
    DIR* dir = ::opendir(lockFolder.c_str());
    if (!dir)
        return;
    std::vector<std::string> names;
    const std::string prefix = kLivenessPrefix;
    while (const dirent* entry = ::readdir(dir))
        if (std::string(entry->d_name).compare(0, prefix.size(), prefix) == 0)
            names.push_back(lockFolder + '/' + entry->d_name);
    ::closedir(dir);
    for (const std::string& name : names) {
        const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(name.c_str());
        ::close(fd);
    }
}

// Removes the engine's files when no process holds any of them; the init file stays locked meanwhile,
// so an engine starting at this moment waits until they are gone and then makes its own.
void clearIdleEngineFiles(const std::string& lockFolder)
{
    const int initFd = ::open((lockFolder + '/' + kInitFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0660);
    if (initFd < 0)
        return;
    if (::flock(initFd, LOCK_EX | LOCK_NB) != 0) {
        ::close(initFd);
        return;
    }
    std::vector<int> held;
    bool idle = true;
    const std::vector<std::string> names = engineFiles(lockFolder);
    for (const std::string& name : names) {
        const int fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            continue;
        held.push_back(fd);
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            idle = false;
            break;
        }
    }
    if (idle) {
        for (const std::string& name : names)
            ::unlink(name.c_str());
        // Nobody of the suite lives here (the caller holds the users file alone): the liveness files left
        // by dead programs answered only for process blocks, which are gone with the lock table.
        removeDeadLivenessFiles(lockFolder);
    }
    for (int fd : held)
        ::close(fd);
    ::close(initFd);
}

// The pid namespace this process sees itself in, as "pid:[inode]"; empty when it cannot be read.
std::string ownPidNamespace()
{
    char link[128];
    const ssize_t n = ::readlink("/proc/self/ns/pid", link, sizeof link - 1);
    if (n <= 0)
        return std::string();
    return std::string(link, size_t(n));
}

std::string pidNamespaceOf(pid_t process)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/ns/pid", int(process));
    char link[128];
    const ssize_t n = ::readlink(path, link, sizeof link - 1);
    return n <= 0 ? std::string() : std::string(link, size_t(n));
}

// The inode of a namespace link "pid:[4026531836]", which names the namespace in file names.
std::string namespaceNumber(const std::string& link)
{
    const size_t open = link.find('[');
    const size_t close = link.find(']');
    if (open == std::string::npos || close == std::string::npos || close <= open + 1)
        return std::string();
    return link.substr(open + 1, close - open - 1);
}

// Whether the process ids this process reads in /proc are those of its own namespace: only then does a
// thread id that /proc does not know belong to no living thread of it.
bool procIsOurs()
{
    char link[32];
    const ssize_t n = ::readlink("/proc/self", link, sizeof link - 1);
    return n > 0 && std::strtol(std::string(link, size_t(n)).c_str(), nullptr, 10) == long(::getpid());
}

// Whether the thread `tid` (of this namespace) lives: a zombie is dead, one that cannot be looked at lives.
bool threadLives(pid_t tid)
{
    if (tid <= 0)
        return true;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/status", int(tid));
    bool found = false;
    const std::string status = readAll(path, &found);
    if (!found)
        return false;
    const size_t state = status.find("\nState:");
    if (state == std::string::npos)
        return true;
    const size_t letter = status.find_first_not_of(" \t", state + 7);
    return letter == std::string::npos || (status[letter] != 'Z' && status[letter] != 'X');
}

// The name of the file a program of the suite keeps locked in a lock folder while it lives.
std::string livenessName(const std::string& pidNamespace, long pid)
{
    return std::string(kLivenessPrefix) + pidNamespace + '-' + std::to_string(pid);
}

enum class Liveness
{
    Absent,
    Alive,
    Dead
};

// A program of the suite holds its file's lock while it lives; the system drops it only when the process ends,
// whatever the file system or namespace. A lock that cannot be judged counts as held.
Liveness livenessOf(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? Liveness::Absent : Liveness::Alive;
    const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return taken ? Liveness::Dead : Liveness::Alive;
}

// The process a living thread of this namespace belongs to; 0 when it cannot be read.
pid_t processOf(pid_t tid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/status", int(tid));
    bool found = false;
    const std::string status = readAll(path, &found);
    const size_t tgid = status.find("\nTgid:");
    return tgid == std::string::npos ? 0 : pid_t(std::strtol(status.c_str() + tgid + 6, nullptr, 10));
}

bool holdsFileOpen(pid_t process, const struct stat& file);

// Whether the process `process` of this namespace has the file open or mapped, so that it may hold a mutex
// inside it. The maps are matched by the inode alone: their device numbers differ from stat's on some file
// systems (btrfs). Anything that cannot be read counts as having it.
bool mayHoldFile(pid_t process, const struct stat& file)
{
    if (process <= 0 || holdsFileOpen(process, file))
        return true;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/maps", int(process));
    bool found = false;
    const std::string maps = readAll(path, &found);
    if (!found)
        return false;
    if (maps.empty())
        return true;
    // A line of the maps: address, permissions, offset, device, inode, path.
    const std::string inode = ' ' + std::to_string(static_cast<unsigned long long>(file.st_ino)) + ' ';
    return maps.find(inode) != std::string::npos;
}

bool holdsFileOpen(pid_t process, const struct stat& file)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/fd", int(process));
    DIR* dir = ::opendir(path);
    if (!dir)
        return false;
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string fdPath = std::string(path) + '/' + entry->d_name;
        struct stat st = {};
        if (::stat(fdPath.c_str(), &st) == 0 && st.st_dev == file.st_dev && st.st_ino == file.st_ino) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// Whether no process holds the engine file `path` open: nobody has a shared lock on it.
bool idleFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool idle = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return idle;
}

// The process ids the lock table at `path` records for its processes; false when the file is not such a
// table or its queue does not read whole.
bool processesOfLockTable(const std::string& path, std::vector<pid_t>* pids, struct stat* st)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool whole = false;
    if (::fstat(fd, st) == 0 && st->st_size > 0) {
        const size_t size = size_t(st->st_size);
        void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
        if (mapped != MAP_FAILED) {
            whole = lockTableProcesses(static_cast<const char*>(mapped), size, pids);
            ::munmap(mapped, size);
        }
    }
    ::close(fd);
    return whole;
}

// Who may hold the engine's mutexes in one lock folder. A mutex records its holder's thread id as the
// holder's own pid namespace numbers it, and the lock table each process's id the same way: such a number
// is judged only when every user of the folder is known to be of this namespace. Gathered only when a
// mutex is found taken by a thread this namespace does not know, so that the usual look stays cheap.
class Census
{
public:
    // `table`, when given, is the lock table whose own mutexes are judged: only a process attached to it
    // takes them, so only its processes need be known. Otherwise every lock table of the folder counts.
    explicit Census(const std::string& lockFolder, const std::string& table = std::string())
        : m_folder(lockFolder)
        , m_table(table)
    {
    }

    // Whether the mutex holder `tid` is certainly dead: no living thread of this namespace, and every user
    // of the folder one of this namespace (a program of the suite, living or dead, or a living process that
    // has the lock table open). Any doubt counts as alive.
    bool holderDead(pid_t tid, const struct stat& file)
    {
        // A living thread here is the holder, unless its process has nothing of the file: then its id was
        // given out again after the holder's thread ended, or it is another namespace's number.
        if (threadLives(tid) && mayHoldFile(processOf(tid), file))
            return false;
        return groundsKnown() && m_everyUserKnown;
    }

    // Whether the process `pid` of a lock table's process block is a program of the suite that has died.
    bool processDead(pid_t pid)
    {
        if (pid <= 0 || threadLives(pid) || !groundsKnown())
            return false;
        return livenessOf(m_folder + '/' + livenessName(m_namespace, pid)) == Liveness::Dead;
    }

private:
    // This namespace's /proc, and no living program of the suite in another namespace.
    bool groundsKnown()
    {
        if (m_looked)
            return m_grounds;
        m_looked = true;
        m_namespace = namespaceNumber(ownPidNamespace());
        if (m_namespace.empty() || !procIsOurs())
            return false;
        const std::string prefix = kLivenessPrefix;
        DIR* dir = ::opendir(m_folder.c_str());
        if (!dir)
            return false;
        bool otherAlive = false;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.compare(0, prefix.size(), prefix) != 0 || name.find('.') != std::string::npos)
                continue;
            const std::string rest = name.substr(prefix.size());
            if (rest.compare(0, m_namespace.size() + 1, m_namespace + '-') == 0)
                continue;
            if (livenessOf(m_folder + '/' + name) != Liveness::Dead) {
                otherAlive = true;
                break;
            }
        }
        ::closedir(dir);
        m_grounds = !otherAlive;
        if (m_grounds)
            m_everyUserKnown = everyUserKnown();
        return m_grounds;
    }

    bool everyUserKnown()
    {
        // A lock table nobody has open any more (every engine process holds a shared lock on the files it
        // maps) has only dead processes: what it records tells nothing. Looked at under the init file's lock,
        // so that no engine is just opening it.
        const int initFd = ::open((m_folder + '/' + kInitFile).c_str(), O_RDONLY | O_CLOEXEC);
        const bool initHeld = initFd >= 0 && ::flock(initFd, LOCK_EX | LOCK_NB) == 0;
        const bool known = everyUserKnown(initHeld);
        if (initFd >= 0)
            ::close(initFd);
        return known;
    }

    bool everyUserKnown(bool canTellIdle)
    {
        const std::string prefix = "fb_lock_";
        int tables = 0;
        for (const std::string& path : engineFiles(m_folder)) {
            if (path.compare(m_folder.size() + 1, prefix.size(), prefix) != 0 || (!m_table.empty() && path != m_table))
                continue;
            if (canTellIdle && path != m_table && idleFile(path))
                continue;
            std::vector<pid_t> pids;
            struct stat st = {};
            if (!processesOfLockTable(path, &pids, &st))
                return false;
            ++tables;
            for (pid_t pid : pids) {
                if (livenessOf(m_folder + '/' + livenessName(m_namespace, pid)) != Liveness::Absent)
                    continue;
                // Not a program of the suite: known only when alive here, in this namespace, with the table open.
                const std::string space = pidNamespaceOf(pid);
                if (!threadLives(pid) || namespaceNumber(space) != m_namespace || !holdsFileOpen(pid, st))
                    return false;
            }
        }
        return tables > 0;
    }

    std::string m_folder;
    std::string m_table;
    std::string m_namespace;
    bool m_looked = false;
    bool m_grounds = false;
    bool m_everyUserKnown = false;
};

#ifdef __GLIBC__
// A mutex of a shared file, and for a signal its condition and the process it belongs to.
struct SharedMutex
{
    pthread_mutex_t* mutex;
    pthread_cond_t* condition = nullptr;
    int32_t* signalCount = nullptr;
    pid_t signalProcess = 0;
    const char* what = "";
    // What the first look found: a dead holder, a condition whose inner lock was taken.
    pid_t deadHolder = 0;
    bool conditionTaken = false;
};

int32_t loadWord(const char* base, size_t offset)
{
    return __atomic_load_n(reinterpret_cast<const int32_t*>(base + offset), __ATOMIC_ACQUIRE);
}

// The signals of the blocks in one queue of the lock table. Read without the table's own mutex (its
// holder may be the one that waits): a link that leads outside the file or to a block of another kind
// ends the walk.
void addSignals(char* base, size_t size, const SignalBlock& kind, const char* what, std::vector<SharedMutex>* found)
{
    int32_t next = loadWord(base, kind.queue);
    for (int n = 0; n < kMaxBlocks && next != int32_t(kind.queue); ++n) {
        if (next <= 0 || next % 4 != 0 || size_t(next) < kind.link)
            return;
        const size_t block = size_t(next) - kind.link;
        const size_t signal = block + kind.signal;
        if (signal % 8 != 0 || signal + kSignalSize > size || static_cast<unsigned char>(base[block]) != kind.type)
            return;
        SharedMutex m { reinterpret_cast<pthread_mutex_t*>(base + signal + kSignalMutex) };
        m.condition = reinterpret_cast<pthread_cond_t*>(base + signal + kSignalCondition);
        m.signalCount = reinterpret_cast<int32_t*>(base + signal);
        m.signalProcess = loadWord(base, signal + kSignalPid);
        m.what = what;
        if (m.mutex->__data.__kind == kMutexProcessShared)
            found->push_back(m);
        next = loadWord(base, size_t(next));
    }
}

pid_t deadHolderOf(const SharedMutex& m, Census& census, const struct stat& st)
{
    const int taken = __atomic_load_n(&m.mutex->__data.__lock, __ATOMIC_ACQUIRE);
    const pid_t holder = __atomic_load_n(&m.mutex->__data.__owner, __ATOMIC_ACQUIRE);
    return taken != 0 && holder > 0 && census.holderDead(holder, st) ? holder : pid_t(0);
}

// The inner lock of a condition (the low bits of one of its words) is taken while a signal is sent,
// and while a waiter whose time ran out leaves it; it records no holder.
unsigned* conditionLockWord(pthread_cond_t* condition)
{
    return &condition->__data.__g1_orig_size;
}

bool conditionTaken(const SharedMutex& m)
{
    return m.condition && (__atomic_load_n(conditionLockWord(m.condition), __ATOMIC_ACQUIRE) & 3) != 0;
}

// Sends a signal as the engine does. One more than needed does no harm: whoever waits on it looks again
// at what it waits for. Left alone when someone holds its mutex: that one is signalling it.
void postSignal(const SharedMutex& m)
{
    if (!m.condition || ::pthread_mutex_trylock(m.mutex) != 0)
        return;
    __atomic_add_fetch(m.signalCount, 1, __ATOMIC_RELEASE);
    ::pthread_cond_broadcast(m.condition);
    ::pthread_mutex_unlock(m.mutex);
}

// Lets go of a condition's inner lock as its holder would, waking whoever waits for it.
void releaseCondition(pthread_cond_t* condition)
{
    unsigned* word = conditionLockWord(condition);
    if ((__atomic_fetch_and(word, ~3u, __ATOMIC_RELEASE) & 3) == 2)
        ::syscall(SYS_futex, word, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

void releaseMutex(const SharedMutex& m, const std::string& path)
{
    std::fprintf(stderr, "Firebird: %s, %s ölen süreç %d tarafından kilitli bırakılmıştı; açıldı.\n", path.c_str(),
        m.what, int(m.deadHolder));
    ::pthread_mutex_unlock(m.mutex);
}
#endif

// Makes this process's liveness file in `folder` and locks it for the process's lifetime; -1 when it cannot.
// Made under a temporary name and renamed once locked, so that nobody finds it unlocked while it lives.
// O_CLOEXEC: a program this one starts holds no lock of it.
int holdLiveness(const std::string& folder)
{
    const std::string space = namespaceNumber(ownPidNamespace());
    if (space.empty())
        return -1;
    const std::string name = folder + '/' + livenessName(space, long(::getpid()));
    const std::string temp = name + ".yeni";
    ::unlink(temp.c_str());
    const int fd = ::open(temp.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::rename(temp.c_str(), name.c_str()) != 0) {
        ::close(fd);
        ::unlink(temp.c_str());
        return -1;
    }
    return fd;
}

#if defined(__x86_64__) && defined(__GLIBC__)
#define VZ_ENGINE_LAYOUT_KNOWN 1
static_assert(sizeof(pthread_mutex_t) == 40 && sizeof(pthread_cond_t) == 48, "the engine's mutex layout");
#endif

// The engine build whose shared files' layout the offsets here were read from.
const char kKnownEngine[] = "LI-V3.0.11.33637";

bool fileContains(const std::string& path, const char* text)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool found = false;
    struct stat st = {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        void* mapped = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapped != MAP_FAILED) {
            found = ::memmem(mapped, size_t(st.st_size), text, std::strlen(text)) != nullptr;
            ::munmap(mapped, size_t(st.st_size));
        }
    }
    ::close(fd);
    return found;
}

// The engine library this process loads or will load: the one mapped already, else the one of the root
// `FIREBIRD` names, else the distribution's beside the client library.
std::string enginePluginPath()
{
    const char kPlugin[] = "/libEngine12.so";
    bool found = false;
    const std::string maps = readAll("/proc/self/maps", &found);
    for (size_t at = maps.find(kPlugin); at != std::string::npos; at = maps.find(kPlugin, at + 1)) {
        const size_t end = at + std::strlen(kPlugin);
        if (end < maps.size() && maps[end] != '\n')
            continue;
        const size_t start = maps.rfind(' ', at);
        if (start != std::string::npos)
            return maps.substr(start + 1, end - start - 1);
    }
    if (const char* root = std::getenv("FIREBIRD"))
        if (*root && ::access((std::string(root) + "/plugins" + kPlugin).c_str(), R_OK) == 0)
            return std::string(root) + "/plugins" + kPlugin;
    Dl_info info = {};
    if (::dladdr(reinterpret_cast<void*>(&isc_get_client_version), &info) && info.dli_fname) {
        std::string client = info.dli_fname;
        const size_t slash = client.rfind('/');
        if (slash != std::string::npos)
            return client.substr(0, slash) + "/firebird/3.0/plugins" + kPlugin;
    }
    return std::string();
}

// Whether the engine's shared files are laid out as this code reads them; `why` says what differs.
bool judgeLayout(std::string* why)
{
#ifndef VZ_ENGINE_LAYOUT_KNOWN
    *why = "bu işlemci ve C kitaplığı için bilinmiyor";
    return false;
#else
    Dl_info info = {};
    if (!::dladdr(reinterpret_cast<void*>(&isc_get_client_version), &info) || !info.dli_fname
        || !fileContains(info.dli_fname, kKnownEngine)) {
        *why = std::string("istemci kitaplığı ") + (info.dli_fname ? info.dli_fname : "bulunamadı");
        return false;
    }
    const std::string engine = enginePluginPath();
    if (engine.empty() || !fileContains(engine, kKnownEngine)) {
        *why = "motor kitaplığı " + (engine.empty() ? std::string("bulunamadı") : engine + " başka bir sürüm");
        return false;
    }
    return true;
#endif
}

bool layoutKnown()
{
    static std::once_flag once;
    static bool known = false;
    std::call_once(once, [] {
        std::string why;
        known = judgeLayout(&why);
        if (!known)
            qWarning("Firebird kilit klasörü onarılmıyor: motorun paylaşılan dosyalarının düzeni bu kurulumda "
                     "bilinmiyor (%s). Öldürülen bir program diğerlerini durdurursa veritabanını kullanan "
                     "bütün programları kapatıp yeniden başlatın.",
                why.c_str());
    });
    return known;
}

// Frees the mutexes of one shared file whose holders are dead: the one at its head, and in the lock
// table each process's and owner's signal. Answers how many it freed.
int releaseIfDead(const std::string& lockFolder, const std::string& path)
{
#ifdef VZ_ENGINE_LAYOUT_KNOWN
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return 0;
    struct stat st = {};
    int released = 0;
    const size_t head = kMutexOffset + sizeof(pthread_mutex_t);
    if (::fstat(fd, &st) == 0 && st.st_size >= off_t(head)) {
        const size_t size = size_t(st.st_size);
        void* mapped = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (mapped != MAP_FAILED) {
            char* base = static_cast<char*>(mapped);
            const auto* words = reinterpret_cast<const unsigned short*>(base);
            std::vector<SharedMutex> mutexes;
            // Only the engine's plain process-shared mutexes; a robust one the engine recovers itself.
            if (words[0] >= kSharedTypeMin && words[0] <= 0xFF && words[1] == 1) {
                SharedMutex first { reinterpret_cast<pthread_mutex_t*>(base + kMutexOffset) };
                first.what = "ortak kilit";
                if (first.mutex->__data.__kind == kMutexProcessShared)
                    mutexes.push_back(first);
                if (isFirebirdLockTable(base, size)) {
                    addSignals(base, size, kProcessBlock, "süreç sinyali", &mutexes);
                    addSignals(base, size, kOwnerBlock, "bağlantı sinyali", &mutexes);
                }
            }
            // A signal's condition is left taken by a process that died while it signalled (holding the
            // signal's mutex) or while it waited on its own signal; at no other time is it taken for long.
            const std::string table = isFirebirdLockTable(base, size) ? path : std::string();
            Census firstLook(lockFolder, table);
            auto signalProcessDead
                = [](Census& census, const SharedMutex& m) { return census.processDead(m.signalProcess); };
            bool suspect = false;
            for (SharedMutex& m : mutexes) {
                m.deadHolder = deadHolderOf(m, firstLook, st);
                m.conditionTaken = conditionTaken(m) && (m.deadHolder != 0 || signalProcessDead(firstLook, m));
                suspect = suspect || m.deadHolder != 0 || m.conditionTaken;
            }
            // The holder's id is cleared before the mutex is let go: a dead id means it never was.
            // Looked at twice a moment apart, so that nothing passing is taken for it.
            Census secondLook(lockFolder, table);
            if (suspect) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                const SharedMutex* deadHead = nullptr;
                for (SharedMutex& m : mutexes) {
                    const bool freeMutex = m.deadHolder != 0 && deadHolderOf(m, secondLook, st) == m.deadHolder;
                    const bool freeCondition
                        = m.conditionTaken && conditionTaken(m) && (freeMutex || signalProcessDead(secondLook, m));
                    // The condition first: whoever gets the mutex next goes on to signal it.
                    if (freeCondition) {
                        std::fprintf(stderr,
                            "Firebird: %s, %s ölen bir süreç tarafından kilitli bırakılmıştı; açıldı.\n", path.c_str(),
                            m.what);
                        releaseCondition(m.condition);
                        ++released;
                    }
                    if (freeMutex && m.mutex == reinterpret_cast<pthread_mutex_t*>(base + kMutexOffset))
                        deadHead = &m;
                    else if (freeMutex)
                        releaseMutex(m, path);
                    released += freeMutex ? 1 : 0;
                }
                // The head's mutex last: until it is let go no engine process is inside the lock table, and
                // what the dead holder left half done there is mended first.
                if (deadHead) {
                    if (isFirebirdLockTable(base, size)) {
                        const int mended = mendLockTableOfDeadHolder(
                            base, size, [&secondLook](int pid) { return !secondLook.processDead(pid_t(pid)); });
                        if (mended > 0)
                            std::fprintf(stderr,
                                "Firebird: %s, ölen sürecin kilit tablosunda yarım bıraktığı %d değişiklik "
                                "tamamlandı.\n",
                                path.c_str(), mended);
                    }
                    releaseMutex(*deadHead, path);
                }
            }
            // A process that died inside the lock table may have marked another as having a request to
            // answer and not yet signalled it; nobody would signal it again, and whoever waits for its locks
            // would wait for ever. Every living process and owner is woken to look.
            if (released > 0)
                for (const SharedMutex& m : mutexes)
                    if (!signalProcessDead(secondLook, m))
                        postSignal(m);
            ::munmap(mapped, size);
        }
    }
    ::close(fd);
    return released;
#else
    (void)lockFolder;
    (void)path;
    return 0;
#endif
}

int releaseDead(const std::string& lockFolder)
{
    if (!repairOn.load() || !layoutKnown())
        return 0;
    std::lock_guard<std::mutex> lock(repairMutex);
    const int fd = ::open((lockFolder + '/' + kRepairFile).c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return 0;
    lockWhole(fd, LOCK_EX);
    int released = 0;
    for (const std::string& name : engineFiles(lockFolder))
        released += releaseIfDead(lockFolder, name);
    ::close(fd);
    return released;
}

// The client library's clean-up at the end of the process would wait for a thread that hangs in the
// engine, and the program would never end: with one still there, the process leaves without it.
// Leaving so is a kill of its own: the hanging thread may hold the lock table. The liveness file's lock
// goes with the process, so the others see it dead and free and mend what it held, as after any kill.
void leaveIfEngineHangs()
{
    if (unfinishedWorks.load() > 0) {
        std::fflush(nullptr);
        ::_exit(EXIT_FAILURE);
    }
}

} // namespace

void setEngineLockRepair(bool on)
{
    repairOn.store(on);
}

bool engineLockRepair()
{
    return repairOn.load();
}

void claimFirebirdLockFolder(const QString& lockFolder)
{
    if (!repairOn.load())
        return;
    const std::string folder = QFile::encodeName(lockFolder).toStdString();
    std::lock_guard<std::mutex> lock(claimMutex);
    for (const ClaimedFolder& claimed : claimedFolders)
        if (claimed.path == folder)
            return;
    // Read-only is enough for a lock, so that a file another user made serves as well.
    const int fd = ::open((folder + '/' + kUsersFile).c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        throw vz::Error(QStringLiteral("Firebird kilit klasörü kullanılamıyor (%1): %2. Klasörün size ait olduğunu "
                                       "kontrol edin ya da bilgisayarı yeniden başlatın.")
                            .arg(lockFolder, QString::fromLocal8Bit(std::strerror(errno))));
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        clearIdleEngineFiles(folder);
    // Held until the process ends; the exclusive lock becomes shared only after the cleaning above.
    lockWhole(fd, LOCK_SH);
    const int livenessFd = holdLiveness(folder);
    if (livenessFd < 0)
        qWarning("Firebird kilit klasöründe (%s) bu programın dosyası açılamadı: başka bir programın bıraktığı "
                 "kilitleri bu program açmayacak, onunkileri de başkası.",
            folder.c_str());
    claimedFolders.push_back({ folder, fd, livenessFd });
    if (watching)
        return;
    watching = true;
    // A program that dies inside the engine while this one works (a statement, a commit) would stop it
    // too: this process frees such a mutex itself within seconds, whether or not anybody starts.
    std::thread([] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::seconds(kWatchSeconds));
            for (const std::string& path : claimedPaths())
                releaseDead(path);
        }
    }).detach();
}

int releaseDeadEngineLocks(const QString& lockFolder)
{
    return lockFolder.isEmpty() ? 0 : releaseDead(QFile::encodeName(lockFolder).toStdString());
}

void raiseFirebirdNotAnswering(const QString& path, int ms)
{
    throw vz::Error(QStringLiteral("Veritabanı motoru yanıt vermiyor: %1 veritabanı %2 saniyede açılamadı. Bu "
                                   "bilgisayarda veritabanını kullanan bütün programları (kasa, güncelleme, "
                                   "kurulum) kapatın, kapanmayanı sonlandırın ve programı yeniden başlatın; "
                                   "düzelmezse bilgisayarı yeniden başlatın.")
                        .arg(path)
                        .arg((ms + 999) / 1000));
}

int firebirdResponseBound()
{
    return responseBound.load();
}

void setFirebirdResponseBound(int ms)
{
    responseBound.store(ms);
}

void runWithinFirebirdBound(const QString& path, std::function<void()> work)
{
    struct Outcome
    {
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        std::exception_ptr error;
    };
    auto outcome = std::make_shared<Outcome>();
    ++unfinishedWorks;
    // A hanging engine keeps the thread; it owns what it uses and is left behind.
    std::thread([outcome, work = std::move(work)] {
        std::exception_ptr error;
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        --unfinishedWorks;
        std::lock_guard<std::mutex> lock(outcome->mutex);
        outcome->error = error;
        outcome->done = true;
        outcome->finished.notify_all();
    }).detach();

    const int bound = firebirdResponseBound();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(bound);
    std::unique_lock<std::mutex> lock(outcome->mutex);
    while (!outcome->done) {
        const auto slice = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::seconds(1));
        if (outcome->finished.wait_until(lock, slice, [&] { return outcome->done; }))
            break;
        if (std::chrono::steady_clock::now() >= deadline) {
            std::call_once(exitGuard, [] { std::atexit(leaveIfEngineHangs); });
            raiseFirebirdNotAnswering(path, bound);
        }
        // Waiting this long usually means a dead process's lock; freeing it lets the work go on.
        lock.unlock();
        for (const std::string& folder : claimedPaths())
            releaseDead(folder);
        lock.lock();
    }
    if (outcome->error)
        std::rethrow_exception(outcome->error);
}

void probeFirebirdAttach(const QString& path, const QString& user, const QString& password)
{
    const QByteArray file = QFile::encodeName(path);
    const QByteArray userName = user.toUtf8().left(255);
    const QByteArray pass = password.toUtf8().left(255);
    runWithinFirebirdBound(path, [path, file, userName, pass] {
        const FirebirdAttachScope turn(path);
        QByteArray dpb;
        dpb.append(char(isc_dpb_version1));
        dpb.append(char(isc_dpb_user_name)).append(char(userName.size())).append(userName);
        dpb.append(char(isc_dpb_password)).append(char(pass.size())).append(pass);
        ISC_STATUS_ARRAY status = {};
        isc_db_handle handle = 0;
        if (isc_attach_database(status, 0, file.constData(), &handle, short(dpb.size()), dpb.constData()) == 0)
            isc_detach_database(status, &handle);
    });
}

} // namespace db
