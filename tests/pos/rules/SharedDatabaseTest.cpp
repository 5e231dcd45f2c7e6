// Several programs on one VESKORA.FDB at once: the till window, a connection of its own on another thread
// (as the sender thread opens one) and a second program in a real separate process (as the update
// program writes through the small edition's module), all writing while the others do.
#include "pos/TillTestSupport.h"

#include "data/Settings.h"
#include "pos/TervoMainForm.h"
#include "pos/rules/Sale.h"
#include "pos/rules/TillDb.h"
#include "support/ChildProcess.h"

#include <QFile>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <thread>

using namespace vz;

namespace {

constexpr int kRows = 40;

} // namespace

// The second program: the small edition's module on the same folder. Adds an item, then writes its
// deletion-log rows while the till writes its own.
VZ_CHILD_MAIN(secondProgram)
{
    const QString folder = args.value(0);
    try {
        std::unique_ptr<TLindovaDM> dm(TvzUniversalDataMod::Create<TLindovaDM>(nullptr, folder));
        dm->ConnectToDB();
        dm->conn->ExecSQL("INSERT INTO TBLSTOKLAR (KARTNO, STOKKODU, CINSI, KDV, KDVDAHIL, GIREN, CIKAN) VALUES (50, "
                          "'S50', 'Maveron Ürünü', 0, 0, 5, 0)");
        dm->conn->ExecSQL("INSERT INTO TBLBIRIMLEREX (KARTNO, STOKID, BARKOD, BIRIMADI, CARPAN, SATISFIYATI1) VALUES "
                          "(1050, 50, '8695000', 'ADET', 1, 7.5)");
        QFile(folder + "/second.ready").open(QIODevice::WriteOnly);
        if (!waitForFile(folder + "/second.go", 20000))
            return 2;
        for (int i = 0; i < kRows; ++i)
            dm->SaveDeleteLog(900, 1, i);
        return 0;
    } catch (const std::exception& e) {
        fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

TEST(SharedDatabase, TheTillItsOwnThreadConnectionAndASecondProgramWriteTogether)
{
    FbTill till;
    till.addItem(1, "8690001", "Ekmek", "ADET", 10, 0, false, 1000);
    TIniReaderWriter ini(till.folder.file("VESKORA.DAT"));
    auto window = std::make_unique<TTervoMainForm>(till.dm, 45, ini);
    till.dm = nullptr; // the window owns the module
    window->MessageHook = [](const QString&, const QString& headline, const QString&, bool) {
        ADD_FAILURE() << headline.toStdString();
        return false;
    };

    auto second = startChild("secondProgram", { till.folder.path() });
    ASSERT_TRUE(waitForFile(till.folder.path() + "/second.ready", 30000));

    // The thread's connection is opened on the thread, as the sender thread opens its own.
    std::atomic<bool> threadOk { false };
    std::thread sender([&] {
        try {
            std::unique_ptr<TvzUniversalDataMod> dm(till.place.connect());
            for (int i = 0; i < kRows; ++i)
                dm->SaveDeleteLog(800, 2, i);
            threadOk = true;
        } catch (const std::exception& e) {
            fprintf(stderr, "%s\n", e.what());
        }
    });
    QFile(till.folder.path() + "/second.go").open(QIODevice::WriteOnly);
    for (int i = 0; i < kRows; ++i) {
        window->barkod->setText("8690001");
        window->BarcodeEnter();
        window->DataMod()->SaveDeleteLog(1, 0, i);
    }
    sender.join();
    ASSERT_TRUE(second->waitForFinished(60000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(threadOk);

    // What the second program added while the till was open is sold at once.
    window->barkod->setText("8695000");
    window->BarcodeEnter();
    ASSERT_EQ(window->Sale().Lines().size(), 2);
    EXPECT_DOUBLE_EQ(static_cast<double>(window->Sale().Lines().at(0).MIKTARI), kRows);
    EXPECT_EQ(window->Sale().Lines().at(1).CINSI, "Maveron Ürünü");

    TModuleTillDb db(window->DataMod());
    for (int personel : { 1, 800, 900 })
        EXPECT_EQ(db.rows(QString("SELECT COUNT(*) AS N FROM TBLDELETELOG WHERE PERSONEL = %1").arg(personel))
                      .first()
                      .value("N")
                      .toInt(),
            kRows)
            << personel;
}
