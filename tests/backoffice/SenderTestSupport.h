#pragma once

#include "backoffice/VeskoraDataMod.h"
#include "support/TempFolder.h"

#include <QByteArray>
#include <QMutex>
#include <QVector>
#include <atomic>
#include <functional>
#include <thread>

// A program folder whose VESKORA.FDB is a copy of the small edition's document tables (built once
// per test binary from the schema catalogue), with a module connected to it.
struct SenderDb
{
    SenderDb();
    ~SenderDb();

    QString path() const { return folder.file(QStringLiteral("VESKORA.FDB")); }
    // One statement on the module's connection.
    void exec(const QString& sql);
    QVariant value(const QString& sql);
    // A document of kind `code` with KARTNO `kartNo` and one line per (STOKID, BIRIMID).
    void addDocument(const QString& code, int kartNo, const QList<QPair<int, int>>& lines);
    int entegre(const QString& code, int kartNo);

    TempFolder folder;
    vz::TvzVeskoraDataMod* dm = nullptr;
};

// What the peer does with one frame. The frame is the command line, the 8-byte length, the body
// and the 8-byte answer; `dropAt` counts bytes from the start of the frame: the peer closes the
// connection after reading (or, past the body, after answering) that many bytes.
struct PeerAction
{
    enum Kind
    {
        Echo,
        UnderReport,
        Drop,
        Silent,
        Twice // echoes the length twice, in one write
    };
    Kind kind = Echo;
    qint64 dropAt = 0;
};

struct PeerFrame
{
    QByteArray command;
    qint64 length = 0;
    QByteArray body;
    bool answered = false; // the whole answer, the length received, goes out
};

// The back-office server on 127.0.0.1 (an ephemeral port), on its own thread with plain sockets.
class Peer
{
public:
    using Policy = std::function<PeerAction(int frameIndex)>;

    explicit Peer(Policy policy = {});
    ~Peer();

    quint16 port() const { return m_port; }
    QVector<PeerFrame> frames() const;
    int connections() const { return m_connections; }
    int framesBegun() const { return m_begun; }

private:
    void serve();
    void handle(int fd);

    Policy m_policy;
    int m_listen = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop { false };
    std::atomic<int> m_connections { 0 };
    std::atomic<int> m_begun { 0 };
    mutable QMutex m_mutex;
    QVector<PeerFrame> m_frames;
    std::thread m_thread;
};
