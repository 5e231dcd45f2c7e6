#include "data/db/EngineLocks.h"

#include "data/Error.h"
#include "data/db/FirebirdRoot.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <ibase.h>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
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

// The head of each shared file: type, header version, version, a timestamp, then the mutex.
const size_t kMutexOffset = 16;
const unsigned kSharedTypeMin = 0xF0;
const int kMutexProcessShared = 128;

std::atomic<int> responseBound { 20000 };
// Works begun and not finished: a hanging one keeps its thread inside the engine.
std::atomic<int> unfinishedWorks { 0 };
std::once_flag exitGuard;
std::mutex repairMutex;
int usersFd = -1;

QByteArray fileName(const QString& folder, const QString& name)
{
    return QFile::encodeName(folder + QLatin1Char('/') + name);
}

// The engine's own files in the lock folder, the init file left out.
QStringList engineFiles(const QString& lockFolder)
{
    QStringList names = QDir(lockFolder).entryList({ QStringLiteral("fb*") }, QDir::Files | QDir::Hidden);
    names.removeAll(QLatin1String(kInitFile));
    return names;
}

void lockWhole(int fd, int operation)
{
    while (::flock(fd, operation) != 0 && errno == EINTR) { }
}

// Removes the engine's files when no process holds any of them; the init file stays locked meanwhile,
// so an engine starting at this moment waits until they are gone and then makes its own.
void clearIdleEngineFiles(const QString& lockFolder)
{
    const int initFd = ::open(fileName(lockFolder, QLatin1String(kInitFile)).constData(), O_RDWR | O_CLOEXEC);
    if (initFd >= 0 && ::flock(initFd, LOCK_EX | LOCK_NB) != 0) {
        ::close(initFd);
        return;
    }
    std::vector<int> held;
    bool idle = true;
    const QStringList names = engineFiles(lockFolder);
    for (const QString& name : names) {
        const int fd = ::open(fileName(lockFolder, name).constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            continue;
        held.push_back(fd);
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            idle = false;
            break;
        }
    }
    if (idle)
        for (const QString& name : names)
            ::unlink(fileName(lockFolder, name).constData());
    for (int fd : held)
        ::close(fd);
    if (initFd >= 0)
        ::close(initFd);
}

// Whether the thread `tid` lives in a process that has the file `st` mapped: only such a thread can
// be the rightful holder of the file's mutex. A thread that cannot be looked at counts as living.
bool holderLives(pid_t tid, const struct stat& st)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d", int(tid));
    struct stat thread = {};
    if (::stat(path, &thread) != 0)
        return errno != ENOENT || ::access("/proc/self", F_OK) != 0;
    std::snprintf(path, sizeof path, "/proc/%d/status", int(tid));
    QFile status(QString::fromLatin1(path));
    if (!status.open(QIODevice::ReadOnly))
        return true;
    qint64 process = 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("State:") && line.contains("(zombie)"))
            return false;
        if (line.startsWith("Tgid:"))
            process = line.mid(5).trimmed().toLongLong();
    }
    std::snprintf(path, sizeof path, "/proc/%lld/maps", process);
    QFile maps(QString::fromLatin1(path));
    if (process <= 0 || !maps.open(QIODevice::ReadOnly))
        return true;
    // A line of the maps: address, permissions, offset, device (major:minor in hex), inode, path.
    const QByteArray device = QByteArray::number(::major(st.st_dev), 16).rightJustified(2, '0') + ':'
        + QByteArray::number(::minor(st.st_dev), 16).rightJustified(2, '0');
    const QByteArray inode = QByteArray::number(qulonglong(st.st_ino));
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 5 && fields.at(3) == device && fields.at(4) == inode)
            return true;
    }
    return false;
}

// Frees the mutex at the head of one shared file when its holder is dead. Answers whether it did.
bool releaseIfDead(const QByteArray& path)
{
#ifdef __GLIBC__
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st = {};
    bool released = false;
    if (::fstat(fd, &st) == 0 && st.st_size >= off_t(kMutexOffset + sizeof(pthread_mutex_t))) {
        void* head = ::mmap(nullptr, kMutexOffset + sizeof(pthread_mutex_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (head != MAP_FAILED) {
            const auto* words = static_cast<const unsigned short*>(head);
            auto* mutex = reinterpret_cast<pthread_mutex_t*>(static_cast<char*>(head) + kMutexOffset);
            // Only the engine's plain process-shared mutex; a robust one the engine recovers itself.
            if (words[0] >= kSharedTypeMin && words[0] <= 0xFF && words[1] == 1
                && mutex->__data.__kind == kMutexProcessShared) {
                const int taken = __atomic_load_n(&mutex->__data.__lock, __ATOMIC_ACQUIRE);
                const pid_t holder = __atomic_load_n(&mutex->__data.__owner, __ATOMIC_ACQUIRE);
                // The holder's id is cleared before the mutex is let go: a dead id means it never was.
                if (taken != 0 && holder > 0 && !holderLives(holder, st)) {
                    std::fprintf(stderr, "Firebird: %s, ölen süreç %d tarafından kilitli bırakılmıştı; açıldı.\n",
                        path.constData(), int(holder));
                    ::pthread_mutex_unlock(mutex);
                    released = true;
                }
            }
            ::munmap(head, kMutexOffset + sizeof(pthread_mutex_t));
        }
    }
    ::close(fd);
    return released;
#else
    Q_UNUSED(path);
    return false;
#endif
}

// The client library's clean-up at the end of the process would wait for a thread that hangs in the
// engine, and the program would never end: with one still there, the process leaves without it.
void leaveIfEngineHangs()
{
    if (unfinishedWorks.load() > 0) {
        std::fflush(nullptr);
        ::_exit(EXIT_FAILURE);
    }
}

[[noreturn]] void notAnswering(const QString& path, int ms)
{
    throw vz::Error(QStringLiteral("Veritabanı motoru yanıt vermiyor: %1 veritabanı %2 saniyede açılamadı. Bu "
                                   "bilgisayarda veritabanını kullanan bütün programları (kasa, güncelleme, "
                                   "kurulum) kapatın, kapanmayanı sonlandırın ve programı yeniden başlatın; "
                                   "düzelmezse bilgisayarı yeniden başlatın.")
                        .arg(path)
                        .arg((ms + 999) / 1000));
}

} // namespace

void claimFirebirdLockFolder(const QString& lockFolder)
{
    if (usersFd >= 0)
        return;
    const int fd
        = ::open(fileName(lockFolder, QLatin1String(kUsersFile)).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        throw vz::Error(QStringLiteral("Firebird kilit klasörü kullanılamıyor (%1): %2. Klasörün size ait olduğunu "
                                       "kontrol edin ya da bilgisayarı yeniden başlatın.")
                            .arg(lockFolder, QString::fromLocal8Bit(std::strerror(errno))));
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        clearIdleEngineFiles(lockFolder);
    // Held until the process ends; the exclusive lock becomes shared only after the cleaning above.
    lockWhole(fd, LOCK_SH);
    usersFd = fd;
}

int releaseDeadEngineLocks(const QString& lockFolder)
{
    if (lockFolder.isEmpty())
        return 0;
    std::lock_guard<std::mutex> lock(repairMutex);
    const int fd
        = ::open(fileName(lockFolder, QLatin1String(kRepairFile)).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return 0;
    lockWhole(fd, LOCK_EX);
    int released = 0;
    for (const QString& name : engineFiles(lockFolder))
        if (releaseIfDead(fileName(lockFolder, name)))
            ++released;
    ::close(fd);
    return released;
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
            notAnswering(path, bound);
        }
        // Waiting this long usually means a dead process's lock; freeing it lets the work go on.
        lock.unlock();
        releaseDeadEngineLocks(firebirdLockFolder());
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
    runWithinFirebirdBound(path, [file, userName, pass] {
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
