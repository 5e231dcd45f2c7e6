/*
 * Runs the driver's receipt path against a software device in InposExt.dll, so the tests see which
 * calls and records reach the library. The fixture loads that library once, resets the device
 * before each of its tests, and steers and reads it through resolved function pointers. A test
 * connects, which makes the driver read the section rates, then sends rows with FisKes and
 * compares its answer with the device's log and the sale records received. The last test checks
 * the unit and name conversions without a driver.
 */
#include "fiscal/INPOS.h"
#include "data/Error.h"
#include "data/ProgramFolder.h"
#include "fiscal/InposExt.h"
#include "fiscal/SaleRows.h"
#include "support/QtPrint.h"
#include "support/TempFolder.h"

#include <QLibrary>
#include <gtest/gtest.h>

using namespace fiscal;

namespace {

// The software device behind the library the driver loads from the program folder.
struct FakeDevice
{
    void (*reset)();
    // The multiplier is the rate in hundredths of a percent, so 1000 is 10 %; a result other than
    // 0 makes the query of that section fail.
    void (*setSection)(int section, uint32_t multiplier, int32_t result);
    // The first four are return codes of the matching calls. failAddAt counts items from 1: with
    // add 7 and failAddAt 2, the second item is refused with code 7.
    void (*setResults)(int32_t init, int32_t start, int32_t add, int32_t end, int failAddAt);
    void (*setState)(InposEcrState state);
    const char* (*log)();
    // Returns the first record and writes the number of records to count.
    const InposEcrSaleItem* (*items)(int* count);
};

class INPOSTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Held for the whole run, so the device keeps its state while drivers come and go.
        library = new QLibrary(vz::ExeDir() + "InposExt.dll");
        ASSERT_TRUE(library->load()) << library->errorString().toStdString();
        device.reset = reinterpret_cast<decltype(device.reset)>(library->resolve("fake_inpos_reset"));
        device.setSection = reinterpret_cast<decltype(device.setSection)>(library->resolve("fake_inpos_set_section"));
        device.setResults = reinterpret_cast<decltype(device.setResults)>(library->resolve("fake_inpos_set_results"));
        device.setState = reinterpret_cast<decltype(device.setState)>(library->resolve("fake_inpos_set_state"));
        device.log = reinterpret_cast<decltype(device.log)>(library->resolve("fake_inpos_log"));
        device.items = reinterpret_cast<decltype(device.items)>(library->resolve("fake_inpos_items"));
    }

    void SetUp() override
    {
        // The pointers start out null and items is resolved last, so a library that did not load
        // stops the test here, before a call through a null pointer.
        ASSERT_NE(device.items, nullptr);
        device.reset();
        // Sections 1 to 3 carry 1 %, 10 % and 20 %; the query of section 4 fails.
        device.setSection(1, 100, 0);
        device.setSection(2, 1000, 0);
        device.setSection(3, 2099, 0);
        device.setSection(4, 800, -5);
        // Each test gets a new driver that is set up but not connected, so a test can still change
        // the device's answers before Connect.
        driver = std::make_unique<TINPOS>();
        driver->setAppID(7);
        driver->setSeriNo("SN123");
        driver->setIP("10.0.0.5");
    }

    QString log() const { return QString::fromUtf8(device.log()); }
    std::vector<InposEcrSaleItem> items() const
    {
        // The records are copied out, so a test can go on comparing them after the device is
        // reset.
        int count = 0;
        const InposEcrSaleItem* first = device.items(&count);
        return std::vector<InposEcrSaleItem>(first, first + count);
    }
    void connect()
    {
        // The reset after Connect drops the connection's own lines from the log, so a test can
        // compare the log of a sale from its first line. The rates are in the driver by then.
        ASSERT_TRUE(driver->Connect());
        device.reset();
    }

    static QLibrary* library;
    static FakeDevice device;
    std::unique_ptr<TINPOS> driver;
};

// The empty braces set the function pointers to null, which the check in SetUp relies on.
QLibrary* INPOSTest::library = nullptr;
FakeDevice INPOSTest::device {};

} // namespace

TEST_F(INPOSTest, ConnectsAndReadsTheSectionRates)
{
    EXPECT_TRUE(driver->Connect());
    EXPECT_TRUE(driver->Connected());
    // The old connection is closed before initialize, even on the first Connect. All seven
    // sections are then queried in order: the error of section 4 neither ends the loop nor makes
    // Connect fail.
    QString expected = "close\ninitialize 7 'SN123' '10.0.0.5' 59000 7000\n";
    for (int section = 1; section <= 7; ++section)
        expected += QString("section_data 7000 section=%1 munit=%1\n").arg(section);
    EXPECT_EQ(log(), expected);

    TInposExt& inpos = driver->Inpos();
    EXPECT_EQ(inpos.KDVBul(1), 1);
    EXPECT_EQ(inpos.KDVBul(10), 2);
    EXPECT_EQ(inpos.KDVBul(20), 3); // 2099 hundredths of a percent, cut
    EXPECT_EQ(inpos.KDVBul(8), 0); // only the failed section 4 answered 8
    EXPECT_EQ(inpos.KDVBul(0), 4); // the failed section kept its 0
    EXPECT_EQ(inpos.Version(), "FAKE 1.0");
}

TEST_F(INPOSTest, ARateOfZeroFallsToSectionEightWhenAllSevenCarryOne)
{
    // With rates of 1 to 7 % no section is left at 0, so the search for 0 finds no match and gives
    // 8. Other rates without a match give 0, as 8 % does in the test above.
    for (int section = 1; section <= 7; ++section)
        device.setSection(section, uint32_t(section) * 100, 0);
    driver->Connect();
    EXPECT_EQ(driver->Inpos().KDVBul(0), 8);
}

TEST_F(INPOSTest, AFailedInitializeLeavesTheDriverUnconnected)
{
    // Only initialize fails, with code 3. A sale tried afterwards must return false without
    // reaching start_sale.
    device.setResults(3, 0, 0, 0, 0);
    EXPECT_FALSE(driver->Connect());
    EXPECT_FALSE(driver->Connected());
    TSaleRowList rows({ { "Ekmek", 1, "ADET", 1, 5, 5 } });
    EXPECT_FALSE(driver->FisKes(&rows, 5, 0));
    EXPECT_FALSE(log().contains("start_sale"));
}

TEST_F(INPOSTest, SendsEachRowAsARecord)
{
    connect();
    // Both names are longer than the 52 bytes a record takes: this one has 60 bytes, the next 1 +
    // 30 * 2 = 61.
    const QString longName = QString(60, 'A');
    const QString turkish = "a" + QString(30, QChar(0x015E)); // "Ş" takes two UTF-8 bytes
    TSaleRowList rows({ { longName, 1.5, "kg", 10, 12.34, 18.51 }, { turkish, 2, "Litre", 20, 0.29, 0.58 },
        { "Ip", 3, "PAKET", 8, 1, 3 } });
    EXPECT_TRUE(driver->FisKes(&rows, 45.67, 20));
    // The state is asked before the sale starts, and end_sale gets the second argument in
    // hundredths: 45.67 becomes 4567. The third argument, 20, does not show in the log.
    EXPECT_EQ(log(),
        "ecr_state 7000\nstart_sale 7000\nadd_sale_item 7000\nadd_sale_item 7000\nadd_sale_item 7000\n"
        "end_sale 4567\n");
    const auto sent = items();
    ASSERT_EQ(sent.size(), 3u);

    EXPECT_EQ(QByteArray(sent[0].name), QByteArray(52, 'A'));
    // Quantities travel in thousandths: 1.5 becomes 1500.
    EXPECT_EQ(sent[0].multiplier, 1500u);
    EXPECT_EQ(sent[0].unitPrice, 1234u);
    EXPECT_EQ(sent[0].munit, 2);
    EXPECT_EQ(sent[0].section, 2);
    EXPECT_EQ(sent[0].discountAmount, 0u);
    EXPECT_EQ(sent[0].discountRate, 0);

    EXPECT_EQ(QByteArray(sent[1].name), ("a" + QString(25, QChar(0x015E))).toUtf8()); // 51 bytes, no half letter
    // 0.29 * 100 is slightly below 29 in binary, so a plain cut would send 28.
    EXPECT_EQ(sent[1].unitPrice, 29u);
    EXPECT_EQ(sent[1].multiplier, 2000u);
    EXPECT_EQ(sent[1].munit, 5);
    EXPECT_EQ(sent[1].section, 3);

    EXPECT_EQ(sent[2].munit, 0); // a unit the device does not know goes as pieces
    EXPECT_EQ(sent[2].section, 0); // no section carries 8 %
    // FisKes walks the rows with their controls disabled; the caller gets them back on the first
    // record and enabled.
    EXPECT_EQ(rows.RecNo(), 1);
    EXPECT_FALSE(rows.ControlsDisabled());
}

TEST_F(INPOSTest, TheLastRowTakesTheRestOfTheDiscount)
{
    connect();
    // Without a discount the last row has no rest to take, so its amount stays 0.
    TSaleRowList plain({ { "A", 2, "ADET", 10, 30, 60 } });
    EXPECT_TRUE(driver->FisKes(&plain, 60, 0));
    EXPECT_EQ(items().at(0).discountAmount, 0u);
    device.reset();

    // 10.00 off 90.00: each line's share is 333.33 hundredths.
    driver->setIndirimTutari(10);
    // The driver needs both values: the percentage gives the share of the earlier rows, the amount
    // fixes the total. The last row gets 1000 - 333 - 333 = 334.
    driver->setIndirimYuzdesi(10.0 * 100 / 90);
    TSaleRowList rows(
        { { "A", 1, "ADET", 10, 30, 30 }, { "B", 1, "ADET", 10, 30, 30 }, { "C", 1, "ADET", 10, 30, 30 } });
    EXPECT_TRUE(driver->FisKes(&rows, 80, 0));
    const auto sent = items();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].discountAmount, 333u);
    EXPECT_EQ(sent[1].discountAmount, 333u);
    EXPECT_EQ(sent[2].discountAmount, 334u);
    EXPECT_TRUE(log().endsWith("end_sale 8000\n"));

    // Hundredths that have no exact binary form still add up.
    device.reset();
    driver->setIndirimTutari(0.29);
    // A single row is also the last one, so it takes the whole amount: 29 hundredths, not the 28
    // that cutting 0.29 * 100 would give.
    driver->setIndirimYuzdesi(0.29 * 100 / 5);
    TSaleRowList one({ { "A", 1, "ADET", 10, 5, 5 } });
    EXPECT_TRUE(driver->FisKes(&one, 4.71, 0));
    ASSERT_EQ(items().size(), 1u);
    EXPECT_EQ(items()[0].discountAmount, 29u);
    EXPECT_TRUE(log().endsWith("end_sale 471\n"));

    // A share of 199.96 hundredths is rounded to two places before it is cut: 199, not 200.
    device.reset();
    driver->setIndirimTutari(5);
    driver->setIndirimYuzdesi(10);
    TSaleRowList shares({ { "A", 1, "ADET", 10, 19.996, 19.996 }, { "B", 1, "ADET", 10, 30.004, 30.004 } });
    EXPECT_TRUE(driver->FisKes(&shares, 45, 0));
    ASSERT_EQ(items().size(), 2u);
    EXPECT_EQ(items()[0].discountAmount, 199u);
    // The last row's own share would be 300.04, but it takes 500 - 199 = 301 so that the discounts
    // add up to 5.00.
    EXPECT_EQ(items()[1].discountAmount, 301u);
}

TEST_F(INPOSTest, ValuesBeyondTheDeviceFieldsAreRefusedBeforeTheSale)
{
    struct Case
    {
        const char* what;
        double quantity;
        double cash;
        const char* text;
    };
    // Each value is just outside its range: 4294967.296 in thousandths is 2^32, one more than an
    // unsigned 32-bit field holds, and 21474836.48 in hundredths is 2^31, one more than a signed
    // one holds.
    const Case cases[] = {
        { "quantity above 32 bits", 4294967.296, 10,
            "\"Un\" satırının miktarı (4294967,296) yazarkasaya gönderilemez: miktar 0 ile 4.294.967,295 arasında "
            "olmalı. Satırı düzeltip fişi yeniden yazdırın." },
        { "negative quantity", -1, 10,
            "\"Un\" satırının miktarı (-1) yazarkasaya gönderilemez: miktar 0 ile 4.294.967,295 arasında olmalı. "
            "Satırı düzeltip fişi yeniden yazdırın." },
        { "cash above 32 bits", 1, 21474836.48,
            "Nakit tutarı (21.474.836,48 TL) yazarkasaya gönderilemez: en çok 21.474.836,47 TL olabilir. Tutarı "
            "düzeltip fişi yeniden yazdırın." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        connect();
        // The bad quantity is in the second row, so all rows must be checked before start_sale;
        // otherwise a receipt would be left open on the device.
        TSaleRowList rows({ { "Ekmek", 1, "ADET", 1, 5, 5 }, { "Un", c.quantity, "KG", 1, 5, 5 } });
        EXPECT_FALSE(driver->FisKes(&rows, c.cash, 0));
        EXPECT_EQ(driver->ErrorString(), QString::fromUtf8(c.text));
        EXPECT_FALSE(log().contains("start_sale")) << log().toStdString();
        EXPECT_FALSE(rows.ControlsDisabled());
    }

    // The largest values the fields hold still go through.
    connect();
    TSaleRowList rows({ { "Un", 4294967.295, "KG", 1, 5, 5 } });
    EXPECT_TRUE(driver->FisKes(&rows, 21474836.47, 0));
    ASSERT_EQ(items().size(), 1u);
    EXPECT_EQ(items()[0].multiplier, 4294967295u);
    EXPECT_TRUE(log().endsWith("end_sale 2147483647\n")) << log().toStdString();
}

TEST_F(INPOSTest, ADeviceCodeMakesTheReceiptFail)
{
    struct Case
    {
        const char* name;
        int start, add, end, failAddAt;
        const char* text;
        const char* logTail;
    };
    // Each log tail ends with the call that failed: after a refused second item neither the third
    // item nor end_sale is sent.
    const Case cases[] = {
        { "start", 5, 0, 0, 0,
            "Yazarkasa satışı başlatamadı (hata kodu 5). Yazarkasanın açık ve bağlı olduğunu kontrol edip fişi yeniden "
            "yazdırın.",
            "start_sale 7000\n" },
        { "second item", 0, 7, 0, 2,
            "Yazarkasa \"Süt\" satırını kabul etmedi (hata kodu 7). Fiş tamamlanmadı; yazarkasadaki açık fişi kontrol "
            "edin.",
            "add_sale_item 7000\nadd_sale_item 7000\n" },
        { "end", 0, 0, 9, 0,
            "Yazarkasa satışı kapatamadı (hata kodu 9). Fiş tamamlanmadı; yazarkasadaki açık fişi kontrol edin.",
            "end_sale 1000\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        connect();
        // The codes are set after connect(), because that ends with a reset of the device.
        device.setResults(0, c.start, c.add, c.end, c.failAddAt);
        TSaleRowList rows(
            { { "Ekmek", 1, "ADET", 1, 5, 5 }, { "Süt", 1, "ADET", 1, 5, 5 }, { "Un", 1, "KG", 1, 5, 5 } });
        EXPECT_FALSE(driver->FisKes(&rows, 10, 0));
        EXPECT_EQ(driver->ErrorString(), QString::fromUtf8(c.text));
        EXPECT_TRUE(log().endsWith(c.logTail)) << log().toStdString();
        EXPECT_FALSE(rows.ControlsDisabled());
        EXPECT_EQ(rows.RecNo(), 1);
    }
}

TEST_F(INPOSTest, ReconnectsADeviceInStateTwoBeforeTheSale)
{
    connect();
    device.setState(2);
    TSaleRowList rows({ { "Ekmek", 1, "ADET", 1, 5, 5 } });
    EXPECT_TRUE(driver->FisKes(&rows, 5, 0));
    // State 2 makes FisKes run the whole connection again, section queries included, before
    // start_sale.
    EXPECT_TRUE(log().startsWith("ecr_state 7000\nclose\ninitialize 7 'SN123' '10.0.0.5' 59000 7000\n"));
    EXPECT_TRUE(log().contains("section_data 7000 section=7 munit=7\nstart_sale 7000\n"));
}

TEST_F(INPOSTest, TheLibraryComesFromTheProgramFolderOnly)
{
    TempFolder empty;
    try {
        // The fixture already holds the library from the program folder, yet a driver given an
        // empty folder must throw and not fall back on that copy.
        TINPOS elsewhere(empty.path());
        FAIL() << "a driver without its library";
    } catch (const vz::Error& e) {
        EXPECT_TRUE(e.Message().startsWith("InposExt.dll bulunamadı")) << e.Message().toStdString();
    }
}

TEST(InposRules, UnitCodesAndNames)
{
    // Case does not matter, and several spellings share a code. An unknown unit such as KOLI gets
    // 0, the code for pieces.
    EXPECT_EQ(InposUnitCode("ADT"), 0);
    EXPECT_EQ(InposUnitCode("gr"), 1);
    EXPECT_EQ(InposUnitCode("Ton"), 3);
    EXPECT_EQ(InposUnitCode("MILILITRE"), 4);
    EXPECT_EQ(InposUnitCode("mt"), 6);
    EXPECT_EQ(InposUnitCode("Kilometre"), 7);
    EXPECT_EQ(InposUnitCode("KOLI"), 0);
    EXPECT_EQ(InposItemName(QString(60, QChar(0x00FC))).size(), 52); // 26 "ü"
    EXPECT_EQ(InposItemName("Ekmek"), QByteArray("Ekmek"));
}
