#include "data/IniFile.h"

#include "data/Error.h"
#include "data/ProgramFolder.h"
#include "data/Win1254.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QStringDecoder>

#include <utility>

namespace vz {

namespace {

// Writes are read-modify-write of the whole file: two writers in one process must not
// interleave, or one of the two changes would be lost.
QMutex& writeLock()
{
    static QMutex lock;
    return lock;
}

struct Content
{
    QStringList lines;
    QString eol = QStringLiteral("\n");
};

QString decode(QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError())
        return decodeWindows1254(bytes);
    return text;
}

// False when the file does not exist or cannot be read: readers then answer their defaults.
bool load(const QString& path, Content& content)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = decode(file.readAll());
    if (text.contains(QLatin1String("\r\n")))
        content.eol = QStringLiteral("\r\n");
    content.lines = text.split(QLatin1Char('\n'));
    for (QString& line : content.lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    if (!content.lines.isEmpty() && content.lines.last().isEmpty())
        content.lines.removeLast();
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

void save(const QString& path, const Content& content)
{
    const QFileInfo info(path);
    const bool existed = info.exists();
    const auto fail = [&path]() {
        return Error(QStringLiteral("Ayar dosyasına yazılamadı: %1. Dosyanın ve klasörünün yazılabilir olduğunu ve "
                                    "diskte yer olduğunu kontrol edin.")
                         .arg(QDir::toNativeSeparators(path)));
    };
    // Replacing the file through a new one would get past a read-only file in a writable folder.
    if (existed && !info.isWritable())
        throw fail();

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw fail();
    if (!existed)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QString text = content.lines.join(content.eol);
    if (!content.lines.isEmpty())
        text += content.eol;
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw fail();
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
    Content content;
    load(path, content);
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
    save(path, content);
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
