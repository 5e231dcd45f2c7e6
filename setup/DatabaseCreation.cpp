#include "setup/DatabaseCreation.h"

#include "data/Error.h"
#include "data/FirebirdAdmin.h"
#include "data/ProgramFolder.h"
#include "data/TableModel.h"
#include "data/db/Connection.h"
#include "data/db/Firebird.h"
#include "schema/CatalogueData.h"
#include "schema/FireBirdTables.h"
#include "schema/Procedures.h"
#include "setup/FirstRunSettings.h"
#include "setup/StoredProcedures.h"
#include "setup/WizardDataModule.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTime>

#include <fcntl.h>
#include <unistd.h>

namespace setup {

namespace {

// Width of a text column of the catalogue; 0 when the column is not a text.
int catalogueWidth(const char* table, const char* column)
{
    const int index = schema::TFBTablolarDatabase::IndexOfKey(QString::fromLatin1(table));
    if (index < 0)
        return 0;
    const schema::TableDef& def = schema::TFBTablolarDatabase::Table(index);
    for (int i = 0; i < def.columnCount; ++i) {
        const schema::ColumnDef& c = schema::kCatalogueColumns[def.firstColumn + i];
        if (qstrcmp(c.name, column) == 0)
            return c.type == schema::ColumnType::String ? c.size : 0;
    }
    return 0;
}

// Makes sure a finished file is on disk before it takes its final name.
void syncFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

struct FirstRow
{
    const char* table;
    const char* insert;
};

// The first rows: the first user, a bank, a depot and a cash box, each the card number 1 of its table.
const FirstRow kFirstRows[] = {
    { "TBLPERSONEL",
        "INSERT INTO TBLPERSONEL (ID, KARTNO, DELETED, KAYITTARIHI, AKTIF, PERSONELTIP, AD, SOYAD, KULLANICIADI, "
        "PASSWORD, PRIMORANI) VALUES (1, 1, 0, :KAYITTARIHI, 1, 0, :AD, '', :KULLANICIADI, :PASSWORD, 0)" },
    { "TBLBANKALAR",
        "INSERT INTO TBLBANKALAR (ID, KARTNO, KAYITTARIHI, BANKAKODU, BANKAADI, DELETED) "
        "VALUES (1, 1, :KAYITTARIHI, 'VISA', 'VISA BANKA', 0)" },
    { "TBLDEPOLAR",
        "INSERT INTO TBLDEPOLAR (ID, KARTNO, KAYITTARIHI, KOD, ACIKLAMA, DELETED) "
        "VALUES (1, 1, :KAYITTARIHI, 'MERKEZ', 'MERKEZ DEPO', 0)" },
    { "TBLKASALAR",
        "INSERT INTO TBLKASALAR (ID, KAYITTARIHI, KASAADI, ACIKLAMA, DELETED) "
        "VALUES (1, :KAYITTARIHI, 'MERKEZ', 'MERKEZ KASA', 0)" },
};

} // namespace

DatabaseCreation::DatabaseCreation(QString programFolder)
    : m_folder(std::move(programFolder))
{
    if (!m_folder.endsWith('/'))
        m_folder += '/';
}

QString DatabaseCreation::databaseFile() const
{
    return vz::findFileNoCase(m_folder, QStringLiteral("VESKORA.FDB"));
}

void DatabaseCreation::checkFirstUser(const QString& userName, const QString& password) const
{
    const int nameWidth = qMin(catalogueWidth("TBLPERSONEL", "AD"), catalogueWidth("TBLPERSONEL", "KULLANICIADI"));
    const int passwordWidth = catalogueWidth("TBLPERSONEL", "PASSWORD");
    if (nameWidth > 0 && userName.size() > nameWidth)
        throw vz::Error(QStringLiteral("Kullanıcı adı en fazla %1 karakter olabilir (girilen: %2 karakter). "
                                       "Kullanıcı adını kısaltıp kurulumu yeniden başlatın.")
                            .arg(nameWidth)
                            .arg(userName.size()));
    if (passwordWidth > 0 && password.size() > passwordWidth)
        throw vz::Error(QStringLiteral("Şifre en fazla %1 karakter olabilir (girilen: %2 karakter). "
                                       "Şifreyi kısaltıp kurulumu yeniden başlatın.")
                            .arg(passwordWidth)
                            .arg(password.size()));
}

void DatabaseCreation::createDatabase(const QString& path, const QString& userName, const QString& password)
{
    TDM dm(m_folder);
    // Nobody can see the new file until it is renamed, so it is built without synchronous writes;
    // they are switched on again and the file is synced before the rename.
    db::createFirebirdDatabase(path, vz::firebirdAdminUser(), dm.adminPassword());
    db::setFirebirdForcedWrites(path, vz::firebirdAdminUser(), dm.adminPassword(), false);
    dm.connectToFB(path);
    db::Connection& conn = dm.conn();

    // The views select from the three utility procedures, so they come before the catalogue.
    for (const QString& definition : schema::procedures::Utility())
        conn.ExecSQL(definition);

    {
        TFireBirdTable builder;
        schema::TFireBirdTables catalogue;
        catalogue.FSubeTableName = QStringLiteral("TBLSUBELER");
        catalogue.OnMessage = [this](schema::TFBTablolarDatabase*, const QString& msg) {
            if (m_progress)
                m_progress(msg);
        };
        catalogue.ReadSchemaName(conn);
        catalogue.CreateTables(conn, builder);
        catalogue.CreateGenerators(conn);
    }

    // The activity summary reads the tables, so it comes after them.
    conn.ExecSQL(faaliyetProcedure());

    for (const FirstRow& row : kFirstRows) {
        // The card dates are kept to the minute, as the till's own cards are.
        const QDateTime now = QDateTime::currentDateTime();
        QVariantMap params;
        params.insert(
            QStringLiteral("KAYITTARIHI"), QDateTime(now.date(), QTime(now.time().hour(), now.time().minute())));
        params.insert(QStringLiteral("AD"), userName);
        params.insert(QStringLiteral("KULLANICIADI"), userName);
        params.insert(QStringLiteral("PASSWORD"), password);
        try {
            conn.ExecSQL(QString::fromLatin1(row.insert), params);
        } catch (const vz::Error& e) {
            throw vz::Error(QStringLiteral("%1 tablosuna ilk kayıt yazılamadı: %2\nGirilen bilgileri kontrol edip "
                                           "kurulumu yeniden başlatın.")
                                .arg(QString::fromLatin1(row.table), e.Message()));
        }
        conn.ExecSQL(QStringLiteral("SET GENERATOR %1_GEN TO 1").arg(QString::fromLatin1(row.table)));
    }
    if (conn.InTransaction())
        conn.Commit();
    conn.Close();
    db::setFirebirdForcedWrites(path, vz::firebirdAdminUser(), dm.adminPassword(), true);
}

void DatabaseCreation::buildDatabase(const QString& userName, const QString& password)
{
    if (!QFileInfo::exists(databaseFile())) {
        checkFirstUser(userName, password);
        const QString temp = temporaryFile();
        // A run that was cut off leaves its unfinished file; it is never used.
        if (QFileInfo::exists(temp) && !QFile::remove(temp))
            throw vz::Error(QStringLiteral("Yarım kalmış kurulum dosyası silinemedi: %1").arg(temp));
        try {
            createDatabase(temp, userName, password);
        } catch (...) {
            QFile::remove(temp);
            throw;
        }
        syncFile(temp);
        if (!QFile::rename(temp, databaseFile())) {
            QFile::remove(temp);
            throw vz::Error(QStringLiteral("Veritabanı dosyası %1 adıyla kaydedilemedi.").arg(databaseFile()));
        }
    }
    writeFirstRunSettings(m_folder);
}

} // namespace setup
