/*
 * Pushes stored documents (invoice-type documents and account collections) from the local database
 * to a remote TCP server and flags those the server confirms. TSendThread::run walks a fixed list
 * of steps on its own thread and reaches the sender through the global VZSender. Document steps
 * built on sendStep open a PeerLink first and a SendSession second, then take the unflagged
 * headers one by one: rows become stream records, the stream is delivered, and ENTEGRE is set to 1
 * once the peer has echoed the stream's length. A document that fails anywhere before the flag is
 * committed keeps ENTEGRE = 0, so a later cycle selects it again. Database work takes the module's
 * connection lock, while network waits run without it.
 */
#include "backoffice/VZSender.h"

#include "backoffice/DocumentStreams.h"
#include "data/Error.h"
#include "data/Helpers.h"
#include "data/ProgramFolder.h"
#include "data/Settings.h"
#include "data/UniversalDataMod.h"
#include "data/Win1254.h"
#include "data/db/Connection.h"
#include "data/db/Query.h"
#include "data/db/Script.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QMutexLocker>
#include <QSaveFile>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>

#include <functional>
#include <memory>
#include <optional>

namespace vz {

// Set by the TVZSender constructor and cleared by its destructor; run() reads it again before each
// step, so a cycle ends when no sender exists.
TVZSender* VZSender = nullptr;

namespace {

using namespace vz::stream;

// Works for whichever thread runs the step: the flag read is the one TSendThread::Stop sets on
// that QThread.
bool stopRequested()
{
    return QThread::currentThread()->isInterruptionRequested();
}

// Fixed width and byte order let both ends agree on the length field whatever their processor: 300
// becomes 00 00 00 00 00 00 01 2C.
QByteArray int64BigEndian(qint64 value)
{
    QByteArray bytes(8, '\0');
    qToBigEndian<qint64>(value, bytes.data());
    return bytes;
}

// The TCP client of one send step. The waits run this thread's events in short slices, so a
// stop request or a time-out ends them whatever the peer does.
class PeerLink
{
public:
    ~PeerLink() { m_socket.abort(); }

    // False when the peer cannot be reached in time; nothing is reported.
    bool open(const QString& host, quint16 port, int timeoutMs)
    {
        m_socket.connectToHost(host, port);
        // connectToHost only starts the attempt. The progress callback answers false throughout,
        // so the time-out covers the whole connect and is not restarted.
        const bool ok = waitUntil(
            [this] { return m_socket.state() == QAbstractSocket::ConnectedState; }, timeoutMs, [] { return false; });
        if (!ok)
            m_socket.abort();
        return ok;
    }

    bool connected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }

    // Whether the peer has sent anything that no document asked for (a second answer, a late one).
    bool hasUnaskedBytes()
    {
        // Nothing runs the socket's events between two documents, so bytes may have reached the
        // system without showing in bytesAvailable. The wait of 0 ms fetches them without
        // blocking.
        if (m_socket.bytesAvailable() == 0)
            m_socket.waitForReadyRead(0);
        return m_socket.bytesAvailable() > 0;
    }

    void close() { m_socket.abort(); }

    // Raises vz::Error when the peer takes nothing for a whole time-out or goes away.
    void write(const QByteArray& bytes, int timeoutMs)
    {
        // The socket takes the bytes into its own buffer here; sending them happens while
        // waitUntil runs events.
        if (m_socket.write(bytes) != bytes.size())
            fail(QStringLiteral("Sunucuya veri yazılamadı"));
        qint64 pending = m_socket.bytesToWrite();
        // Done means the socket's buffer is empty, which shows that the system took the bytes, not
        // that the peer handled them. That confirmation comes from the echo read in deliver.
        const bool ok = waitUntil([this] { return m_socket.bytesToWrite() == 0; }, timeoutMs,
            [this, &pending] {
                const qint64 now = m_socket.bytesToWrite();
                // A shrinking backlog counts as progress and restarts the time-out, so a large
                // stream over a slow line may take far longer than timeoutMs as long as some bytes
                // leave within each period.
                const bool moved = now < pending;
                pending = now;
                return moved;
            });
        if (!ok)
            fail(QStringLiteral("Sunucu veriyi zamanında almadı"));
    }

    // Exactly `count` bytes; raises vz::Error when they do not come in time or the peer goes away.
    QByteArray read(int count, int timeoutMs)
    {
        // Bytes beyond `count` stay in the socket's buffer, where hasUnaskedBytes finds them
        // before the next document.
        const bool ok
            = waitUntil([this, count] { return m_socket.bytesAvailable() >= count; }, timeoutMs, [] { return false; });
        if (!ok)
            fail(QStringLiteral("Sunucu zamanında cevap vermedi"));
        return m_socket.read(count);
    }

private:
    // Runs events until `done`; false at a stop request, when the connection is gone, or when the
    // time-out passes without `progress` (which restarts it).
    bool waitUntil(const std::function<bool()>& done, int timeoutMs, const std::function<bool()>& progress)
    {
        QTimer tick; // wakes the loop, so the stop request is seen within one tick
        tick.start(20);
        QEventLoop loop;
        QDeadlineTimer deadline(timeoutMs);
        // `done` is tested before the stop request, the deadline and the socket state. An answer
        // that has fully arrived is therefore accepted even if the peer closed the connection
        // straight after sending it.
        while (!done()) {
            if (stopRequested() || deadline.hasExpired())
                return false;
            if (m_socket.state() == QAbstractSocket::UnconnectedState)
                return false;
            // WaitForMoreEvents sleeps until something happens; without the running tick timer a
            // silent peer could hold the loop here past its deadline.
            loop.processEvents(QEventLoop::WaitForMoreEvents);
            if (progress())
                deadline.setRemainingTime(timeoutMs);
        }
        return true;
    }

    // Turns a failed wait into an exception whose text names the cause. A stop request takes
    // precedence over a lost connection.
    [[noreturn]] void fail(const QString& what)
    {
        // The reason has to be worked out before the abort below, because abort leaves the socket
        // unconnected and a time-out would then read as a lost connection.
        const QString reason = m_socket.state() == QAbstractSocket::UnconnectedState && !stopRequested()
            ? QStringLiteral("bağlantı koptu")
            : (stopRequested() ? QStringLiteral("gönderim durduruldu") : QStringLiteral("zaman aşımı"));
        // The exchange is out of step with the peer: nothing more goes over this connection.
        m_socket.abort();
        throw Error(
            what + QStringLiteral(" (") + reason + QStringLiteral("). Belge bir sonraki turda yeniden gönderilecek."));
    }

    // The socket belongs to the thread that creates the PeerLink, and the waits run that thread's
    // events, so a link must be created and used on one thread.
    QTcpSocket m_socket;
};

// The step's own database connection with the module's parameters. Its database work holds the
// module's lock, and each piece of it ends its transaction, so no snapshot outlives it.
class SendSession
{
public:
    explicit SendSession(TvzUniversalDataMod& dm)
        : m_dm(dm)
    {
        QMutexLocker lock(&m_dm.connectionLock());
        // Only the parameters are taken from the module's connection, so this works whether or not
        // that connection is open. After connectToDB has switched the module to the copied
        // database file, new sessions open the copy as well.
        m_conn.SetParams(m_dm.conn->Params());
        m_conn.Open();
    }

    // Returns a query whose rows are walked after the transaction has ended and the lock has been
    // released. The query refers to m_conn, so it must not outlive the session.
    std::unique_ptr<db::Query> open(const QString& sql)
    {
        QMutexLocker lock(&m_dm.connectionLock());
        auto query = std::make_unique<db::Query>(&m_conn);
        try {
            query->Open(sql);
            m_conn.Commit();
        } catch (...) {
            // The rollback swallows its own error, so the caller receives the exception that made
            // the query fail.
            rollbackQuietly();
            throw;
        }
        return query;
    }

    // The flag statement through a script: an error of the statement leaves the document unflagged.
    bool flag(const QString& sql)
    {
        QMutexLocker lock(&m_dm.connectionLock());
        db::Script script(&m_conn);
        // The commit depends on this result: a failed statement is rolled back, and a failed
        // commit also turns the result to false. In both cases the document stays selectable for a
        // later cycle.
        bool ok = script.Execute(sql);
        try {
            if (ok)
                m_conn.Commit();
            else
                m_conn.Rollback();
        } catch (const Error&) {
            rollbackQuietly();
            ok = false;
        }
        return ok;
    }

private:
    void rollbackQuietly()
    {
        try {
            m_conn.Rollback();
        } catch (const Error&) {
        }
    }

    // Held by reference for its lock, so the module must outlive the session.
    TvzUniversalDataMod& m_dm;
    db::Connection m_conn;
};

// ---- Columns of the stored rows that fill the stream records ----

template <class R> struct Column
{
    // The name is looked up in the query at run time. Of the three member pointers that follow,
    // the col overloads set exactly one, and fromRow uses the one that is set to choose the
    // conversion.
    const char* name;
    qint32 R::*i32 = nullptr;
    double R::*f64 = nullptr;
    QString R::*text = nullptr;
};

// The type of the record's field selects the overload, so a table entry needs no type of its own;
// a field of another type fails to compile.
template <class R> constexpr Column<R> col(const char* name, qint32 R::*m)
{
    return { name, m, nullptr, nullptr };
}
template <class R> constexpr Column<R> col(const char* name, double R::*m)
{
    return { name, nullptr, m, nullptr };
}
template <class R> constexpr Column<R> col(const char* name, QString R::*m)
{
    return { name, nullptr, nullptr, m };
}

// Uses one identifier as both column name and field name: VZ_COL(KUR) becomes col("KUR", &R::KUR).
// The enclosing struct must define R, and a name the record lacks is a compile error rather than a
// silent gap.
#define VZ_COL(NAME) col(#NAME, &R::NAME)

// A column the table does not have leaves its field zero: not every kind's table has every column.
template <class R, std::size_t N> R fromRow(const db::Query& q, const Column<R> (&columns)[N])
{
    // Value initialisation gives numbers 0 and texts an empty string, which is what a missing or
    // NULL column leaves behind.
    R record {};
    for (const Column<R>& c : columns) {
        const std::optional<db::Field> f = q.FindField(QLatin1String(c.name));
        if (!f || f->IsNull())
            continue;
        if (c.i32) {
            record.*(c.i32) = f->AsInteger();
        } else if (c.text) {
            record.*(c.text) = f->AsString();
        } else {
            // Dates travel in the stream as double day counts. The field's type in the record is
            // double either way, so the type of the database value decides between date conversion
            // and a plain number.
            const int type = f->Value().metaType().id();
            const bool isDate = type == QMetaType::QDateTime || type == QMetaType::QDate;
            record.*(c.f64) = isDate ? DateTimeToDays(f->AsDateTime()) : f->AsFloat();
        }
    }
    return record;
}

// Pairs the record type with its column list so that fromRow can fill it. The order of entries
// does not matter, since each column is found by name; the same holds for the other lists below.
struct FaturaBaslikCols
{
    using R = TFaturaBaslik;
    static constexpr Column<R> list[] = { VZ_COL(CARIID), VZ_COL(TUTARI), VZ_COL(BELGENO), VZ_COL(ACIKLAMA),
        VZ_COL(TARIH), VZ_COL(ISKONTOTIP), VZ_COL(ALTISKONTO1Y), VZ_COL(ALTISKONTO2Y), VZ_COL(ALTISKONTO1),
        VZ_COL(ALTISKONTO2), VZ_COL(SATIRISKONTOSU), VZ_COL(OZELKOD1), VZ_COL(OZELKOD2), VZ_COL(OZELKOD3),
        VZ_COL(OZELKOD4), VZ_COL(OZELKOD5), VZ_COL(DOVIZID), VZ_COL(KUR), VZ_COL(DEPOID), VZ_COL(PERSONELID),
        VZ_COL(CARIDOVIZTUTARI), VZ_COL(KDV), VZ_COL(AY), VZ_COL(YIL), VZ_COL(DELETED), VZ_COL(KAYITTARIHI),
        VZ_COL(KARTNO), VZ_COL(VADE), VZ_COL(RECETE), VZ_COL(SENDSERVER), VZ_COL(ENTEGRE), VZ_COL(MASRAF),
        VZ_COL(NOTLAR), VZ_COL(OTVTUTARI), VZ_COL(SUBEID) };
};

struct FaturaHareketCols
{
    using R = TFaturaHareket;
    static constexpr Column<R> list[] = { VZ_COL(FATURAID), VZ_COL(STOKID), VZ_COL(BIRIMID), VZ_COL(MIKTARI),
        VZ_COL(KDV), VZ_COL(KDVTUTARI), VZ_COL(ISKONTO1), VZ_COL(ISKONTO2), VZ_COL(ISKONTO3), VZ_COL(ISKONTO4),
        VZ_COL(FIYATI), VZ_COL(DOVIZID), VZ_COL(KUR), VZ_COL(ISKONTOTOPLAMI), VZ_COL(SIRANO), VZ_COL(SERINO),
        VZ_COL(KOD1), VZ_COL(KOD2), VZ_COL(KOD3), VZ_COL(KOD4), VZ_COL(KOD5), VZ_COL(DEPOID), VZ_COL(PERSONEL),
        VZ_COL(ACIKLAMA), VZ_COL(SIPARISID), VZ_COL(DESEN), VZ_COL(OTVYUZDE), VZ_COL(OTVTUTARI) };
};

struct CariGirisBaslikCols
{
    using R = TCariGirisBaslik;
    static constexpr Column<R> list[] = { VZ_COL(ACIKLAMA), VZ_COL(BELGENO), VZ_COL(TARIH), VZ_COL(CARIID),
        VZ_COL(PERSONELID), VZ_COL(DOVIZID), VZ_COL(KUR), VZ_COL(TUTARI), VZ_COL(CARIDOVIZTUTARI), VZ_COL(OZELKOD1),
        VZ_COL(OZELKOD2), VZ_COL(OZELKOD3), VZ_COL(OZELKOD4), VZ_COL(OZELKOD5), VZ_COL(KAYITTARIHI), VZ_COL(DELETED),
        VZ_COL(YIL), VZ_COL(AY), VZ_COL(KARTNO), VZ_COL(KASA), VZ_COL(NOTLAR) };
};

struct CariGirisDetayCols
{
    using R = TCariGirisDetay;
    static constexpr Column<R> list[] = { VZ_COL(BASLIKID), VZ_COL(PORTFOYNO), VZ_COL(ACIKLAMA), VZ_COL(VADE),
        VZ_COL(TUTAR), VZ_COL(DOVIZID), VZ_COL(KUR), VZ_COL(SIRANO), VZ_COL(STATUS), VZ_COL(ISLEM) };
};

struct CekGirisCols
{
    using R = TCekGiris;
    static constexpr Column<R> list[] = { VZ_COL(BASLIKID), VZ_COL(BANKA), VZ_COL(SUBE), VZ_COL(HESAPNO),
        VZ_COL(BELGENO), VZ_COL(PORTFOYNO), VZ_COL(KESIDEYERI), VZ_COL(KESIDEEDEN), VZ_COL(TUTARI), VZ_COL(VADE),
        VZ_COL(KESIDETARIHI), VZ_COL(KUR), VZ_COL(DOVIZID), VZ_COL(STATUS), VZ_COL(KAYITTARIHI), VZ_COL(SIRANO),
        VZ_COL(ODENEN), VZ_COL(BANKAID), VZ_COL(CIROEDEN) };
};

struct SenetGirisCols
{
    using R = TSenetGiris;
    static constexpr Column<R> list[] = { VZ_COL(BASLIKID), VZ_COL(KESIDEYERI), VZ_COL(KESIDEEDEN),
        VZ_COL(KESIDETARIHI), VZ_COL(SEHIR), VZ_COL(VERGIDAIRESI), VZ_COL(VERGINOSU), VZ_COL(BELGENO),
        VZ_COL(PORTFOYNO), VZ_COL(ADRES1), VZ_COL(ADRES2), VZ_COL(TUTARI), VZ_COL(VADE), VZ_COL(KUR), VZ_COL(DOVIZID),
        VZ_COL(STATUS), VZ_COL(KAYITTARIHI), VZ_COL(SIRANO), VZ_COL(ODENEN), VZ_COL(TCKIMLIKNO), VZ_COL(CIROEDEN) };
};

struct VisaGirisCols
{
    using R = TVisaGiris;
    static constexpr Column<R> list[] = { VZ_COL(BASLIKID), VZ_COL(PORTFOYNO), VZ_COL(BANKA), VZ_COL(KARTADI),
        VZ_COL(KARTNOSU), VZ_COL(BELGENO), VZ_COL(ONAYKODU), VZ_COL(SONKULLANMATARIHI), VZ_COL(ISLEMTARIHI),
        VZ_COL(TUTARI), VZ_COL(TAKSITSAYISI), VZ_COL(STATUS), VZ_COL(KAYITTARIHI), VZ_COL(SIRANO) };
};

#undef VZ_COL

// Collects a whole result set into records, in the order the database returns them. `Cols`
// supplies both the record type and the column list; no matching row gives an empty vector.
template <class Cols> auto rowsOf(SendSession& session, const QString& sql)
{
    QVector<typename Cols::R> records;
    std::unique_ptr<db::Query> q = session.open(sql);
    for (q->First(); !q->Eof(); q->Next())
        records.append(fromRow(*q, Cols::list));
    return records;
}

// The stored document's key, written into the SQL texts as a number.
QString kartNo(const db::Query& header)
{
    // Since the value passes through an integer, the text can hold nothing but digits and a sign,
    // which makes it fit for joining into SQL.
    return QString::number(header.FieldByName(QStringLiteral("KARTNO")).AsLargeInt());
}

// Sends one stream and answers whether the peer echoed its length.
bool deliver(PeerLink& link, const QString& command, const QByteArray& stream, const TVZSender& sender)
{
    // One frame is the command line, eight bytes of length and then the stream. For READSATFAT
    // with a 300-byte stream that is 10 + 2 + 8 + 300 = 320 bytes.
    link.write(command.toLatin1() + "\r\n" + int64BigEndian(stream.size()) + stream, sender.FReadTimeout);
    const QByteArray answer = link.read(8, sender.FReadTimeout);
    // The peer confirms by returning the length it was given, in the same eight-byte form. Any
    // other number makes the result false, and the document stays unflagged without an error being
    // saved.
    const qint64 echoed = qFromBigEndian<qint64>(answer.constData());
    // The pause sleeps in slices of at most 10 ms and at least 1 ms so a stop request cuts it
    // short. Stopping here does not change the result: a confirmed document is still flagged.
    QDeadlineTimer pause(sender.FAnswerPause);
    while (!pause.hasExpired() && !stopRequested())
        QThread::msleep(std::min<qint64>(10, std::max<qint64>(1, pause.remainingTime())));
    return echoed == stream.size();
}

} // namespace

// ---- TVZSender ----

TVZSender::TVZSender(TBaseReaderWriter* settings, const QString& exeDir)
    : FExeDir(exeDir.isEmpty() ? ExeDir() : (exeDir.endsWith('/') ? exeDir : exeDir + '/'))
{
    // A null `settings` falls back to the program's own settings. FExeDir was given a closing
    // slash above because file names are later appended to it directly.
    TBaseReaderWriter* ini = settings ? settings : AppSettings();
    FIP = ini->ReadString(QStringLiteral("REMOTESERVER"), QStringLiteral("IP"), QStringLiteral("127.0.0.1"));
    FPort = ini->ReadInteger(QStringLiteral("REMOTESERVER"), QStringLiteral("Port"), 4288);
    VZSender = this;
}

TVZSender::~TVZSender()
{
    // A newer sender may have taken over the global pointer, and destroying an older one must not
    // clear it.
    if (VZSender == this)
        VZSender = nullptr;
}

void TVZSender::SetVZSendUniDM(TvzUniversalDataMod* Value)
{
    // Both pointers name the same module. The steps here work through FUniDM and return early
    // while it is null.
    FVZSendUniDM = Value;
    FUniDM = Value;
}

// Gives the part of the name shared by tables and commands: ftSatis gives SATFAT, hence
// TBLSATFATBASLIK, TBLSATFATHAREKET and READSATFAT. Types without such tables give an empty
// string, on which SendFatura stops.
QString TVZSender::FaturaKodu(TFaturaTip tip)
{
    switch (tip) {
    case ftAlis:
        return QStringLiteral("ALFAT");
    case ftSatis:
        return QStringLiteral("SATFAT");
    case ftAlisIade:
        return QStringLiteral("ALFATIADE");
    case ftSatisIade:
        return QStringLiteral("SATFATIADE");
    case ftAlisIrsaliye:
        return QStringLiteral("ALIRS");
    case ftSatisIrsaliye:
        return QStringLiteral("SATIRS");
    case ftAlinanSiparis:
        return QStringLiteral("ALSIP");
    case ftVerilenSiparis:
        return QStringLiteral("VERSIP");
    case ftStokCikis:
        return QStringLiteral("STOKCIKIS");
    case ftGelir:
    case ftGider:
        break;
    }
    return QString();
}

QString TVZSender::FaturaBaslikSQL(const QString& code)
{
    const QString baslik = QStringLiteral("TBL") + code + QStringLiteral("BASLIK");
    const QString hareket = QStringLiteral("TBL") + code + QStringLiteral("HAREKET");
    // This piece leaves its bracket open on purpose: each use below adds an optional extra
    // condition and then closes it. Headers and lines are joined by the header's KARTNO, not by
    // its ID.
    const QString lines = QStringLiteral("(SELECT COUNT(*) FROM ") + hareket + QStringLiteral(" WHERE FATURAID = ")
        + baslik + QStringLiteral(".KARTNO");
    // The last condition keeps back a header whose lines are not there (yet): it is never sent or flagged.
    return QStringLiteral("Select * from ") + baslik + QStringLiteral(" WHERE ENTEGRE = 0 AND  COALESCE(") + lines
        + QStringLiteral(" AND STOKID < 0), 0) < 1 AND  COALESCE(") + lines
        + QStringLiteral(" AND BIRIMID < 0), 0) < 1 AND  COALESCE(") + lines + QStringLiteral("), 0) > 0");
}

QString TVZSender::CariGirisBaslikSQL()
{
    // The second count keeps back headers without detail rows, as the invoice query does for its
    // lines.
    return QStringLiteral("Select (Select Count(*) From TBLCARIGIRISDETAY WHERE BASLIKID = G.KARTNO) AS "
                          "HAREKETSAYISI, G.*  from TBLCARIGIRIS G WHERE ENTEGRE = 0 AND (Select Count(*) From "
                          "TBLCARIGIRISDETAY WHERE BASLIKID = G.KARTNO) > 0");
}

// Shared loop of the document steps. `build` turns a header row into the stream or returns nullopt
// to skip it, and `flagSQL` must end right where the ID is appended.
template <class Build>
void TVZSender::sendStep(const QString& headerSQL, const QString& command, const QString& flagSQL, Build build)
{
    PeerLink link;
    // The range test comes before the cast to quint16, which would otherwise wrap: 65616 would
    // become port 80. With no peer reachable the step ends before any database connection is
    // opened.
    if (FPort <= 0 || FPort > 65535 || !link.open(FIP, quint16(FPort), FConnectTimeout))
        return;
    // Session and header query stand outside the try below, so their errors leave the step and end
    // the whole cycle in TSendThread::run. The query is declared after the session and is
    // therefore destroyed before it.
    SendSession session(*FUniDM);
    std::unique_ptr<db::Query> headers = session.open(headerSQL);
    for (headers->First(); !headers->Eof(); headers->Next()) {
        // Once the connection is gone the rest waits for the next cycle.
        if (!link.connected() || stopRequested())
            break;
        // Whatever waits before a document goes out can never be its answer: a peer out of step gets
        // a fresh connection, so its late answers cannot flag a document it never confirmed.
        if (link.hasUnaskedBytes()) {
            link.close();
            if (!link.open(FIP, quint16(FPort), FConnectTimeout))
                break;
        }
        try {
            // The flag statement addresses the row by ID, while the child rows are found by
            // KARTNO, so both columns must be in the header query.
            const qint64 id = headers->FieldByName(QStringLiteral("ID")).AsLargeInt();
            const std::optional<QByteArray> stream = build(session, *headers);
            if (!stream)
                continue;
            // The flag is set strictly after the echo. If setting it fails, the document has
            // already been delivered and will be sent again in a later cycle.
            if (deliver(link, command, *stream, *this))
                session.flag(flagSQL + QString::number(id));
        } catch (const std::exception& e) {
            // The program's own Error carries its text as a QString; other standard exceptions
            // give bytes in the local encoding.
            const auto* error = dynamic_cast<const Error*>(&e);
            saveError(error ? error->Message() : QString::fromLocal8Bit(e.what()));
        }
    }
}

void TVZSender::SendFatura(TFaturaTip tip)
{
    // Stock items and accounts go first, and documents follow only when both calls return true.
    if (!FUniDM || !sendYeniStok() || !sendYeniCari())
        return;
    const QString code = FaturaKodu(tip);
    if (code.isEmpty())
        return;
    const QString hareket = QStringLiteral("TBL") + code + QStringLiteral("HAREKET");
    // For ftSatis and a header with ID 17 the finished flag statement is "UPDATE TBLSATFATBASLIK
    // SET ENTEGRE = 1  WHERE ID = 17".
    sendStep(FaturaBaslikSQL(code), QStringLiteral("READ") + code,
        QStringLiteral("UPDATE TBL") + code + QStringLiteral("BASLIK SET ENTEGRE = 1  WHERE ID = "),
        [&hareket](SendSession& session, const db::Query& header) -> std::optional<QByteArray> {
            FaturaStream doc;
            doc.Baslik = fromRow(header, FaturaBaslikCols::list);
            // The lines are read in a later transaction than the header, so they may have changed
            // in between. The left join keeps a line even when no unit row matches it.
            doc.Hareketler = rowsOf<FaturaHareketCols>(session,
                QStringLiteral("Select H.*, B.BIRIMADI from ") + hareket
                    + QStringLiteral(" H  LEFT OUTER JOIN TBLBIRIMLEREX B ON B.KARTNO = H.BIRIMID AND B.STOKID = "
                                     "H.STOKID  WHERE FATURAID = ")
                    + kartNo(header));
            // Reached when the lines vanished after the header query counted them; the document is
            // skipped and stays unflagged.
            if (doc.Hareketler.isEmpty())
                return std::nullopt;
            return writeFaturaStream(doc, TextRule::Sender);
        });
}

void TVZSender::SendCariGiris()
{
    // Needs the accounts to be sent first but, unlike SendFatura, not the stock items.
    if (!FUniDM || !sendYeniCari())
        return;
    sendStep(CariGirisBaslikSQL(), QStringLiteral("READCARIGIRIS"),
        QStringLiteral("UPDATE TBLCARIGIRIS SET ENTEGRE = 1 WHERE ID = "),
        [](SendSession& session, const db::Query& header) -> std::optional<QByteArray> {
            const QString k = kartNo(header);
            CariGirisStream collection;
            collection.Baslik = fromRow(header, CariGirisBaslikCols::list);
            // Detail rows decide whether the collection is sent at all. The three record sets read
            // after them may each be empty.
            collection.Detaylar = rowsOf<CariGirisDetayCols>(
                session, QStringLiteral("Select * from TBLCARIGIRISDETAY H  WHERE BASLIKID = ") + k);
            if (collection.Detaylar.isEmpty())
                return std::nullopt;
            collection.Cekler
                = rowsOf<CekGirisCols>(session, QStringLiteral("Select * from TBLCEKGIRIS  WHERE BASLIKID = ") + k);
            collection.Senetler
                = rowsOf<SenetGirisCols>(session, QStringLiteral("Select * from TBLSENETGIRIS  WHERE BASLIKID = ") + k);
            collection.Visalar
                = rowsOf<VisaGirisCols>(session, QStringLiteral("Select * from TBLVISAGIRIS  WHERE BASLIKID = ") + k);
            return writeCariGirisStream(collection, TextRule::Sender);
        });
}

void TVZSender::saveError(const QString& E)
{
    // Writes to a temporary file and replaces the old one on commit, so the file holds just the
    // latest error and is not left half written. If it cannot be opened, the error is dropped
    // silently.
    QSaveFile file(findFileNoCase(FExeDir, QStringLiteral("VESKORA.ERR")));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(encodeWindows1254(E) + "\r\n");
    file.commit();
}

// Points the module at a fresh copy of the database file, so that sending reads VZSEND.FDB instead
// of the original. The lock is held throughout, because sessions read the same parameters.
void TVZSender::connectToDB()
{
    if (!FUniDM)
        return;
    QMutexLocker lock(&FUniDM->connectionLock());
    // The connection must be closed before the copy it may be using is deleted and replaced.
    FUniDM->conn->Close();
    const QString copy = FExeDir + QStringLiteral("VZSEND.FDB");
    // QFile::copy refuses to overwrite, so the copy from an earlier run has to be removed first.
    if (QFile::exists(copy))
        QFile::remove(copy);
    const QString original = findFileNoCase(FExeDir, QStringLiteral("VESKORA.FDB"));
    if (QFile::exists(original))
        QFile::copy(original, copy);
    // The small edition is the module that answers 2 as its server type.
    if (!QFile::exists(copy) || FUniDM->serverType() != 2)
        return;
    QStringList params;
    // Drops each existing Database entry, whatever its letter case or leading spaces, so that the
    // one appended below is the only one; the other parameters keep their order.
    for (const QString& line : FUniDM->conn->Params()) {
        if (!line.trimmed().startsWith(QLatin1String("Database="), Qt::CaseInsensitive))
            params << line;
    }
    params << QStringLiteral("Database=") + copy;
    FUniDM->conn->SetParams(params);
    FUniDM->conn->Open();
}

void TVZSender::disConnectFromDB()
{
    if (!FUniDM)
        return;
    QMutexLocker lock(&FUniDM->connectionLock());
    if (FUniDM->conn->Connected())
        FUniDM->conn->Close();
}

// ---- TSendThread ----

TSendThread::TSendThread(bool freeOnTerminate, QObject* parent)
    : QThread(parent)
{
    // A thread made this way deletes itself after finishing, so its creator must not delete it as
    // well.
    if (freeOnTerminate)
        connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TSendThread::Stop()
{
    // Only asks the thread to end; the wait below then blocks without a time limit until run()
    // returns. The waits and pauses here check the request in short slices, which keeps that delay
    // small.
    requestInterruption();
    wait();
}

bool TSendThread::pause(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (isInterruptionRequested())
            return false;
        // A pause of 50 ms sleeps about 20, 20 and 10 ms. The lower bound of 1 ms avoids a spin of
        // zero-length sleeps just before the deadline.
        QThread::msleep(std::min<qint64>(20, std::max<qint64>(1, deadline.remainingTime())));
    }
    return !isInterruptionRequested();
}

void TSendThread::run()
{
    using Step = std::function<void(TVZSender&)>;
    // The order matters: new stock items and accounts come before the documents that refer to
    // them.
    const Step steps[] = {
        [](TVZSender& s) { s.sendYeniStok(); },
        [](TVZSender& s) { s.sendYeniCari(); },
        [](TVZSender& s) { s.SendFatura(ftSatis); },
        [](TVZSender& s) { s.SendFatura(ftAlis); },
        [](TVZSender& s) { s.SendFatura(ftSatisIade); },
        [](TVZSender& s) { s.SendFatura(ftAlisIade); },
        [](TVZSender& s) { s.SendFatura(ftSatisIrsaliye); },
        [](TVZSender& s) { s.SendFatura(ftAlisIrsaliye); },
        [](TVZSender& s) { s.SendFatura(ftAlinanSiparis); },
        [](TVZSender& s) { s.SendFatura(ftVerilenSiparis); },
        [](TVZSender& s) { s.SendSayim(); },
        [](TVZSender& s) { s.SendTalep(); },
        [](TVZSender& s) { s.SendDepoHareket(); },
        [](TVZSender& s) { s.SendCariGiris(); },
    };
    while (!isInterruptionRequested()) {
        // The start pause precedes every cycle, including one that follows an error or a missing
        // sender, so repeated failures cannot turn into a busy loop.
        if (!pause(FStartPause))
            return;
        try {
            for (const Step& step : steps) {
                if (isInterruptionRequested())
                    return;
                // Leaves just the step loop; the thread lives on and looks for a sender again in
                // the next cycle.
                if (!VZSender)
                    break;
                step(*VZSender);
                if (isInterruptionRequested() || !pause(FStepPause))
                    return;
            }
        } catch (...) {
            // The cycle ends quietly; the next one starts from the beginning.
        }
    }
}

} // namespace vz
