#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QTcpServer;
class QTimer;
class QWidget;

namespace vz {

class TvzUniversalDataMod;

// The receiving side of a master-data push: a TCP server that takes zlib-compressed module data
// ("SENDSTART", "SENDDATA", "SENDFINISH"), keeps it in a temporary table of the module's database
// and, once the sender has finished, hands each row to the apply operation of its module.
//
// The server, its connections and every statement live on the thread that owns the module's
// connection (the user-interface thread), driven by its event loop. Every length a client sends
// is bounded, a transfer that stalls is dropped, and what all connections hold together is bounded
// too. Each stored row is applied or refused once and then removed.
class TVZDataReader : public QObject
{
    Q_OBJECT

public:
    explicit TVZDataReader(QObject* owner = nullptr);
    ~TVZDataReader() override;

    // Makes the temporary table ready, empty, and listens on FBindAddress and `Port` (0: any free port). On
    // Firebird the table is the global temporary table made once with the database and only this
    // connection's rows are emptied (another reader on the file keeps its own); on SQL Server it is the
    // connection's own "#" table, created here. FUniDM must be set. Raises vz::Error when the table cannot be
    // used or the address cannot be taken.
    void Start(int Port);
    // The port listened on after Start.
    quint16 ServerPort() const;

    // The module names that the apply step knows, compared without regard to letter case.
    static bool IsKnownModule(const QString& ModulID);
    // The apply operation of one module: does nothing in this version.
    virtual void ApplyModule(const QString& ModulID, const QByteArray& Data, int StokID);

    TvzUniversalDataMod* FUniDM = nullptr;
    QString FTempTableName;
    QTimer* FTimer = nullptr;
    QTcpServer* FTCPServer = nullptr;

    // Which table builder writes the temporary table: 45 (the small edition) Firebird, else SQL Server.
    int FBackOfficeKind = 0;
    QString FBindAddress = QStringLiteral("127.0.0.1");
    int FMaxLineLength = 256; // a command line, in bytes
    int FMaxModulLength = 64; // a module name, in characters (the width of MODULID)
    // One module's data as a frame brings it: compressed, and what it inflates to. A frame that would
    // inflate beyond the bound is refused whole when it arrives, before anything is stored; inflating
    // up to the bound is also what a zlib bomb costs the window's thread.
    qint64 FMaxDataLength = 64 * 1024 * 1024;
    qint64 FMaxUnpackedLength = 128 * 1024 * 1024;
    int FMaxConnections = 4; // clients at once; a further one is closed at once
    // Bytes of frames under way on all connections together; a frame that would go beyond it is refused.
    qint64 FMaxBufferedLength = 128 * 1024 * 1024;
    // Compressed bytes of applicable rows stored and not yet applied: the apply step holds them in memory.
    qint64 FMaxStoredLength = 256 * 1024 * 1024;
    qint64 FReadBufferSize = 1024 * 1024; // what one connection takes from the network ahead of the protocol
    int FStallTimeout = 10000; // ms without a byte inside a transfer before it is dropped
    int FMaxMessages = 10; // row errors one apply step shows one by one; the rest are counted in one more box
    // The window the apply step covers with its notice; the active window when not set.
    QWidget* FMainWindow = nullptr;
    // Shows the error of one row (a plain message box by default).
    std::function<void(const QString&)> OnShowMessage;

    // Inflates zlib data; raises vz::Error for broken data or more than `limit` bytes.
    static QByteArray Unpack(const QByteArray& packed, qint64 limit);
    // Whether the data would inflate to more than `limit` bytes; broken data is not judged here.
    static bool UnpacksBeyond(const QByteArray& packed, qint64 limit);

    // Connections open now, and the bytes their frames under way hold.
    int ConnectionCount() const { return m_connections; }
    qint64 BufferedLength() const { return m_buffered; }

private:
    friend class TDataReaderSession;
    struct StoredRow
    {
        QString modul;
        int stokID = 0;
        QByteArray data;
    };
    void ApplyStep();
    // Reads the rows the apply step knows and empties the table in one transaction.
    QList<StoredRow> takeRows();
    void showMessage(const QString& message);
    void log(const QString& message);
    void accept();
    void store(const QString& ModulID, int StokID, const QByteArray& Data);
    void clearTable();

    int m_connections = 0;
    qint64 m_buffered = 0;
    qint64 m_stored = 0;
    bool m_applying = false;
    bool m_applyAgain = false;
};

} // namespace vz
