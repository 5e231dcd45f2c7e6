/*
 * Provides the two ends a sender test works between: a Firebird database holding document tables,
 * and a loopback TCP server that can misbehave on demand. The database is built once as a template
 * file, and each SenderDb copies it and points its module's connection at the copy. Peer serves
 * connections one after another on its own thread and asks the policy how to treat each frame that
 * begins. It takes in command, length and body, records the frame under the mutex and only then
 * answers, so a test can inspect frames while the peer is still running.
 */
#include "SenderTestSupport.h"

#include "data/db/Connection.h"
#include "data/db/Firebird.h"
#include "data/db/Query.h"
#include "schema/FireBirdTables.h"
#include "schema/Indexes.h"
#include "support/FirebirdDb.h"

#include <QFile>
#include <QSet>
#include <QtEndian>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// addDocument joins TBL, its code and BASLIK or HAREKET into table names, so a code works only if
// both tables are listed here, as for SATFAT.
const char* const kTables[] = { "TBLALFATBASLIK", "TBLALFATHAREKET", "TBLSATFATBASLIK", "TBLSATFATHAREKET",
    "TBLALFATIADEBASLIK", "TBLALFATIADEHAREKET", "TBLSATFATIADEBASLIK", "TBLSATFATIADEHAREKET", "TBLALIRSBASLIK",
    "TBLALIRSHAREKET", "TBLSATIRSBASLIK", "TBLSATIRSHAREKET", "TBLALSIPBASLIK", "TBLALSIPHAREKET", "TBLVERSIPBASLIK",
    "TBLVERSIPHAREKET", "TBLBIRIMLEREX", "TBLCARIGIRIS", "TBLCARIGIRISDETAY", "TBLCEKGIRIS", "TBLSENETGIRIS",
    "TBLVISAGIRIS" };

// The document tables of the small edition, built once; each test works on its own copy.
const QString& templateFile()
{
    // Lives until the process ends, because every later SenderDb copies the template out of this
    // folder.
    static TempFolder folder;
    static QString path;
    if (path.isEmpty()) {
        const QString file = folder.file(QStringLiteral("TEMPLATE.FDB"));
        db::createFirebirdDatabase(file, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        // With forced writes off, Firebird does not wait for each page to reach the disk. The
        // setting is kept in the database header, so the copies inherit it.
        db::setFirebirdForcedWrites(file, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"), false);
        {
            // Scoped so that this connection object is destroyed before the file is handed out for
            // copying.
            db::Connection conn(FirebirdDb::params(file));
            conn.Open();
            schema::TFireBirdTables catalogue;
            TFireBirdTable builder;
            for (const char* key : kTables) {
                const int index = schema::TFireBirdTables::IndexOfKey(QLatin1String(key));
                if (index < 0)
                    throw std::runtime_error(key);
                catalogue.CreateTable(conn, index, builder);
                catalogue.CreateGenerator(conn, QLatin1String(key));
            }
            // The catalogue's indexes on these tables: the header queries count lines per header.
            QSet<QString> tables;
            for (const char* key : kTables)
                tables.insert(QLatin1String(key));
            for (const schema::IndexEntry& ix : schema::kIndexList) {
                // An index on a table that was not created above would make its CREATE INDEX
                // statement fail.
                if (tables.contains(QLatin1String(ix.table)))
                    conn.ExecSQL(schema::createIndexSql(
                        QLatin1String(ix.name), QLatin1String(ix.table), QLatin1String(ix.fields)));
            }
            // Every flagging of a sale leaves a row: a document flagged twice shows up twice.
            conn.ExecSQL(QStringLiteral("CREATE TABLE FLAGLOG (ID INTEGER)"));
            // The condition looks at the new value alone, so an update that writes 1 over 1 is
            // logged too. The row holds the header's ID, not its KARTNO.
            conn.ExecSQL(
                QStringLiteral("CREATE TRIGGER TBLSATFATBASLIK_FLAGLOG FOR TBLSATFATBASLIK AFTER UPDATE AS "
                               "BEGIN IF (NEW.ENTEGRE = 1) THEN INSERT INTO FLAGLOG(ID) VALUES (NEW.ID); END"));
        }
        // Set last, so a build that throws leaves the path empty and no half-built template is
        // handed out.
        path = file;
    }
    return path;
}

} // namespace

SenderDb::SenderDb()
{
    if (!QFile::copy(templateFile(), path()))
        throw std::runtime_error("copy");
    folder.write(QStringLiteral("VESKORA.DAT"), "[DATABASE]\nSERVER=x\n");
    dm = vz::TvzUniversalDataMod::Create<vz::TvzVeskoraDataMod>(nullptr, folder.path());
    // Must come before Open, so that the module connects to this test's copy.
    dm->conn->SetParams(FirebirdDb::params(path()));
    dm->conn->Open();
}

SenderDb::~SenderDb()
{
    // Runs before the folder member is destroyed, so the module is gone before its program folder.
    delete dm;
}

void SenderDb::exec(const QString& sql)
{
    dm->conn->ExecSQL(sql);
}

QVariant SenderDb::value(const QString& sql)
{
    db::Query q(dm->conn.get());
    q.Open(sql);
    // No row gives an invalid QVariant, which toInt() turns into 0.
    return q.IsEmpty() ? QVariant() : q.Fields(0).Value();
}

void SenderDb::addDocument(const QString& code, int kartNo, const QList<QPair<int, int>>& lines)
{
    // Code SATFAT with kartNo 12 gives a row in TBLSATFATBASLIK with BELGENO 'B12' and TUTARI
    // 12.5; the total is not computed from the lines.
    exec(QStringLiteral("INSERT INTO TBL%1BASLIK (KARTNO, BELGENO, ACIKLAMA, CARIID, TUTARI, TARIH, ENTEGRE, DEPOID) "
                        "VALUES (%2, 'B%2', 'Açıklama %2', 7, %2.5, '2026-12-17 10:30:00', 0, 3)")
             .arg(code)
             .arg(kartNo));
    int sira = 0;
    for (const auto& line : lines) {
        // Lines refer to their header by its KARTNO, stored in FATURAID, and SIRANO counts from 1.
        exec(QStringLiteral("INSERT INTO TBL%1HAREKET (FATURAID, STOKID, BIRIMID, MIKTARI, FIYATI, KDV, SIRANO, "
                            "ACIKLAMA) VALUES (%2, %3, %4, 2, 12.25, 18, %5, 'Şeker')")
                 .arg(code)
                 .arg(kartNo)
                 .arg(line.first)
                 .arg(line.second)
                 .arg(++sira));
    }
}

int SenderDb::entegre(const QString& code, int kartNo)
{
    // A document that does not exist also reads as 0, just like one not yet flagged.
    return value(QStringLiteral("SELECT ENTEGRE FROM TBL%1BASLIK WHERE KARTNO = %2").arg(code).arg(kartNo)).toInt();
}

// ---- Peer ----

namespace {

// Waits until the socket can be read or written; false when the peer is told to stop.
bool ready(int fd, short events, const std::atomic<bool>& stop)
{
    while (!stop) {
        pollfd p { fd, events, 0 };
        // The 20 ms timeout bounds how long a stop request can go unnoticed.
        const int n = ::poll(&p, 1, 20);
        if (n > 0)
            return true;
        if (n < 0)
            return false;
    }
    return false;
}

// Reads exactly `n` bytes; false when the connection ends first or the peer stops.
bool readAll(int fd, char* out, qint64 n, const std::atomic<bool>& stop)
{
    while (n > 0) {
        if (!ready(fd, POLLIN, stop))
            return false;
        // recv may return fewer bytes than asked for, hence the loop; a request for 0 bytes
        // succeeds without touching the socket.
        const ssize_t got = ::recv(fd, out, size_t(n), 0);
        if (got <= 0)
            return false;
        out += got;
        n -= got;
    }
    return true;
}

bool writeAll(int fd, const char* data, qint64 n, const std::atomic<bool>& stop)
{
    while (n > 0) {
        if (!ready(fd, POLLOUT, stop))
            return false;
        // Without MSG_NOSIGNAL, writing to a connection the sender has closed would raise SIGPIPE
        // and end the test process.
        const ssize_t sent = ::send(fd, data, size_t(n), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        n -= sent;
    }
    return true;
}

} // namespace

Peer::Peer(Policy policy)
    : m_policy(std::move(policy))
{
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, which getsockname reads back below.
    addr.sin_port = 0;
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_listen, 8) != 0)
        throw std::runtime_error("listen");
    socklen_t len = sizeof addr;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    // Started last, when the socket is listening and the port is known.
    m_thread = std::thread([this] { serve(); });
}

Peer::~Peer()
{
    m_stop = true;
    // The thread polls the listening socket, so it must finish before that socket is closed.
    m_thread.join();
    ::close(m_listen);
}

QVector<PeerFrame> Peer::frames() const
{
    QMutexLocker lock(&m_mutex);
    return m_frames;
}

void Peer::serve()
{
    while (ready(m_listen, POLLIN, m_stop)) {
        const int fd = ::accept(m_listen, nullptr, nullptr);
        if (fd < 0)
            continue;
        ++m_connections;
        // A second connection waits in the backlog until this one ends.
        handle(fd);
        ::close(fd);
    }
}

void Peer::handle(int fd)
{
    for (;;) {
        // The index runs on across connections, so a resent frame gets a new index and its own
        // policy decision.
        const int index = m_begun;
        char first;
        if (!readAll(fd, &first, 1, m_stop))
            return; // the sender closed between frames
        ++m_begun;
        const PeerAction action = m_policy ? m_policy(index) : PeerAction {};
        const bool drops = action.kind == PeerAction::Drop;
        qint64 consumed = 1;
        auto take = [&](char* out, qint64 n) {
            // With dropAt 10 and a 4-byte command line, the 8-byte length would reach 12, so only
            // 6 more bytes are read before the connection closes. A frame cut before its body is
            // complete counts in framesBegun but is not recorded.
            if (drops && consumed + n > action.dropAt) {
                readAll(fd, out, std::max<qint64>(0, action.dropAt - consumed), m_stop);
                return false;
            }
            consumed += n;
            return readAll(fd, out, n, m_stop);
        };
        if (drops && action.dropAt < 1)
            return;
        PeerFrame frame;
        frame.command.append(first);
        while (!frame.command.endsWith("\r\n")) {
            char c;
            if (!take(&c, 1))
                return;
            frame.command.append(c);
        }
        frame.command.chop(2);
        char length[8];
        if (!take(length, 8))
            return;
        frame.length = qFromBigEndian<qint64>(length);
        // Checked before the resize, so a bad length ends the connection with no answer and no
        // huge allocation.
        if (frame.length < 0 || frame.length > 64 * 1024 * 1024)
            return;
        frame.body.resize(frame.length);
        if (!take(frame.body.data(), frame.length))
            return;
        if (action.kind == PeerAction::Silent) {
            {
                QMutexLocker lock(&m_mutex);
                m_frames.append(frame);
            }
            // Holds the connection without a word until the sender gives up or the peer stops.
            char c;
            while (readAll(fd, &c, 1, m_stop)) { }
            return;
        }
        char answer[16];
        qToBigEndian<qint64>(action.kind == PeerAction::UnderReport ? frame.length - 1 : frame.length, answer);
        qToBigEndian<qint64>(frame.length, answer + 8);
        qint64 answerBytes = action.kind == PeerAction::Twice ? 16 : 8;
        // The take lambda keeps consumed at or below dropAt, so this is not negative. With 17
        // bytes read, dropAt 20 sends 3 answer bytes, while 25 or more sends all 8 and then
        // closes.
        if (drops)
            answerBytes = std::min<qint64>(8, action.dropAt - consumed);
        // Recorded before the answer goes out: once the sender has read it, the test may look.
        frame.answered = answerBytes >= 8 && action.kind != PeerAction::UnderReport;
        {
            QMutexLocker lock(&m_mutex);
            m_frames.append(frame);
        }
        if (!writeAll(fd, answer, answerBytes, m_stop) || drops)
            return;
    }
}
