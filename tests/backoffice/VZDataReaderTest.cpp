// The data reader on the small edition's embedded database, with a client on 127.0.0.1.
#include "backoffice/VZDataReader.h"
#include "backoffice/VeskoraDataMod.h"
#include "data/Error.h"
#include "data/SqlTrail.h"
#include "data/WorkingTables.h"
#include "data/db/Connection.h"
#include "support/FirebirdDb.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWidget>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <zlib.h>

using namespace vz;

namespace {

// Drives a TCP reader through raw protocol bytes and checks its answers, the rows it stores and
// what it hands to its apply step. Client, reader and timer share the test's thread, so waits have
// to pump events; a blocking wait would starve the reader. A frame goes from dataFrame through
// Client::send into UPDATETEMPTABLE and is answered with its payload length. SENDFINISH then leads
// to ApplyModule, which RecordingReader overrides to keep what arrives. The fixture builds table,
// connection and reader in that order and takes the reader down before its connection. Tests
// tighten the reader's public limits to reach an edge with small frames.
bool pumpUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Lengths, item ids and answers travel as eight bytes, highest first: be64(77) is seven zero bytes
// followed by 0x4D.
QByteArray be64(qint64 v)
{
    QByteArray b(8, '\0');
    qToBigEndian<qint64>(v, b.data());
    return b;
}

QByteArray packed(const QByteArray& plain)
{
    // compressBound gives the worst case, so the buffer is large enough even for data that does
    // not shrink. compress2 then overwrites size with the length really used, and the resize below
    // cuts the unused tail, which would otherwise be sent and counted as payload.
    uLongf size = compressBound(uLong(plain.size()));
    QByteArray out(int(size), '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(plain.constData()),
        uLong(plain.size()), Z_BEST_SPEED);
    out.resize(int(size));
    return out;
}

// The length covers the payload alone. What is passed as extra follows uncounted, which is how a
// PICTURE frame carries its item id: with payload "xyz" the length says 3, and eight more bytes
// come after it.
QByteArray dataFrame(const QByteArray& modul, const QByteArray& payload, const QByteArray& extra = QByteArray())
{
    return "SENDDATA\r\n" + modul + "\r\n" + be64(payload.size()) + payload + extra;
}

// One ApplyModule call as it looked at that moment. The notice has to be noted during the call,
// because its label is gone again once the rows are applied.
struct Applied
{
    QString modul;
    QByteArray data;
    int stokID;
    bool noticeShown;
};

// Takes the place of the real apply step, so a test sees the module name, the unpacked data and
// the item id without any business tables being changed.
class RecordingReader : public TVZDataReader
{
public:
    void ApplyModule(const QString& ModulID, const QByteArray& Data, int StokID) override
    {
        bool notice = false;
        // Without a main window there is nowhere to look, and the notice counts as not shown.
        if (FMainWindow) {
            for (QLabel* label : FMainWindow->findChildren<QLabel*>())
                notice = notice || (label->isVisible() && label->text() == "VERİ GÜNCELLEMESİ YAPILIYOR");
        }
        applied.append({ ModulID, Data, StokID, notice });
    }
    QList<Applied> applied;
};

// The sending side of the protocol. Its waits give up after a time limit instead of hanging, so a
// broken reader shows as a failed expectation.
class Client
{
public:
    explicit Client(quint16 port)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        pumpUntil([this] { return m_socket.state() == QAbstractSocket::ConnectedState; }, 3000);
    }
    // Returns once the bytes have left the socket's own buffer. That does not mean the reader has
    // handled them, so tests wait for an answer or pump events before they look at the table.
    void send(const QByteArray& bytes)
    {
        m_socket.write(bytes);
        pumpUntil([this] { return m_socket.bytesToWrite() == 0; }, 3000);
    }
    // The reader's next answer, or nothing when none comes within `ms`.
    std::optional<qint64> answer(int ms = 2000)
    {
        // Takes exactly one answer of eight bytes. Further answers stay buffered for the next
        // call, so several frames can be sent together and their answers counted one by one.
        if (!pumpUntil([this] { return m_socket.bytesAvailable() >= 8; }, ms))
            return std::nullopt;
        return qFromBigEndian<qint64>(m_socket.read(8).constData());
    }
    bool closedByReader(int ms = 2000)
    {
        return pumpUntil([this] { return m_socket.state() == QAbstractSocket::UnconnectedState; }, ms);
    }

private:
    QTcpSocket m_socket;
};

class DataReader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The table comes with the database, as the setup step makes it.
        workingtables::EnsureFirebird(fb.conn());
        folder.write(QStringLiteral("VESKORA.DAT"), "[DATABASE]\nSERVER=x\n");
        // The table must exist before Start, which throws when it is missing and does not create
        // it.
        dm = connect();
        reader = std::make_unique<RecordingReader>();
        reader->FUniDM = dm;
        reader->FBackOfficeKind = 45;
        reader->OnShowMessage = [this](const QString& m) { messages << m; };
        reader->Start(0);
    }

    // The reader clears its rows through dm while it is destroyed, so it has to go first; deleting
    // dm before it would leave the reader with a dangling pointer. Tests that have already reset
    // the reader pass through here unharmed.
    void TearDown() override
    {
        reader.reset();
        delete dm;
    }

    // Opens a further connection to the same database file at each call. The module has no owner,
    // so the caller deletes it, after the reader that uses it.
    TvzVeskoraDataMod* connect()
    {
        auto* module = TvzUniversalDataMod::Create<TvzVeskoraDataMod>(nullptr, folder.path());
        module->conn->SetParams(FirebirdDb::params(fb.path()));
        module->conn->Open();
        return module;
    }

    // Counts what dm's connection sees, which leaves out rows stored by a reader on another
    // connection. The default of -1 cannot be mistaken for a real count.
    int stored() { return dm->GetDBValue(QStringLiteral("SELECT COUNT(*) FROM UPDATETEMPTABLE"), -1).toInt(); }

    FirebirdDb fb;
    TempFolder folder;
    TvzVeskoraDataMod* dm = nullptr;
    std::unique_ptr<RecordingReader> reader;
    // The reader's callback appends here through the captured fixture, so the list must outlive
    // the reader.
    QStringList messages;
};

} // namespace

TEST_F(DataReader, GoodFramesAreStoredAnsweredAndAppliedAfterTheFinish)
{
    EXPECT_EQ(reader->FTCPServer->serverAddress(), QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(reader->FTempTableName, "UPDATETEMPTABLE");

    const QByteArray stok = packed("stok verisi");
    const QByteArray cari = packed(QByteArray(100000, 'c'));
    const QByteArray picture = packed("resim");
    Client client(reader->ServerPort());
    // HELLO is no command the reader knows. The STOK frame behind it is still answered, so an
    // unknown line is passed over without losing the place in the stream.
    client.send("SENDSTART\r\nHELLO\r\n" + dataFrame("STOK", stok));
    EXPECT_EQ(client.answer(), stok.size());
    EXPECT_FALSE(dm->conn->InTransaction()); // each row is committed as it arrives
    // Lower case, and a length of 0 that stores nothing and is not answered.
    client.send(dataFrame("CARI", QByteArray()) + "senddata\r\ncari\r\n" + be64(cari.size()));
    // The payload follows separately from its header, so the reader must be able to keep a frame
    // open between reads.
    client.send(cari.left(500));
    client.send(cari.mid(500));
    EXPECT_EQ(client.answer(), cari.size());
    client.send(dataFrame("PICTURE", picture, be64(77)));
    // The answer counts the picture's bytes only, not the eight bytes of the item id behind them.
    EXPECT_EQ(client.answer(), picture.size());
    // STOK, cari and PICTURE; the empty CARI frame left no row.
    EXPECT_EQ(stored(), 3);
    EXPECT_EQ(dm->GetDBValue(QStringLiteral("SELECT STOKID FROM UPDATETEMPTABLE WHERE MODULID = 'PICTURE'"), 0), 77);
    EXPECT_TRUE(reader->applied.isEmpty());

    QWidget window;
    window.resize(800, 600);
    window.show();
    reader->FMainWindow = &window;
    client.send("SENDFINISH\r\n");
    // Three rows are stored but two are applied, since the picture is not handed to ApplyModule.
    // The assertion also guards the indexing below.
    ASSERT_TRUE(pumpUntil([this] { return reader->applied.size() == 2; }, 3000))
        << messages.join("|").toStdString() << reader->applied.size();
    EXPECT_EQ(reader->applied[0].modul, "STOK");
    EXPECT_EQ(reader->applied[0].data, "stok verisi");
    EXPECT_EQ(reader->applied[0].stokID, 0);
    EXPECT_TRUE(reader->applied[0].noticeShown);
    // The name keeps the case in which it was sent, although the command itself was accepted in
    // lower case.
    EXPECT_EQ(reader->applied[1].modul, "cari");
    EXPECT_EQ(reader->applied[1].data, QByteArray(100000, 'c'));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(reader->FTimer->isActive());
    EXPECT_TRUE(window.findChildren<QLabel*>().isEmpty()); // the notice is gone
}

TEST_F(DataReader, SendStartEmptiesWhatAnUnfinishedTransferLeft)
{
    {
        Client first(reader->ServerPort());
        first.send(dataFrame("STOK", packed("a")));
        ASSERT_TRUE(first.answer());
        // Announces 50 bytes, sends 4 and then disconnects at the end of the scope, leaving one
        // whole row and one unfinished frame.
        first.send("SENDDATA\r\nBIRIM\r\n" + be64(50) + "half");
    }
    // The condition is never true, so this simply runs events for 100 ms and lets the reader
    // notice the disconnect.
    pumpUntil([] { return false; }, 100);
    EXPECT_EQ(stored(), 1);
    Client second(reader->ServerPort());
    second.send("SENDSTART\r\n" + dataFrame("DEPO", packed("d")));
    ASSERT_TRUE(second.answer());
    EXPECT_EQ(stored(), 1);
    // The count is 1 before and after, so only the name shows that the old STOK row was replaced
    // by the new one.
    EXPECT_EQ(dm->GetDBValue(QStringLiteral("SELECT MODULID FROM UPDATETEMPTABLE"), QString()), "DEPO");
}

TEST_F(DataReader, MalformedFramesEndTheConnectionAndStoreNothing)
{
    reader->FMaxDataLength = 1000;
    // A frame that breaks a limit is dropped at once; only a stalled one waits for the time-out.
    struct Case
    {
        const char* what;
        QByteArray bytes;
        bool stalls = false;
    };
    // The values sit just past a limit or stop short of an announced size: 1001 bytes against the
    // limit of 1000 set above, an item id of 2^40 that does not fit the int StokID, 40 of 100 data
    // bytes, 3 of 8 length bytes.
    const Case cases[] = {
        { "command line without end", QByteArray(300, 'A') },
        { "overlong command line", QByteArray(300, 'A') + "\r\n" },
        { "overlong module name", "SENDDATA\r\n" + QByteArray(65, 'M') + "\r\n" },
        { "negative length", "SENDDATA\r\nSTOK\r\n" + be64(-5) },
        { "length above the limit", "SENDDATA\r\nSTOK\r\n" + be64(1001) + QByteArray(1001, 'x') },
        { "item id out of range", dataFrame("PICTURE", "xyz", be64(qint64(1) << 40)) },
        { "stalled data", "SENDDATA\r\nSTOK\r\n" + be64(100) + QByteArray(40, 'x'), true },
        { "stalled length", "SENDDATA\r\nSTOK\r\n" + be64(100).left(3), true },
        { "stalled command", "SENDDA", true },
    };
    for (const Case& c : cases) {
        // closedByReader waits 2000 ms. With 60000 here, a frame that breaks a limit can pass only
        // if it is dropped for that reason, as the time-out would come far too late; the stalled
        // ones get 200 ms and close well within the wait.
        reader->FStallTimeout = c.stalls ? 200 : 60000;
        Client client(reader->ServerPort());
        client.send(c.bytes);
        EXPECT_TRUE(client.closedByReader()) << c.what;
        // Bytes received before a close can still be read, so this also catches an answer sent
        // just before the connection ended.
        EXPECT_FALSE(client.answer(50)) << c.what;
    }
    EXPECT_EQ(stored(), 0);

    // A client that rests between frames is not a stalled transfer.
    reader->FStallTimeout = 200;
    Client idle(reader->ServerPort());
    idle.send(dataFrame("KASA", packed("k")));
    EXPECT_TRUE(idle.answer());
    // The rest of 500 ms is longer than the stall time-out of 200 ms, yet the connection stays
    // because no frame is under way.
    EXPECT_FALSE(idle.closedByReader(500));
    idle.send(dataFrame("BANKA", packed("b")));
    EXPECT_TRUE(idle.answer());
    EXPECT_EQ(stored(), 2);
}

TEST_F(DataReader, ARowThatCannotBeStoredIsUndoneAndTheNextOneStored)
{
    // Makes the database itself reject the insert, so the failure comes after the frame has been
    // read in full and found well formed.
    dm->ExecQuery(QStringLiteral("ALTER TABLE UPDATETEMPTABLE ADD CONSTRAINT NO_BAD CHECK (MODULID <> 'BAD')"), false);
    {
        Client client(reader->ServerPort());
        client.send(dataFrame("BAD", packed("b")));
        EXPECT_TRUE(client.closedByReader());
        EXPECT_FALSE(client.answer(50));
    }
    // A transaction left open by the failed insert would carry over into the next row on this
    // shared connection.
    EXPECT_FALSE(dm->conn->InTransaction());
    Client next(reader->ServerPort());
    next.send(dataFrame("KASA", packed("k")));
    EXPECT_TRUE(next.answer());
    EXPECT_FALSE(dm->conn->InTransaction());
    EXPECT_EQ(stored(), 1);
}

TEST_F(DataReader, EachRowIsAppliedOrReportedOnceAndThenRemoved)
{
    Client client(reader->ServerPort());
    // BANKA is not zlib data at all and ENVANTER is cut off after five bytes. Both are still
    // answered and stored: data that cannot be unpacked comes to light in the apply step, not on
    // arrival.
    client.send("SENDSTART\r\n" + dataFrame("BANKA", "not zlib") + dataFrame("DOVIZ", packed("doviz"))
        + dataFrame("ENVANTER", packed("x").left(5)) + dataFrame("PICTURE", packed("resim"), be64(3)));
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(client.answer());
    client.send("SENDFINISH\r\n");
    // The second message alone is not enough to wait for; the timer must have stopped too, so that
    // the rows are gone before they are counted.
    ASSERT_TRUE(pumpUntil([this] { return messages.size() == 2 && !reader->FTimer->isActive(); }, 3000));
    // DOVIZ lies between the two broken rows and is applied all the same, so one bad row does not
    // end the pass.
    ASSERT_EQ(reader->applied.size(), 1);
    EXPECT_EQ(reader->applied[0].modul, "DOVIZ");
    EXPECT_EQ(reader->applied[0].data, "doviz");
    EXPECT_TRUE(messages[0].startsWith("BANKA")) << messages[0].toStdString();
    EXPECT_TRUE(messages[1].startsWith("ENVANTER")) << messages[1].toStdString();
    EXPECT_EQ(stored(), 0); // the picture, never applied, is gone too

    // A later finish finds nothing old: no row comes back and no error is shown again.
    client.send("SENDFINISH\r\n");
    // Leaves 800 ms for a late timer run to bring back a row or repeat a message.
    pumpUntil([] { return false; }, 800);
    EXPECT_EQ(messages.size(), 2);
    EXPECT_EQ(reader->applied.size(), 1);
    client.send(dataFrame("KASA", packed("kasa")) + "SENDFINISH\r\n");
    ASSERT_TRUE(pumpUntil([this] { return reader->applied.size() == 2; }, 3000));
    EXPECT_EQ(reader->applied[1].modul, "KASA");
    pumpUntil([] { return false; }, 800);
    EXPECT_EQ(reader->applied.size(), 2);
    EXPECT_EQ(messages.size(), 2);
}

TEST_F(DataReader, ManyBrokenRowsStopTheCashierAFewTimesOnly)
{
    // Eight broken rows with a limit of 3 give three messages of their own and a fourth that sums
    // up the remaining 8 - 3 = 5.
    reader->FMaxMessages = 3;
    Client client(reader->ServerPort());
    QByteArray frames;
    for (int i = 0; i < 8; ++i)
        frames += dataFrame("STOK", "broken " + QByteArray::number(i));
    client.send(frames);
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(client.answer());
    client.send("SENDFINISH\r\n");
    ASSERT_TRUE(pumpUntil([this] { return messages.size() == 4; }, 3000));
    // Keeps events running after the fourth message, so that a fifth would still be caught.
    pumpUntil([] { return false; }, 800);
    ASSERT_EQ(messages.size(), 4);
    EXPECT_TRUE(messages[3].startsWith("5 satır daha uygulanamadı")) << messages[3].toStdString();
    // Each of the eight is in the log once.
    const QString log = QString::fromUtf8(folder.read(QFileInfo(logFilePath(folder.path())).fileName()));
    EXPECT_EQ(log.count("STOK verisi uygulanamadı"), 8);
}

// A frame of a module the apply step unpacks is judged when it arrives: one that inflates beyond the bound
// (a zlib bomb) is neither answered nor stored, and costs the window's thread one bounded inflate.
TEST_F(DataReader, AFrameThatWouldInflateBeyondTheBoundIsRefusedWhole)
{
    // 300 MB of zeros packed to some 300 KB, as a bomb is made; the default bounds stay.
    QByteArray bomb;
    {
        // The zeroed structure makes zlib use its default allocators; deflateInit reads those
        // fields.
        z_stream zs {};
        deflateInit(&zs, Z_BEST_COMPRESSION);
        const QByteArray zeros(1024 * 1024, '\0');
        char out[64 * 1024];
        for (int i = 0; i < 300; ++i) {
            // zlib declares its input pointer without const but does not write through it. The
            // same megabyte of zeros is fed in again at each round.
            zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
            zs.avail_in = uInt(zeros.size());
            // Only the last of the 300 rounds finishes the stream. Ending it earlier would leave a
            // bomb that inflates to less than intended.
            const int flush = i == 299 ? Z_FINISH : Z_NO_FLUSH;
            // A completely filled output buffer may mean that more output is pending, so deflate
            // runs again until it leaves room. Only the bytes really written are appended.
            do {
                zs.next_out = reinterpret_cast<Bytef*>(out);
                zs.avail_out = sizeof out;
                deflate(&zs, flush);
                bomb.append(out, int(sizeof out - zs.avail_out));
            } while (zs.avail_out == 0);
        }
        deflateEnd(&zs);
    }
    ASSERT_LT(bomb.size(), 400 * 1024);
    // Makes sure the bomb really exceeds the default bound; otherwise the refusals below would
    // have some other cause.
    ASSERT_TRUE(TVZDataReader::UnpacksBeyond(bomb, reader->FMaxUnpackedLength));

    QElapsedTimer took;
    took.start();
    // Each refusal closes the connection, so each round needs a new client. The repetition also
    // shows that refused frames leave no buffered bytes behind.
    for (int i = 0; i < 4; ++i) {
        Client client(reader->ServerPort());
        client.send("SENDDATA\r\nSTOK\r\n" + be64(bomb.size()) + bomb);
        EXPECT_TRUE(client.closedByReader(10000));
        EXPECT_FALSE(client.answer(50));
    }
    // The time is printed and not checked, since it depends on the machine.
    std::printf("four bomb frames refused in %lld ms\n", took.elapsed());
    EXPECT_EQ(stored(), 0);
    EXPECT_EQ(reader->BufferedLength(), 0);

    // Pictures are never unpacked, so they are not judged; a frame within the bound is answered.
    Client client(reader->ServerPort());
    // The very same bytes pass as a picture, which shows that the refusals above were about the
    // unpacked size and not the packed one.
    client.send(dataFrame("PICTURE", bomb, be64(1)) + dataFrame("STOK", packed(QByteArray(1000000, 's'))));
    EXPECT_EQ(client.answer(), bomb.size());
    EXPECT_TRUE(client.answer());
    took.restart();
    client.send("SENDFINISH\r\n");
    ASSERT_TRUE(pumpUntil([this] { return reader->applied.size() == 1; }, 5000));
    EXPECT_TRUE(messages.isEmpty());
    // The picture was not applied, but the finish removes its row as well.
    EXPECT_EQ(stored(), 0);

    // With a small bound the edge is exact: the bound itself passes, one byte more does not.
    reader->FMaxUnpackedLength = 1000;
    Client edge(reader->ServerPort());
    edge.send(dataFrame("CARI", packed(QByteArray(1000, 'c'))));
    EXPECT_TRUE(edge.answer());
    edge.send(dataFrame("CARI", packed(QByteArray(1001, 'c'))));
    EXPECT_TRUE(edge.closedByReader());
    EXPECT_EQ(stored(), 1);
}

TEST_F(DataReader, ConnectionsAndTheBytesTheyHoldAreBoundedTogether)
{
    reader->FMaxConnections = 2;
    reader->FMaxBufferedLength = 1000;
    {
        Client first(reader->ServerPort());
        Client second(reader->ServerPort());
        // The third client is closed by the reader, while the two that came earlier keep their
        // places.
        Client third(reader->ServerPort());
        EXPECT_TRUE(third.closedByReader());
        EXPECT_FALSE(first.closedByReader(100));
        EXPECT_EQ(reader->ConnectionCount(), 2);

        // Two frames under way may not hold more than the bound together: the one that would pass it goes.
        first.send("SENDDATA\r\nSTOK\r\n" + be64(600) + QByteArray(100, 'x'));
        // Only 100 of the 600 bytes have been sent, yet all 600 count: a frame takes up its
        // announced length as soon as the length is known.
        pumpUntil([this] { return reader->BufferedLength() == 600; }, 2000);
        EXPECT_EQ(reader->BufferedLength(), 600);
        second.send("SENDDATA\r\nBIRIM\r\n" + be64(500));
        // 600 + 500 = 1100 would pass the bound of 1000. The second is dropped on its length
        // alone, before any payload, and the first frame's share is untouched.
        EXPECT_TRUE(second.closedByReader());
        EXPECT_EQ(reader->BufferedLength(), 600);
        first.send(QByteArray(500, 'x'));
        EXPECT_EQ(first.answer(), 600);
        EXPECT_EQ(reader->BufferedLength(), 0);
        Client fourth(reader->ServerPort()); // the second's place is free again
        // 900 bytes fit only because the first frame gave back its 600 when it was completed.
        fourth.send("SENDDATA\r\nBIRIM\r\n" + be64(900) + QByteArray(900, 'b'));
        EXPECT_EQ(fourth.answer(), 900);
    }
    // A frame cut off by its client gives its bytes back.
    ASSERT_TRUE(pumpUntil([this] { return reader->ConnectionCount() == 0; }, 3000));
    {
        Client cut(reader->ServerPort());
        cut.send("SENDDATA\r\nSTOK\r\n" + be64(800) + QByteArray(10, 'x'));
        pumpUntil([this] { return reader->BufferedLength() == 800; }, 2000);
        EXPECT_EQ(reader->BufferedLength(), 800);
    }
    ASSERT_TRUE(pumpUntil([this] { return reader->ConnectionCount() == 0; }, 3000));
    EXPECT_EQ(reader->BufferedLength(), 0);
    // The frames of 600 and 900 bytes were stored; the refused one and the one cut off were not.
    EXPECT_EQ(stored(), 2);
}

TEST_F(DataReader, RowsWaitingToBeAppliedAreBoundedUntilTheApplyStepTakesThem)
{
    reader->FMaxStoredLength = 100;
    Client client(reader->ServerPort());
    const QByteArray sixty(60, 'x');
    // The pictures' 120 bytes would already exceed the limit of 100 if they counted. STOK brings
    // the counted total to 60, and BIRIM below would make it 120.
    client.send(dataFrame("PICTURE", sixty, be64(1)) + dataFrame("PICTURE", sixty, be64(2)) + dataFrame("STOK", sixty));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(client.answer(), 60); // pictures are never read back and do not count
    client.send(dataFrame("BIRIM", sixty));
    EXPECT_TRUE(client.closedByReader());
    EXPECT_EQ(stored(), 3);

    Client next(reader->ServerPort());
    // The finish comes over another connection than the rows did, so waiting rows belong to the
    // reader and not to the client that sent them.
    next.send("SENDFINISH\r\n");
    // The one message is for STOK, whose sixty letters are not zlib data. Once the pass is over
    // its 60 bytes no longer count, and BIRIM fits.
    ASSERT_TRUE(pumpUntil([this] { return messages.size() == 1 && !reader->FTimer->isActive(); }, 3000));
    next.send(dataFrame("BIRIM", sixty));
    EXPECT_EQ(next.answer(), 60);
    // BIRIM's 60 bytes are still waiting here, so CARI fits only because SENDSTART clears both the
    // rows and their total.
    next.send("SENDSTART\r\n" + dataFrame("CARI", sixty));
    EXPECT_EQ(next.answer(), 60);
    EXPECT_EQ(stored(), 1);
}

TEST_F(DataReader, DestructionEmptiesItsRowsAndABadAddressIsRefused)
{
    Client client(reader->ServerPort());
    client.send(dataFrame("STOK", packed("s")));
    ASSERT_TRUE(client.answer());
    reader.reset();
    EXPECT_TRUE(client.closedByReader());
    // The table made with the database stays for every reader on the file.
    EXPECT_TRUE(dm->conn->GetTableNames(false).contains(QStringLiteral("UPDATETEMPTABLE")));
    // dm outlives the reader, so its connection can still be asked what the destructor left
    // behind.
    EXPECT_EQ(stored(), 0);

    RecordingReader other;
    other.FUniDM = dm;
    other.FBackOfficeKind = 45;
    other.FBindAddress = QStringLiteral("not an address");
    EXPECT_THROW(other.Start(0), Error);
}

// Two readers on one file (two programs, each with its connection): each keeps, applies and clears only its
// own rows, and one that starts or ends changes nothing for the other.
TEST_F(DataReader, TwoReadersOnOneFileEachApplyTheirOwnRows)
{
    Client first(reader->ServerPort());
    first.send("SENDSTART\r\n" + dataFrame("STOK", packed("birinci")));
    ASSERT_EQ(first.answer(), packed("birinci").size());

    TvzVeskoraDataMod* otherDm = connect();
    auto other = std::make_unique<RecordingReader>();
    other->FUniDM = otherDm;
    other->FBackOfficeKind = 45;
    other->OnShowMessage = [this](const QString& m) { messages << m; };
    ASSERT_NO_THROW(other->Start(0));
    Client second(other->ServerPort());
    // This SENDSTART empties the table for the second reader only; the first reader's STOK row is
    // still counted below.
    second.send("SENDSTART\r\n" + dataFrame("CARI", packed("ikinci")) + dataFrame("DEPO", packed("depo")));
    ASSERT_TRUE(second.answer());
    ASSERT_TRUE(second.answer());
    EXPECT_EQ(stored(), 1);
    EXPECT_EQ(otherDm->GetDBValue(QStringLiteral("SELECT COUNT(*) FROM UPDATETEMPTABLE"), -1).toInt(), 2);

    second.send("SENDFINISH\r\n");
    ASSERT_TRUE(pumpUntil([&] { return other->applied.size() == 2 && !other->FTimer->isActive(); }, 5000))
        << messages.join("|").toStdString();
    EXPECT_EQ(other->applied[0].modul, "CARI");
    EXPECT_EQ(other->applied[0].data, "ikinci");
    EXPECT_EQ(other->applied[1].modul, "DEPO");
    // Same order as in TearDown: the reader goes before the connection it clears its rows through.
    other.reset();
    delete otherDm;

    first.send(dataFrame("BIRIM", packed("birim")) + "SENDFINISH\r\n");
    ASSERT_EQ(first.answer(), packed("birim").size());
    ASSERT_TRUE(pumpUntil([this] { return reader->applied.size() == 2 && !reader->FTimer->isActive(); }, 5000))
        << messages.join("|").toStdString();
    // STOK was stored before the other reader started, finished and ended, and it is still here to
    // be applied, ahead of the later BIRIM.
    EXPECT_EQ(reader->applied[0].modul, "STOK");
    EXPECT_EQ(reader->applied[0].data, "birinci");
    EXPECT_EQ(reader->applied[1].modul, "BIRIM");
    EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
    EXPECT_EQ(stored(), 0);
}

// A database made before the table came with it: the reader says what to do and makes no table itself.
TEST_F(DataReader, WithoutItsTableTheReaderSaysWhatToDo)
{
    // The fixture's reader has to let go of the table before it can be dropped.
    reader.reset();
    dm->ExecQuery(QStringLiteral("DROP TABLE UPDATETEMPTABLE"), false);
    RecordingReader other;
    other.FUniDM = dm;
    other.FBackOfficeKind = 45;
    try {
        other.Start(0);
        // Reached only when Start does not throw; without this line the test would pass silently
        // in that case.
        ADD_FAILURE() << "started without its table";
    } catch (const Error& e) {
        EXPECT_TRUE(e.Message().startsWith(
            QStringLiteral("Veri alıcısının tablosu (UPDATETEMPTABLE) kullanılamıyor. Programı kapatıp yeniden açın")))
            << e.Message().toStdString();
    }
    // The failed start must not have created the table on its way out.
    EXPECT_FALSE(dm->conn->GetTableNames(false).contains(QStringLiteral("UPDATETEMPTABLE")));
}
