// The sender against a back-office server on 127.0.0.1, on a copy of the small edition's document tables.
#include "SenderTestSupport.h"

#include "backoffice/DocumentStreams.h"
#include "backoffice/VZSender.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/Win1254.h"
#include "data/db/Connection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QSet>
#include <QTcpServer>
#include <gtest/gtest.h>

#include <QScopeGuard>

#include <arpa/inet.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace vz;
using namespace vz::stream;

namespace {

const QString kSatFat = QStringLiteral("SATFAT");

class Sender : public ::testing::Test
{
protected:
    void SetUp() override { makeSender(0); }

    void makeSender(quint16 port)
    {
        settings = std::make_unique<TIniReaderWriter>(db.folder.file(QStringLiteral("VESKORA.DAT")));
        sender = std::make_unique<TVZSender>(settings.get(), db.folder.path());
        sender->SetVZSendUniDM(db.dm);
        sender->FIP = QStringLiteral("127.0.0.1");
        sender->FPort = port;
        sender->FAnswerPause = 0;
        sender->FConnectTimeout = 2000;
        sender->FReadTimeout = 2000;
    }

    QByteArray errorFile() const { return db.folder.read(QStringLiteral("VESKORA.ERR")); }

    SenderDb db;
    std::unique_ptr<TIniReaderWriter> settings;
    std::unique_ptr<TVZSender> sender;
};

// Runs this thread's events until `done` or the time is up.
bool pumpUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

} // namespace

TEST_F(Sender, SettingsGiveThePeerAndOnePortServesBothReaders)
{
    EXPECT_EQ(sender->FIP, "127.0.0.1");
    // SetUp's own sender read the file without the section.
    TVZSender defaults(settings.get(), db.folder.path());
    EXPECT_EQ(defaults.FPort, 4288);
    EXPECT_EQ(VZSender, &defaults);

    db.folder.write(QStringLiteral("VESKORA.DAT"), "[REMOTESERVER]\nip=10.1.2.3\nPORT=1433\n");
    TVZSender fromFile(settings.get(), db.folder.path());
    EXPECT_EQ(fromFile.FIP, "10.1.2.3");
    EXPECT_EQ(fromFile.FPort, 1433);
}

TEST_F(Sender, DocumentsAreSentInOneConnectionAndFlagged)
{
    db.addDocument(kSatFat, 1, { { 11, 21 } });
    db.addDocument(kSatFat, 2, { { 12, 22 }, { 13, 23 } });
    db.addDocument(kSatFat, 3, { { 14, 24 } });
    db.addDocument(kSatFat, 4, { { -3, 25 } }); // an item that exists only on this till
    db.addDocument(kSatFat, 5, {}); // a header whose lines are not there
    db.addDocument(QStringLiteral("ALFAT"), 6, { { 15, 26 } }); // another kind waits for its own step
    db.exec(QStringLiteral("INSERT INTO TBLBIRIMLEREX (KARTNO, STOKID, BIRIMADI) VALUES (22, 12, 'KOLI')"));

    Peer peer;
    sender->FPort = peer.port();
    sender->SendFatura(ftSatis);

    const QVector<PeerFrame> frames = peer.frames();
    EXPECT_EQ(peer.connections(), 1);
    ASSERT_EQ(frames.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const PeerFrame& f = frames[i];
        EXPECT_EQ(f.command, "READSATFAT");
        EXPECT_EQ(f.length, f.body.size());
        const std::optional<FaturaStream> doc = readFaturaStream(f.body);
        ASSERT_TRUE(doc);
        const int kartNo = i + 1;
        EXPECT_EQ(doc->Baslik.KARTNO, kartNo);
        EXPECT_EQ(doc->Baslik.BELGENO, QStringLiteral("B%1").arg(kartNo));
        EXPECT_EQ(doc->Baslik.ACIKLAMA, QStringLiteral("Açıklama %1").arg(kartNo));
        EXPECT_DOUBLE_EQ(doc->Baslik.TUTARI, kartNo + 0.5);
        EXPECT_EQ(doc->Baslik.DEPOID, 3);
        EXPECT_EQ(doc->Baslik.TARIH, DateTimeToDays(QDateTime(QDate(2026, 12, 17), QTime(10, 30))));
        EXPECT_EQ(doc->Hareketler.size(), kartNo == 2 ? 2 : 1);
        EXPECT_EQ(f.length, 5320 + 4536 * doc->Hareketler.size());
        const TFaturaHareket& line = doc->Hareketler.first();
        EXPECT_EQ(line.FATURAID, kartNo);
        EXPECT_EQ(line.STOKID, (QList<int> { 11, 12, 14 }).at(i));
        EXPECT_EQ(line.KDV, 18);
        EXPECT_DOUBLE_EQ(line.FIYATI, 12.25);
        EXPECT_EQ(line.ACIKLAMA, "Şeker");
        EXPECT_EQ(db.entegre(kSatFat, kartNo), 1);
    }
    EXPECT_EQ(db.entegre(kSatFat, 4), 0);
    EXPECT_EQ(db.entegre(kSatFat, 5), 0);
    EXPECT_EQ(db.entegre(QStringLiteral("ALFAT"), 6), 0);
    EXPECT_TRUE(errorFile().isEmpty());

    // The item gets its real card, the lines arrive: both go in the next cycle; the others are not sent again.
    db.exec(QStringLiteral("UPDATE TBLSATFATHAREKET SET STOKID = 16 WHERE FATURAID = 4"));
    db.exec(QStringLiteral("INSERT INTO TBLSATFATHAREKET (FATURAID, STOKID, BIRIMID) VALUES (5, 17, 27)"));
    sender->SendFatura(ftSatis);
    sender->SendFatura(ftAlis);
    const QVector<PeerFrame> later = peer.frames();
    ASSERT_EQ(later.size(), 6);
    EXPECT_EQ(readFaturaStream(later[3].body)->Baslik.KARTNO, 4);
    EXPECT_EQ(readFaturaStream(later[4].body)->Baslik.KARTNO, 5);
    EXPECT_EQ(later[5].command, "READALFAT");
    EXPECT_EQ(db.entegre(kSatFat, 4), 1);
    EXPECT_EQ(db.entegre(kSatFat, 5), 1);
    EXPECT_EQ(db.entegre(QStringLiteral("ALFAT"), 6), 1);
}

TEST_F(Sender, CollectionGoesWithItsDetailsAndCards)
{
    db.exec(QStringLiteral("INSERT INTO TBLCARIGIRIS (KARTNO, BELGENO, CARIID, TUTARI, ENTEGRE, TARIH) "
                           "VALUES (40, 'T40', 9, 300, 0, '2026-12-17')"));
    db.exec(QStringLiteral("INSERT INTO TBLCARIGIRISDETAY (BASLIKID, ISLEM, TUTAR, SIRANO) VALUES (40, 0, 100, 1)"));
    db.exec(QStringLiteral("INSERT INTO TBLCARIGIRISDETAY (BASLIKID, ISLEM, TUTAR, SIRANO) VALUES (40, 3, 120, 2)"));
    db.exec(QStringLiteral("INSERT INTO TBLCARIGIRISDETAY (BASLIKID, ISLEM, TUTAR, SIRANO) VALUES (40, 3, 80, 3)"));
    db.exec(QStringLiteral("INSERT INTO TBLVISAGIRIS (BASLIKID, BANKA, TUTARI, KARTADI) VALUES (40, 2, 120, 'A')"));
    db.exec(QStringLiteral("INSERT INTO TBLVISAGIRIS (BASLIKID, BANKA, TUTARI, KARTADI) VALUES (40, 5, 80, 'B')"));
    // A collection header without details is not sent.
    db.exec(QStringLiteral("INSERT INTO TBLCARIGIRIS (KARTNO, BELGENO, ENTEGRE) VALUES (41, 'T41', 0)"));

    Peer peer;
    sender->FPort = peer.port();
    sender->SendCariGiris();

    const QVector<PeerFrame> frames = peer.frames();
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames[0].command, "READCARIGIRIS");
    EXPECT_EQ(frames[0].length, 4184 + 3 * 1080 + 2 * 3128);
    const std::optional<CariGirisStream> c = readCariGirisStream(frames[0].body);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Baslik.HAREKETSAYISI, 3);
    EXPECT_EQ(c->Baslik.BELGENO, "T40");
    ASSERT_EQ(c->Visalar.size(), 2);
    EXPECT_EQ(c->Visalar[1].BANKA, 5);
    EXPECT_EQ(c->Visalar[1].KARTADI, "B");
    EXPECT_EQ(db.value(QStringLiteral("SELECT ENTEGRE FROM TBLCARIGIRIS WHERE KARTNO = 40")).toInt(), 1);
    EXPECT_EQ(db.value(QStringLiteral("SELECT ENTEGRE FROM TBLCARIGIRIS WHERE KARTNO = 41")).toInt(), 0);
}

TEST_F(Sender, UnconfirmedLengthsLeaveTheDocumentUnsent)
{
    db.addDocument(kSatFat, 1, { { 11, 21 } });
    db.addDocument(kSatFat, 2, { { 12, 22 } });
    // The first answer comes one byte short; the connection goes on with the next document.
    Peer peer([](int i) { return PeerAction { i == 0 ? PeerAction::UnderReport : PeerAction::Echo, 0 }; });
    sender->FPort = peer.port();
    sender->SendFatura(ftSatis);
    EXPECT_EQ(peer.frames().size(), 2);
    EXPECT_EQ(db.entegre(kSatFat, 1), 0);
    EXPECT_EQ(db.entegre(kSatFat, 2), 1);
    EXPECT_TRUE(errorFile().isEmpty());
}

TEST_F(Sender, ASecondAnswerNeverConfirmsTheNextDocument)
{
    for (int k = 1; k <= 3; ++k)
        db.addDocument(kSatFat, k, { { 10 + k, 20 + k } });
    // The first document is answered twice; the second, of the same length, is never confirmed.
    Peer peer([](int i) {
        return PeerAction { i == 0 ? PeerAction::Twice : (i == 1 ? PeerAction::UnderReport : PeerAction::Echo), 0 };
    });
    sender->FPort = peer.port();
    sender->SendFatura(ftSatis);
    ASSERT_EQ(peer.frames().size(), 3);
    EXPECT_EQ(peer.frames().at(0).length, peer.frames().at(1).length);
    EXPECT_EQ(db.entegre(kSatFat, 1), 1);
    EXPECT_EQ(db.entegre(kSatFat, 2), 0);
    EXPECT_EQ(db.entegre(kSatFat, 3), 1);
    // The confused exchange cost a new connection, not a document.
    EXPECT_EQ(peer.connections(), 2);
}

TEST_F(Sender, APeerThatDropsMidStreamGetsTheRestNextCycle)
{
    for (int k = 1; k <= 3; ++k)
        db.addDocument(kSatFat, k, { { 10 + k, 20 + k } });
    // The second frame is cut in its body.
    Peer peer([](int i) { return i == 1 ? PeerAction { PeerAction::Drop, 3000 } : PeerAction {}; });
    sender->FPort = peer.port();
    // The small edition's connection does not commit by itself: the sender's own connection must.
    std::unique_ptr<TvzVeskoraDataMod> manual(
        TvzUniversalDataMod::Create<TvzVeskoraDataMod>(nullptr, db.folder.path()));
    manual->conn->SetParams(db.dm->conn->Params() + QStringList { QStringLiteral("AUTOCOMMIT=FALSE") });
    sender->SetVZSendUniDM(manual.get());
    sender->SendFatura(ftSatis);
    EXPECT_EQ(db.entegre(kSatFat, 1), 1);
    EXPECT_EQ(db.entegre(kSatFat, 2), 0);
    EXPECT_EQ(db.entegre(kSatFat, 3), 0);
    EXPECT_TRUE(errorFile().contains(encodeWindows1254(QStringLiteral("bağlantı koptu"))));

    sender->SendFatura(ftSatis);
    EXPECT_EQ(peer.connections(), 2);
    EXPECT_EQ(db.entegre(kSatFat, 2), 1);
    EXPECT_EQ(db.entegre(kSatFat, 3), 1);
    EXPECT_EQ(db.value(QStringLiteral("SELECT COUNT(*) FROM FLAGLOG")).toInt(), 3);
}

TEST_F(Sender, NoServerListeningEndsTheStepQuietly)
{
    QTcpServer closed; // a port that was just free: nobody listens there now
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    db.addDocument(kSatFat, 1, { { 11, 21 } });
    sender->FPort = port;
    sender->SendFatura(ftSatis);
    sender->SendCariGiris();
    EXPECT_EQ(db.entegre(kSatFat, 1), 0);
    EXPECT_FALSE(QFile::exists(db.folder.file(QStringLiteral("VESKORA.ERR"))));
}

TEST_F(Sender, ASilentPeerTimesOut)
{
    db.addDocument(kSatFat, 1, { { 11, 21 } });
    db.addDocument(kSatFat, 2, { { 12, 22 } });
    Peer peer([](int) { return PeerAction { PeerAction::Silent, 0 }; });
    sender->FPort = peer.port();
    sender->FReadTimeout = 300;
    QElapsedTimer t;
    t.start();
    sender->SendFatura(ftSatis);
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_EQ(peer.frames().size(), 1); // nothing more goes over a connection that is out of step
    EXPECT_EQ(db.entegre(kSatFat, 1), 0);
    EXPECT_TRUE(errorFile().contains(encodeWindows1254(QStringLiteral("zaman aşımı"))));
}

TEST_F(Sender, AServerThatNeverAcceptsTimesOutTheConnect)
{
    // A listening socket with a full accept queue: the next SYN is not answered, so a connect hangs.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    std::vector<int> fillers;
    bool stuck = false;
    for (int i = 0; i < 8 && !stuck; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        fillers.push_back(fd);
        pollfd p { fd, POLLOUT, 0 };
        stuck = ::poll(&p, 1, 200) == 0;
    }
    const auto cleanup = qScopeGuard([&] {
        for (int fd : fillers)
            ::close(fd);
        ::close(listener);
    });
    if (!stuck)
        GTEST_SKIP() << "the system answers every connect";

    db.addDocument(kSatFat, 1, { { 11, 21 } });
    sender->FPort = ntohs(addr.sin_port);
    sender->FConnectTimeout = 300;
    QElapsedTimer t;
    t.start();
    sender->SendFatura(ftSatis);
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_EQ(db.entegre(kSatFat, 1), 0);
    EXPECT_FALSE(QFile::exists(db.folder.file(QStringLiteral("VESKORA.ERR"))));
}

TEST_F(Sender, TheThreadSendsEveryKindAndStopsAtOnceOnASilentPeer)
{
    db.addDocument(kSatFat, 1, { { 11, 21 } });
    db.addDocument(QStringLiteral("VERSIP"), 2, { { 12, 22 } });
    db.exec(QStringLiteral("INSERT INTO TBLCARIGIRIS (KARTNO, ENTEGRE) VALUES (3, 0)"));
    db.exec(QStringLiteral("INSERT INTO TBLCARIGIRISDETAY (BASLIKID, ISLEM) VALUES (3, 0)"));
    // Everything is answered until the fourth frame, which the peer never answers.
    Peer peer([](int i) { return PeerAction { i < 3 ? PeerAction::Echo : PeerAction::Silent, 0 }; });
    sender->FPort = peer.port();
    sender->FReadTimeout = 60000;

    QPointer<TSendThread> thread = new TSendThread(true);
    thread->FStartPause = 0;
    thread->FStepPause = 1;
    // Whatever fails below, no thread outlives the test and sends for the next one.
    const auto stop = qScopeGuard([&thread] {
        if (thread) {
            thread->requestInterruption();
            thread->wait();
        }
    });
    thread->start();
    // The first cycle takes the first three; the fourth document comes in while the thread runs.
    ASSERT_TRUE(pumpUntil([&] { return peer.frames().size() >= 3; }, 10000));
    db.addDocument(kSatFat, 4, { { 14, 24 } });
    ASSERT_TRUE(pumpUntil([&] { return peer.framesBegun() >= 4; }, 10000));
    QCoreApplication::processEvents();

    QElapsedTimer t;
    t.start();
    thread->requestInterruption();
    EXPECT_TRUE(thread->wait(3000));
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_TRUE(pumpUntil([&] { return thread.isNull(); }, 2000)); // it freed itself

    QStringList commands;
    for (const PeerFrame& f : peer.frames())
        commands << QString::fromLatin1(f.command);
    EXPECT_EQ(commands.mid(0, 3), (QStringList { "READSATFAT", "READVERSIP", "READCARIGIRIS" }));
    EXPECT_EQ(db.entegre(QStringLiteral("VERSIP"), 2), 1);
    EXPECT_EQ(db.value(QStringLiteral("SELECT ENTEGRE FROM TBLCARIGIRIS WHERE KARTNO = 3")).toInt(), 1);
    EXPECT_EQ(db.entegre(kSatFat, 4), 0);
}

TEST_F(Sender, ConnectToDBPointsTheSmallEditionAtACopy)
{
    class SmallEdition : public TvzVeskoraDataMod
    {
    public:
        explicit SmallEdition(QObject* owner)
            : TvzVeskoraDataMod(owner)
        {
        }
        int serverType() override { return 2; }
    };
    db.addDocument(kSatFat, 1, { { 11, 21 } });
    db.folder.write(QStringLiteral("VZSEND.FDB"), "old copy");
    std::unique_ptr<SmallEdition> small(TvzUniversalDataMod::Create<SmallEdition>(nullptr, db.folder.path()));
    small->conn->SetParams(db.dm->conn->Params());
    small->conn->Open();
    db.dm->conn->Close(); // the copy is taken of a file nobody writes

    sender->SetVZSendUniDM(small.get());
    sender->connectToDB();
    ASSERT_TRUE(small->conn->Connected());
    EXPECT_EQ(small->conn->ParamValue(QStringLiteral("Database")), db.folder.file(QStringLiteral("VZSEND.FDB")));
    EXPECT_EQ(small->GetDBValue(QStringLiteral("SELECT COUNT(*) FROM TBLSATFATBASLIK"), 0).toInt(), 1);
    sender->disConnectFromDB();
    EXPECT_FALSE(small->conn->Connected());

    // Any other module is left closed.
    sender->SetVZSendUniDM(db.dm);
    db.dm->conn->Open();
    sender->connectToDB();
    EXPECT_FALSE(db.dm->conn->Connected());
    EXPECT_TRUE(QFile::exists(db.folder.file(QStringLiteral("VZSEND.FDB"))));
}

TEST_F(Sender, SaveErrorKeepsOnlyTheLastMessage)
{
    sender->saveError(QStringLiteral("ilk"));
    sender->saveError(QStringLiteral("Bağlantı koptu"));
    EXPECT_EQ(errorFile(), QByteArray("Ba\xF0lant\xFD koptu\r\n"));
}

// A thousand sales through a peer that drops the connection at random points of its frames:
// every document arrives and is flagged exactly once.
TEST_F(Sender, ReliabilityUnderRandomDrops)
{
    db.exec(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 1000) DO BEGIN "
        "INSERT INTO TBLSATFATBASLIK (KARTNO, BELGENO, ENTEGRE, TUTARI) VALUES (:I, 'S' || :I, 0, :I); "
        "INSERT INTO TBLSATFATHAREKET (FATURAID, STOKID, BIRIMID, MIKTARI) VALUES (:I, 1, 1, 1); I = I + 1; END END"));

    const qint64 frameBytes = 12 + 8 + 5320 + 4536; // "READSATFAT\r\n", length, header, one line
    std::mt19937 rng(19);
    Peer peer([&rng, frameBytes](int) {
        std::uniform_real_distribution<double> chance(0, 1);
        if (chance(rng) >= 0.025)
            return PeerAction {};
        // Half of the cuts anywhere in the frame, half around its end and the answer.
        std::uniform_int_distribution<qint64> anywhere(0, frameBytes + 8);
        std::uniform_int_distribution<qint64> nearEnd(frameBytes - 8, frameBytes + 8);
        return PeerAction { PeerAction::Drop, chance(rng) < 0.5 ? anywhere(rng) : nearEnd(rng) };
    });
    sender->FPort = peer.port();
    // Only the peer's drops may cost a document its answer: no time-out under a loaded machine.
    sender->FConnectTimeout = 20000;
    sender->FReadTimeout = 20000;

    int cycles = 0;
    while (db.value(QStringLiteral("SELECT COUNT(*) FROM TBLSATFATBASLIK WHERE ENTEGRE = 0")).toInt() > 0
        && cycles < 400) {
        sender->SendFatura(ftSatis);
        ++cycles;
    }
    EXPECT_GT(cycles, 5); // the peer did drop

    EXPECT_EQ(db.value(QStringLiteral("SELECT COUNT(*) FROM TBLSATFATBASLIK WHERE ENTEGRE = 1")).toInt(), 1000);
    EXPECT_EQ(db.value(QStringLiteral("SELECT COUNT(DISTINCT ID) FROM FLAGLOG")).toInt(), 1000);
    EXPECT_EQ(db.value(QStringLiteral("SELECT COUNT(*) FROM FLAGLOG")).toInt(), 1000);

    // Every document was answered whole at least once, and one that was answered is not sent again.
    QMap<int, int> answered;
    for (const PeerFrame& f : peer.frames()) {
        if (!f.answered)
            continue;
        const std::optional<FaturaStream> doc = readFaturaStream(f.body);
        ASSERT_TRUE(doc);
        ASSERT_EQ(doc->Hareketler.size(), 1);
        ++answered[doc->Baslik.KARTNO];
    }
    EXPECT_EQ(answered.size(), 1000);
    for (auto it = answered.cbegin(); it != answered.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << "document " << it.key();
}
