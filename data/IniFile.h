#pragma once

#include <QString>
#include <QStringList>

namespace vz {

// An INI file read and written in place. Section and key names match without regard to
// letter case; nothing is cached, so every read sees the file as it is now and every write
// reaches the file before it returns. Lines, comments and the order of entries stay as they
// are. The file is written as UTF-8 without BOM; a line that is not valid UTF-8 is read as
// Windows-1254. The file's own name is matched without regard to letter case as well.
// Each write holds a lock on the file that other processes respect, and replaces the file
// atomically, or rewrites it in place when its folder cannot be written.
class IniFile
{
public:
    explicit IniFile(const QString& path);

    // The path of the file now matching the name given at creation.
    QString fileName() const;

    // Blanks around a value are dropped, and one pair of quotes enclosing the whole value.
    QString readString(const QString& section, const QString& key, const QString& def) const;
    // `def` when the key is missing, empty or not a decimal integer.
    int readInteger(const QString& section, const QString& key, int def) const;
    // The value read as an integer; any integer but 0 is true.
    bool readBool(const QString& section, const QString& key, bool def) const;

    // Replaces the key's value, or adds the key (and the section); creates the file when
    // missing (readable by its owner only: it holds passwords). Throws vz::Error on failure.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);

    // Key names of the section in file order; empty when the section is missing.
    QStringList keys(const QString& section) const;
    QStringList sections() const;
    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;

private:
    QString m_folder;
    QString m_name;
};

} // namespace vz
