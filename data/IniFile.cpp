#include "data/IniFile.h"

#include "data/Error.h"
#include "data/ProgramFolder.h"
#include "data/Win1254.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QStringDecoder>
#include <QThread>

#include <algorithm>
#include <utility>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vz {

namespace {

// Writes are read-modify-write of the whole file: two writers in one process must not
// interleave, or one of the two changes would be lost. Other processes are kept out by
// the lock on the file itself (see WriteLock).
QMutex& writeLock()
{
    static QMutex lock;
    return lock;
}

// A program that hangs while it holds the lock must not hang the others for good.
constexpr int kLockWaitMs = 10000;

QString writeError(const QString& path)
{
    return QStringLiteral("Ayar dosyasına yazılamadı: %1. Dosyanın ve klasörünün yazılabilir olduğunu ve "
                          "diskte yer olduğunu kontrol edin.")
        .arg(QDir::toNativeSeparators(path));
}

enum class LockResult
{
    Locked,
    Busy,
    Unsupported // the file system keeps no locks: go on without one
};

LockResult lockWithin(int fd, int operation)
{
    QElapsedTimer timer;
    timer.start();
    int pause = 1;
    for (;;) {
        if (::flock(fd, operation | LOCK_NB) == 0)
            return LockResult::Locked;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return LockResult::Unsupported;
        if (timer.elapsed() >= kLockWaitMs)
            return LockResult::Busy;
        QThread::msleep(pause);
        pause = std::min(pause * 2, 16);
    }
}

bool sameFile(int fd, const QByteArray& path)
{
    struct stat held
    {
    };
    struct stat now
    {
    };
    return ::fstat(fd, &held) == 0 && ::stat(path.constData(), &now) == 0 && held.st_dev == now.st_dev
        && held.st_ino == now.st_ino;
}

// The exclusive lock of one read-modify-write, taken on the settings file itself so that the
// till, the update program and the wizard (each its own process) take turns. A missing file is
// created empty to carry the lock. An atomic save puts a new file in place of the locked one:
// a writer that waited on the old file then locks the new one.
class WriteLock
{
public:
    explicit WriteLock(const QString& path)
        : m_path(QFile::encodeName(path))
    {
        for (;;) {
            m_fd = ::open(m_path.constData(), O_RDONLY | O_CLOEXEC);
            if (m_fd < 0 && errno == ENOENT) {
                m_fd = ::open(m_path.constData(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                if (m_fd < 0 && errno == EEXIST)
                    continue; // another writer created it first
                m_created = m_fd >= 0;
            }
            if (m_fd < 0)
                throw Error(writeError(path));
            const LockResult result = lockWithin(m_fd, LOCK_EX);
            if (result == LockResult::Busy) {
                release();
                throw Error(QStringLiteral("Ayar dosyası başka bir program tarafından kullanılıyor: %1. Biraz "
                                           "bekleyip yeniden deneyin; sorun sürerse açık olan Veskora "
                                           "programlarını kapatın.")
                                .arg(QDir::toNativeSeparators(path)));
            }
            if (result == LockResult::Unsupported || sameFile(m_fd, m_path))
                return;
            release();
        }
    }
    ~WriteLock() { release(); }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

    // What the locked file holds now.
    QByteArray contents() const
    {
        QByteArray bytes;
        char buffer[8192];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            bytes.append(buffer, n);
        }
        return bytes;
    }

    // After a failed write: an empty file created only to carry the lock goes again.
    void dropCreatedFile()
    {
        struct stat st
        {
        };
        if (m_created && ::fstat(m_fd, &st) == 0 && st.st_size == 0 && sameFile(m_fd, m_path))
            ::unlink(m_path.constData());
    }

private:
    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd); // closing drops the lock
        m_fd = -1;
        m_created = false;
    }

    QByteArray m_path;
    int m_fd = -1;
    bool m_created = false;
};

struct Content
{
    QStringList lines;
    QString eol = QStringLiteral("\n");
};

// Each line on its own: UTF-8 where the line is valid UTF-8, Windows-1254 where it is not, so a
// value typed by an older editor spoils neither the other lines nor the next write.
QString decode(QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QString text;
    text.reserve(bytes.size());
    qsizetype start = 0;
    while (start <= bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        const QByteArray line = bytes.mid(start, end - start);
        // A signature inside the file is a character like any other.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        const QString decoded = utf8(line);
        text += utf8.hasError() ? decodeWindows1254(line) : decoded;
        if (end < bytes.size())
            text += QLatin1Char('\n');
        start = end + 1;
    }
    return text;
}

void parse(const QByteArray& bytes, Content& content)
{
    const QString text = decode(bytes);
    if (text.contains(QLatin1String("\r\n")))
        content.eol = QStringLiteral("\r\n");
    content.lines = text.split(QLatin1Char('\n'));
    for (QString& line : content.lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    if (!content.lines.isEmpty() && content.lines.last().isEmpty())
        content.lines.removeLast();
}

// False when the file does not exist or cannot be read: readers then answer their defaults.
// A shared lock keeps a reader from seeing a file that a writer is rewriting in place.
bool load(const QString& path, Content& content)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // When the lock cannot be had in time the file is read as it is.
    lockWithin(file.handle(), LOCK_SH);
    parse(file.readAll(), content);
    return true;
}

bool isComment(const QString& trimmed)
{
    return trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#'));
}

// True for a section header line, whose name goes to `name`.
bool isHeader(const QString& line, QString* name = nullptr)
{
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(QLatin1Char('[')))
        return false;
    if (name) {
        int close = trimmed.lastIndexOf(QLatin1Char(']'));
        if (close < 0)
            close = trimmed.size();
        *name = trimmed.mid(1, close - 1).trimmed();
    }
    return true;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index of the first header line of the section, or -1.
int findSection(const QStringList& lines, const QString& section)
{
    const QString wanted = section.trimmed();
    for (int i = 0; i < lines.size(); ++i) {
        QString name;
        if (isHeader(lines.at(i), &name) && sameName(name, wanted))
            return i;
    }
    return -1;
}

// One past the last line of the section that begins at `header`.
int sectionEnd(const QStringList& lines, int header)
{
    int i = header + 1;
    while (i < lines.size() && !isHeader(lines.at(i)))
        ++i;
    return i;
}

// Position of '=' in a key line, or -1 for blank lines and comments.
int keySeparator(const QString& line)
{
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || isComment(trimmed))
        return -1;
    return line.indexOf(QLatin1Char('='));
}

// Index of the key's line inside the section, or -1.
int findKey(const QStringList& lines, int header, const QString& key)
{
    const QString wanted = key.trimmed();
    const int end = sectionEnd(lines, header);
    for (int i = header + 1; i < end; ++i) {
        const int eq = keySeparator(lines.at(i));
        if (eq >= 0 && sameName(lines.at(i).left(eq).trimmed(), wanted))
            return i;
    }
    return -1;
}

bool isQuote(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

QString unquote(const QString& raw)
{
    QString value = raw.trimmed();
    if (value.size() >= 2 && isQuote(value.front()) && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

// A line break inside a name or value would start a new entry: it becomes a blank.
QString oneLine(const QString& text)
{
    QString v = text;
    v.replace(QLatin1String("\r\n"), QLatin1String(" "));
    v.replace(QLatin1Char('\r'), QLatin1Char(' '));
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return v;
}

// The text stored for a value, so that reading it back gives the same value: outer blanks
// or quotes would otherwise be dropped on reading.
QString storedForm(const QString& value)
{
    const QString v = oneLine(value);
    const bool outerBlank = !v.isEmpty() && (v.front().isSpace() || v.back().isSpace());
    const bool enclosed = v.size() >= 2 && isQuote(v.front()) && v.back() == v.front();
    if (outerBlank || enclosed)
        return QLatin1Char('"') + v + QLatin1Char('"');
    return v;
}

void save(const QString& path, const Content& content, bool existed)
{
    const QFileInfo info(path);
    // Replacing the file through a new one would get past a read-only file in a writable folder.
    if (existed && !info.isWritable())
        throw Error(writeError(path));

    QSaveFile file(path);
    // A writable file in a folder that is not: the new text goes into the file itself.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(writeError(path));
    if (!existed)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QString text = content.lines.join(content.eol);
    if (!content.lines.isEmpty())
        text += content.eol;
    const QByteArray bytes = text.toUtf8();
    // commit() alone answers true after a short write (a full disk): the flush tells.
    if (file.write(bytes) != bytes.size() || !file.flush() || !file.commit())
        throw Error(writeError(path));
}

} // namespace

IniFile::IniFile(const QString& path)
{
    const QFileInfo info(path);
    m_folder = info.absolutePath();
    m_name = info.fileName();
}

QString IniFile::fileName() const
{
    return findFileNoCase(m_folder, m_name);
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    Content content;
    if (!load(fileName(), content))
        return def;
    const int header = findSection(content.lines, section);
    if (header < 0)
        return def;
    const int line = findKey(content.lines, header, key);
    if (line < 0)
        return def;
    const QString& text = content.lines.at(line);
    return unquote(text.mid(keySeparator(text) + 1));
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const
{
    bool ok = false;
    const int value = readString(section, key, QString()).toInt(&ok, 10);
    return ok ? value : def;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const
{
    return readInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    QMutexLocker locker(&writeLock());
    const QString path = fileName();
    const bool existed = QFileInfo::exists(path);
    WriteLock lock(path);
    Content content;
    parse(lock.contents(), content);
    const QString stored = storedForm(value);
    const QString sectionName = oneLine(section).trimmed();
    const QString keyName = oneLine(key).trimmed();
    const int header = findSection(content.lines, sectionName);
    if (header < 0) {
        if (!content.lines.isEmpty() && !content.lines.last().trimmed().isEmpty())
            content.lines.append(QString());
        content.lines.append(QLatin1Char('[') + sectionName + QLatin1Char(']'));
        content.lines.append(keyName + QLatin1Char('=') + stored);
    } else {
        const int line = findKey(content.lines, header, keyName);
        if (line >= 0) {
            // The key keeps the spelling it has in the file.
            const QString& text = content.lines.at(line);
            content.lines[line] = text.left(keySeparator(text)) + QLatin1Char('=') + stored;
        } else {
            // After the section's last entry, so blank lines before the next section stay there.
            int at = sectionEnd(content.lines, header);
            while (at > header + 1 && content.lines.at(at - 1).trimmed().isEmpty())
                --at;
            content.lines.insert(at, keyName + QLatin1Char('=') + stored);
        }
    }
    try {
        save(path, content, existed);
    } catch (const Error&) {
        lock.dropCreatedFile();
        throw;
    }
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList result;
    Content content;
    if (!load(fileName(), content))
        return result;
    const int header = findSection(content.lines, section);
    if (header < 0)
        return result;
    const int end = sectionEnd(content.lines, header);
    for (int i = header + 1; i < end; ++i) {
        const int eq = keySeparator(content.lines.at(i));
        if (eq >= 0)
            result.append(content.lines.at(i).left(eq).trimmed());
    }
    return result;
}

QStringList IniFile::sections() const
{
    QStringList result;
    Content content;
    if (!load(fileName(), content))
        return result;
    for (const QString& line : std::as_const(content.lines)) {
        QString name;
        if (isHeader(line, &name))
            result.append(name);
    }
    return result;
}

bool IniFile::sectionExists(const QString& section) const
{
    Content content;
    return load(fileName(), content) && findSection(content.lines, section) >= 0;
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    Content content;
    if (!load(fileName(), content))
        return false;
    const int header = findSection(content.lines, section);
    return header >= 0 && findKey(content.lines, header, key) >= 0;
}

} // namespace vz
