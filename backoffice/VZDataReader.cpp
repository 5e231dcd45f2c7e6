#include "backoffice/VZDataReader.h"

#include "data/Error.h"
#include "data/TableModel.h"
#include "data/UniversalDataMod.h"
#include "data/WorkingTables.h"
#include "data/db/Connection.h"
#include "data/db/Query.h"

#include <QApplication>
#include <QHostAddress>
#include <QLabel>
#include <QMessageBox>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWidget>
#include <QtEndian>

#include <limits>
#include <memory>
#include <zlib.h>

namespace vz {

namespace {

const char* const kKnownModules[] = { "STOK", "BIRIM", "MUADILKOD", "CARI", "DEPO", "PERSONEL", "BAYRAKKOD", "BANKA",
    "KASA", "ENVANTER", "DOVIZ", "CARISUBE" };

std::unique_ptr<TBaseTable> tableBuilder(int backOfficeKind)
{
    return workingtables::ReaderTableBuilder(backOfficeKind == 45);
}

QByteArray int64BigEndian(qint64 value)
{
    QByteArray bytes(8, '\0');
    qToBigEndian<qint64>(value, bytes.data());
    return bytes;
}

} // namespace

// One client connection: reads the commands as they arrive and drops the connection at the first
// frame that breaks a limit or stalls. The bytes of a frame under way are counted against the reader's
// bound for all connections from the moment its length is known until it is stored or dropped.
class TDataReaderSession : public QObject
{
public:
    TDataReaderSession(TVZDataReader& reader, QTcpSocket* socket)
        : QObject(&reader)
        , m_reader(reader)
        , m_socket(socket)
    {
        ++m_reader.m_connections;
        m_socket->setParent(this);
        // The network's own flow control holds back what the protocol has not reached yet.
        m_socket->setReadBufferSize(m_reader.FReadBufferSize);
        m_stall.setSingleShot(true);
        connect(&m_stall, &QTimer::timeout, this, [this] { drop(QStringLiteral("zaman aşımı")); });
        connect(m_socket, &QTcpSocket::readyRead, this, [this] { onReadyRead(); });
        connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
        onReadyRead();
    }

    ~TDataReaderSession() override
    {
        release();
        --m_reader.m_connections;
    }

private:
    enum State
    {
        Command,
        ModulName,
        Length,
        Data,
        PictureId
    };

    void onReadyRead()
    {
        if (m_dropped)
            return;
        m_buffer += m_socket->readAll();
        while (!m_dropped && process()) { }
        if (m_dropped)
            return;
        // Only a transfer under way can stall; a client may stay connected between transfers.
        if (m_state != Command || !m_buffer.isEmpty())
            m_stall.start(m_reader.FStallTimeout);
        else
            m_stall.stop();
    }

    // A line ended by LF (a CR before it is taken off); false while it is not all there.
    bool takeLine(QString& line)
    {
        const int end = m_buffer.indexOf('\n');
        if (end < 0) {
            if (m_buffer.size() > m_reader.FMaxLineLength)
                drop(QStringLiteral("satır çok uzun"));
            return false;
        }
        if (end > m_reader.FMaxLineLength) {
            drop(QStringLiteral("satır çok uzun"));
            return false;
        }
        QByteArray bytes = m_buffer.left(end);
        m_buffer.remove(0, end + 1);
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        line = QString::fromUtf8(bytes);
        return true;
    }

    bool takeInt64(qint64& value)
    {
        if (m_buffer.size() < 8)
            return false;
        value = qFromBigEndian<qint64>(m_buffer.constData());
        m_buffer.remove(0, 8);
        return true;
    }

    // One step of the protocol; false when it needs more bytes.
    bool process()
    {
        switch (m_state) {
        case Command: {
            QString command;
            if (!takeLine(command))
                return false;
            if (command.compare(QLatin1String("SENDSTART"), Qt::CaseInsensitive) == 0)
                run([this] { m_reader.clearTable(); });
            else if (command.compare(QLatin1String("SENDDATA"), Qt::CaseInsensitive) == 0)
                m_state = ModulName;
            else if (command.compare(QLatin1String("SENDFINISH"), Qt::CaseInsensitive) == 0)
                m_reader.FTimer->start();
            return true;
        }
        case ModulName:
            if (!takeLine(m_modul))
                return false;
            if (m_modul.size() > m_reader.FMaxModulLength) {
                drop(QStringLiteral("modül adı çok uzun"));
                return false;
            }
            m_state = Length;
            return true;
        case Length:
            if (!takeInt64(m_length))
                return false;
            if (m_length < 0 || m_length > m_reader.FMaxDataLength) {
                drop(QStringLiteral("geçersiz uzunluk %1").arg(m_length));
                return false;
            }
            if (m_reader.m_buffered + m_length > m_reader.FMaxBufferedLength) {
                drop(
                    QStringLiteral("bağlantıların bekleyen verisi %1 baytı aşacaktı").arg(m_reader.FMaxBufferedLength));
                return false;
            }
            m_reserved = m_length;
            m_reader.m_buffered += m_reserved;
            m_data.reserve(m_length);
            // An empty transfer stores nothing and gets no answer.
            m_state = m_length == 0 ? Command : Data;
            return true;
        case Data: {
            const qint64 want = m_length - m_data.size();
            const qint64 take = std::min<qint64>(want, m_buffer.size());
            m_data += m_buffer.left(take);
            m_buffer.remove(0, take);
            if (m_data.size() < m_length)
                return false;
            if (m_modul.compare(QLatin1String("PICTURE"), Qt::CaseInsensitive) == 0) {
                m_state = PictureId;
                return true;
            }
            finish(0);
            return true;
        }
        case PictureId: {
            qint64 id = 0;
            if (!takeInt64(id))
                return false;
            if (id < std::numeric_limits<qint32>::min() || id > std::numeric_limits<qint32>::max()) {
                drop(QStringLiteral("geçersiz stok numarası"));
                return false;
            }
            finish(int(id));
            return true;
        }
        }
        return false;
    }

    void finish(int stokID)
    {
        const QByteArray data = std::move(m_data);
        m_data = QByteArray();
        m_state = Command;
        // Only rows the apply step will unpack are judged and counted: the others are never read back.
        const bool applicable = TVZDataReader::IsKnownModule(m_modul);
        if (applicable && TVZDataReader::UnpacksBeyond(data, m_reader.FMaxUnpackedLength)) {
            drop(
                QStringLiteral("%1 verisi açıldığında %2 bayttan büyük").arg(m_modul).arg(m_reader.FMaxUnpackedLength));
            return;
        }
        if (applicable && m_reader.m_stored + data.size() > m_reader.FMaxStoredLength) {
            drop(QStringLiteral("uygulanmayı bekleyen veri %1 baytı aşacaktı").arg(m_reader.FMaxStoredLength));
            return;
        }
        const bool stored = run([&] { m_reader.store(m_modul, stokID, data); });
        release();
        if (!stored)
            return;
        if (applicable)
            m_reader.m_stored += data.size();
        m_socket->write(int64BigEndian(data.size()));
    }

    void release()
    {
        m_reader.m_buffered -= m_reserved;
        m_reserved = 0;
    }

    // A statement that fails ends the connection without an answer; the module logs why.
    template <class F> bool run(F f)
    {
        try {
            f();
            return true;
        } catch (const Error& e) {
            m_reader.log(e.Message());
            drop(e.Message());
            return false;
        }
    }

    void drop(const QString& reason)
    {
        if (m_dropped)
            return;
        m_dropped = true;
        m_stall.stop();
        release();
        m_data = QByteArray();
        m_buffer = QByteArray();
        m_reader.log(QStringLiteral("Veri alıcı bağlantıyı kapattı: ") + reason);
        m_socket->abort();
        deleteLater();
    }

    TVZDataReader& m_reader;
    QTcpSocket* m_socket;
    QTimer m_stall;
    QByteArray m_buffer;
    State m_state = Command;
    QString m_modul;
    qint64 m_length = 0;
    QByteArray m_data;
    qint64 m_reserved = 0;
    bool m_dropped = false;
};

TVZDataReader::TVZDataReader(QObject* owner)
    : QObject(owner)
    , FTimer(new QTimer(this))
    , FTCPServer(new QTcpServer(this))
{
    FTimer->setInterval(500);
    connect(FTimer, &QTimer::timeout, this, &TVZDataReader::ApplyStep);
    connect(FTCPServer, &QTcpServer::newConnection, this, &TVZDataReader::accept);
}

TVZDataReader::~TVZDataReader()
{
    // The connections count themselves off the reader, so they go while it is whole.
    const QObjectList kids = children();
    for (QObject* child : kids) {
        if (auto* session = dynamic_cast<TDataReaderSession*>(child))
            delete session;
    }
    if (FUniDM && !FTempTableName.isEmpty() && FUniDM->conn->Connected()) {
        // Firebird's table stays for every reader on the file: only this connection's rows go.
        const QString close = FBackOfficeKind == 45 ? QStringLiteral("DELETE FROM ") + FTempTableName
                                                    : tableBuilder(FBackOfficeKind)->DropTableText();
        try {
            FUniDM->ExecQuery(close, false);
        } catch (const Error& e) {
            log(e.Message());
        }
    }
    delete FTCPServer;
    FTCPServer = nullptr;
}

void TVZDataReader::Start(int Port)
{
    if (!FUniDM)
        throw Error(QStringLiteral("Veri alıcısının veritabanı modülü yok."));
    std::unique_ptr<TBaseTable> builder = tableBuilder(FBackOfficeKind);
    FTempTableName = builder->FullTableName();
    if (FBackOfficeKind != 45) {
        FUniDM->ExecQuery(builder->GetTextStr(), false);
        clearTable();
    } else {
        // The global temporary table made once with the database: another reader on the file may be using
        // it right now, so nothing is created or dropped here.
        try {
            clearTable();
        } catch (const Error& e) {
            throw Error(QStringLiteral("Veri alıcısının tablosu (") + FTempTableName
                + QStringLiteral(") kullanılamıyor. Programı kapatıp yeniden açın; düzelmezse veritabanı yapısını "
                                 "kontrol ettirin.\r\n")
                + e.Message());
        }
    }

    const QHostAddress address(FBindAddress);
    if (address.isNull())
        throw Error(QStringLiteral("Veri alıcısının adresi geçersiz: %1").arg(FBindAddress));
    if (Port < 0 || Port > 65535 || !FTCPServer->listen(address, quint16(Port)))
        throw Error(QStringLiteral("Veri alıcısı %1:%2 adresini dinleyemedi: %3")
                        .arg(FBindAddress)
                        .arg(Port)
                        .arg(FTCPServer->errorString()));
}

quint16 TVZDataReader::ServerPort() const
{
    return FTCPServer->serverPort();
}

bool TVZDataReader::IsKnownModule(const QString& ModulID)
{
    for (const char* name : kKnownModules) {
        if (ModulID.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void TVZDataReader::ApplyModule(const QString&, const QByteArray&, int) { }

namespace {

enum class Inflated
{
    Whole,
    Broken,
    TooLarge
};

// Inflates into `out`, or only counts the bytes when `out` is null, and stops as soon as the output
// would pass `limit`: a bomb costs at most `limit` bytes of work and no memory beyond one chunk.
Inflated inflateBounded(const QByteArray& packed, qint64 limit, QByteArray* out)
{
    z_stream zs {};
    if (inflateInit(&zs) != Z_OK)
        throw Error(QStringLiteral("Sıkıştırma kütüphanesi başlatılamadı."));
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
    zs.avail_in = uInt(packed.size());
    qint64 total = 0;
    char chunk[64 * 1024];
    Inflated result = Inflated::Whole;
    for (;;) {
        zs.next_out = reinterpret_cast<Bytef*>(chunk);
        zs.avail_out = sizeof chunk;
        const int rc = inflate(&zs, Z_NO_FLUSH);
        const qint64 produced = qint64(sizeof chunk) - zs.avail_out;
        if (rc != Z_OK && rc != Z_STREAM_END) {
            result = Inflated::Broken;
            break;
        }
        if (total + produced > limit) {
            result = Inflated::TooLarge;
            break;
        }
        total += produced;
        if (out)
            out->append(chunk, produced);
        if (rc == Z_STREAM_END)
            break;
        if (produced == 0 && zs.avail_in == 0) {
            result = Inflated::Broken;
            break;
        }
    }
    inflateEnd(&zs);
    return result;
}

} // namespace

QByteArray TVZDataReader::Unpack(const QByteArray& packed, qint64 limit)
{
    QByteArray out;
    switch (inflateBounded(packed, limit, &out)) {
    case Inflated::Whole:
        return out;
    case Inflated::TooLarge:
        throw Error(QStringLiteral("Modül verisi açılamadı: %1 bayttan büyük.").arg(limit));
    case Inflated::Broken:
        break;
    }
    throw Error(QStringLiteral("Modül verisi açılamadı: sıkıştırılmış veri bozuk veya eksik."));
}

bool TVZDataReader::UnpacksBeyond(const QByteArray& packed, qint64 limit)
{
    return inflateBounded(packed, limit, nullptr) == Inflated::TooLarge;
}

void TVZDataReader::accept()
{
    while (QTcpSocket* socket = FTCPServer->nextPendingConnection()) {
        if (m_connections >= FMaxConnections) {
            log(QStringLiteral("Veri alıcı bağlantıyı kapattı: aynı anda en çok %1 bağlantı").arg(FMaxConnections));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        new TDataReaderSession(*this, socket);
    }
}

void TVZDataReader::clearTable()
{
    FUniDM->ExecQuery(QStringLiteral("DELETE FROM ") + FTempTableName, false);
    m_stored = 0;
}

void TVZDataReader::store(const QString& ModulID, int StokID, const QByteArray& Data)
{
    QMutexLocker lock(&FUniDM->connectionLock());
    db::Connection& conn = *FUniDM->conn;
    std::unique_ptr<db::Query> q = FUniDM->CreateQ();
    q->SetSQL(QStringLiteral("INSERT INTO ") + FTempTableName
        + QStringLiteral("(MODULID, STOKID, DATA) VALUES(:MODULID, :STOKID, :DATA)"));
    q->SetParam(QStringLiteral("MODULID"), ModulID);
    q->SetParam(QStringLiteral("STOKID"), StokID);
    q->ParamByName(QStringLiteral("DATA")).SetAsBytes(Data);
    try {
        conn.StartTransaction();
        q->ExecSQL();
        conn.Commit();
    } catch (const Error&) {
        if (conn.InTransaction())
            conn.Rollback();
        throw;
    }
}

QList<TVZDataReader::StoredRow> TVZDataReader::takeRows()
{
    QList<StoredRow> rows;
    QMutexLocker lock(&FUniDM->connectionLock());
    db::Connection& conn = *FUniDM->conn;
    std::unique_ptr<db::Query> q = FUniDM->CreateQ();
    // Rows are looked at as they are fetched: pictures and other names are never applied, so their data
    // is not kept, only removed with the rest. (The table's Turkish collation would turn "cari" into
    // "CARİ" in SQL, so the names are compared here.)
    q->SetRowSink([&rows](const QVector<QVariant>& row) {
        const QString modul = row.value(0).toString();
        if (IsKnownModule(modul))
            rows.append({ modul, row.value(1).toInt(), row.value(2).toByteArray() });
    });
    try {
        conn.StartTransaction();
        q->Open(QStringLiteral("SELECT MODULID, STOKID, DATA FROM ") + FTempTableName);
        q->Close();
        q->SetRowSink(nullptr);
        q->ExecSQL(QStringLiteral("DELETE FROM ") + FTempTableName);
        conn.Commit();
    } catch (const Error&) {
        if (conn.InTransaction())
            conn.Rollback();
        throw;
    }
    m_stored = 0;
    return rows;
}

void TVZDataReader::showMessage(const QString& message)
{
    if (OnShowMessage) {
        OnShowMessage(message);
        return;
    }
    QMessageBox box(FMainWindow ? FMainWindow : QApplication::activeWindow());
    box.setText(message);
    box.exec();
}

void TVZDataReader::log(const QString& message)
{
    if (!FUniDM)
        return;
    try {
        FUniDM->addLog(message);
    } catch (const Error&) {
        // A log that cannot be written must not stop the reader; the message is shown or dropped as before.
    }
}

void TVZDataReader::ApplyStep()
{
    FTimer->stop();
    // A message box below lets the event loop run: a finish that arrives meanwhile is served afterwards.
    if (m_applying) {
        m_applyAgain = true;
        return;
    }
    m_applying = true;
    m_applyAgain = false;
    // Every broken row goes to the log; only the first few stop the cashier with a box each.
    int errors = 0;
    auto report = [this, &errors](const QString& message) {
        log(message);
        if (++errors <= FMaxMessages)
            showMessage(message);
    };

    std::unique_ptr<QLabel> panel;
    if (QWidget* window = FMainWindow ? FMainWindow : QApplication::activeWindow()) {
        panel = std::make_unique<QLabel>(QStringLiteral("VERİ GÜNCELLEMESİ YAPILIYOR"), window);
        QFont font = panel->font();
        font.setPointSize(32);
        font.setBold(true);
        panel->setFont(font);
        panel->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
        panel->setAutoFillBackground(true);
        panel->setGeometry(window->rect());
        panel->setContentsMargins(0, std::max(0, (window->height() - panel->fontMetrics().height()) / 2), 0, 0);
        panel->show();
        panel->raise();
        panel->repaint();
    }

    QList<StoredRow> rows;
    try {
        rows = takeRows();
    } catch (const Error& e) {
        report(e.Message());
    }
    // The rows are out of the table already: each is applied or reported once, never again.
    for (const StoredRow& row : rows) {
        try {
            ApplyModule(row.modul, Unpack(row.data, FMaxUnpackedLength), row.stokID);
        } catch (const Error& e) {
            report(QStringLiteral("%1 verisi uygulanamadı: %2").arg(row.modul, e.Message()));
        }
    }
    if (errors > FMaxMessages)
        showMessage(QStringLiteral("%1 satır daha uygulanamadı; hepsi programın kayıt dosyasına yazıldı.")
                        .arg(errors - FMaxMessages));
    panel.reset();
    m_applying = false;
    if (m_applyAgain)
        FTimer->start();
}

} // namespace vz
