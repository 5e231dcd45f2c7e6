/*
 * Works the setup window with mouse clicks and key strokes and checks its pages, layout, button
 * states and questions. The fixture shows a new window over an empty temporary folder for each
 * test. A question or error window runs its own event loop inside the click that opens it, so a
 * DialogDriver has to be made before that click and answers from its timer. Two tests put a
 * function of their own in place of the installation, and one lets the start button build a real
 * database.
 */
#include "setup/MainForm.h"
#include "data/Error.h"
#include "data/db/Connection.h"
#include "data/db/Query.h"
#include "support/TempFolder.h"
#include "widgets/GR32WGBox.h"
#include "widgets/PanelEx.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using setup::TmainForm;

namespace {

// What a question or error window showed, read from its task panel.
struct SeenDialog
{
    // Stays false if no window came, which tells that case from a window whose texts are empty.
    bool seen = false;
    QString inst;
    QString remark;
    QString content;
    QString footer;
    QStringList buttons;
};

QDialog* openDialog()
{
    // The setup window is among the visible top-level windows too; the cast to QDialog is what
    // picks out the question.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// Waits (inside the modal loop that opens next) for the task dialog, notes what it shows and lets
// `act` press a button or close it. A window that stays open is closed so a failing test cannot hang.
class DialogDriver
{
public:
    // Has to be made before the click and outlive it, since the click returns only after the
    // dialog has closed. The timer ticks every 10 ms in whichever event loop is running, the modal
    // one included. One driver answers one dialog.
    explicit DialogDriver(std::function<void(QDialog*)> act, int waitMs = 20000)
        : m_act(std::move(act))
        , m_waitMs(waitMs)
    {
        m_timer.setInterval(10);
        // The lambda keeps a pointer to this driver. The timer is a member, so the connection ends
        // together with the driver.
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_clock.start();
        m_timer.start();
    }

    const SeenDialog& seen() const { return m_seen; }

private:
    void poll()
    {
        QDialog* dialog = openDialog();
        if (!dialog) {
            // Keeps ticking while there is no dialog. Once waitMs has passed the driver gives up
            // silently, and the test notices it by seen.
            if (m_clock.elapsed() > m_waitMs)
                m_timer.stop();
            return;
        }
        // Stopped before act is called: a click handles further events, and another tick would
        // enter poll again for the same window.
        m_timer.stop();
        m_seen.seen = true;
        // A dialog without such a panel leaves the texts empty, but its buttons are still noted.
        if (auto* panel = dialog->findChild<vz::TTaskPanelEx*>()) {
            m_seen.inst = panel->Header();
            m_seen.remark = panel->Remark();
            m_seen.content = panel->Content();
            m_seen.footer = panel->Footer();
        }
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            m_seen.buttons << b->text();
        // Comes after all the reading, because act may close the window and nothing could be taken
        // from it then.
        m_act(dialog);
        if (dialog->isVisible())
            dialog->reject();
    }

    std::function<void(QDialog*)> m_act;
    int m_waitMs;
    QTimer m_timer;
    QElapsedTimer m_clock;
    SeenDialog m_seen;
};

// Returns a function and does not press at once, because the button exists only when the dialog is
// open. The caption is captured by value, since the function runs after press has returned.
std::function<void(QDialog*)> press(const QString& caption)
{
    return [caption](QDialog* dialog) {
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == caption) {
                QTest::mouseClick(b, Qt::LeftButton);
                // Leaves right after the click, which may have closed the dialog, so the remaining
                // buttons are not touched any more.
                return;
            }
        ADD_FAILURE() << "no button " << caption.toStdString();
    };
}

// Closes the window as its frame's close button would.
void closeWithoutAnswer(QDialog* dialog)
{
    dialog->close();
}

class MainFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form = std::make_unique<TmainForm>(folder.path());
        form->show();
        // Clicks and visibility checks need a window that is really on the screen, which show
        // alone does not promise.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    int page() const { return form->wzPages->currentIndex(); }

    // Which menu boxes are lit, as a string of 0 and 1 from the first box on.
    QString lit() const
    {
        QString result;
        for (vz::TGR32WGBox* box : { form->welcomeBtn, form->userBtn, form->dataBtn, form->readyBtn }) {
            const QColor c = box->Ayarlar().Background();
            // A box in some third colour fails here; otherwise it would simply be written down as
            // 0. With the third box lit the result is "0010".
            EXPECT_TRUE(c == TmainForm::MenuColor() || c == TmainForm::MenuHoverColor());
            result += c == TmainForm::MenuHoverColor() ? QLatin1Char('1') : QLatin1Char('0');
        }
        return result;
    }

    void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

    // A failed ASSERT leaves only this function and not the test that called it, so the test goes
    // on with the failure recorded.
    void goToStartPage()
    {
        click(form->readyBtn);
        ASSERT_EQ(page(), 3);
    }

    // Declared before form, so the window is destroyed first and the folder after it.
    TempFolder folder;
    std::unique_ptr<TmainForm> form;
};

TEST_F(MainFormTest, OpensOnTheWelcomePage)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Lindova Kurulum"));
    EXPECT_EQ(form->size(), QSize(676, 346));
    EXPECT_EQ(page(), 0);
    EXPECT_FALSE(form->prevBtn->isEnabled());
    EXPECT_TRUE(form->nextBtn->isEnabled());
    EXPECT_TRUE(form->cancelBtn->isEnabled());
    EXPECT_EQ(lit(), QStringLiteral("1000"));
    EXPECT_FALSE(form->lbCreateDatabase->isVisible());
    EXPECT_EQ(form->userName->text(), QStringLiteral("KASIYER"));
    EXPECT_EQ(form->password->echoMode(), QLineEdit::Password);
    // The path was handed over without a slash at its end; ProgramFolder adds one.
    EXPECT_EQ(form->ProgramFolder(), folder.path() + QLatin1Char('/'));
    EXPECT_TRUE(form->welcomeLabel->text().contains(QStringLiteral("href=\"https://www.veskora.com.tr\"")));
    // The link line stays inside the label whatever font stands in for the designed one.
    EXPECT_GE(form->welcomeLabel->height(), form->welcomeLabel->heightForWidth(form->welcomeLabel->width()));
}

// Places, texts and colours of the window's controls.
TEST_F(MainFormTest, LayoutAndTexts)
{
    EXPECT_EQ(form->Panel3->geometry(), QRect(0, 298, 676, 48));
    // Begins 4 pixels above the edge and is 5 high, so a single row of pixels lies below it: -4 +
    // 5 = 1.
    EXPECT_EQ(form->Shape1->geometry(), QRect(0, -4, 676, 5));
    const struct
    {
        QPushButton* button;
        const char* caption;
        int left;
    } buttons[]
        = { { form->cancelBtn, "İptal", 585 }, { form->nextBtn, "İleri", 492 }, { form->prevBtn, "Geri", 399 } };
    for (const auto& b : buttons) {
        EXPECT_EQ(b.button->text(), QString::fromUtf8(b.caption));
        // The left edges are 93 apart and the buttons 83 wide, which leaves gaps of 10. The last
        // one ends at 585 + 83 = 668, 8 short of the window's 676.
        EXPECT_EQ(b.button->geometry(), QRect(b.left, 8, 83, 32)) << b.caption;
    }

    // The menu's 298 and the 48 of the button panel below it add up to the window's height of 346.
    EXPECT_EQ(form->Menu->geometry(), QRect(0, 0, 240, 298));
    EXPECT_EQ(form->Menu->palette().color(QPalette::Window), QColor(53, 73, 93));
    EXPECT_EQ(form->Logo->geometry(), QRect(0, 0, 240, 65));
    const struct
    {
        vz::TGR32WGBox* box;
        const char* header;
        char simge;
    } boxes[] = { { form->welcomeBtn, "Hoş Geldiniz", '1' }, { form->userBtn, "Kullanıcı Seçimi", '2' },
        { form->dataBtn, "Hazır Veri Oluşturma", '3' }, { form->readyBtn, "Hazır", '4' } };
    for (int i = 0; i < 4; ++i) {
        vz::TGR32WGBox* box = boxes[i].box;
        // Adds the box's header to failures within this round, since the checks themselves do not
        // say which box they are about.
        SCOPED_TRACE(boxes[i].header);
        // The boxes are stacked without gaps below the logo, which is 65 high: for i = 2 the top
        // is 65 + 80 = 145.
        EXPECT_EQ(box->geometry(), QRect(0, 65 + 40 * i, 240, 40));
        EXPECT_EQ(box->HeaderText(), QString::fromUtf8(boxes[i].header));
        EXPECT_EQ(box->FooterText(), QStringLiteral(" "));
        EXPECT_EQ(box->SimgeChar(), QLatin1Char(boxes[i].simge));
        EXPECT_TRUE(box->FiligranChar().isNull());
        // The tag equals the index of the page that the box belongs to, so boxes and pages have to
        // keep the same order.
        EXPECT_EQ(box->Tag(), i);
        EXPECT_EQ(box->AlphaBlend(), 255);
        const vz::TGR32WGBoxSettings& s = box->Ayarlar();
        EXPECT_EQ(s.BackgroundHover(), QColor(108, 140, 172));
        EXPECT_EQ(s.BorderColor(), QColor(53, 73, 93));
        EXPECT_EQ(s.FrameColor(), QColor(53, 73, 93));
        EXPECT_EQ(s.BorderStyle(), vz::psSolid);
        EXPECT_EQ(s.FrameStyle(), vz::psSolid);
        EXPECT_EQ(s.BorderWidth(), 0);
        EXPECT_EQ(s.FrameWidth(), 0);
        EXPECT_EQ(s.Header().Color, QColor(Qt::white));
        EXPECT_EQ(s.HeaderPos(), vz::fpCenterLeft);
        EXPECT_EQ(s.Footer().Color, QColor(0x37, 0x42, 0x56));
        EXPECT_EQ(s.Footer().Font.pixelSize(), 19);
        EXPECT_EQ(s.FooterPos(), vz::fpCenterRight);
        EXPECT_EQ(s.Simge().Color, QColor(254, 193, 51));
        EXPECT_EQ(s.Simge().Font.pixelSize(), 32);
        EXPECT_EQ(s.SimgeWidth(), 50);
        EXPECT_EQ(s.SimgePos(), vz::fpTopCenter);
        EXPECT_EQ(s.Filigran().Color, QColor(0xCA, 0xD4, 0xE0));
        EXPECT_EQ(s.Filigran().Font.pixelSize(), 171);
        EXPECT_EQ(s.FiligranPos(), vz::fpTopRight);
        EXPECT_EQ(s.Padding(), QMargins(5, 5, 5, 5));
    }

    // Begins where the menu ends and fills the rest of the width: 240 + 436 = 676.
    EXPECT_EQ(form->wzPages->geometry(), QRect(240, 0, 436, 298));
    QStringList pages;
    for (int i = 0; i < form->wzPages->count(); ++i)
        pages << form->wzPages->widget(i)->objectName();
    // The order matters, because the other tests tell the pages apart by index, with "Basla" as
    // page 3.
    EXPECT_EQ(pages, QStringList({ "Giris", "userData", "dataCreate", "Basla" }));
    EXPECT_EQ(form->welcomeLabel->pos(), QPoint(32, 65));
    const QString welcome = form->welcomeLabel->text();
    // The label holds rich text, so quotation marks are looked for in their escaped form and the
    // link together with its address.
    for (const char* line : { "Lindova Kurulum Sihirbazına Hoşgeşdiniz.",
             "Bu sihirbaz Lindova Kurulum aşaması boyunca size yardımcı olacaktır",
             "Devam etmek için &quot;İleri&quot; düğmesine tıklayın",
             "Herhangi bir aşamada işlemden vazgeçerseniz &quot;İptal&quot; düğmesine tıklayın",
             "Detaylı bilgi ve diğer yazılımlarımız için <a href=\"https://www.veskora.com.tr\">WEB Sitemizi</a> "
             "ziyaret ediniz." })
        EXPECT_TRUE(welcome.contains(QString::fromUtf8(line))) << line;
    EXPECT_EQ(form->userName->geometry(), QRect(62, 74, 315, 27));
    EXPECT_EQ(form->password->geometry(), QRect(62, 142, 315, 27));
    EXPECT_EQ(form->password->text(), QString());
    EXPECT_EQ(form->urunLB->geometry(), QRect(45, 47, 365, 222));
    EXPECT_EQ(form->urunLB->count(), 0);
    EXPECT_EQ(form->lbCreateDatabase->geometry(), QRect(58, 86, 360, 16));
    EXPECT_EQ(form->lbCreateDatabase->text(), QStringLiteral("> Database Oluşturuluyor"));
    EXPECT_EQ(form->startBtn->geometry(), QRect(126, 227, 177, 36));
    EXPECT_EQ(form->startBtn->text(), QStringLiteral("Kurulum Başla"));
}

// Forward and back through the buttons: the lit box and the two navigation buttons follow the page.
TEST_F(MainFormTest, ButtonsWalkThePages)
{
    const struct
    {
        int page;
        bool prev;
        bool next;
        const char* lit;
    } expected[] = { { 1, true, true, "0100" }, { 2, true, true, "0010" }, { 3, true, false, "0001" } };
    // Each row is the state after one more click on the next button, beginning from page 0. The
    // next button goes off only on page 3.
    for (const auto& e : expected) {
        click(form->nextBtn);
        EXPECT_EQ(page(), e.page);
        EXPECT_EQ(form->prevBtn->isEnabled(), e.prev) << e.page;
        EXPECT_EQ(form->nextBtn->isEnabled(), e.next) << e.page;
        EXPECT_EQ(lit(), QLatin1String(e.lit)) << e.page;
    }
    click(form->nextBtn); // disabled: stays on the last page
    EXPECT_EQ(page(), 3);
    click(form->prevBtn);
    click(form->prevBtn);
    click(form->prevBtn);
    EXPECT_EQ(page(), 0);
    EXPECT_FALSE(form->prevBtn->isEnabled());
    EXPECT_EQ(lit(), QStringLiteral("1000"));
}

TEST_F(MainFormTest, MenuBoxJumpsToItsPage)
{
    // Goes from page 0 straight to page 2, so the lit box and both navigation buttons have to
    // follow the page shown and not a step to its neighbour.
    click(form->dataBtn);
    EXPECT_EQ(page(), 2);
    EXPECT_EQ(lit(), QStringLiteral("0010"));
    EXPECT_TRUE(form->prevBtn->isEnabled());
    EXPECT_TRUE(form->nextBtn->isEnabled());
    click(form->welcomeBtn);
    EXPECT_EQ(page(), 0);
    EXPECT_EQ(lit(), QStringLiteral("1000"));
}

// Every way out asks first; only "Evet" closes the window, and a question closed without an answer
// leaves it open.
TEST_F(MainFormTest, ExitQuestion)
{
    const struct
    {
        const char* name;
        std::function<void(QDialog*)> act;
        bool closes;
    } cases[] = {
        { "Hayır", press(QStringLiteral("Hayır")), false },
        { "closed", closeWithoutAnswer, false },
        { "Evet", press(QStringLiteral("Evet")), true },
    };
    // Moves off the first page, so the check in the loop can show that a refused exit leaves the
    // user where they were and does not begin again at page 0.
    click(form->userBtn);
    // "Evet" has to stay the last case, because it closes the window that the other cases click
    // on.
    for (const auto& c : cases) {
        DialogDriver driver(c.act);
        click(form->cancelBtn);
        const SeenDialog& seen = driver.seen();
        ASSERT_TRUE(seen.seen) << c.name;
        EXPECT_EQ(seen.inst, QStringLiteral("Danışma"));
        EXPECT_EQ(seen.remark, QStringLiteral("Program Sonlanacaktır"));
        EXPECT_EQ(seen.content, QStringLiteral("\nÇalışmanız sona erecek.\r\n\r\nEmin misiniz?"));
        EXPECT_EQ(seen.footer, QStringLiteral("Daha Fazla Bilgi için https://www.veskora.com.tr"));
        EXPECT_EQ(seen.buttons.size(), 2);
        EXPECT_TRUE(seen.buttons.contains(QStringLiteral("Evet")));
        EXPECT_TRUE(seen.buttons.contains(QStringLiteral("Hayır")));
        EXPECT_EQ(form->isVisible(), !c.closes) << c.name;
        if (!c.closes) {
            EXPECT_EQ(page(), 1) << c.name;
        }
    }
    // Leaving before the start button was pressed writes neither the database nor the settings.
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("VESKORA.FDB"))));
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("VESKORA.DAT"))));
}

// The frame's close button asks the same question.
TEST_F(MainFormTest, FrameCloseAsksToo)
{
    DialogDriver driver(press(QStringLiteral("Hayır")));
    // close returns false when the window refuses the close event, and the answer "Hayır" has to
    // lead to that.
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(driver.seen().seen);
    EXPECT_TRUE(form->isVisible());
}

// A failed installation shows its message in the task dialog and hands the buttons back, so the
// user can correct the input and start again.
TEST_F(MainFormTest, FailedInstallationCanBeRetried)
{
    int runs = 0;
    QString seenUser;
    // Stands in for the installation: it throws in the first two runs and returns normally in the
    // third, which the window takes as success. It runs inside the click on the start button, so
    // its checks see the window while it is at work.
    form->SetInstallStep(
        [&](const QString& programFolder, const QString& userName, const QString&, const TmainForm::TProgress&) {
            ++runs;
            seenUser = userName;
            EXPECT_EQ(programFolder, form->ProgramFolder());
            EXPECT_TRUE(form->lbCreateDatabase->isVisible());
            EXPECT_TRUE(form->lbCreateDatabase->font().bold());
            EXPECT_EQ(form->lbCreateDatabase->text(), QStringLiteral("> Database Oluşturuluyor"));
            EXPECT_FALSE(form->startBtn->isEnabled());
            EXPECT_FALSE(form->cancelBtn->isEnabled());
            if (runs == 1)
                throw vz::Error(QStringLiteral("Kullanıcı adı çok uzun."));
            if (runs == 2)
                throw vz::Error(QString()); // a failure without a text is still a failure
        });
    goToStartPage();
    // One text for each failing run: first the message that was thrown, then a word from the
    // window's own wording for an error that carries no text.
    const char* const expectedText[] = { "Kullanıcı adı çok uzun.", "beklenmeyen" };
    for (const char* text : expectedText) {
        {
            // Each round needs a new driver, as one stops after its first dialog. The block ends
            // it before the button states are checked.
            DialogDriver driver(press(QStringLiteral("Kapat")));
            click(form->startBtn);
            const SeenDialog& seen = driver.seen();
            ASSERT_TRUE(seen.seen) << text;
            EXPECT_EQ(seen.inst, QStringLiteral("Hata"));
            EXPECT_TRUE(seen.content.contains(QString::fromUtf8(text))) << seen.content.toStdString();
            EXPECT_EQ(seen.buttons, QStringList { QStringLiteral("Kapat") });
        }
        EXPECT_TRUE(form->startBtn->isEnabled());
        EXPECT_TRUE(form->cancelBtn->isEnabled());
        // The caption changes only after a success, so a failed run has to leave it as it was.
        EXPECT_EQ(form->cancelBtn->text(), QStringLiteral("İptal"));
        EXPECT_TRUE(form->prevBtn->isEnabled());
        EXPECT_FALSE(form->nextBtn->isEnabled());
        EXPECT_FALSE(form->lbCreateDatabase->isVisible());
    }

    click(form->userBtn);
    form->userName->setText(QStringLiteral("AYSE"));
    click(form->readyBtn);
    click(form->startBtn);
    // Two failures and this run make 3. No driver is in place for it, because no dialog is
    // expected.
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(seenUser, QStringLiteral("AYSE"));
    EXPECT_EQ(form->lbCreateDatabase->text(), QStringLiteral("V Database Oluşturuldu"));
    EXPECT_FALSE(form->lbCreateDatabase->font().bold());
    // After a success the start button stays off, unlike after a failure, so the installation
    // cannot be started a second time from here.
    EXPECT_FALSE(form->startBtn->isEnabled());
}

// While the database is being built the window cannot be closed: it would leave a half-made file.
TEST_F(MainFormTest, StaysOpenWhileBuilding)
{
    // Begins as true, so the check at the end also fails if the step was never called.
    bool closed = true;
    form->SetInstallStep([&](const QString&, const QString&, const QString&, const TmainForm::TProgress& progress) {
        progress(QStringLiteral("TBLSTOKLAR"));
        EXPECT_TRUE(form->Busy());
        // No driver is waiting here, so a question would hang the test; the window has to refuse
        // without asking.
        closed = form->close();
    });
    goToStartPage();
    click(form->startBtn);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->Busy());
}

// The real installation, started by the button: a user name too long for the staff table is refused
// with the buttons handed back and nothing written; corrected, the same window builds the database.
TEST_F(MainFormTest, InstallsTheDatabaseAfterACorrection)
{
    const QString fdb = folder.file(QStringLiteral("VESKORA.FDB"));
    const QString dat = folder.file(QStringLiteral("VESKORA.DAT"));
    // The name field comes filled with "KASIYER" and keyClicks adds to what is there, hence the
    // clear.
    auto typeInto = [](QLineEdit* edit, const QString& text) {
        edit->clear();
        QTest::keyClicks(edit, text);
    };

    click(form->userBtn);
    // 30 characters, 5 more than the name may have. The field has to take them all, because the
    // refusal is expected from the installation.
    typeInto(form->userName, QString(30, QLatin1Char('A')));
    goToStartPage();
    {
        DialogDriver driver(press(QStringLiteral("Kapat")));
        click(form->startBtn);
        ASSERT_TRUE(driver.seen().seen);
        EXPECT_EQ(driver.seen().inst, QStringLiteral("Hata"));
        EXPECT_TRUE(driver.seen().content.contains(QStringLiteral("Kullanıcı adı")))
            << driver.seen().content.toStdString();
    }
    EXPECT_TRUE(form->startBtn->isEnabled());
    EXPECT_TRUE(form->cancelBtn->isEnabled());
    EXPECT_TRUE(form->prevBtn->isEnabled());
    EXPECT_FALSE(QFileInfo::exists(fdb));
    EXPECT_FALSE(QFileInfo::exists(dat));

    click(form->userBtn);
    typeInto(form->userName, QStringLiteral("O'NEIL"));
    typeInto(form->password, QStringLiteral("gizli"));
    goToStartPage();
    {
        // An error window here would otherwise wait for a click that never comes.
        DialogDriver unexpected([](QDialog*) { ADD_FAILURE() << "the installation showed a dialog"; }, 600000);
        // This driver waits up to 600000 ms, which is ten minutes, as a build may outlast the
        // usual 20 seconds. A driver that gave up earlier would leave a late error window
        // unanswered.
        click(form->startBtn);
    }

    EXPECT_TRUE(QFileInfo::exists(fdb));
    EXPECT_TRUE(QFileInfo::exists(dat));
    EXPECT_TRUE(form->lbCreateDatabase->isVisible());
    EXPECT_EQ(form->lbCreateDatabase->text(), QStringLiteral("V Database Oluşturuldu"));
    EXPECT_FALSE(form->lbCreateDatabase->font().bold());
    EXPECT_EQ(form->cancelBtn->text(), QStringLiteral("KAPAT"));
    EXPECT_TRUE(form->cancelBtn->isEnabled());
    EXPECT_FALSE(form->startBtn->isEnabled());
    EXPECT_FALSE(form->prevBtn->isEnabled());
    EXPECT_FALSE(form->nextBtn->isEnabled());
    {
        // The query and then the connection end with this block, so the database is no longer held
        // by the test when the window is closed.
        db::Connection conn(
            { QStringLiteral("DriverID=FB"), QStringLiteral("Protocol=LOCAL"), QStringLiteral("CharacterSet=WIN1254"),
                QStringLiteral("Database=") + fdb, QStringLiteral("user_Name=SYSDBA"), QStringLiteral("password=x") });
        conn.Open();
        db::Query q(&conn);
        q.Open(QStringLiteral("SELECT KULLANICIADI, PASSWORD FROM TBLPERSONEL WHERE ID = 1"));
        EXPECT_EQ(q.Fields(0).AsString(), QStringLiteral("O'NEIL"));
        EXPECT_EQ(q.Fields(1).AsString(), QStringLiteral("gizli"));
    }

    // The finished installation does not shorten the way out: the button now reads "KAPAT" but
    // asks the same question, and "Evet" closes the window.
    DialogDriver driver(press(QStringLiteral("Evet")));
    click(form->cancelBtn);
    EXPECT_EQ(driver.seen().remark, QStringLiteral("Program Sonlanacaktır"));
    EXPECT_FALSE(form->isVisible());
}

} // namespace
