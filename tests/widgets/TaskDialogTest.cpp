/*
 * Tests the task dialog and its panels by opening real windows and comparing geometry, pixels and
 * answers with worked-out numbers. Execute blocks while its window is open, so a dialog test first
 * queues a zero timer; that timer fires in the modal loop, inspects the window and presses or
 * closes it, and Execute then returns the answer. Expected widths are computed from font metrics,
 * not written as constants, because they depend on the fonts installed. The panel tests need no
 * modal loop: they show a host widget, grab the painted panel and compare single pixels with a
 * background pixel.
 */
#include "widgets/PanelEx.h"
#include "widgets/VZTaskDialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace vz;

namespace {

// Runs the dialog modally and lets `drive` look at the open window and press or close it; a window the
// step left open is closed without a button so that a failing test cannot hang.
int runDialog(TVZTaskDialog& dialog, const std::function<void(QDialog*)>& drive)
{
    bool ran = false;
    // The timer must be queued before Execute, which blocks until the window closes; it then fires
    // inside that modal loop, while the captured locals are still alive. If there is no window by
    // then, ran stays false and the check after Execute reports it.
    QTimer::singleShot(0, &dialog, [&] {
        QDialog* form = dialog.TaskDialogForm();
        ran = form != nullptr;
        if (!form)
            return;
        drive(form);
        // The window is asked for again instead of reusing form, because a press inside drive may
        // already have closed it; only a window still on screen is rejected.
        if (dialog.TaskDialogForm() && dialog.TaskDialogForm()->isVisible())
            dialog.TaskDialogForm()->reject();
    });
    const int result = dialog.Execute();
    EXPECT_TRUE(ran);
    return result;
}

QList<QPushButton*> buttonsOf(QDialog* form)
{
    return form->findChildren<QPushButton*>();
}

// The caption must match exactly. A missing button is recorded as a failure and answered with
// null, so press does nothing and runDialog still gets to close the window.
QPushButton* button(QDialog* form, const QString& caption)
{
    for (QPushButton* b : buttonsOf(form))
        if (b->text() == caption)
            return b;
    ADD_FAILURE() << "no button " << caption.toStdString();
    return nullptr;
}

void press(QDialog* form, const QString& caption)
{
    if (QPushButton* b = button(form, caption))
        QTest::mouseClick(b, Qt::LeftButton);
}

// Built on the first call and not as a global, because font metrics need the application object to
// exist. Family and size must match what the dialog measures with, or the expected widths below
// shift.
const QFontMetrics& measure()
{
    static const QFontMetrics fm(QFont(QStringLiteral("Tahoma"), 9));
    return fm;
}

// Puts the global style flag back even when an assertion leaves the test early; otherwise later
// tests would get standard buttons and fail on their positions.
struct Restore
{
    ~Restore() { UseVCLStyles = false; }
};

} // namespace

TEST(TextLinesTest, SplitsLikeAStringList)
{
    EXPECT_EQ(TextLines(""), QStringList());
    EXPECT_EQ(TextLines("Evet\r\nHayır"), QStringList({ "Evet", "Hayır" }));
    // A break at the very end adds no empty line, while one at the very start, as in the last case
    // below, does give an empty first line.
    EXPECT_EQ(TextLines("Evet\nHayır\n"), QStringList({ "Evet", "Hayır" }));
    // A lone CR is a break of its own: the first CR ends "a", the CR LF pair after it ends an
    // empty line, and "b" follows.
    EXPECT_EQ(TextLines("a\r\r\nb"), QStringList({ "a", "", "b" }));
    EXPECT_EQ(TextLines("\nx\r\n\r\ny"), QStringList({ "", "x", "", "y" }));
}

// The window's size and the button band follow the texts, lines and pictures given.
TEST(TaskDialogLayoutTest, SizesFollowTheContents)
{
    const QFontMetrics& fm = measure();
    const int lineHeight = fm.height() + 2;
    // Wide, yet narrower than the test's screen with the box's margins.
    const QString wideLine = QString(40, u'W');
    QPixmap footerGlyph(16, 16);
    footerGlyph.fill(Qt::blue);

    struct Case
    {
        const char* name;
        QString content;
        QString buttons;
        QString footer;
        bool footerGlyph;
        QString radios;
        QString checks;
        // Added to the smallest height of 200, not to the height the lines need. With 100 and
        // three radios the window is the greater of 200 + 100 = 300 and 40 + 90 + 75 + 30 = 235,
        // so 300 and not 335.
        int extra;
        int width;
        int height;
        int bandHeight; // after the window was shown
    };
    // The height is the greater of 200 and band + 90 + lines + 30, where a radio or check line
    // takes 25 pixels. Two radios and two checks with a footer give 60 + 90 + 100 + 30 = 280. The
    // band is 40, or 60 as soon as there is a footer text or a footer picture. The width is at
    // least 350, or the widest content line plus 150.
    const Case cases[] = {
        { "smallest window", "", "Kapat", "", false, "", "", 0, 350, 200, 40 },
        { "extra height", "", "Kapat", "", false, "", "", 100, 350, 300, 40 },
        { "footer text widens the band", "", "Kapat", "Bilgi", false, "", "", 0, 350, 200, 60 },
        { "footer glyph alone widens the band", "", "Kapat", "", true, "", "", 0, 350, 200, 60 },
        { "three radios", "", "Tamam", "", false, "a\nb\nc", "", 0, 350, 40 + 90 + 75 + 30, 40 },
        { "radios and checks with footer", "", "Tamam", "x", false, "a\nb", "c\nd", 0, 350, 60 + 90 + 100 + 30, 60 },
        { "extra height above the lines", "", "Tamam", "", false, "a\nb\nc", "", 100, 350, 300, 40 },
        { "wide content line", wideLine, "Kapat", "", false, "", "", 0, fm.horizontalAdvance(wideLine) + 150, 200, 40 },
        { "many content lines", "1\n2\n3\n4\n5\n6\n7\n8\n9", "Kapat", "", false, "", "", 0, 350,
            std::max(200, 40 + 90 + 9 * lineHeight + 30), 40 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each case, because values set on one dialog outlast its run and would
        // leak into the next case.
        TVZTaskDialog dialog;
        dialog.SetContent(c.content);
        dialog.SetButtons(c.buttons);
        dialog.SetFooter(c.footer);
        if (c.footerGlyph)
            dialog.SetFooterGlyph(footerGlyph);
        dialog.SetRadios(c.radios);
        dialog.SetCheckBoxes(c.checks);
        dialog.SetAddExtraHeight(c.extra);
        runDialog(dialog, [&](QDialog* form) {
            EXPECT_EQ(form->width(), c.width);
            EXPECT_EQ(form->height(), c.height);
            auto* panel = form->findChild<TTaskPanelEx*>(QStringLiteral("TASKPANELEX"));
            // The assertion returns from this lambda only, so runDialog still closes the window
            // and the remaining cases run.
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(panel->geometry(), form->rect());
            EXPECT_EQ(panel->ButtonPanelHeight(), c.bandHeight);
            EXPECT_EQ(panel->Content(), c.content);
        });
    }
}

// A message longer than its screen is wide: the box keeps to the screen and wraps the text at its words
// (a word wider than that, a path, at its characters); every word is still there, in order.
TEST(TaskDialogLayoutTest, ALongMessageWrapsInsideTheScreen)
{
    const QFontMetrics& fm = measure();
    const QString sentence = QStringLiteral("Veritabanı bağlantısı kesildi; bağlantıyı kontrol edip yeniden deneyin.");
    // 173 characters without a single blank, so this line can be made to fit only by breaking
    // inside the word.
    const QString path = QStringLiteral("/home/kasa/") + QString(150, u'x') + QStringLiteral("/VESKORA.FDB");
    const QString content = sentence + ' ' + sentence + ' ' + sentence + "\r\n" + path;
    TVZTaskDialog dialog;
    dialog.SetInst(QStringLiteral("Hata"));
    dialog.SetContent(content);
    dialog.SetButtons(QStringLiteral("Kapat"));
    runDialog(dialog, [&](QDialog* form) {
        const QRect screen = form->screen()->availableGeometry();
        EXPECT_LE(form->width(), screen.width());
        EXPECT_LE(form->height(), screen.height());
        auto* panel = form->findChild<TTaskPanelEx*>(QStringLiteral("TASKPANELEX"));
        ASSERT_NE(panel, nullptr);
        const QStringList lines = TextLines(panel->Content());
        // The content brings two lines of its own, so a count above two shows that wrapping took
        // place.
        EXPECT_GT(lines.size(), 2);
        for (const QString& line : lines)
            EXPECT_LE(fm.horizontalAdvance(line) + 150, form->width()) << line.toStdString();
        // A wrap may turn a blank into a break or put a break in the middle of the path. Blanks
        // and breaks are therefore removed from both sides, and the characters left must be the
        // same in the same order.
        QString joined = lines.join(' ');
        EXPECT_EQ(joined.remove(' '), QString(content).remove(' ').remove('\r').remove('\n'));
        // The key stays inside the box.
        for (QPushButton* key : form->findChildren<QPushButton*>())
            EXPECT_TRUE(form->rect().contains(key->geometry()));
    });
}

TEST(TaskDialogLayoutTest, ButtonsLineUpFromTheRightWithTheLastFocused)
{
    const QFontMetrics& fm = measure();
    const QString longCaption = QStringLiteral("Kaydet ve Yazdır Uzun Başlık");
    TVZTaskDialog dialog;
    dialog.SetInst(QStringLiteral("Danışma"));
    dialog.SetButtons(QStringLiteral("Evet\r\nHayır\r\n") + longCaption);
    runDialog(dialog, [&](QDialog* form) {
        // A short caption counts 75 in the row and a long one its text width plus 20, although the
        // button itself is only as wide as its text. With a text of 200 pixels the row is 10 + 75
        // + 75 + 220 = 380, which exceeds the minimum of 350.
        const int expectedWidth = std::max(350, 10 + 75 + 75 + std::max(fm.horizontalAdvance(longCaption) + 20, 75));
        EXPECT_EQ(form->width(), expectedWidth);
        QPushButton* evet = button(form, "Evet");
        QPushButton* hayir = button(form, "Hayır");
        QPushButton* last = button(form, longCaption);
        ASSERT_TRUE(evet && hayir && last);
        // QRect::right() is x + width - 1, hence the + 1. The row is laid out from the right edge:
        // in a window 350 wide with 75-pixel buttons the last would span 255 to 330, the one
        // before it 170 to 245 and the first 85 to 160.
        EXPECT_EQ(last->geometry().right() + 1, form->width() - 20);
        EXPECT_EQ(last->width(), std::max(fm.horizontalAdvance(longCaption), 75));
        EXPECT_EQ(hayir->geometry().right() + 1, last->x() - 10);
        EXPECT_EQ(evet->geometry().right() + 1, hayir->x() - 10);
        EXPECT_EQ(evet->size(), QSize(75, 25));
        // Own-look buttons sit 7 pixels below the separator of the 40-pixel band.
        EXPECT_EQ(evet->y(), form->height() - 40 + 7);
        EXPECT_EQ(last->y(), evet->y());
        EXPECT_TRUE(last->isDefault());
        EXPECT_EQ(form->focusWidget(), last);
        EXPECT_EQ(form->windowTitle(), QGuiApplication::applicationDisplayName());
    });
}

TEST(TaskDialogLayoutTest, VerificationBoxMovesTheSeparatorDown)
{
    TVZTaskDialog dialog;
    dialog.SetButtons(QStringLiteral("Tamam"));
    dialog.SetVerify(QStringLiteral("Bir daha sorma"));
    runDialog(dialog, [&](QDialog* form) {
        auto* panel = form->findChild<TTaskPanelEx*>();
        ASSERT_NE(panel, nullptr);
        // 40 + 25 for the box, 10 less once shown; the window is 20 taller than its smallest height.
        EXPECT_EQ(panel->ButtonPanelHeight(), 55);
        EXPECT_EQ(form->height(), 220);
        auto* verify = form->findChild<QCheckBox*>(QStringLiteral("VERIFYCHECK"));
        ASSERT_NE(verify, nullptr);
        EXPECT_FALSE(verify->isChecked());
        EXPECT_EQ(verify->x(), 10);
        // The box is placed from the band of 65, before the 10 are taken off, so at 155 plus the
        // frame allowance. The button is placed from the final band of 55, so at 220 - 55 + 7 =
        // 172.
        EXPECT_EQ(verify->y(), 220 - 65 + TVZTaskDialog::kFrameAllowance);
        EXPECT_EQ(button(form, "Tamam")->y(), 220 - 55 + 7);
    });
}

TEST(TaskDialogLayoutTest, StandardButtonsOnceTheTillFollowsTheStyle)
{
    // Declared before the dialog and therefore destroyed after it, so the flag does not change
    // while the dialog still exists.
    Restore restore;
    UseVCLStyles = true;
    TVZTaskDialog dialog;
    dialog.SetButtons(QStringLiteral("Kapat"));
    runDialog(dialog, [&](QDialog* form) {
        // Standard buttons keep the top counted from the outer window height.
        EXPECT_EQ(button(form, "Kapat")->y(), 200 - 40 - 10 - 15 + TVZTaskDialog::kFrameAllowance);
        EXPECT_EQ(button(form, "Kapat")->height(), 25);
    });
}

TEST(TaskDialogLayoutTest, SetupRevisionHasLargerButtonsAndMeasuresTheHeadline)
{
    const QFontMetrics& fm = measure();
    const QFontMetrics bold(QFont(QStringLiteral("Tahoma"), 12, QFont::Bold));
    const QString inst = QStringLiteral("Kurulum Sihirbazı Uzun Bir Başlık Satırı");
    TVZTaskDialog dialog;
    dialog.SetSetupLayout(true);
    dialog.SetInst(inst);
    dialog.SetFooter(QStringLiteral("Daha Fazla Bilgi için"));
    dialog.SetButtons(QStringLiteral("Evet\r\nHayır\r\nBelki de hiçbir zaman"));
    runDialog(dialog, [&](QDialog* form) {
        // The setup layout counts a long caption as its text width plus 50 in the row and plus 30
        // on the button, where the ordinary layout uses 20 and 0. A 150-pixel caption gives 10 +
        // 75 + 75 + 200 = 360 for the row and a button 180 wide.
        const int row = 10 + 75 + 75 + std::max(fm.horizontalAdvance("Belki de hiçbir zaman") + 50, 75);
        // The headline takes part in the width here, measured in its own bold 12-point font plus
        // 106 pixels; the widest of the three candidates wins.
        EXPECT_EQ(form->width(), std::max({ 350, row, bold.horizontalAdvance(inst) + 106 }));
        QPushButton* longButton = button(form, "Belki de hiçbir zaman");
        ASSERT_NE(longButton, nullptr);
        EXPECT_EQ(longButton->size(), QSize(std::max(fm.horizontalAdvance("Belki de hiçbir zaman") + 30, 75), 30));
        EXPECT_EQ(longButton->y(), form->height() - 60 + 7);
    });
}

TEST(TaskDialogResultTest, ButtonIndexAndChoices)
{
    struct Case
    {
        const char* name;
        QString radios;
        QString checks;
        int tagBefore;
        int checkBefore;
        int radioBefore;
        std::function<void(QDialog*)> drive;
        int result;
        int checkValue;
        int radioValue;
        // States the boxes must have before drive touches them; an empty list skips that check.
        std::vector<bool> checkedAtStart;
    };
    const auto pressEvet = [](QDialog* f) { press(f, "Evet"); };
    const auto pressHayir = [](QDialog* f) { press(f, "Hayır"); };
    const auto closeWindow = [](QDialog* f) { f->reject(); };
    // A press answers with the button's line number counted from 0 and reads the choices afresh,
    // so 7 with no check lines becomes -1. Closing without a press leaves the tag, check and radio
    // values as they were set, as the row with 3, 5 and 1 shows.
    const Case cases[] = {
        { "first button", "", "", 0, -1, -1, pressEvet, 0, -1, -1, {} },
        { "second button", "", "", 0, -1, -1, pressHayir, 1, -1, -1, {} },
        { "Enter presses the focused last button", "", "", 0, -1, -1,
            [](QDialog* f) { QTest::keyClick(f->focusWidget(), Qt::Key_Return); }, 1, -1, -1, {} },
        { "closed without a button: a new dialog answers 0", "", "", 0, -1, -1, closeWindow, 0, -1, -1, {} },
        { "closed without a button keeps every earlier value", "a\nb", "c\nd\ne", 3, 5, 1, closeWindow, 3, 5, 1,
            { true, false, true } },
        { "-1 checks every box; unchecking all answers -1, not 0", "", "c\nd", 0, -1, -1,
            [](QDialog* f) {
                for (QCheckBox* c : f->findChildren<QCheckBox*>())
                    c->setChecked(false);
                press(f, "Evet");
            },
            0, -1, -1, { true, true } },
        { "5 checks lines 0 and 2", "", "c\nd\ne", 0, 5, -1, pressHayir, 1, 5, -1, { true, false, true } },
        { "a press resets the choices before reading them", "a\nb\nc", "", 0, 7, 1,
            [](QDialog* f) {
                auto* radio = f->findChild<QRadioButton*>(QStringLiteral("VZRB_2"));
                ASSERT_NE(radio, nullptr);
                EXPECT_FALSE(radio->isChecked());
                EXPECT_TRUE(f->findChild<QRadioButton*>(QStringLiteral("VZRB_1"))->isChecked());
                radio->setChecked(true);
                press(f, "Evet");
            },
            0, -1, 2, {} },
        { "no radio chosen answers -1", "a\nb", "", 0, -1, -1, pressEvet, 0, -1, -1, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TVZTaskDialog dialog;
        dialog.SetButtons(QStringLiteral("Evet\nHayır"));
        dialog.SetRadios(c.radios);
        dialog.SetCheckBoxes(c.checks);
        dialog.SetTag(c.tagBefore);
        dialog.SetCheckValue(c.checkBefore);
        dialog.SetRadioValue(c.radioBefore);
        const int result = runDialog(dialog, [&](QDialog* form) {
            // The start state has to be compared before drive runs, because drive may change the
            // boxes or close the window.
            for (size_t i = 0; i < c.checkedAtStart.size(); ++i) {
                auto* check = form->findChild<QCheckBox*>(QStringLiteral("VZCB_") + QString::number(i));
                ASSERT_NE(check, nullptr);
                EXPECT_EQ(check->isChecked(), c.checkedAtStart[i]) << "box " << i;
            }
            c.drive(form);
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(dialog.Tag(), c.result);
        EXPECT_EQ(dialog.CheckValue(), c.checkValue);
        EXPECT_EQ(dialog.RadioValue(), c.radioValue);
        // Once Execute has returned the dialog no longer hands out a window, so code that keeps
        // the dialog must test this pointer before using it.
        EXPECT_EQ(dialog.TaskDialogForm(), nullptr);
    }
}

TEST(TaskDialogResultTest, VerificationStateAndRepeatedRuns)
{
    TVZTaskDialog dialog;
    dialog.SetButtons(QStringLiteral("Tamam\nİptal"));
    dialog.SetVerify(QStringLiteral("Bir daha sorma"));
    dialog.SetCheckBoxes(QStringLiteral("a\nb\nc"));
    runDialog(dialog, [](QDialog* form) {
        form->findChild<QCheckBox*>(QStringLiteral("VERIFYCHECK"))->setChecked(true);
        form->findChild<QCheckBox*>(QStringLiteral("VZCB_0"))->setChecked(false);
        press(form, "İptal");
    });
    EXPECT_EQ(dialog.Tag(), 1);
    EXPECT_TRUE(dialog.VerifyChecked());
    EXPECT_EQ(dialog.CheckValue(), 6);

    // The window is built anew: the second run starts from the values the first one left.
    QDialog* firstForm = nullptr;
    runDialog(dialog, [&](QDialog* form) {
        firstForm = form;
        // The verification box starts unchecked although the first run left it checked; the check
        // lines, in contrast, are restored from the stored 6.
        EXPECT_FALSE(form->findChild<QCheckBox*>(QStringLiteral("VERIFYCHECK"))->isChecked());
        EXPECT_FALSE(form->findChild<QCheckBox*>(QStringLiteral("VZCB_0"))->isChecked());
        EXPECT_TRUE(form->findChild<QCheckBox*>(QStringLiteral("VZCB_1"))->isChecked());
        press(form, "Tamam");
    });
    EXPECT_NE(firstForm, nullptr);
    EXPECT_EQ(dialog.Tag(), 0);
    EXPECT_FALSE(dialog.VerifyChecked());
}

TEST(TaskDialogResultTest, NoButtonLinesGiveNoButtons)
{
    TVZTaskDialog dialog;
    // A value other than the 0 of a new dialog, so that the result proves the earlier tag was
    // kept.
    dialog.SetTag(4);
    const int result = runDialog(dialog, [](QDialog* form) {
        EXPECT_TRUE(buttonsOf(form).isEmpty());
        form->reject();
    });
    EXPECT_EQ(result, 4);
}

// Closing a question without a button must never count as "Evet".
TEST(TaskDialogQuestionTest, OnlyEvetConfirms)
{
    struct Case
    {
        const char* name;
        std::function<void(QDialog*)> drive;
        bool answer;
    };
    const Case cases[] = {
        { "Evet", [](QDialog* f) { press(f, "Evet"); }, true },
        { "Hayır", [](QDialog* f) { press(f, "Hayır"); }, false },
        { "Enter on the focused Hayır", [](QDialog* f) { QTest::keyClick(f->focusWidget(), Qt::Key_Return); }, false },
        { "Escape", [](QDialog* f) { QTest::keyClick(f, Qt::Key_Escape); }, false },
        { "window closed", [](QDialog* f) { f->close(); }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TVZTaskDialog dialog;
        dialog.SetInst(QStringLiteral("Danışma"));
        dialog.SetRemark(QStringLiteral("Program Sonlanacaktır"));
        dialog.SetContent(QStringLiteral("\nÇalışmanız sona erecek.\r\n\r\nEmin misiniz?"));
        bool ran = false;
        // The timer is written out here because runDialog calls Execute itself, while this test
        // has to go through AskYesNo.
        QTimer::singleShot(0, &dialog, [&] {
            ran = true;
            QDialog* form = dialog.TaskDialogForm();
            ASSERT_NE(form, nullptr);
            // The focus decides what Enter does, so it must rest on the refusing button: a stray
            // Enter then answers no.
            EXPECT_EQ(form->focusWidget(), button(form, "Hayır"));
            c.drive(form);
            if (dialog.TaskDialogForm() && dialog.TaskDialogForm()->isVisible())
                dialog.TaskDialogForm()->reject();
        });
        EXPECT_EQ(dialog.AskYesNo(), c.answer);
        EXPECT_TRUE(ran);
    }
}

TEST(PanelExTest, DefaultsFillTheParentAndDrawTheBand)
{
    QWidget host;
    host.resize(400, 250);
    auto* panel = new TPanelEx(&host);
    host.show();
    EXPECT_EQ(panel->Header(), "Panel Ex");
    EXPECT_EQ(panel->HeaderFont().family(), "Tahoma");
    EXPECT_EQ(panel->HeaderFont().pointSize(), 12);
    EXPECT_TRUE(panel->HeaderFont().bold());
    EXPECT_EQ(panel->RemarkFont().family(), "Arial");
    EXPECT_EQ(panel->RemarkFont().pointSize(), 8);
    EXPECT_EQ(panel->ButtonPanelHeight(), 60);
    EXPECT_EQ(panel->geometry(), host.rect());

    // The panel has to follow its parent without any call from the test.
    host.resize(500, 300);
    EXPECT_EQ(panel->geometry(), QRect(0, 0, 500, 300));

    // The band's separator crosses the whole width; the rows around it are plain background.
    panel->SetButtonPanelHeight(80);
    const QImage image = panel->grab().toImage();
    // Sampled 10 pixels above the band as the reference colour. The separator is expected at row
    // 300 - 80 = 220, tested near both edges, and row 218 must already be background again.
    const QRgb background = image.pixel(250, 300 - 90);
    EXPECT_NE(image.pixel(5, 300 - 80), background);
    EXPECT_NE(image.pixel(495, 300 - 80), background);
    EXPECT_EQ(image.pixel(250, 300 - 82), background);
}

TEST(PanelExTest, TaskPanelDrawsFooterSeparatorAndGlyph)
{
    QWidget host;
    host.resize(400, 200);
    auto* panel = new TTaskPanelEx(&host);
    host.show();
    QPixmap glyph(16, 16);
    glyph.fill(QColor(0, 200, 0));
    panel->SetFooterGlyph(glyph);
    glyph.fill(QColor(200, 0, 0)); // the panel keeps its own copy
    QImage image = panel->grab().toImage();
    // Taken inside the band, 30 pixels above the bottom, away from both the footer separator at
    // row 180 and the picture at the lower left.
    const QRgb background = image.pixel(200, 200 - 30);
    EXPECT_EQ(image.pixel(200, 200 - 20), background) << "no footer text, no separator";
    EXPECT_EQ(image.pixelColor(16, 200 - 10), QColor(0, 200, 0));

    panel->SetFooter(QStringLiteral("Daha Fazla Bilgi için"));
    // The first image is a snapshot, so the panel must be grabbed again to see the separator that
    // the footer text brings.
    image = panel->grab().toImage();
    EXPECT_NE(image.pixel(200, 200 - 20), background);
    EXPECT_EQ(image.pixel(200, 200 - 22), background);
}

namespace {

// Counts the events its filter still receives from the window while that window is being destroyed,
// when the window is no longer a QDialog.
class DestructionWatcher : public TVZTaskDialog
{
public:
    int eventsWhileDestroyed = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Destructors run from the derived class down, so once the QDialog part is gone the cast
        // fails although the object is still a widget. That combination marks an event sent during
        // destruction.
        if (watched->isWidgetType() && !qobject_cast<QDialog*>(watched))
            ++eventsWhileDestroyed;
        // Forwarded so that the dialog handles its events as usual and the count is taken under
        // real conditions.
        return TVZTaskDialog::eventFilter(watched, event);
    }
};

} // namespace

TEST(TaskDialog, FilterIsGoneBeforeTheWindowIsDestroyed)
{
    DestructionWatcher dialog;
    dialog.SetContent(QStringLiteral("İçerik"));
    dialog.SetButtons(QStringLiteral("Tamam\r\nİptal"));
    dialog.SetVerify(QStringLiteral("Bir daha gösterme"));
    dialog.SetCheckBoxes(QStringLiteral("Bir"));
    // Content, verification box and check line are filled in so that the window has several kinds
    // of children to tear down when it closes.
    EXPECT_EQ(runDialog(dialog, [](QDialog* form) { press(form, QStringLiteral("İptal")); }), 1);
    EXPECT_EQ(dialog.eventsWhileDestroyed, 0);
}
