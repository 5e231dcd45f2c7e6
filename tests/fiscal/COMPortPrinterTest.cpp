/*
 * Drives the receipt printer over a pseudo terminal and compares what arrives there with the
 * expected receipt. The fixture fixes the process-wide number format and points the printer at the
 * terminal's slave side. A test that wants bytes must call Connect first, while ReceiptLines lays
 * out a receipt without a port. FisKes answers false when there is no connection but throws when
 * writing fails, so the error tests keep the two apart.
 */
#include "fiscal/COMPortPrinter.h"
#include "data/Error.h"
#include "data/NumberFormat.h"
#include "fiscal/SaleRows.h"
#include "support/PseudoTerminal.h"
#include "support/QtPrint.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace fiscal;

namespace {

// The expected wire format is a lone CR after each line, then one LF and ESC i after the last.
QByteArray stream(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toLatin1() + '\r';
    return bytes + "\n\x1bi";
}

QString dateLine(const QDateTime& at)
{
    return QString(25, ' ') + at.toString("dd.MM.yyyy HH:mm");
}

class COMPortPrinterTest : public ::testing::Test
{
protected:
    // The format is saved first because TearDown runs even after a fatal failure here and would
    // otherwise restore an unset value.
    void SetUp() override
    {
        // As with a back-office data module loaded: '.' and no thousands separator.
        saved = vz::NumberFormat::current();
        vz::NumberFormat::set(vz::FixedFormat());
        ASSERT_TRUE(pty.isOpen());
        printer.setDeviceSerialPort(pty.slavePath());
        printer.setDeviceBaudRate(19200);
        printer.setDeviceDataBit(8);
        printer.setDeviceStopBit(1);
    }
    void TearDown() override { vz::NumberFormat::set(saved); }

    // Prints and answers the bytes that reached the line, with the date line as printed.
    QByteArray print(TSaleRows& rows, double nakit, double visa, QDateTime* at)
    {
        *at = QDateTime::currentDateTime();
        EXPECT_TRUE(printer.FisKes(&rows, nakit, visa));
        return pty.readAll();
    }

    vz::FormatSettings saved;
    PseudoTerminal pty;
    TCOMPortPrinter printer;
};

} // namespace

TEST_F(COMPortPrinterTest, WritesTheReceiptByteForByte)
{
    // Header 1 keeps its leading blanks and gets its Turkish letters folded to ASCII. Header 2
    // holds only blanks and header 3 is unset, so neither takes up a line.
    printer.setUstBaslik1("  MAĞAZA A.Ş.");
    printer.setUstBaslik2("   ");
    printer.setUstBaslik4("Tel: 0212 555 00 00");
    printer.setAltBaslik2("Teşekkür ederiz");
    ASSERT_TRUE(printer.Connect());
    ASSERT_TRUE(printer.Connected());

    // The fields run name, quantity, unit, VAT rate, unit price, line total: 1.5 x 1234.50 =
    // 1851.75. The receipt total is 25 + 1851.75 = 1876.75, without a thousands separator because
    // it follows the process-wide format.
    TSaleRowList rows({ { "Çikolata Bitter", 2, "ADET", 20, 12.5, 25 },
        { "Kaşar Peyniri", 1.5, "KİLOGRAMLIK", 1, 1234.5, 1851.75 } });
    QDateTime at;
    const QByteArray bytes = print(rows, 1900, 0, &at);
    const QStringList expected = {
        "  MAGAZA A.S.",
        "Tel: 0212 555 00 00",
        dateLine(at),
        "",
        "Cikolata Bitter",
        "       2.00 ADET      12.50        25.00",
        "Kasar Peyniri",
        // A price wider than its column keeps every digit.
        "       1.50 KILOGRAM 1,234.50     1,851.75",
        "                    --------------------",
        "                                 1876.75",
        "",
        "Odeme:",
        "    NAKIT:   1,900.00",
        "",
        "Tesekkur ederiz",
        "",
        "",
        "",
        "",
    };
    EXPECT_EQ(bytes, stream(expected));
    // The caller gets the rows back on the first record with their controls enabled.
    EXPECT_EQ(rows.RecNo(), 1);
    EXPECT_FALSE(rows.ControlsDisabled());
}

TEST_F(COMPortPrinterTest, OpensTheDrawerOnItsLine)
{
    printer.paraCekmecesiAc();
    EXPECT_EQ(printer.ErrorString(), "Bağlı Değil");
    ASSERT_TRUE(printer.Connect());
    printer.paraCekmecesiAc();
    EXPECT_EQ(pty.readAll(), QByteArray("\x1b\x07", 2));
    // The explicit length is needed because the command holds a zero byte, where a plain C string
    // would end.
    printer.setParaCekmecesiKomutu(QByteArray("\x1bp\x00\x19\xfa", 5));
    printer.paraCekmecesiAc();
    TSaleRowList rows({ { "Kalem", 1, "AD", 20, 5, 5 } });
    EXPECT_TRUE(printer.FisKes(&rows, 5, 0));
    const QByteArray bytes = pty.readAll();
    // The drawer command sent just before runs straight into the receipt. Without header lines
    // that starts with the 25 blanks of the date line, so FisKes puts no drawer command of its own
    // in front.
    EXPECT_TRUE(bytes.startsWith(QByteArray("\x1bp\x00\x19\xfa", 5) + QByteArray(25, ' ')));
    EXPECT_TRUE(bytes.endsWith("\r\r\r\r\n\x1bi"));
}

TEST_F(COMPortPrinterTest, PaymentBlockFollowsTheAmounts)
{
    ASSERT_TRUE(printer.Connect());
    TSaleRowList rows({ { "Kalem", 1, "AD", 20, 5, 5 } });
    const QDateTime at = QDateTime::currentDateTime();

    // Without headers the lines are 0 date, 1 blank, 2 name, 3 amounts, 4 rule, 5 total, 6 blank,
    // 7 payment title, 8 payment.
    const QStringList cardOnly = printer.ReceiptLines(rows, 0, 5, at);
    EXPECT_EQ(cardOnly.mid(0, 2), QStringList({ dateLine(at), "" })); // no header lines
    EXPECT_EQ(cardOnly.mid(6, 3), QStringList({ "", "Odeme:", "    VISA :       5.00" }));
    // Nine lines up to the payment, one blank after it and four blanks at the end.
    EXPECT_EQ(cardOnly.size(), 9 + 1 + 4);

    const QStringList unpaid = printer.ReceiptLines(rows, 0, 0, at);
    // With both amounts zero the payment block disappears together with its title; only the total
    // and five blanks remain.
    EXPECT_EQ(unpaid.mid(5), QStringList({ "                                    5.00", "", "", "", "", "" }));

    // Amounts wider than a payment column are not cut either.
    const QStringList big = printer.ReceiptLines(rows, 1234567.5, 0, at);
    EXPECT_EQ(big.at(8), "    NAKIT:  1,234,567.50");

    // The total alone follows the process-wide separators.
    vz::NumberFormat::set({ QLatin1Char(','), QLatin1Char('.') });
    TSaleRowList dear({ { "Saat", 1, "AD", 20, 1234.5, 1234.5 } });
    const QStringList turkish = printer.ReceiptLines(dear, 0, 0, at);
    EXPECT_EQ(turkish.at(3), "       1.00 AD       1,234.50     1,234.50");
    // 32 blanks and eight characters end in column 40, the right edge that the shorter totals keep
    // too.
    EXPECT_EQ(turkish.at(5), QString(32, ' ') + "1.234,50");
}

TEST_F(COMPortPrinterTest, LongTextsAreCutToTheirColumns)
{
    TSaleRowList rows({ { "Un", 123456789012.5, "PAKET", 1, 1, 1 } });
    const QStringList lines = printer.ReceiptLines(rows, 0, 0, QDateTime::currentDateTime());
    // Quantity and unit share 20 columns. The quantity takes 18 and the blank one, which leaves a
    // single column, so PAKET becomes P.
    EXPECT_EQ(lines.at(3), "123,456,789,012.50 P   1.00         1.00");
}

TEST_F(COMPortPrinterTest, PortErrorsReachTheCaller)
{
    TSaleRowList rows({ { "Kalem", 1, "AD", 20, 5, 5 } });
    EXPECT_FALSE(printer.FisKes(&rows, 5, 0)); // never connected

    TCOMPortPrinter missing;
    missing.setDeviceSerialPort("/dev/yok-boyle-port");
    try {
        missing.Connect();
        // Reached only when Connect returns instead of throwing.
        ADD_FAILURE() << "a missing port connected";
    } catch (const vz::Error& e) {
        EXPECT_TRUE(e.Message().startsWith(
            "Fiş yazıcısına bağlanılamadı. /dev/yok-boyle-port seri portu bu bilgisayarda bulunamadı."))
            << e.Message().toStdString();
    }
    EXPECT_FALSE(missing.Connected());

    ASSERT_TRUE(printer.Connect());
    EXPECT_TRUE(printer.DisConnect());
    EXPECT_FALSE(printer.Connected());
    EXPECT_FALSE(printer.FisKes(&rows, 5, 0));
    EXPECT_TRUE(pty.readAll(200).isEmpty());
}

// A printer that stops taking bytes, or goes away, fails the receipt in bounded time with its own error.
TEST_F(COMPortPrinterTest, APrinterThatStopsTakingBytesFailsTheReceipt)
{
    printer.setWriteTimeoutMs(300);
    // Answers the error text, or "printed" when nothing was thrown, which then fails the caller's
    // comparison.
    const auto failure = [&](TSaleRows& rows) {
        QElapsedTimer timer;
        timer.start();
        QString message = "printed";
        try {
            printer.FisKes(&rows, 5, 0);
        } catch (const vz::Error& e) {
            message = e.Message();
        }
        EXPECT_LT(timer.elapsed(), 3000);
        return message;
    };
    // Far more than the line holds while nobody reads it.
    TSaleRowList many(std::vector<TSaleRow>(3000, { "Kalem", 1, "AD", 20, 5, 5 }));
    ASSERT_TRUE(printer.Connect());
    // A row takes about 47 bytes, so 3000 rows come to roughly 141 KB.
    const QString stuck = failure(many);
    EXPECT_TRUE(stuck.startsWith("Fiş yazıcısına yazılamadı. ")) << stuck.toStdString();
    EXPECT_TRUE(stuck.contains("seri portundaki cihaz zamanında yanıt vermedi")) << stuck.toStdString();

    TSaleRowList one({ { "Kalem", 1, "AD", 20, 5, 5 } });
    printer.DisConnect();
    // Takes what the stuck receipt left on the line before connecting again.
    pty.readAll(200, 50);
    ASSERT_TRUE(printer.Connect());
    pty.closeMaster();
    EXPECT_TRUE(failure(one).startsWith("Fiş yazıcısına yazılamadı"));
    // Until it is connected anew, the next receipt fails too, without waiting.
    printer.setWriteTimeoutMs(10000);
    // The timeout is now 10 s but the helper allows 3 s, so a receipt that waited for the timeout
    // would fail here.
    EXPECT_TRUE(failure(one).startsWith("Fiş yazıcısına yazılamadı"));
}

TEST(COMPortPrinterSettings, LineSettingsFromTheDeviceProperties)
{
    EXPECT_EQ(TCOMPortPrinter::BaudRateFor(19200), 19200);
    EXPECT_EQ(TCOMPortPrinter::BaudRateFor(256000), 256000);
    // A rate that is not supported falls back to 9600, as nine data bits fall back to eight.
    EXPECT_EQ(TCOMPortPrinter::BaudRateFor(31250), 9600);
    EXPECT_EQ(TCOMPortPrinter::DataBitsFor(7), QSerialPort::Data7);
    EXPECT_EQ(TCOMPortPrinter::DataBitsFor(9), QSerialPort::Data8);
    EXPECT_EQ(TCOMPortPrinter::StopBitsFor(2), QSerialPort::TwoStop);
    // The numbers follow QSerialPort's own enumerators, where 3 means one and a half stop bits.
    EXPECT_EQ(TCOMPortPrinter::StopBitsFor(3), QSerialPort::OneAndHalfStop);
}
