/*
 * Drives the scale window from outside, writing bytes to a pseudo-terminal and reading back the
 * displays, the error label and the closing result. The fixture stores the terminal's slave path
 * in the settings before it builds the form, so a request for a reading opens that port. Arriving
 * text then passes through the form's buffer to the tare or the weight display, and accepting the
 * window subtracts one from the other. Because the port delivers through the event loop, checks on
 * received data must wait instead of reading at once.
 */
#include "pos/dialogs/TeraziAgirlikFrm.h"

#include "data/NumberFormat.h"
#include "data/Settings.h"
#include "support/PseudoTerminal.h"
#include "support/TempFolder.h"
#include "widgets/DigitalDisplay.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPushButton>
#include <QSerialPort>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using pos::TteraziAgirlikFrm;

namespace {

// Lets the window receive until `done` holds, at most two seconds.
bool waitFor(const std::function<bool()>& done)
{
    // The condition is tested before events run, so one that already holds returns at once. The
    // last call decides the answer even when the time ran out during the final pass.
    const QDeadlineTimer deadline(2000);
    while (!done() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// The scale is the master side of a pseudo-terminal; the window's port, [TERAZI] PORT, its slave.
class TeraziAgirlikFrmTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before the first assertion, because TearDown runs even when SetUp stops there and
        // would otherwise put back an unset format.
        saved = vz::NumberFormat::current();
        vz::NumberFormat::set(vz::FixedFormat());
        ASSERT_TRUE(scale.isOpen());
        settings.WriteString("TERAZI", "PORT", scale.slavePath());
        form = std::make_unique<TteraziAgirlikFrm>(&settings);
        // Failures land in a list the tests can count, where a modal box would hold the test until
        // somebody closed it.
        form->SetErrorBox([this](const QString& headline, const QString& text) { errors << headline + ": " + text; });
    }
    void TearDown() override
    {
        // The form's error handler writes to `errors`, which is declared after `form` and so would
        // be destroyed before it. Resetting here ends the form while the members it uses still
        // exist.
        form.reset();
        vz::NumberFormat::set(saved);
    }

    // Sends a line and waits until the display shows `shown`.
    bool send(const QByteArray& bytes, vz::TDigitalDisplay* display, const QString& shown)
    {
        // A display that already shows the text passes without waiting for the bytes, so send a
        // value that differs from the current one.
        return scale.write(bytes) && waitFor([&] { return display->Text() == shown; });
    }

    vz::FormatSettings saved;
    TempFolder folder;
    vz::TIniReaderWriter settings { folder.file("VESKORA.DAT") };
    PseudoTerminal scale;
    std::unique_ptr<TteraziAgirlikFrm> form;
    QStringList errors;
};

TEST_F(TeraziAgirlikFrmTest, TareAndWeightFromTheScaleGiveTheNetWeight)
{
    EXPECT_EQ(form->dara->Text(), "0.000");
    EXPECT_EQ(form->agirlik->Text(), "0.000");
    EXPECT_FALSE(form->PortOpen()) << "the port opens only when a reading is asked for";

    // DaraAl points the next readings at the tare display and TartimAl at the weight display, so
    // the tare must still read 0.150 after the second reading.
    form->DaraAl();
    ASSERT_TRUE(form->PortOpen()) << errors.join('\n').toStdString();
    ASSERT_TRUE(send("  0,150 kg\r\n", form->dara, "0.150"));
    form->TartimAl();
    ASSERT_TRUE(send("  1,235 kg\r\n", form->agirlik, "1.235"));
    EXPECT_EQ(form->dara->Text(), "0.150");

    form->tamamBtn->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // 1.235 gross less 0.150 tare is 1.085.
    EXPECT_NEAR(double(form->FAgirlik), 1.085, 1e-9);
    EXPECT_FALSE(form->PortOpen());
    EXPECT_TRUE(errors.isEmpty());
}

// A line that cannot be read is reported in the window and dropped; the next line reads again.
TEST_F(TeraziAgirlikFrmTest, RecoversAfterAnUnreadableLineAndKeepsTheSign)
{
    form->TartimAl();
    ASSERT_TRUE(scale.write("ST,GS,  1.235kg\r\n"));
    ASSERT_TRUE(waitFor([&] { return !form->hataLabel->text().isEmpty(); }));
    EXPECT_TRUE(form->hataLabel->text().contains("geçerli bir sayı değil"));
    EXPECT_EQ(form->agirlik->Text(), "0.000");

    ASSERT_TRUE(send("  2,000 kg\r\n", form->agirlik, "2.000"));
    EXPECT_TRUE(form->hataLabel->text().isEmpty());
    ASSERT_TRUE(send("  -0,350 kg\r\n", form->agirlik, "-0.350"));
    EXPECT_TRUE(errors.isEmpty()) << "a bad line must not stop the cashier with a message box";
}

// A scale that sends without pause: lines cut anywhere and several in one arrival.
TEST_F(TeraziAgirlikFrmTest, ContinuousFramesShowTheLatestWeight)
{
    form->TartimAl();
    QByteArray stream;
    // 26 lines of 12 bytes make 312 bytes, with the grams padded to three digits: 1010 becomes
    // "1,010". Pieces of 7 bytes share no factor with 12, so the cuts fall at changing places in
    // the line.
    for (int grams = 1000; grams <= 1250; grams += 10)
        stream += QStringLiteral("  %1,%2 kg\r\n").arg(grams / 1000).arg(grams % 1000, 3, 10, QChar('0')).toLatin1();
    for (int at = 0; at < stream.size(); at += 7)
        ASSERT_TRUE(scale.write(stream.mid(at, 7)));
    ASSERT_TRUE(waitFor([&] { return form->agirlik->Text() == "1.250"; })) << form->agirlik->Text().toStdString();
    // A reading is complete at its unit, so the line end behind the last one stays in the buffer
    // until more text comes.
    EXPECT_EQ(form->FRL(), "\r\n");
    EXPECT_TRUE(form->hataLabel->text().isEmpty());
}

TEST_F(TeraziAgirlikFrmTest, PortThatCannotOpenIsReported)
{
    // A path inside the temporary folder where nothing was created, so opening has to fail on any
    // machine.
    form->SetPortName(folder.file("yok"));
    form->TartimAl();
    EXPECT_FALSE(form->PortOpen());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith(
        "Terazi Portu Açılamadı: " + folder.file("yok") + " seri portu bu bilgisayarda bulunamadı."))
        << errors.first().toStdString();
    EXPECT_TRUE(errors.first().contains("Ayarlar"));
}

TEST_F(TeraziAgirlikFrmTest, ClosingWritesThePortAndEmptiesTheBuffer)
{
    settings.WriteString("TERAZI", "PORT", "COM7");
    TteraziAgirlikFrm other(&settings);
    EXPECT_EQ(other.PortName(), "COM7");
    other.SetPortName("COM2");
    // Receive takes text without a port. With no unit yet, "  1,2" is not a reading and waits in
    // the buffer.
    other.Receive("  1,2");
    EXPECT_EQ(other.FRL(), "  1,2");
    other.reject();
    EXPECT_EQ(settings.ReadString("TERAZI", "PORT", ""), "COM2");
    EXPECT_TRUE(other.FRL().isEmpty());

    // With no PORT entry in the settings the form falls back to COM3.
    vz::TIniReaderWriter empty(folder.file("BOS.DAT"));
    EXPECT_EQ(TteraziAgirlikFrm(&empty).PortName(), "COM3");
}

// "Ayarlar" changes the port: an open one closes and the next reading opens the new one.
TEST_F(TeraziAgirlikFrmTest, SettingsChangeThePort)
{
    form->TartimAl();
    ASSERT_TRUE(form->PortOpen());
    auto choose = [](const QString& port, bool ok) {
        // The click below does not return while the settings dialog is open, so the answer is
        // queued first and runs inside the dialog's own event loop.
        QTimer::singleShot(0, [=] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            auto* ports = dialog->findChild<QComboBox*>("portCB");
            ASSERT_NE(ports, nullptr);
            ports->setCurrentText(port);
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->text() == (ok ? "Tamam" : "İptal"))
                    button->click();
        });
    };
    // Cancelling must leave both the port name and the open port alone, although another port was
    // picked in the box.
    choose("COM5", false);
    form->ayarBtn->click();
    EXPECT_EQ(form->PortName(), scale.slavePath());
    EXPECT_TRUE(form->PortOpen());

    choose("COM5", true);
    form->ayarBtn->click();
    EXPECT_EQ(form->PortName(), "COM5");
    EXPECT_FALSE(form->PortOpen());
    form->reject();
    EXPECT_EQ(settings.ReadString("TERAZI", "PORT", ""), "COM5");
}

// ShowTeraziAgirlik answers by how the window closed: a net weight below 0 is still a weight.
TEST_F(TeraziAgirlikFrmTest, ShowTeraziAgirlikAnswersByTheButton)
{
    auto press = [](const QString& caption, const std::function<void(TteraziAgirlikFrm*)>& before) {
        QTimer::singleShot(0, [=] {
            auto* shown = qobject_cast<TteraziAgirlikFrm*>(QApplication::activeModalWidget());
            ASSERT_NE(shown, nullptr);
            before(shown);
            for (QPushButton* button : shown->findChildren<QPushButton*>())
                if (button->text() == caption)
                    button->click();
        });
    };
    long double weight = 0;
    press("İptal", [](TteraziAgirlikFrm* f) { f->agirlik->SetText("1.000"); });
    EXPECT_FALSE(pos::ShowTeraziAgirlik(weight, nullptr, &settings));
    // Cancelling overwrites the caller's 0 with -1, whatever the display showed, so callers should
    // go by the returned bool.
    EXPECT_EQ(double(weight), -1.0);

    press("Tamam", [](TteraziAgirlikFrm* f) {
        // FDara chooses which display Receive fills: 0.500 goes to the tare and 0.200 to the
        // weight, and 0.200 - 0.500 gives -0.3.
        f->FDara = true;
        f->Receive("0.500kg");
        f->FDara = false;
        f->Receive("  0,200 kg");
    });
    EXPECT_TRUE(pos::ShowTeraziAgirlik(weight, nullptr, &settings));
    EXPECT_NEAR(double(weight), -0.3, 1e-9);
}

} // namespace
