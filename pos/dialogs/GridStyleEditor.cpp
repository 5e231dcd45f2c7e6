/*
 * Edits a private copy of a grid style sheet and shows the effect on a sample grid. The part list
 * decides which look the buttons act on: each setter writes into that part's entry of FSheet and
 * calls showLook, which refreshes the button icons, the font text and the sample. The choosers end
 * in the same setters, so a change made in code and one made by the user behave alike. The
 * caller's sheet is overwritten only when the dialog is accepted.
 */
#include "pos/dialogs/GridStyleEditor.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace vz {

namespace {

// Draws the small colour square on a button. An invalid colour means none is set and gives an
// empty box with a diagonal line, which keeps it distinct from a chosen white.
QIcon swatch(const QColor& color)
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    if (color.isValid())
        painter.setBrush(color);
    // A one-pixel outline of width 23 covers pixels 0 to 23, which exactly fills the 24-pixel
    // image; 24 would push the right and bottom edges outside it.
    painter.drawRect(0, 0, 23, 23);
    if (!color.isValid())
        painter.drawLine(0, 23, 23, 0);
    return QIcon(pixmap);
}

} // namespace

TGridStyleEditor::TGridStyleEditor(const TGridStyleSheet& sheet, QWidget* parent)
    : QDialog(parent)
    , FSheet(sheet)
{
    setObjectName(QStringLiteral("GridStyleEditor"));
    setWindowTitle(QStringLiteral("Stil Düzenle"));
    resize(760, 520);

    captionEdit = new QLineEdit(FSheet.Caption, this);
    captionEdit->setObjectName(QStringLiteral("captionEdit"));
    // The name is written to the sheet at each keystroke, so Sheet() is current without a separate
    // step on confirmation.
    connect(captionEdit, &QLineEdit::textChanged, this, [this](const QString& text) { FSheet.Caption = text; });

    partList = new QListWidget(this);
    partList->setObjectName(QStringLiteral("partList"));
    // The rows are added in the order of the part numbers, so a row index is the part's value.
    // CurrentPart and SetCurrentPart cast between the two and depend on this; sorting the list
    // would make edits land on the wrong part.
    for (int p = 0; p < kGridPartCount; ++p) {
        auto* item = new QListWidgetItem(GridPartCaption(static_cast<TGridPart>(p)), partList);
        item->setSizeHint(QSize(0, 36));
    }
    partList->setMaximumWidth(200);

    colorBtn = new QPushButton(QStringLiteral("Zemin Rengi..."), this);
    colorBtn->setObjectName(QStringLiteral("colorBtn"));
    textColorBtn = new QPushButton(QStringLiteral("Yazı Rengi..."), this);
    textColorBtn->setObjectName(QStringLiteral("textColorBtn"));
    fontBtn = new QPushButton(QStringLiteral("Yazı Tipi..."), this);
    fontBtn->setObjectName(QStringLiteral("fontBtn"));
    clearBtn = new QPushButton(QStringLiteral("Varsayılana Dön"), this);
    clearBtn->setObjectName(QStringLiteral("clearBtn"));
    fontLabel = new QLabel(this);
    // Auto-default is off so that Enter in the name field does not open a chooser.
    for (QPushButton* b : { colorBtn, textColorBtn, fontBtn, clearBtn }) {
        b->setMinimumHeight(44);
        b->setAutoDefault(false);
    }
    connect(colorBtn, &QPushButton::clicked, this, [this] { chooseColor(false); });
    connect(textColorBtn, &QPushButton::clicked, this, [this] { chooseColor(true); });
    connect(fontBtn, &QPushButton::clicked, this, [this] { chooseFont(); });
    connect(clearBtn, &QPushButton::clicked, this, [this] { ClearLook(); });

    // A few lines as the till shows them, the second one selected.
    FSample = new QStandardItemModel(0, 4, this);
    FSample->setHorizontalHeaderLabels(
        { QStringLiteral("Cinsi"), QStringLiteral("Miktarı"), QStringLiteral("Fiyatı"), QStringLiteral("Tutarı") });
    const char* const names[] = { "EKMEK", "SÜT 1 LT", "BEYAZ PEYNİR", "ÇAY 500 GR", "DOMATES" };
    // Fixed sample texts for amount, price and total; nothing is calculated. They are kept
    // consistent by hand, as in 1,25 x 28,00 = 35,00, so a changed amount needs its total changed
    // too.
    const char* const amounts[][3] = { { "2,00", "7,50", "15,00" }, { "1,00", "32,90", "32,90" },
        { "0,50", "240,00", "120,00" }, { "1,00", "89,95", "89,95" }, { "1,25", "28,00", "35,00" } };
    for (int r = 0; r < 5; ++r) {
        QList<QStandardItem*> row { new QStandardItem(QString::fromUtf8(names[r])) };
        for (const char* amount : amounts[r]) {
            auto* item = new QStandardItem(QLatin1String(amount));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            row << item;
        }
        FSample->appendRow(row);
    }
    preview = new QTableView(this);
    preview->setObjectName(QStringLiteral("preview"));
    preview->setModel(FSample);
    preview->verticalHeader()->hide();
    preview->setSelectionBehavior(QAbstractItemView::SelectRows);
    preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    preview->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // The selected row lets the look of a selection be judged next to the ordinary rows.
    preview->selectRow(1);

    TamamBtn = new QPushButton(QStringLiteral("Tamam"), this);
    TamamBtn->setObjectName(QStringLiteral("TamamBtn"));
    IptalBtn = new QPushButton(QStringLiteral("İptal"), this);
    IptalBtn->setObjectName(QStringLiteral("IptalBtn"));
    for (QPushButton* b : { TamamBtn, IptalBtn }) {
        b->setMinimumSize(140, 50);
        b->setAutoDefault(false);
    }
    connect(TamamBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(IptalBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto* name = new QFormLayout;
    name->addRow(QStringLiteral("Stil Adı"), captionEdit);
    auto* lookButtons = new QVBoxLayout;
    lookButtons->addWidget(colorBtn);
    lookButtons->addWidget(textColorBtn);
    lookButtons->addWidget(fontBtn);
    lookButtons->addWidget(fontLabel);
    lookButtons->addWidget(clearBtn);
    lookButtons->addStretch(1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(partList);
    middle->addLayout(lookButtons);
    middle->addWidget(preview, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(TamamBtn);
    bottom->addWidget(IptalBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(name);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);

    // Connected only now because showLook uses the buttons, the font label and the sample, which
    // must exist by then. Selecting the first row afterwards fires the signal and fills them for
    // the first time.
    connect(partList, &QListWidget::currentRowChanged, this, [this] { showLook(); });
    partList->setCurrentRow(0);
    ApplyGridStyleSheet(preview, &FSheet);
}

TGridStyleSheet TGridStyleEditor::Sheet() const
{
    return FSheet;
}

TGridPart TGridStyleEditor::CurrentPart() const
{
    // A list without a current row reports -1, which is taken as part 0, so the look is always
    // read from a valid part.
    return static_cast<TGridPart>(qBound(0, partList->currentRow(), kGridPartCount - 1));
}

void TGridStyleEditor::SetCurrentPart(TGridPart part)
{
    partList->setCurrentRow(static_cast<int>(part));
}

void TGridStyleEditor::SetColor(const QColor& color)
{
    // The change goes straight into the part's entry in FSheet; showLook then has to run, or the
    // icon and the sample would still show the old look.
    FSheet.Look(CurrentPart()).Color = color;
    showLook();
}

void TGridStyleEditor::SetTextColor(const QColor& color)
{
    FSheet.Look(CurrentPart()).TextColor = color;
    showLook();
}

void TGridStyleEditor::SetFont(const std::optional<QFont>& font)
{
    // Passing no font removes the part's own font, and the label goes back to the default text.
    FSheet.Look(CurrentPart()).Font = font;
    showLook();
}

void TGridStyleEditor::ClearLook()
{
    // A default look replaces background, text colour and font in one step; the other parts of the
    // sheet are not affected.
    FSheet.Look(CurrentPart()) = TGridLook();
    showLook();
}

void TGridStyleEditor::chooseColor(bool text)
{
    const TGridLook& look = FSheet.Look(CurrentPart());
    // Taken as a copy, so the starting colour does not depend on the sheet while a chooser is
    // open.
    const QColor current = text ? look.TextColor : look.Color;
    std::optional<QColor> chosen;
    if (PickColor) {
        chosen = PickColor(current);
    } else {
        // The chooser needs a real colour to start from, so an unset one starts at white.
        // PickColor receives the unset colour as it is.
        const QColor c = QColorDialog::getColor(current.isValid() ? current : QColor(Qt::white), this,
            text ? QStringLiteral("Yazı Rengi") : QStringLiteral("Zemin Rengi"));
        // The colour dialog reports a cancel as an invalid colour. Storing that would wipe the
        // existing colour, so it is turned into no choice and the look stays unchanged.
        if (c.isValid())
            chosen = c;
    }
    if (!chosen)
        return;
    if (text)
        SetTextColor(*chosen);
    else
        SetColor(*chosen);
}

void TGridStyleEditor::chooseFont()
{
    const TGridLook& look = FSheet.Look(CurrentPart());
    // A part without its own font starts the chooser from the sample grid's font.
    const QFont current = look.Font.value_or(preview->font());
    std::optional<QFont> chosen;
    if (PickFont) {
        chosen = PickFont(current);
    } else {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, current, this, QStringLiteral("Yazı Tipi"));
        // The font dialog returns a font even when cancelled, so the flag is what tells a choice
        // from a cancel.
        if (ok)
            chosen = f;
    }
    if (chosen)
        SetFont(chosen);
}

// Brings the display in line with the current part. The whole sheet is applied to the sample
// again, since the looks of the other parts are visible there too. The font text reads like
// "Arial, 12".
void TGridStyleEditor::showLook()
{
    const TGridLook& look = FSheet.Look(CurrentPart());
    colorBtn->setIcon(swatch(look.Color));
    textColorBtn->setIcon(swatch(look.TextColor));
    fontLabel->setText(look.Font ? QStringLiteral("%1, %2").arg(look.Font->family()).arg(look.Font->pointSize())
                                 : QStringLiteral("(varsayılan yazı tipi)"));
    ApplyGridStyleSheet(preview, &FSheet);
}

bool ShowGridStyleEditor(QWidget* owner, TGridStyleSheet& sheet)
{
    TGridStyleEditor editor(sheet, owner);
    if (editor.exec() != QDialog::Accepted)
        return false;
    // Reached only after confirmation; on a cancel the caller's sheet still holds its old looks.
    sheet = editor.Sheet();
    return true;
}

} // namespace vz
