/*
 * Gives tests a private program folder with a database and settings, and a connected module
 * working on it. The setup step runs at most once per process in a shared folder, whose files are
 * then copied, so a test's writes stay in its own copy. The fixture connects while it is
 * constructed, and its queries, statements and row counts go through that one connection until its
 * destructor deletes the module.
 */
#include "support/lindova/LindovaTestSupport.h"

#include "data/db/Connection.h"
#include "data/db/Query.h"
#include "setup/DatabaseCreation.h"

#include <QFile>
#include <memory>

namespace {

// The database and settings of one real installation, made once: building takes seconds.
const TempFolder& builtInstallation()
{
    static std::unique_ptr<TempFolder> folder;
    if (!folder) {
        folder = std::make_unique<TempFolder>();
        setup::DatabaseCreation step(folder->path());
        step.buildDatabase(QString::fromLatin1(LindovaFolder::kUser), QString::fromLatin1(LindovaFolder::kPassword));
    }
    return *folder;
}

} // namespace

LindovaFolder::LindovaFolder(const QByteArray& extraSettings, bool withDatabase)
{
    const TempFolder& built = builtInstallation();
    if (withDatabase)
        QFile::copy(built.file(QStringLiteral("VESKORA.FDB")), folder.file(QStringLiteral("VESKORA.FDB")));
    // The line break in front lets a section header in the extra settings start on its own line
    // even if the setup's file ends without one.
    QByteArray settings = built.read(QStringLiteral("VESKORA.DAT")) + "\r\n" + extraSettings;
    // The search is for these exact upper-case bytes.
    if (!extraSettings.contains("[SERIPORT]"))
        settings += "\r\n[SERIPORT]\r\nCOM1=" + serialLine.slavePath().toUtf8() + "\r\n";
    folder.write(QStringLiteral("VESKORA.DAT"), settings);
}

vz::TLindovaDM* LindovaFolder::connect() const
{
    vz::TLindovaDM* dm = vz::TvzUniversalDataMod::Create<vz::TLindovaDM>(nullptr, folder.path());
    try {
        dm->ConnectToDB();
    } catch (...) {
        // Until the return nobody else holds the module, so a failed connection must free it here.
        delete dm;
        throw;
    }
    return dm;
}

LindovaFixture::LindovaFixture()
    : dm(place.connect())
{
}

LindovaFixture::~LindovaFixture()
{
    // Runs before the members are destroyed, so the module goes while its folder still exists.
    delete dm;
}

QMap<QString, qint64> TableRowCounts(db::Connection* conn)
{
    // The names are collected first, so the listing query is gone before the counting queries
    // open.
    QStringList tables;
    {
        db::Query q(conn);
        q.Open("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
               "AND RDB$VIEW_BLR IS NULL ORDER BY 1");
        for (q.First(); !q.Eof(); q.Next())
            tables << q.Fields(0).AsString();
    }
    QMap<QString, qint64> counts;
    for (const QString& table : tables) {
        db::Query q(conn);
        // The quotes keep the name's letter case as the catalogue gave it.
        q.Open("SELECT COUNT(*) FROM \"" + table + "\"");
        counts.insert(table, q.Fields(0).AsLargeInt());
    }
    return counts;
}

QVariant LindovaFixture::value(const QString& sql) const
{
    db::Query q(dm->conn.get());
    q.Open(sql);
    // No row gives an invalid QVariant instead of a read from an empty result.
    return q.IsEmpty() ? QVariant() : q.Fields(0).Value();
}

void LindovaFixture::exec(const QString& sql) const
{
    dm->conn->ExecSQL(sql);
}
