#pragma once

#include <QByteArray>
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
// is bounded, and a transfer that stalls is dropped.
class TVZDataReader : public QObject
{
    Q_OBJECT

public:
    explicit TVZDataReader(QObject* owner = nullptr);
    ~TVZDataReader() override;

    // Creates the temporary table (emptied) and listens on FBindAddress and `Port` (0: any free port).
    // FUniDM must be set. Raises vz::Error when the address cannot be taken.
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
    qint64 FMaxDataLength = 64 * 1024 * 1024; // compressed bytes of one "SENDDATA"
    qint64 FMaxUnpackedLength = 256 * 1024 * 1024; // what one row may inflate to
    int FStallTimeout = 10000; // ms without a byte inside a transfer before it is dropped
    // The window the apply step covers with its notice; the active window when not set.
    QWidget* FMainWindow = nullptr;
    // Shows the error of one row (a plain message box by default).
    std::function<void(const QString&)> OnShowMessage;

    // Inflates zlib data; raises vz::Error for broken data or more than `limit` bytes.
    static QByteArray Unpack(const QByteArray& packed, qint64 limit);

private:
    friend class TDataReaderSession;
    void ApplyStep();
    void accept();
    void store(const QString& ModulID, int StokID, const QByteArray& Data);
    void clearTable();
};

} // namespace vz
