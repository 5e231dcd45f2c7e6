#include "data/db/LockFolder.h"

#include "data/Error.h"
#include "data/db/EngineLocks.h"
#include "data/db/FirebirdRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// The client library's own setter of its lock-folder prefix (not in its public header). The engine plugin
// asks the client library for the prefix whenever it makes or maps a shared file.
extern "C" int gds__get_prefix(short type, const char* prefix);

namespace db {

namespace {

using Clock = std::chrono::steady_clock;

const char kFolderName[] = ".veskora-kilit";
// Every attach and creation of the suite on a file of the folder holds this file's lock meanwhile.
const char kGuardFile[] = "veskora.attach";
// The suite's files in the folder and the engine's set-up lock, made here so that they are group-writable
// whatever the maker's umask: a user the file was left unreadable to could not use the folder at all.
const char* const kSharedFiles[] = { "fb_init", "veskora.users", "veskora.repair", kGuardFile };
// The client library's type number of the lock-folder prefix.
const short kLockPrefixType = 1;

// Never destroyed: a thread left hanging in the engine may still hold it while the process ends.
std::recursive_timed_mutex& attachMutex = *new std::recursive_timed_mutex;
std::mutex stateMutex;
QString lastFolder;
QSet<QString> claimedFolders;
// The folders whose guard this thread holds: a scope inside another on the same folder does not take it again.
thread_local QStringList heldFolders;
// The lock folders this thread's scopes set, innermost last.
thread_local QStringList prefixes;

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

[[noreturn]] void folderError(const QString& path, const QString& reason)
{
    throw vz::Error(QStringLiteral("Veritabanının kilit klasörü kullanılamıyor (%1): %2. Veritabanını kullanan her "
                                   "kullanıcı bu klasöre ve veritabanı dosyasına yazabilmelidir: klasörü ve dosyayı "
                                   "o kullanıcıların ortak grubuna verin (chgrp), gruba yazma izni verin (chmod "
                                   "g+rwX) ya da sistem yöneticinize başvurun.")
                        .arg(path, reason));
}

void setLockPrefix(const QString& folder)
{
    if (gds__get_prefix(kLockPrefixType, QFile::encodeName(folder).constData()) != 0)
        folderError(folder, QStringLiteral("veritabanı motoru bu klasörü kabul etmedi"));
}

// The file's real path; for one not there yet, its real folder and its name.
QString realPath(const QString& path)
{
    const QFileInfo info(path);
    const QString real = info.canonicalFilePath();
    if (!real.isEmpty())
        return real;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? QDir::cleanPath(info.absolutePath()) : folder) + QLatin1Char('/') + info.fileName();
}

QString idOf(const struct stat& st)
{
    // The bytes of the device and then the inode numbers as they lie in memory, two hex digits each.
    unsigned char bytes[sizeof st.st_dev + sizeof st.st_ino];
    std::memcpy(bytes, &st.st_dev, sizeof st.st_dev);
    std::memcpy(bytes + sizeof st.st_dev, &st.st_ino, sizeof st.st_ino);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes).toHex());
}

// Takes a whole-file lock within the deadline, freeing the locks of dead programs in `folder` meanwhile (a
// program of the suite waiting for its turn may wait for one that waits for a dead one's lock).
bool lockWithin(int fd, int operation, Clock::time_point deadline, const QString& folder)
{
    auto nextRelease = Clock::now() + std::chrono::seconds(1);
    int pause = 1;
    for (;;) {
        if (::flock(fd, operation | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        const auto now = Clock::now();
        if (now >= deadline)
            return false;
        if (now >= nextRelease) {
            releaseDeadEngineLocks(folder);
            nextRelease = now + std::chrono::seconds(1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(pause));
        pause = std::min(pause * 2, 20);
    }
}

// A group-writable file of the folder, with the folder's group where this user may give it.
void ensureSharedFile(const QString& path, gid_t group)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0660);
    if (fd < 0)
        folderError(path, systemError(errno));
    struct stat st = {};
    if (::fstat(fd, &st) == 0 && (st.st_uid == ::geteuid() || ::geteuid() == 0)) {
        if (st.st_gid != group && ::fchown(fd, uid_t(-1), group) != 0) { }
        if ((st.st_mode & 0660) != 0660)
            ::fchmod(fd, (st.st_mode & 07777) | 0660);
    }
    ::close(fd);
}

// Makes the folder whole before anyone sees it: group and mode are set on a temporary folder beside it,
// which then takes the name unless another program made the folder meanwhile.
void makeFolder(const QString& folder, gid_t group)
{
    const QByteArray name = QFile::encodeName(folder);
    static std::atomic<int> counter { 0 };
    const QByteArray temp = name + '.' + QByteArray::number(::getpid()) + '.' + QByteArray::number(++counter) + ".tmp";
    if (::mkdir(temp.constData(), 0700) != 0)
        folderError(folder, systemError(errno));
    // A user outside the file's group keeps its own: whoever can write the file can still give it.
    if (::chown(temp.constData(), uid_t(-1), group) != 0) { }
    ::chmod(temp.constData(), 02770);
    if (::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, name.constData(), RENAME_NOREPLACE) == 0)
        return;
    const int error = errno;
    ::rmdir(temp.constData());
    if (error == EEXIST || error == ENOTEMPTY)
        return;
    if (error != EINVAL && error != ENOSYS)
        folderError(folder, systemError(error));
    // A file system that cannot rename without replacing: made in place.
    if (::mkdir(name.constData(), 0700) != 0) {
        if (errno != EEXIST)
            folderError(folder, systemError(errno));
        return;
    }
    if (::chown(name.constData(), uid_t(-1), group) != 0) { }
    ::chmod(name.constData(), 02770);
}

void ensureFolder(const QString& folder, const QString& databasePath)
{
    const QByteArray name = QFile::encodeName(folder);
    struct stat st = {};
    if (::lstat(name.constData(), &st) != 0) {
        if (errno != ENOENT)
            folderError(folder, systemError(errno));
        // The group of the database file, or of the folder it is to be made in.
        struct stat ref = {};
        if (::stat(QFile::encodeName(databasePath).constData(), &ref) != 0
            && ::stat(QFile::encodeName(QFileInfo(folder).absolutePath()).constData(), &ref) != 0)
            folderError(folder, systemError(errno));
        makeFolder(folder, ref.st_gid);
        if (::lstat(name.constData(), &st) != 0)
            folderError(folder, systemError(errno));
    }
    if (!S_ISDIR(st.st_mode))
        folderError(folder, QStringLiteral("bir klasör değil"));
    if (st.st_uid == ::geteuid() && (st.st_mode & 02770) != 02770)
        ::chmod(name.constData(), (st.st_mode & 07777) | 02770);
    if (::access(name.constData(), R_OK | W_OK | X_OK) != 0)
        folderError(folder, systemError(errno));
    for (const char* file : kSharedFiles) {
        // The repair's own files are made only where the repair is on: switched off, it leaves the folder alone.
        if (!engineLockRepair() && std::strcmp(file, "fb_init") != 0 && std::strcmp(file, kGuardFile) != 0)
            continue;
        ensureSharedFile(folder + QLatin1Char('/') + QLatin1String(file), st.st_gid);
    }
}

// The engine gives its shared files to a "firebird" group where one exists, which the shop's users need
// not be in: the files this process may change get the folder's group back.
void regroupEngineFiles(const QString& folder)
{
    const QByteArray name = QFile::encodeName(folder);
    struct stat folderStat = {};
    if (::stat(name.constData(), &folderStat) != 0)
        return;
    DIR* dir = ::opendir(name.constData());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strncmp(entry->d_name, "fb", 2) != 0)
            continue;
        const QByteArray path = name + '/' + entry->d_name;
        struct stat st = {};
        if (::lstat(path.constData(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
            continue;
        if (st.st_uid != ::geteuid() && ::geteuid() != 0)
            continue;
        const mode_t wanted = S_ISDIR(st.st_mode) ? 0770 : 0660;
        if (st.st_gid != folderStat.st_gid && ::chown(path.constData(), uid_t(-1), folderStat.st_gid) != 0) { }
        if ((st.st_mode & wanted) != wanted)
            ::chmod(path.constData(), (st.st_mode & 07777) | wanted);
    }
    ::closedir(dir);
}

// Whether a process has the lock table `fb_lock_<id>` of the folder mapped. Asked while holding the engine's
// set-up lock, so that no engine is making or taking up the table at the moment. A doubt answers yes.
bool lockTableInUse(const QString& folder, const QString& id, Clock::time_point deadline)
{
    const int fd = ::open(
        QFile::encodeName(folder + QStringLiteral("/fb_lock_") + id).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return errno != ENOENT;
    const int initFd = ::open(QFile::encodeName(folder + QStringLiteral("/fb_init")).constData(), O_RDWR | O_CLOEXEC);
    bool inUse = true;
    if (initFd >= 0 && lockWithin(initFd, LOCK_EX, deadline, folder)) {
        inUse = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        ::close(fd);
        ::close(initFd);
        return inUse;
    }
    if (initFd >= 0)
        ::close(initFd);
    ::close(fd);
    return inUse;
}

// The folder of a lock table `fb_lock_<id>` that some process has mapped outside `folder`, as the system shows
// it; empty when none can be seen (another user's processes are hidden from a plain user).
QString otherLockFolder(const QString& id, const QString& folder)
{
    const QByteArray needle = "/fb_lock_" + id.toLatin1();
    const QString own = QFileInfo(folder).canonicalFilePath();
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : processes) {
        bool number = false;
        pid.toInt(&number);
        if (!number)
            continue;
        QFile maps(QStringLiteral("/proc/") + pid + QStringLiteral("/maps"));
        if (!maps.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : maps.readAll().split('\n')) {
            const int at = line.indexOf(needle);
            const int start = line.indexOf('/');
            if (at < 0 || start < 0)
                continue;
            const QString raw = QFile::decodeName(line.mid(start, at - start));
            const QString canonical = QFileInfo(raw).canonicalFilePath();
            const QString other = canonical.isEmpty() ? raw : canonical;
            if (other != own)
                return other;
        }
    }
    return QString();
}

// Refuses the file when an engine holds it while no process uses its lock table in our folder: another
// program has it open through a lock table of its own, and attaching beside it would damage the file.
void refuseOtherLockTable(const QString& databasePath, const QString& folder, Clock::time_point deadline)
{
    const int fd = ::open(QFile::encodeName(databasePath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return; // the attach says why
    struct stat st = {};
    const bool known = ::fstat(fd, &st) == 0;
    // Every engine holds a lock on the database file while it has the file open.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    if (!known || !held)
        return;
    const QString id = idOf(st);
    if (lockTableInUse(folder, id, deadline))
        return;
    const QString other = otherLockFolder(id, folder);
    throw vz::Error(QStringLiteral("%1 veritabanı şu anda başka bir kilit klasörüyle (%2) çalışan bir program "
                                   "tarafından açık. Bir dosyayı iki ayrı kilit klasörüyle kullanmak kaydedilen "
                                   "bilgileri kaybettirir ve dosyayı bozar; bu yüzden bağlanılmadı, hiçbir şey "
                                   "yazılmadı. O programı (isql-fb, gfix, gbak ya da programın eski bir sürümü) "
                                   "kapatın ya da FIREBIRD_LOCK=%3 ile başlatın, sonra yeniden deneyin.")
                        .arg(databasePath, other.isEmpty() ? QStringLiteral("bilinmeyen bir klasör") : other, folder));
}

void claimOnce(const QString& folder)
{
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        if (claimedFolders.contains(folder))
            return;
    }
    // Before this process's engine touches the folder: files of dead processes go, or when other programs
    // live, mutexes that dead ones left taken are freed.
    claimFirebirdLockFolder(folder);
    releaseDeadEngineLocks(folder);
    std::lock_guard<std::mutex> lock(stateMutex);
    claimedFolders.insert(folder);
}

} // namespace

QString firebirdLockFolderFor(const QString& databasePath)
{
    // The client library cuts its prefix at the first blank: below a folder whose path has one, the nearest
    // folder above it without one serves (the engine keeps each file's tables apart by the file's id).
    QString folder = QFileInfo(realPath(databasePath)).absolutePath();
    static const QRegularExpression blank(QStringLiteral("[ \\r\\n]"));
    while (folder.contains(blank) && folder != QLatin1String("/"))
        folder = QFileInfo(folder).absolutePath();
    return (folder == QLatin1String("/") ? QString() : folder) + QLatin1Char('/') + QLatin1String(kFolderName);
}

QString firebirdFileId(const QString& path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    return idOf(st);
}

QString prepareFirebirdLockFolder(const QString& databasePath)
{
    const QString folder = firebirdLockFolderFor(databasePath);
    const QString parent = QFileInfo(folder).absolutePath();
    if (!QFileInfo(parent).isDir())
        throw vz::Error(QStringLiteral("Veritabanının klasörü bulunamadı (%1). Klasörün var olduğunu ve "
                                       "ayarlardaki veritabanı yolunun doğru olduğunu kontrol edin.")
                            .arg(parent));
    ensureFolder(folder, databasePath);
    return folder;
}

QProcessEnvironment firebirdToolEnvironment(const QString& databasePath)
{
    prepareFirebirdRoot();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), firebirdRootFolder());
    env.insert(QStringLiteral("FIREBIRD_LOCK"), prepareFirebirdLockFolder(databasePath));
    return env;
}

QString firebirdLockFolder()
{
    std::lock_guard<std::mutex> lock(stateMutex);
    return lastFolder;
}

struct FirebirdAttachScope::Turn
{
    QString folder;
    std::unique_lock<std::recursive_timed_mutex> lock { attachMutex, std::defer_lock };
    int guardFd = -1;

    bool prefixSet = false;

    ~Turn()
    {
        if (prefixSet) {
            // Back to the enclosing scope's folder, or to the folder between attaches.
            prefixes.removeLast();
            const QString next = prefixes.isEmpty() ? firebirdIdleLockFolder() : prefixes.last();
            try {
                setLockPrefix(next);
            } catch (const vz::Error&) {
            }
        }
        if (guardFd < 0)
            return;
        regroupEngineFiles(folder);
        heldFolders.removeOne(folder);
        ::close(guardFd);
    }
};

FirebirdAttachScope::FirebirdAttachScope(const QString& databasePath)
    : m_turn(std::make_unique<Turn>())
{
    prepareFirebirdRoot();
    const int bound = firebirdResponseBound();
    const auto deadline = Clock::now() + std::chrono::milliseconds(bound);
    if (!m_turn->lock.try_lock_until(deadline))
        raiseFirebirdNotAnswering(databasePath, bound);
    const QString folder = prepareFirebirdLockFolder(databasePath);
    m_turn->folder = folder;
    if (!heldFolders.contains(folder)) {
        const int fd = ::open(
            QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(kGuardFile)).constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            folderError(folder, systemError(errno));
        if (!lockWithin(fd, LOCK_EX, deadline, folder)) {
            ::close(fd);
            raiseFirebirdNotAnswering(databasePath, bound);
        }
        m_turn->guardFd = fd;
        heldFolders.append(folder);
    }
    claimOnce(folder);
    if (QFileInfo::exists(databasePath))
        refuseOtherLockTable(databasePath, folder, deadline);
    setLockPrefix(folder);
    prefixes.append(folder);
    m_turn->prefixSet = true;
    std::lock_guard<std::mutex> lock(stateMutex);
    lastFolder = folder;
}

FirebirdAttachScope::~FirebirdAttachScope() = default;

} // namespace db
