/*
 * Maps the lock tables of a folder into the test process and polls the mutex words at their heads
 * until a thread of the child shows up as the holder, then sends SIGKILL. The mapping is shared
 * and read-only: it shows the engine's changes as they happen and can't disturb them. The mutex is
 * read once more after the child's end, and that last reading decides the answer.
 */
#include "support/LockTableKill.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace {

// A lock table's mutex: its lock word and the thread that holds it, at the head of the file.
const size_t kMutexLock = 16;
const size_t kMutexOwner = 24;

struct Watched
{
    const char* head;
    size_t size;
};

// Another process changes the word during the polling, so it takes an atomic load: the compiler
// could keep a plain read in a register and the loop would miss the change.
int32_t word(const char* head, size_t offset)
{
    return __atomic_load_n(reinterpret_cast<const int32_t*>(head + offset), __ATOMIC_ACQUIRE);
}

bool threadOf(pid_t process, int32_t thread)
{
    const QByteArray path = "/proc/" + QByteArray::number(int(process)) + "/task/" + QByteArray::number(thread);
    return ::access(path.constData(), F_OK) == 0;
}

std::vector<Watched> mapTables(const QString& lockFolder)
{
    std::vector<Watched> tables;
    const QDir folder(lockFolder);
    for (const QString& name : folder.entryList({ QStringLiteral("fb_lock_*") }, QDir::Files)) {
        const int fd = ::open(QFile::encodeName(folder.filePath(name)).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        void* head = ::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
        ::close(fd);
        if (head != MAP_FAILED)
            tables.push_back({ static_cast<const char*>(head), 4096 });
    }
    return tables;
}

} // namespace

bool killInsideLockTable(QProcess& child, const QString& lockFolder, int ms, int spin)
{
    const pid_t process = pid_t(child.processId());
    if (process <= 0)
        return false;
    QElapsedTimer t;
    t.start();
    std::vector<Watched> tables;
    // The last holder found not to be the child's, so that polling skips the /proc lookup while
    // that thread keeps the mutex.
    int32_t other = 0;
    bool killed = false;
    while (!killed && t.elapsed() < ms && child.state() == QProcess::Running) {
        // The child may not have created its tables yet, so the folder is listed again until one
        // can be mapped.
        if (tables.empty()) {
            tables = mapTables(lockFolder);
            continue;
        }
        for (const Watched& table : tables) {
            const int32_t holder = word(table.head, kMutexOwner);
            if (word(table.head, kMutexLock) == 0 || holder <= 0 || holder == other)
                continue;
            if (!threadOf(process, holder)) {
                other = holder;
                continue;
            }
            // The volatile counter keeps the compiler from dropping the empty loop.
            for (volatile int n = 0; n < spin; ++n) { }
            if (word(table.head, kMutexOwner) != holder)
                continue;
            ::kill(process, SIGKILL);
            child.waitForFinished(10000);
            // The signal takes a moment to land: it counts only when the mutex is still the dead one's.
            killed = word(table.head, kMutexLock) != 0 && word(table.head, kMutexOwner) == holder;
            break;
        }
        if (child.state() != QProcess::Running)
            break;
    }
    for (const Watched& table : tables)
        ::munmap(const_cast<char*>(table.head), table.size);
    return killed;
}
