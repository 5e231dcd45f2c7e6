#include "data/SqlTrail.h"

#include "data/DiskFull.h"
#include "data/Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>

namespace vz {

namespace {

QString withDelimiter(const QString& dir)
{
    return dir.endsWith('/') ? dir : dir + '/';
}

// A base name is taken when a file of it exists as the base alone or with ".SQL", in the base's own, small
// or capital letters. A day's folder holds a file per posting, thousands by the evening, and reading it
// whole took some 7 ms at 10,000 files, twice for every sale: the few names a file of the base would have
// are looked up instead. Other endings (".._TALEP.SQL") are seen for the names this program gave out
// within the second; another program's file of the same cashier and second under another ending keeps
// its own name apart.
bool nameTaken(const QString& folder, const QString& base)
{
    for (const QString& name : { base, base.toLower(), base.toUpper() }) {
        for (const char* ending : { "", ".SQL", ".sql" }) {
            if (QFileInfo::exists(folder + '/' + name + QLatin1String(ending)))
                return true;
        }
    }
    return false;
}

// Names answered within the current second: two threads asking before either has written its
// file must still get different names.
QMutex namesLock;
QString namesStamp;
QSet<QString> namesGiven;

QMutex logLock;

} // namespace

QString trailFolder(const QString& exeDir, bool err, const QDate& day)
{
    return withDelimiter(exeDir) + QStringLiteral("SQL/") + (err ? QStringLiteral("HATA") : QStringLiteral("RUN")) + '/'
        + day.toString(QStringLiteral("yyyyMMdd"));
}

QString trailFileName(const QString& exeDir, const QString& prefix, bool err, const QDateTime& now)
{
    const QString folder = trailFolder(exeDir, err, now.date());
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("SQL kayıt klasörü oluşturulamadı: %1. Klasörün yazılabilir olduğunu kontrol edin.")
                        .arg(QDir::toNativeSeparators(folder)));
    const QString stamp = now.toString(QStringLiteral("yyyyMMddHHmmss"));
    const QString base = prefix + '_' + now.time().toString(QStringLiteral("HHmmss"));
    QMutexLocker lock(&namesLock);
    if (stamp != namesStamp) {
        namesStamp = stamp;
        namesGiven.clear();
    }
    QString name = base;
    for (int n = 1; namesGiven.contains(folder + '/' + name.toUpper()) || nameTaken(folder, name); ++n)
        name = base + '_' + QString::number(n);
    namesGiven.insert(folder + '/' + name.toUpper());
    return folder + '/' + name;
}

QByteArray trailBytes(const QString& text)
{
    if (text.isEmpty())
        return QByteArray();
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    // A text that already ends with a line break has no further line after it.
    if (lines.last().isEmpty())
        lines.removeLast();
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

void saveTrailText(const QString& path, const QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Error(ExplainDiskFull(QStringLiteral("%1 dosyası yazılamadı: %2. Diskte yer olduğunu ve klasörün "
                                                   "yazılabilir olduğunu kontrol edin.")
                                        .arg(QDir::toNativeSeparators(path), file.errorString()),
            path));
    const QByteArray bytes = trailBytes(text);
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString reason = file.errorString();
        // A cut trail would read as a whole batch that never ran as written. (QFile::remove() keeps a file
        // whose closing flush fails, so it goes by name.)
        file.close();
        QFile::remove(path);
        throw Error(ExplainDiskFull(QStringLiteral("%1 dosyası yazılamadı: %2. Diskte yer olduğunu kontrol edin.")
                                        .arg(QDir::toNativeSeparators(path), reason),
            path));
    }
}

QStringList errorCommentLines(const QString& message)
{
    QStringList lines;
    const QStringList parts = message.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString& part : parts)
        lines << QStringLiteral("-- ") + part;
    return lines;
}

QString failedBatchText(const QString& batch, const QString& message, const QDateTime& now)
{
    QStringList lines;
    lines << QStringLiteral("-- Tarih: ") + now.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    lines << errorCommentLines(message);
    lines << batch;
    return lines.join(QStringLiteral("\r\n"));
}

QString logFilePath(const QString& exeDir)
{
    QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    if (program.isEmpty())
        program = QStringLiteral("veskora");
    return withDelimiter(exeDir) + program + QStringLiteral(".log");
}

void appendLogLine(const QString& path, const QString& text, const QDateTime& now)
{
    QMutexLocker lock(&logLock);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw Error(QStringLiteral("%1 kayıt dosyası açılamadı: %2. Klasörün yazılabilir olduğunu kontrol edin.")
                        .arg(QDir::toNativeSeparators(path), file.errorString()));
    QByteArray bytes;
    if (file.size() == 0)
        bytes = QByteArrayLiteral("\xEF\xBB\xBF");
    bytes += (now.toString(QStringLiteral("dd.MM.yyyy HH:mm")) + QStringLiteral(" > ") + text + QChar('\r')).toUtf8();
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw Error(
            ExplainDiskFull(QStringLiteral("%1 kayıt dosyasına yazılamadı: %2. Diskte yer olduğunu kontrol edin.")
                                .arg(QDir::toNativeSeparators(path), file.errorString()),
                path));
}

} // namespace vz
