#include "data/db/FirebirdRoot.h"

#include "data/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <mutex>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

// The client library's own setter of its root (not in its public header): taken as if given on a tool's
// command line, before the library reads its configuration.
extern "C" int gds__get_prefix(short type, const char* prefix);

namespace db {

namespace {

// The client library's type number of the root prefix.
const short kRootPrefixType = 0;

// SuperClassic lets several embedded processes work on one file; each attachment keeps its own
// page cache, so it gets the cache a single Super engine would have.
const char kConf[] = "# Made by the program at every start; changes here are overwritten.\n"
                     "ServerMode = SuperClassic\n"
                     "DefaultDbCachePages = 2048\n"
                     "DeadlockTimeout = 2\n";

// What the engine may read from its root besides firebird.conf and the character set module.
const char* const kEngineFiles[] = { "plugins", "firebird.msg", "plugins.conf", "UDF", "lib" };

std::mutex rootMutex;
QString rootFolder;
QString idleLockFolder;

[[noreturn]] void folderError(const QString& path, const QString& reason)
{
    throw vz::Error(QStringLiteral("Firebird için çalışma klasörü hazırlanamadı (%1): %2. Bu klasörün size ait "
                                   "olduğunu ve yazılabildiğini kontrol edin ya da klasörü silip programı "
                                   "yeniden başlatın.")
                        .arg(path, reason));
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A folder only this user can enter: made when missing; one that another user made, or a link put in
// its place, is refused, so nobody else can swap the engine files under us.
void ensureOwnFolder(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        folderError(path, systemError());
    struct stat st = {};
    if (::lstat(name.constData(), &st) != 0)
        folderError(path, systemError());
    if (!S_ISDIR(st.st_mode))
        folderError(path, QStringLiteral("bir klasör değil"));
    if (st.st_uid != ::geteuid())
        folderError(path, QStringLiteral("başka bir kullanıcıya ait"));
    if ((st.st_mode & 077) != 0 && ::chmod(name.constData(), 0700) != 0)
        folderError(path, systemError());
}

bool isEngineRoot(const QString& folder)
{
    return QFileInfo(folder + QStringLiteral("/plugins/libEngine12.so")).isFile()
        && QFileInfo(folder + QStringLiteral("/intl/libfbintl.so")).isFile();
}

// The installed Firebird whose engine files the suite's root links to: the root that FIREBIRD named
// before us, or the places the distribution puts it.
QString installedRoot(const QString& ownRoot)
{
    QStringList candidates;
    const QString named = QDir::cleanPath(qEnvironmentVariable("FIREBIRD"));
    if (!named.isEmpty() && named != QDir::cleanPath(ownRoot))
        candidates << named;
    const QDir lib(QStringLiteral("/usr/lib"));
    for (const QString& arch : lib.entryList({ QStringLiteral("*-linux-*") }, QDir::Dirs | QDir::NoDotAndDotDot))
        candidates << lib.filePath(arch + QStringLiteral("/firebird/3.0"));
    candidates << QStringLiteral("/usr/lib/firebird/3.0") << QStringLiteral("/usr/lib64/firebird/3.0")
               << QStringLiteral("/opt/firebird");
    for (const QString& c : std::as_const(candidates))
        if (isEngineRoot(c))
            return c;
    throw vz::Error(QStringLiteral("Firebird veritabanı motoru bulunamadı (aranan: %1). Firebird 3 sunucu "
                                   "çekirdeğini (firebird3.0-server-core) kurup programı yeniden başlatın.")
                        .arg(candidates.join(QStringLiteral(", "))));
}

// Puts `path` in place whole: a process starting at the same moment sees the old or the new entry.
void replaceEntry(const QString& temp, const QString& path)
{
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
        const QString reason = systemError();
        ::unlink(QFile::encodeName(temp).constData());
        folderError(path, reason);
    }
}

void ensureLink(const QString& path, const QString& target)
{
    if (QFileInfo(path).symLinkTarget() == target && QFileInfo(path).isSymLink())
        return;
    const QString temp = path + QStringLiteral(".%1.tmp").arg(::getpid());
    ::unlink(QFile::encodeName(temp).constData());
    if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(temp).constData()) != 0)
        folderError(path, systemError());
    replaceEntry(temp, path);
}

void ensureConf(const QString& path)
{
    QFile current(path);
    if (current.open(QIODevice::ReadOnly) && current.readAll() == QByteArray(kConf))
        return;
    current.close();
    const QString temp = path + QStringLiteral(".%1.tmp").arg(::getpid());
    QFile out(temp);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(kConf) != qint64(sizeof kConf - 1)
        || !out.flush()) {
        const QString reason = out.errorString();
        out.remove();
        folderError(path, reason);
    }
    out.close();
    replaceEntry(temp, path);
}

// The engine finds the character set module under the root, but keeps it under the name a link resolves
// to and then misses it ("CHARACTER SET WIN1254 is not installed"): the module must be a file of the root.
void ensureCopy(const QString& path, const QString& source)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        folderError(source, in.errorString());
    const QByteArray bytes = in.readAll();
    QFile current(path);
    if (current.open(QIODevice::ReadOnly) && current.readAll() == bytes)
        return;
    current.close();
    const QString temp = path + QStringLiteral(".%1.tmp").arg(::getpid());
    QFile out(temp);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size() || !out.flush()) {
        const QString reason = out.errorString();
        out.remove();
        folderError(path, reason);
    }
    out.close();
    replaceEntry(temp, path);
}

QString userFolder()
{
    // The runtime folder is the user's own and emptied at log-out; without one, the temporary folder
    // with the user id in the name.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    struct stat st = {};
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && ::stat(QFile::encodeName(runtime).constData(), &st) == 0
        && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
        && ::access(QFile::encodeName(runtime).constData(), W_OK) == 0)
        return runtime + QStringLiteral("/veskora-firebird");
    return QDir::tempPath() + QStringLiteral("/veskora-firebird-%1").arg(::geteuid());
}

} // namespace

void prepareFirebirdRoot()
{
    std::lock_guard<std::mutex> lock(rootMutex);
    if (!rootFolder.isEmpty())
        return;
    const QString base = userFolder();
    const QString root = base + QStringLiteral("/root");
    const QString idle = base + QStringLiteral("/idle-lock");
    ensureOwnFolder(base);
    ensureOwnFolder(root);
    ensureOwnFolder(idle);
    const QString installed = installedRoot(root);
    for (const char* name : kEngineFiles) {
        const QString target = installed + QLatin1Char('/') + QLatin1String(name);
        if (QFileInfo::exists(target))
            ensureLink(root + QLatin1Char('/') + QLatin1String(name), target);
    }
    const QString intl = root + QStringLiteral("/intl");
    if (QFileInfo(intl).isSymLink())
        ::unlink(QFile::encodeName(intl).constData());
    ensureOwnFolder(intl);
    ensureCopy(intl + QStringLiteral("/libfbintl.so"), installed + QStringLiteral("/intl/libfbintl.so"));
    ensureLink(intl + QStringLiteral("/fbintl.conf"), installed + QStringLiteral("/intl/fbintl.conf"));
    ensureConf(root + QStringLiteral("/firebird.conf"));
    // Given to the client library itself, not through the environment: a child program (isql-fb, a batch
    // file) started from here keeps the system's engine, which cannot open a file a program of the suite
    // has open, rather than sharing the file through a lock table of its own. The lock folder is not the
    // user's either: each attach sets the one of its database file (LockFolder.h).
    if (gds__get_prefix(kRootPrefixType, QFile::encodeName(root).constData()) != 0)
        folderError(root, QStringLiteral("veritabanı motoru bu klasörü kabul etmedi"));
    rootFolder = root;
    idleLockFolder = idle;
}

QString firebirdRootFolder()
{
    std::lock_guard<std::mutex> lock(rootMutex);
    return rootFolder;
}

QString firebirdIdleLockFolder()
{
    std::lock_guard<std::mutex> lock(rootMutex);
    return idleLockFolder;
}

} // namespace db
