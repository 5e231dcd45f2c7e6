#include "setup/DatabaseCreation.h"

#include "data/Error.h"
#include "data/FirebirdAdmin.h"
#include "data/ProgramFolder.h"
#include "data/TableModel.h"
#include "data/db/Connection.h"
#include "data/db/Firebird.h"
#include "data/db/Query.h"
#include "schema/CatalogueData.h"
#include "schema/FireBirdTables.h"
#include "schema/KasaIslemleri.h"
#include "schema/Procedures.h"
#include "setup/FirstRunSettings.h"
#include "setup/StoredProcedures.h"
#include "setup/WizardDataModule.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTime>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Makes sure a finished file, or a folder's entries, are on disk. A folder whose file system cannot
// sync a folder says EINVAL; its entries are then as safe as that file system makes them.
void syncPath(const QString& path, bool folder)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0 || (::fsync(fd) != 0 && !(folder && errno == EINVAL))) {
        const QString reason = systemError();
        if (fd >= 0)
            ::close(fd);
        throw vz::Error(QStringLiteral("%1 diske yazılamadı: %2. Diskte yer olduğunu ve diskin sağlam olduğunu "
                                       "kontrol edip kurulumu yeniden başlatın.")
                            .arg(path, reason));
    }
    ::close(fd);
}

// One installation per program folder at a time: a second wizard would delete the first one's
// temporary file. The lock is the kernel's, so a killed installation leaves none behind; the lock
// file goes with the installation that made it.
class FolderLock
{
public:
    FolderLock(const QString& path, bool needed)
        : m_path(QFile::encodeName(path))
    {
        for (int attempt = 0; attempt < 10; ++attempt) {
            m_fd = ::open(m_path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (m_fd < 0) {
                // A folder nobody can write to holds no installation of ours; with the database in
                // place only the settings are written, and their file has its own lock.
                if (!needed && (errno == EACCES || errno == EROFS || errno == EPERM))
                    return;
                throw vz::Error(QStringLiteral("Program klasörüne yazılamıyor (%1): %2. Klasöre yazma izni "
                                               "verip kurulumu yeniden başlatın.")
                                    .arg(path, systemError()));
            }
            if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
                const int error = errno;
                ::close(m_fd);
                m_fd = -1;
                if (error == EWOULDBLOCK)
                    throw vz::Error(QStringLiteral("Bu program klasöründe şu anda başka bir kurulum çalışıyor. Bir "
                                                   "klasörde aynı anda yalnızca bir kurulum yapılabilir: diğer "
                                                   "kurulumun bitmesini bekleyin."));
                throw vz::Error(QStringLiteral("Kurulum kilidi alınamadı (%1): %2").arg(path, systemError()));
            }
            // The file locked must still be the one under the name: an installation that just ended
            // removed its file, and a third one may have made a new one.
            struct stat locked = {};
            struct stat named = {};
            if (::fstat(m_fd, &locked) == 0 && ::stat(m_path.constData(), &named) == 0 && locked.st_dev == named.st_dev
                && locked.st_ino == named.st_ino)
                return;
            ::close(m_fd);
            m_fd = -1;
        }
        throw vz::Error(QStringLiteral("Kurulum kilidi alınamadı (%1). Kurulumu yeniden başlatın.").arg(path));
    }
    ~FolderLock()
    {
        if (m_fd >= 0) {
            ::unlink(m_path.constData());
            ::close(m_fd);
        }
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    QByteArray m_path;
    int m_fd = -1;
};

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

// The embedded database `path` opened as the engine's administrator.
QStringList adminConnectionParams(const QString& path, const QString& password)
{
    return { QStringLiteral("DriverID=FB"), QStringLiteral("Protocol=LOCAL"), QStringLiteral("CharacterSet=WIN1254"),
        QStringLiteral("Database=") + path, QStringLiteral("user_Name=") + vz::firebirdAdminUser(),
        QStringLiteral("password=") + password };
}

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
        catalogue.CreateWorkingTables(conn);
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
    // The cash desk's kinds of entry, so money taken out is recorded as money out from the first day.
    schema::addStartingKasaIslemleri(conn);
    if (conn.InTransaction())
        conn.Commit();
    conn.Close();
    db::setFirebirdForcedWrites(path, vz::firebirdAdminUser(), dm.adminPassword(), true);
}

void DatabaseCreation::checkExistingDatabase(const QString& path) const
{
    // Attaching reads the header; the counts read the system tables, so a cut file fails too.
    try {
        TDM dm(m_folder);
        db::Connection conn(adminConnectionParams(path, dm.adminPassword()));
        conn.Open();
        db::Query q(&conn);
        q.Open(
            QStringLiteral("SELECT (SELECT COUNT(*) FROM RDB$RELATIONS), (SELECT COUNT(*) FROM RDB$RELATION_FIELDS), "
                           "(SELECT COUNT(*) FROM RDB$PROCEDURES) FROM RDB$DATABASE"));
        q.Close();
        conn.Close();
    } catch (const vz::Error& e) {
        throw vz::Error(QStringLiteral("Program klasöründeki %1 dosyası bir veritabanı olarak açılamadı; kurulum "
                                       "durduruldu ve ayarlar yazılmadı. Dosya bozuk ya da yarım kalmış olabilir: "
                                       "dosyayı yedekleyip klasörden kaldırın ve kurulumu yeniden başlatın; kurulum "
                                       "yeni bir veritabanı oluşturur.\n\n%2")
                            .arg(path, e.Message()));
    }
}

void DatabaseCreation::addMissingFirstRows(const QString& path) const
{
    try {
        TDM dm(m_folder);
        db::Connection conn(adminConnectionParams(path, dm.adminPassword()));
        conn.Open();
        db::Query q(&conn);
        q.Open(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'TBLKASAISLEMLER'"));
        const bool hasTable = !q.IsEmpty() && q.Fields(0).AsInteger() > 0;
        q.Close();
        if (hasTable)
            schema::addStartingKasaIslemleri(conn);
        if (conn.InTransaction())
            conn.Commit();
        conn.Close();
    } catch (const vz::Error& e) {
        throw vz::Error(QStringLiteral("Program klasöründeki %1 veritabanına kasa işlem türleri yazılamadı; ayarlar "
                                       "yazılmadı. Veritabanını kullanan programları kapatıp kurulumu yeniden "
                                       "başlatın.\n\n%2")
                            .arg(path, e.Message()));
    }
}

void DatabaseCreation::buildDatabase(const QString& userName, const QString& password)
{
    const bool exists = QFileInfo::exists(databaseFile());
    const FolderLock lock(m_folder + QStringLiteral("VESKORA.FDB.kurulum.kilit"), !exists);
    if (!QFileInfo::exists(databaseFile())) {
        checkFirstUser(userName, password);
        const QString temp = temporaryFile();
        const QString target = databaseFile();
        // A run that was cut off leaves its unfinished file; it is never used.
        if (QFileInfo::exists(temp) && !QFile::remove(temp))
            throw vz::Error(QStringLiteral("Yarım kalmış kurulum dosyası silinemedi: %1").arg(temp));
        try {
            createDatabase(temp, userName, password);
            syncPath(temp, false);
        } catch (const vz::Error& e) {
            QFile::remove(temp);
            // The temporary name means nothing to the user: the message names the file being made.
            throw vz::Error(QStringLiteral("Veritabanı %1 oluşturulamadı; kurulum yarıda kaldı ve ayarlar yazılmadı. "
                                           "Aşağıdaki hatayı giderip kurulumu yeniden başlatın.\n\n%2")
                                .arg(target, QString(e.Message()).replace(temp, target)));
        }
        if (!QFile::rename(temp, target)) {
            QFile::remove(temp);
            throw vz::Error(QStringLiteral("Veritabanı dosyası %1 adıyla kaydedilemedi.").arg(target));
        }
        // The rename is an entry of the folder: without this a power cut could still lose it.
        syncPath(m_folder, true);
    } else {
        checkExistingDatabase(databaseFile());
        addMissingFirstRows(databaseFile());
    }
    writeFirstRunSettings(m_folder);
}

} // namespace setup
