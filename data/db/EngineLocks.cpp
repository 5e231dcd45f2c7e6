#include "data/db/EngineLocks.h"

#include "data/Error.h"
#include "data/db/FirebirdRoot.h"

#include <QFile>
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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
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
// How often a living process looks for mutexes of dead holders.
const int kWatchSeconds = 2;

std::atomic<int> responseBound { 20000 };
// Works begun and not finished: a hanging one keeps its thread inside the engine.
std::atomic<int> unfinishedWorks { 0 };
std::once_flag exitGuard;
// Never destroyed: the watchdog may use it while the process ends.
std::mutex& repairMutex = *new std::mutex;
int usersFd = -1;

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
    if (idle)
        for (const std::string& name : names)
            ::unlink(name.c_str());
    for (int fd : held)
        ::close(fd);
    ::close(initFd);
}

// Whether the thread `tid` lives in a process that has the file `st` mapped: only such a thread can
// be the rightful holder of the file's mutex. A thread that cannot be looked at counts as living.
bool holderLives(pid_t tid, const struct stat& st)
{
    if (::access("/proc/self", F_OK) != 0)
        return true;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/status", int(tid));
    bool found = false;
    const std::string status = readAll(path, &found);
    if (!found)
        return false;
    if (status.empty())
        return true;
    const size_t state = status.find("\nState:");
    if (state != std::string::npos) {
        const size_t letter = status.find_first_not_of(" \t", state + 7);
        if (letter != std::string::npos && status[letter] == 'Z')
            return false;
    }
    const size_t tgid = status.find("\nTgid:");
    const long process = tgid == std::string::npos ? 0 : std::strtol(status.c_str() + tgid + 6, nullptr, 10);
    if (process <= 0)
        return true;
    std::snprintf(path, sizeof path, "/proc/%ld/maps", process);
    const std::string maps = readAll(path, &found);
    if (!found)
        return false;
    if (maps.empty())
        return true;
    // A line of the maps: address, permissions, offset, device (major:minor in hex), inode, path.
    char device[64];
    std::snprintf(device, sizeof device, " %02x:%02x %llu ", ::major(st.st_dev), ::minor(st.st_dev),
        static_cast<unsigned long long>(st.st_ino));
    return maps.find(device) != std::string::npos;
}

// Frees the mutex at the head of one shared file when its holder is dead. Answers whether it did.
bool releaseIfDead(const std::string& path)
{
#ifdef __GLIBC__
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st = {};
    bool released = false;
    const size_t length = kMutexOffset + sizeof(pthread_mutex_t);
    if (::fstat(fd, &st) == 0 && st.st_size >= off_t(length)) {
        void* head = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (head != MAP_FAILED) {
            const auto* words = static_cast<const unsigned short*>(head);
            auto* mutex = reinterpret_cast<pthread_mutex_t*>(static_cast<char*>(head) + kMutexOffset);
            // Only the engine's plain process-shared mutex; a robust one the engine recovers itself.
            if (words[0] >= kSharedTypeMin && words[0] <= 0xFF && words[1] == 1
                && mutex->__data.__kind == kMutexProcessShared) {
                // The holder's id is cleared before the mutex is let go: a dead id means it never was.
                // Looked at twice a moment apart, so that nothing passing is taken for it.
                auto deadHolder = [mutex, &st] {
                    const int taken = __atomic_load_n(&mutex->__data.__lock, __ATOMIC_ACQUIRE);
                    const pid_t holder = __atomic_load_n(&mutex->__data.__owner, __ATOMIC_ACQUIRE);
                    return taken != 0 && holder > 0 && !holderLives(holder, st) ? holder : pid_t(0);
                };
                pid_t holder = deadHolder();
                if (holder != 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                    if (deadHolder() != holder)
                        holder = 0;
                }
                if (holder != 0) {
                    std::fprintf(stderr, "Firebird: %s, ölen süreç %d tarafından kilitli bırakılmıştı; açıldı.\n",
                        path.c_str(), int(holder));
                    ::pthread_mutex_unlock(mutex);
                    released = true;
                }
            }
            ::munmap(head, length);
        }
    }
    ::close(fd);
    return released;
#else
    (void)path;
    return false;
#endif
}

int releaseDead(const std::string& lockFolder)
{
    std::lock_guard<std::mutex> lock(repairMutex);
    const int fd = ::open((lockFolder + '/' + kRepairFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return 0;
    lockWhole(fd, LOCK_EX);
    int released = 0;
    for (const std::string& name : engineFiles(lockFolder))
        if (releaseIfDead(name))
            ++released;
    ::close(fd);
    return released;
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
    const std::string folder = QFile::encodeName(lockFolder).toStdString();
    const int fd = ::open((folder + '/' + kUsersFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        throw vz::Error(QStringLiteral("Firebird kilit klasörü kullanılamıyor (%1): %2. Klasörün size ait olduğunu "
                                       "kontrol edin ya da bilgisayarı yeniden başlatın.")
                            .arg(lockFolder, QString::fromLocal8Bit(std::strerror(errno))));
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        clearIdleEngineFiles(folder);
    // Held until the process ends; the exclusive lock becomes shared only after the cleaning above.
    lockWhole(fd, LOCK_SH);
    usersFd = fd;
    // A program that dies inside the engine while this one works (a statement, a commit) would stop it
    // too: this process frees such a mutex itself within seconds, whether or not anybody starts.
    std::thread([folder] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::seconds(kWatchSeconds));
            releaseDead(folder);
        }
    }).detach();
}

int releaseDeadEngineLocks(const QString& lockFolder)
{
    return lockFolder.isEmpty() ? 0 : releaseDead(QFile::encodeName(lockFolder).toStdString());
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
