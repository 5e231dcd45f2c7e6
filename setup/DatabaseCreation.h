#pragma once

#include <QString>
#include <functional>

namespace setup {

// The setup wizard's installation step. Without VESKORA.FDB in the program folder it builds the
// small edition's database (utility procedures, every table, view and index of the catalogue,
// generators and insert triggers, the activity procedure, the first user, bank, depot and cash
// box), then it writes the first-run settings. With the file present it only writes the settings.
//
// The database is built under a temporary name beside its final one and renamed only when every
// step has succeeded, so a failed run leaves neither a half-built database nor settings behind,
// and the next run starts over. A file in place that is not a database stops the step before the
// settings. One installation runs in a program folder at a time. Every failure raises vz::Error
// with a Turkish message.
class DatabaseCreation
{
public:
    using Progress = std::function<void(const QString& message)>;

    explicit DatabaseCreation(QString programFolder);

    // Progress texts of the catalogue walk ("... Oluşturuluyor").
    void setProgress(Progress progress) { m_progress = std::move(progress); }

    void buildDatabase(const QString& userName, const QString& password);

    // The database file; an existing one is found without regard to letter case, as the settings file is.
    QString databaseFile() const;
    QString temporaryFile() const { return m_folder + QStringLiteral("VESKORA.FDB.kurulum"); }

private:
    void checkFirstUser(const QString& userName, const QString& password) const;
    // Raises a Turkish error when the file in place cannot be opened as a database.
    void checkExistingDatabase(const QString& path) const;
    // A database set up before new shops got the cash desk's kinds of entry gets the starting ones when its
    // table holds none: rows only, no structure change, so tills may keep working meanwhile.
    void addMissingFirstRows(const QString& path) const;
    void createDatabase(const QString& path, const QString& userName, const QString& password);

    QString m_folder;
    Progress m_progress;
};

} // namespace setup
