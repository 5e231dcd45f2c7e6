/*
 * Builds a modal message window from the stored texts, runs it and returns the index of the button
 * clicked. Execute measures the texts, creates the controls on a panel and waits; showing the
 * window triggers layoutOnShow through the event filter, which makes the final corrections. A
 * click stores its index in FTag and has readChoices copy the state of the radio buttons and check
 * boxes into the fields before the window closes. Those fields also supply the initial selection,
 * so they carry values both into and out of a run.
 */
#include "widgets/VZTaskDialog.h"

#include "widgets/FontFallback.h"
#include "widgets/PanelEx.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <algorithm>

namespace vz {

namespace {

const char* const kTagProperty = "Tag";
// Marks the buttons that layoutOnShow moves.
const char* const kOwnButtonProperty = "OwnButton";

// Walks up from the owner, which need not be a widget itself, to the nearest widget's window.
// Without one the active window is used, and that may be null.
QWidget* ownerWindow(QObject* owner)
{
    for (QObject* o = owner; o; o = o->parent()) {
        if (auto* widget = qobject_cast<QWidget*>(o))
            return widget->window();
    }
    return QApplication::activeWindow();
}

// Breaks each line that is wider than `room` at its spaces (a word wider than that, a path say, at its
// characters), so that a long message is read whole inside a window that fits the screen.
QStringList wrappedLines(const QStringList& lines, const QFontMetrics& fm, int room)
{
    QStringList wrapped;
    for (const QString& line : lines) {
        QString rest = line;
        while (fm.horizontalAdvance(rest) > room) {
            // At least one character is taken per pass, so the loop ends even when a single
            // character is wider than the room.
            int cut = 1;
            while (cut < rest.size() && fm.horizontalAdvance(rest.left(cut + 1)) <= room)
                ++cut;
            // The search includes the character just after those that fit. With equal widths and
            // room for 7, "aaa bbb ccc" is cut at the space at index 7 into "aaa bbb" and "ccc";
            // with room for 6 it is cut at index 3.
            const int space = rest.lastIndexOf(QLatin1Char(' '), cut);
            if (space > 0)
                cut = space;
            wrapped << rest.left(cut);
            rest = rest.mid(cut).trimmed();
        }
        wrapped << rest;
    }
    return wrapped;
}

} // namespace

TVZTaskDialog::TVZTaskDialog(QObject* owner)
    : QObject(owner)
{
}

TVZTaskDialog::~TVZTaskDialog() = default;

int TVZTaskDialog::Execute()
{
    InstallFontFallbacks();
    // Every measurement of the layout uses this font, whatever the controls are drawn in.
    const QFont measureFont(QStringLiteral("Tahoma"), 9);
    const QFontMetrics fm(measureFont);
    QWidget* owner = ownerWindow(parent());
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    // The box is never wider than its screen (less a frame's room): a longer line wraps.
    const int widest = screen ? std::max(350, screen->availableGeometry().width() - 40) : 100000;
    const QStringList givenLines = TextLines(FContent);
    // The 150 taken off here is the same margin that is added to each line's width below. An
    // available width of 1024 gives a limit of 984 and lines of at most 834.
    const QStringList contentLines = wrappedLines(givenLines, fm, widest - 150);
    // When nothing was wrapped the given text is passed on unchanged, with its own line breaks.
    const QString content = contentLines == givenLines ? FContent : contentLines.join(QStringLiteral("\r\n"));
    const QStringList buttonLines = TextLines(FButtons);
    const QStringList radioLines = TextLines(FRadios);
    const QStringList checkLines = TextLines(FCheckBoxes);
    const bool hasVerify = !FVerify.isEmpty();
    const bool hasFooter = !FFooter.isEmpty() || FFooterGlyph.width() > 0;
    FStandardButtons = UseVCLStyles && !FSetupLayout;
    // Each run creates a new window, which needs its own first-show layout.
    FLaidOut = false;

    // y tracks where the next control goes: below the content lines first, then below each radio
    // button and check box.
    int y = 90;
    auto* form = new QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    FTaskDialogForm = form;
    form->setFont(QFont(QStringLiteral("Tahoma"), 8));

    int width = 300;
    for (const QString& line : contentLines) {
        width = std::max(width, fm.horizontalAdvance(line) + 150);
        y += fm.height() + 2;
    }
    int buttonRow = 10;
    // A caption 60 wide with FButtonWidth at 75 takes max(80, 75) = 80, or 110 in the setup
    // layout.
    for (const QString& caption : buttonLines)
        buttonRow += std::max(fm.horizontalAdvance(caption) + (FSetupLayout ? 50 : 20), FButtonWidth);
    width = std::max(width, buttonRow);
    if (FSetupLayout)
        width = std::max(
            width, QFontMetrics(QFont(QStringLiteral("Tahoma"), 12, QFont::Bold)).horizontalAdvance(FInst) + 106);
    else
        width = std::max(width, fm.horizontalAdvance(FInst));
    width = std::max({ width, fm.horizontalAdvance(FRemark), fm.horizontalAdvance(FVerify), 350 });
    // The cap comes last, so it also overrides the widths asked for by the header, remark and
    // buttons.
    width = std::min(width, widest);

    form->setWindowTitle(QGuiApplication::applicationDisplayName());

    auto* panel = new TTaskPanelEx(form);
    panel->setObjectName(QStringLiteral("TASKPANELEX"));
    panel->setFrameStyle(QFrame::NoFrame);
    panel->SetSetupLayout(FSetupLayout);
    // The height has to be set before the window's height is worked out from it. A footer and a
    // verify box in the normal layout give 60 + 25 = 85.
    panel->SetButtonPanelHeight((hasFooter ? 60 : 40) + (hasVerify ? (FSetupLayout ? 40 : 25) : 0));
    panel->SetHeader(FInst);
    panel->SetRemark(FRemark);
    panel->SetContent(content);
    panel->SetFooter(FFooter);
    panel->SetVerify(FVerify);
    panel->SetGlyph(FGlyph);
    panel->SetFooterGlyph(FFooterGlyph);

    for (int i = 0; i < radioLines.size(); ++i) {
        auto* radio = new QRadioButton(radioLines[i], panel);
        // readChoices gets the index back from the name by skipping five characters, so the prefix
        // must keep that length. The same holds for the check boxes.
        radio->setObjectName(QStringLiteral("VZRB_") + QString::number(i));
        radio->setChecked(i == FRadioValue);
        radio->setGeometry(90, y, FButtonWidth, 20);
        y += 25;
    }
    for (int i = 0; i < checkLines.size(); ++i) {
        auto* check = new QCheckBox(checkLines[i], panel);
        check->setObjectName(QStringLiteral("VZCB_") + QString::number(i));
        // Box i stands for bit i, so a value of 5 ticks boxes 0 and 2.
        const int bit = 1 << i;
        check->setChecked((FCheckValue & bit) == bit);
        check->setGeometry(90, y, FButtonWidth, 20);
        y += 25;
    }

    // With y at 138, a band of 40 and no extra height this is max(208, 200) = 208.
    int height = std::max(panel->ButtonPanelHeight() + y + 30, 200 + FAddExtraHeight);
    if (hasVerify)
        height += FSetupLayout ? 35 : 20;
    form->setFixedSize(width, height);
    panel->setGeometry(form->rect());
    // The filter must be in place before exec() shows the window, or layoutOnShow would not run.
    form->installEventFilter(this);

    if (hasVerify) {
        auto* verify = new QCheckBox(FVerify, panel);
        verify->setObjectName(QStringLiteral("VERIFYCHECK"));
        verify->setGeometry(10, height - (FSetupLayout ? 80 : 65) + kFrameAllowance,
            std::max(verify->sizeHint().width(), FButtonWidth), 20);
    }

    // For buttons marked as own this height is provisional, since layoutOnShow moves them; their x
    // position stays.
    int top = height - panel->ButtonPanelHeight() - 10 + kFrameAllowance;
    if (hasVerify)
        top -= 15;
    if (FStandardButtons)
        top -= 15;
    int right = width - 20;
    // Buttons are placed from the right edge inwards, while i remains the caption's index. In a
    // window 350 wide with two buttons of 75, the last starts at 255 and the first at 170.
    for (int i = buttonLines.size() - 1; i >= 0; --i) {
        const QString& caption = buttonLines[i];
        const int textWidth = fm.horizontalAdvance(caption);
        const int buttonWidth
            = FSetupLayout ? std::max(textWidth + 30, FButtonWidth) : std::max(textWidth, FButtonWidth);
        auto* button = new QPushButton(caption, panel);
        button->setGeometry(right - buttonWidth, top, buttonWidth, FSetupLayout ? 30 : 25);
        button->setProperty(kTagProperty, i);
        button->setProperty(kOwnButtonProperty, !FStandardButtons);
        connect(button, &QPushButton::clicked, this, [this, i] { buttonClicked(i); });
        // The last caption becomes the default button, so Enter presses it when the window opens.
        if (i == buttonLines.size() - 1) {
            button->setDefault(true);
            button->setFocus();
        }
        right -= buttonWidth + 10;
    }

    if (screen) {
        // The setup layout centres on the whole virtual desktop, the normal one on the owner's
        // screen.
        const QRect area = FSetupLayout ? screen->virtualGeometry() : screen->geometry();
        form->move(area.center() - QPoint(width / 2, height / 2));
    }

    form->exec();

    // The answer is taken from FTag, not from exec(). Escape closes the dialog without a click,
    // and FTag then keeps the value it had before the run.
    const int result = FTag;
    // The window's destruction still sends it events (children going away); by then it is no longer
    // a QDialog, so the filter must be gone first.
    QDialog* const alive = FTaskDialogForm; // null when the window went with its owner
    FTaskDialogForm = nullptr;
    if (alive) {
        alive->removeEventFilter(this);
        delete alive;
    }
    return result;
}

bool TVZTaskDialog::AskYesNo()
{
    SetButtons(QStringLiteral("Evet\r\nHayır"));
    // Leaving with Escape counts as no, because FTag is preset. The comparison below relies on
    // Evet and Hayir matching the caption positions 0 and 1.
    FTag = Hayir;
    return Execute() == Evet;
}

bool TVZTaskDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && FTaskDialogForm && watched == FTaskDialogForm.data())
        layoutOnShow();
    // The base class returns false, so the window still receives the event after the layout.
    return QObject::eventFilter(watched, event);
}

// Runs when the window is shown: puts the own-look buttons just under the band's separator and widens
// the window when a control would not fit.
void TVZTaskDialog::layoutOnShow()
{
    // A window shown again (after being minimised) keeps the layout it got the first time.
    if (FLaidOut)
        return;
    FLaidOut = true;
    QDialog* form = FTaskDialogForm;
    auto* panel = form->findChild<TTaskPanelEx*>();
    if (!panel)
        return;
    // The band is lowered before the loop reads its height. In a panel 200 high a band of 65
    // becomes 55, which puts the buttons at 200 - 55 + 7 = 152.
    if (!FVerify.isEmpty() && !FSetupLayout)
        panel->SetButtonPanelHeight(panel->ButtonPanelHeight() - 10);
    int widest = 0;
    for (QWidget* child : panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        widest = std::max(widest, child->width());
        if (child->property(kOwnButtonProperty).toBool())
            child->move(child->x(), panel->height() - panel->ButtonPanelHeight() + 7);
    }
    if (form->width() < widest + 20)
        form->setFixedWidth(widest + 20);
}

void TVZTaskDialog::buttonClicked(int index)
{
    FTag = index;
    // The old choices are cleared first because readChoices writes radio and check values only for
    // ticked controls. It has to run while the window still exists.
    FVerifyChecked = false;
    FRadioValue = -1;
    FCheckValue = -1;
    readChoices();
    FTaskDialogForm->accept();
}

void TVZTaskDialog::readChoices()
{
    // The search is recursive, as the controls belong to the panel and not directly to the form.
    const QList<QWidget*> children = FTaskDialogForm->findChildren<QWidget*>();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        const QString name = (*it)->objectName();
        if (auto* radio = qobject_cast<QRadioButton*>(*it)) {
            if (radio->isChecked())
                FRadioValue = name.mid(5).toInt();
        } else if (auto* check = qobject_cast<QCheckBox*>(*it)) {
            // The verify box is told apart by name first; the text after its fifth character is no
            // number and would convert to 0, the index of the first check box.
            if (name.compare(QLatin1String("VERIFYCHECK"), Qt::CaseInsensitive) == 0) {
                FVerifyChecked = check->isChecked();
            } else if (check->isChecked()) {
                const int bit = 1 << name.mid(5).toInt();
                // The first ticked box replaces the -1, since OR-ing a bit into -1 would leave it
                // at -1. The children are visited last to first, so boxes 0 and 2 give 4 and then
                // 5.
                FCheckValue = FCheckValue < 0 ? bit : (FCheckValue | bit);
            }
        }
    }
}

} // namespace vz
