/*
 * Turns till settings and database rows into buttons. LayoutCommandButtons only works out a plan
 * for the fixed command buttons, while TProductMenu builds real widgets for groups, sub-groups,
 * products and favourites. A pressed group leads to its sub-groups, a sub-group to its products,
 * and a tile hands its two card numbers to ProductPressed; with UrunGruplama set, a group leads
 * straight to products. A bar is filled in a fixed order: Clear, create and place the children,
 * then Finish, which measures them and sets the arrow keys.
 */
#include "pos/ProductButtons.h"

#include "data/NumberFormat.h"
#include "data/Settings.h"
#include "data/UniversalDataMod.h"
#include "pos/rules/TillDb.h"
#include "pos/rules/TillMath.h"

#include <QBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace vz {

namespace {

// Pixels left before each button or tile. Fill positions, scroll steps and width calculations all
// use it, so one arrow press moves by exactly one button.
constexpr int kGap = 3;
constexpr int kLabelHeight = 20;
// Applies only when ShowProducts is called without a caption; the tiles of a named group are not
// capped.
constexpr int kMaxTilesWithoutGroup = 128;

// Reads the property set by wrappingButton, because the button's own text stays empty there. A
// null button gives an empty caption, which ShowProducts treats as "no group".
QString captionOf(const QPushButton* b)
{
    return b ? b->property("caption").toString() : QString();
}

// A button whose caption wraps over its lines.
QPushButton* wrappingButton(const QString& caption, QWidget* parent)
{
    // QPushButton does not wrap its text, so a word-wrapping label is laid over it. The caption is
    // also kept as a property for captionOf and as the accessible name, since the button has no
    // text of its own.
    auto* b = new QPushButton(parent);
    b->setProperty("caption", caption);
    b->setAccessibleName(caption);
    b->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(b);
    layout->setContentsMargins(4, 2, 4, 2);
    auto* label = new QLabel(caption, b);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    // Without this the label covering the button would take the mouse presses and the button would
    // never be clicked.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(label);
    return b;
}

// Finds buttons placed directly in the content, as fillBar does. The list follows the order of
// creation, so the first entry is the first row of the query.
QList<QPushButton*> buttonsOf(const TButtonBar* bar)
{
    QList<QPushButton*> out;
    for (QObject* o : bar->Content()->children())
        if (auto* b = qobject_cast<QPushButton*>(o))
            out << b;
    return out;
}

// Product and favourite buttons sit one level deeper, inside a tile frame, so buttonsOf would find
// none of them.
QList<QPushButton*> tileButtonsOf(const TButtonBar* bar)
{
    QList<QPushButton*> out;
    for (QObject* o : bar->Content()->children())
        if (auto* tile = qobject_cast<QWidget*>(o))
            if (auto* b = tile->findChild<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
                out << b;
    return out;
}

} // namespace

// ---- Command buttons -------------------------------------------------------------------------------

const QList<QPair<QString, QString>>& CommandButtonSections()
{
    // The doubled && is Qt's way to show one & in a button text; a single one would mark a
    // shortcut letter.
    static const QList<QPair<QString, QString>> sections = {
        { QStringLiteral("KAYDET"), QStringLiteral("Kaydet") },
        { QStringLiteral("KAYDETYAZDIR"), QStringLiteral("Kaydet && Yazdır") },
        { QStringLiteral("SIL"), QStringLiteral("Sil") },
        { QStringLiteral("TEMIZLE"), QStringLiteral("Temizle") },
        { QStringLiteral("INDIRIM"), QStringLiteral("İndirim") },
        { QStringLiteral("BEKLEMEYEAL"), QStringLiteral("Beklemeye Al") },
        { QStringLiteral("BEKLEYENLER"), QStringLiteral("Bekleyenler") },
        { QStringLiteral("ETIKET"), QStringLiteral("Etiket") },
        { QStringLiteral("FIYATGOR"), QStringLiteral("Fiyat Gör") },
        { QStringLiteral("ODEME"), QStringLiteral("Ödeme Al") },
        { QStringLiteral("IADEAL"), QStringLiteral("İade Al") },
        { QStringLiteral("KASA"), QStringLiteral("Kasa İşlemi") },
        { QStringLiteral("AYARLAR"), QStringLiteral("Ayarlar") },
        { QStringLiteral("CIKIS"), QStringLiteral("Çıkış") },
        { QStringLiteral("NAKIT"), QStringLiteral("Nakit") },
        { QStringLiteral("VISA"), QStringLiteral("VİSA") },
        { QStringLiteral("MUSTERI"), QStringLiteral("Müşteri") },
        { QStringLiteral("FIYATSEC"), QStringLiteral("Fiyat Seç") },
        { QStringLiteral("BELGENOTU"), QStringLiteral("Belge Notu") },
        { QStringLiteral("RAPORLAR"), QStringLiteral("Raporlar") },
        { QStringLiteral("PLUS"), QStringLiteral("+") },
        { QStringLiteral("MINUS"), QStringLiteral("−") },
        { QStringLiteral("GUNSONU"), QStringLiteral("Gün Sonu") },
        { QStringLiteral("CEKMECE"), QStringLiteral("Çekmece Aç") },
        { QStringLiteral("ADMIN"), QStringLiteral("Yön. Ekr.") },
        { QStringLiteral("DEGISIM"), QStringLiteral("Değişim") },
    };
    return sections;
}

// Sorts each button into one of three places: ALIGN 1 sends it to the second column, otherwise
// PLUS and MINUS go to the discount bar, and the rest take a row. SIRANO therefore means a place
// in the column for the first kind and a row number for the last.
TCommandLayout LayoutCommandButtons(TBaseReaderWriter& s, const std::function<int(const QString&)>& designedWidth,
    const std::function<int(const QString&)>& designedFont)
{
    TCommandLayout layout;
    layout.MenuPanelHeight = s.ReadInteger(QStringLiteral("TERVOGENEL"), QStringLiteral("MENUPANELHEIGHT"), 200);
    layout.KeypadWidth = s.ReadInteger(QStringLiteral("TERVOGENEL"), QStringLiteral("MENUPANELKLAVYEWIDTH"), 200);
    QStringList order; // "<SIRANO>=<name>"
    for (const auto& [name, caption] : CommandButtonSections()) {
        const QString section = name + QStringLiteral("BUTTON");
        TCommandButtonPlace p;
        p.Name = name;
        p.Visible = s.ReadBool(section, QStringLiteral("VISIBLE"), true);
        p.Caption = s.ReadString(section, QStringLiteral("CAPTION"), caption);
        // An unset function is replaced by 0, since calling an empty std::function throws.
        p.FontSize = s.ReadInteger(section, QStringLiteral("FONT"), designedFont ? designedFont(name) : 0);
        p.Width = s.ReadInteger(section, QStringLiteral("WIDTH"), designedWidth ? designedWidth(name) : 0);
        if (s.ReadInteger(section, QStringLiteral("ALIGN"), 0) == 1) {
            p.SecondColumn = true;
            // Without a SIRANO the button takes the next place: with two entries already in the
            // list it becomes number 3.
            const int siraNo = s.ReadInteger(section, QStringLiteral("SIRANO"), order.size() + 1);
            order << QString::number(siraNo) + QLatin1Char('=') + name;
        } else if (name == QLatin1String("PLUS") || name == QLatin1String("MINUS")) {
            p.DiscountBar = true;
        } else {
            // Only 1 to 3 name a row. A SIRANO of 2 gives row 2, while 7 or a missing value gives
            // 0.
            const int siraNo = s.ReadInteger(section, QStringLiteral("SIRANO"), -1);
            p.Row = siraNo >= 1 && siraNo <= 3 ? siraNo : 0;
        }
        p.HotKey = s.ReadString(section, QStringLiteral("HOTKEY"), QString());
        layout.Buttons << p;
    }
    // The n-th place of the second column: the last entry numbered n; a number without one adds no row.
    for (int n = 1; n <= order.size(); ++n) {
        // The '=' belongs to the compared prefix, so that 1 does not match an entry numbered 10.
        // With "1=KAYDET", "2=SIL" and "2=TEMIZLE", place 2 goes to TEMIZLE because later matches
        // overwrite earlier ones, place 3 finds nothing, and the column holds two names.
        QString chosen;
        for (const QString& entry : order)
            if (entry.startsWith(QString::number(n) + QLatin1Char('=')))
                chosen = entry.section(QLatin1Char('='), 1);
        if (!chosen.isEmpty())
            layout.SecondColumn << chosen;
    }
    return layout;
}

// ---- Product and favourite tiles -------------------------------------------------------------------

TProductMenuSettings TProductMenuSettings::Read(TBaseReaderWriter& s)
{
    // The defaults equal the member initialisers of the struct, so missing keys give the same menu
    // as settings that were never read.
    const QString yetki = QStringLiteral("TERVOYETKILER");
    const QString button = QStringLiteral("TERVOBUTTON");
    TProductMenuSettings m;
    m.UrunDugmesi = s.ReadBool(yetki, QStringLiteral("URUNDUGMESI"), true);
    m.GrupLBPoz = s.ReadInteger(yetki, QStringLiteral("GRUPLBPOZ"), 3);
    m.FavoriMenu = s.ReadBool(yetki, QStringLiteral("FAVORIMENU"), true);
    m.UrunGruplama = s.ReadBool(yetki, QStringLiteral("URUNGRUPLAMA"), false);
    m.ButtonWidth = s.ReadInteger(button, QStringLiteral("WIDTH"), 150);
    m.ButtonHeight = s.ReadInteger(button, QStringLiteral("HEIGHT"), 64);
    m.GrupWidth = s.ReadInteger(button, QStringLiteral("GRUPWIDTH"), 150);
    m.GrupHeight = s.ReadInteger(button, QStringLiteral("GRUPHEIGHT"), 64);
    return m;
}

TProductTile TProductTile::FromRow(const QVariantMap& row)
{
    TProductTile t;
    // A price without VAT is raised by its rate: 10 with KDV 18 becomes 10 * 118 / 100 = 11.8. A
    // missing KDVDAHIL reads as 0 and so counts as without VAT; a missing KDV adds nothing.
    long double price = row.value(QStringLiteral("FIYATI")).toDouble();
    if (row.value(QStringLiteral("KDVDAHIL")).toInt() == 0)
        price = price * (row.value(QStringLiteral("KDV")).toDouble() + 100) / 100;
    // Rounded before the text is made, so the shown price and the stored one come from the same
    // value.
    t.Price = RoundToDigits(4, price);
    t.PriceText = FormatFloat(QStringLiteral("#,#0.#0"), t.Price) + QStringLiteral(" TL / ")
        + row.value(QStringLiteral("BIRIMADI")).toString();
    t.Cinsi = row.value(QStringLiteral("CINSI")).toString();
    t.BirimKartNo = row.value(QStringLiteral("BIRIMKARTNO")).toInt();
    t.StokKartNo = row.value(QStringLiteral("STOKKARTNO")).toInt();
    const QVariant resim = row.value(QStringLiteral("RESIM"));
    t.Resim = resim.isNull() ? QByteArray() : resim.toByteArray();
    return t;
}

// A null format leaves it to Qt to recognise the picture type from the data. Empty or undecodable
// data ends here with a null pixmap, and makeTile then sets no icon.
QPixmap TileGlyph(const QByteArray& picture, const QSize& button, const char* format)
{
    QImage source;
    if (picture.isEmpty() || !source.loadFromData(picture, format))
        return QPixmap();
    // A button of 150 x 24 gives a glyph of 140 x 14, with the picture drawn into 138 x 12 at (1,
    // 1). The lower bound of 1 matters for buttons of 10 pixels or less, as a QImage without area
    // is null and cannot be painted on.
    const QSize size(qMax(1, button.width() - 10), qMax(1, button.height() - 10));
    QImage glyph(size, QImage::Format_ARGB32);
    glyph.fill(Qt::blue);
    QPainter p(&glyph);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(QPoint(1, 1), size - QSize(2, 2)), source);
    // Painting has to be finished before the image is converted.
    p.end();
    return QPixmap::fromImage(glyph);
}

QPixmap TileGlyph(const QByteArray& picture, const QSize& button)
{
    return TileGlyph(picture, button, nullptr);
}

// ---- Bars ------------------------------------------------------------------------------------------

TButtonBar::TButtonBar(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent)
    , FOrientation(orientation)
{
    FArea = new QScrollArea(this);
    FArea->setFrameShape(QFrame::NoFrame);
    // The scroll bars are hidden but still hold the range and position; the arrow keys scroll by
    // changing their values.
    FArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The area must not resize the content itself, because Clear and Finish set its size from the
    // buttons it holds.
    FArea->setWidgetResizable(false);
    // Created without a parent because setWidget hands it over to the scroll area, which then owns
    // it.
    FContent = new QWidget;
    FArea->setWidget(FContent);
    FBack = new QToolButton(this);
    FForward = new QToolButton(this);
    for (QToolButton* b : { FBack, FForward }) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(true);
    }
    connect(FBack, &QToolButton::clicked, this, [this] { ScrollBack(); });
    connect(FForward, &QToolButton::clicked, this, [this] { ScrollForward(); });
    SetOrientation(orientation);
}

void TButtonBar::SetOrientation(Qt::Orientation o)
{
    FOrientation = o;
    // A widget accepts a new layout only once the old one is gone. Deleting the layout leaves the
    // arrows and the area alive, since they are children of the bar.
    delete layout();
    auto* l = new QBoxLayout(o == Qt::Horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(FBack);
    l->addWidget(FArea, 1);
    l->addWidget(FForward);
    FBack->setArrowType(o == Qt::Horizontal ? Qt::LeftArrow : Qt::UpArrow);
    FForward->setArrowType(o == Qt::Horizontal ? Qt::RightArrow : Qt::DownArrow);
}

void TButtonBar::Clear()
{
    // The buttons are destroyed at once, not later, so a pointer to one of them must not be used
    // after this call.
    qDeleteAll(FContent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    FContent->resize(0, 0);
}

// Must run after the last child is placed, because the size comes from the children's geometry.
// QRect::right() is the last pixel inside, hence the + 1: two buttons of 150 at x = 3 and 156 end
// at 305, and the content becomes 305 + 1 + 3 = 309 wide. Across the scroll direction it is at
// least as large as the viewport.
void TButtonBar::Finish()
{
    QRect all;
    for (QWidget* w : FContent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        all = all.united(w->geometry());
    const QSize viewport = FArea->viewport()->size();
    if (FOrientation == Qt::Horizontal)
        FContent->resize(all.right() + 1 + kGap, qMax(viewport.height(), all.bottom() + 1));
    else
        FContent->resize(qMax(viewport.width(), all.right() + 1), all.bottom() + 1 + kGap);
    FArea->horizontalScrollBar()->setValue(0);
    FArea->verticalScrollBar()->setValue(0);
    updateButtons();
}

// When everything fits, the maximum is 0 and neither direction can scroll.
bool TButtonBar::CanScrollForward() const
{
    const QScrollBar* bar = FOrientation == Qt::Horizontal ? FArea->horizontalScrollBar() : FArea->verticalScrollBar();
    return bar->value() < bar->maximum();
}

bool TButtonBar::CanScrollBack() const
{
    const QScrollBar* bar = FOrientation == Qt::Horizontal ? FArea->horizontalScrollBar() : FArea->verticalScrollBar();
    return bar->value() > 0;
}

void TButtonBar::ScrollForward()
{
    QScrollBar* bar = FOrientation == Qt::Horizontal ? FArea->horizontalScrollBar() : FArea->verticalScrollBar();
    // setValue clamps to the range, so the last step may be shorter: with a Step of 153 and a
    // maximum of 200 the position goes 0, 153, 200.
    if (CanScrollForward())
        bar->setValue(bar->value() + Step);
    updateButtons();
    // Runs even when the bar was already at its end and did not move.
    if (AfterScroll)
        AfterScroll();
}

void TButtonBar::ScrollBack()
{
    QScrollBar* bar = FOrientation == Qt::Horizontal ? FArea->horizontalScrollBar() : FArea->verticalScrollBar();
    // Going back from 200 with a Step of 153 gives 47, then 0, so the stops can differ from those
    // on the way forward.
    if (CanScrollBack())
        bar->setValue(bar->value() - Step);
    updateButtons();
    if (AfterScroll)
        AfterScroll();
}

void TButtonBar::updateButtons()
{
    FBack->setEnabled(CanScrollBack());
    FForward->setEnabled(CanScrollForward());
}

// ---- The menu --------------------------------------------------------------------------------------

TProductMenu::TProductMenu(TvzUniversalDataMod* module, TTillDb& db, QWidget* parent)
    : QWidget(parent)
    , FModule(module)
    , FDb(db)
{
    menuPanel = new QWidget(this);
    menuPanel->setObjectName(QStringLiteral("menuPanel"));
    groupSB = new TButtonBar(Qt::Horizontal, menuPanel);
    groupSB->setObjectName(QStringLiteral("groupSB"));
    altGroupSB = new TButtonBar(Qt::Horizontal, menuPanel);
    altGroupSB->setObjectName(QStringLiteral("altGroupSB"));
    urunlerSB = new TButtonBar(Qt::Vertical, menuPanel);
    urunlerSB->setObjectName(QStringLiteral("urunlerSB"));
    Panel9 = new QWidget(this);
    Panel9->setObjectName(QStringLiteral("Panel9"));
    favoriSB = new TButtonBar(Qt::Horizontal, Panel9);
    favoriSB->setObjectName(QStringLiteral("favoriSB"));
    auto* favLayout = new QHBoxLayout(Panel9);
    favLayout->setContentsMargins(0, 0, 0, 0);
    favLayout->addWidget(favoriSB);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(2);
    root->addWidget(menuPanel, 1);
    root->addWidget(Panel9);
    // Comes last because arranging touches all four bars and both panels, which must exist by
    // then.
    ApplySettings(FSettings);
}

// Only the bars and panels are rearranged. Buttons and tiles take their size when they are made,
// so the fill methods have to run again before a new size shows on them.
void TProductMenu::ApplySettings(const TProductMenuSettings& settings)
{
    FSettings = settings;
    arrange();
}

void TProductMenu::arrange()
{
    const int side = FSettings.GrupLBPoz;
    const bool vertical = side == 0 || side == 1;
    for (TButtonBar* bar : { groupSB, altGroupSB }) {
        bar->SetOrientation(vertical ? Qt::Vertical : Qt::Horizontal);
        // A previous call may have fixed the other dimension. Without lifting both limits, a bar
        // switched from horizontal to vertical would keep its old fixed height.
        bar->setMinimumSize(0, 0);
        bar->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        if (vertical) {
            // The 6 is a gap of 3 on either side of the button, so a group width of 150 gives a
            // bar of 156.
            bar->setFixedWidth(FSettings.GrupWidth + 6);
            bar->Step = FSettings.GrupHeight + kGap;
        } else {
            bar->setFixedHeight(FSettings.GrupHeight + 6);
            bar->Step = FSettings.GrupWidth + kGap;
        }
    }
    urunlerSB->Step = FSettings.ButtonHeight + kGap;
    favoriSB->Step = FSettings.ButtonWidth + kGap;
    altGroupSB->setVisible(!FSettings.UrunGruplama);
    menuPanel->setVisible(FSettings.UrunDugmesi);
    Panel9->setVisible(FSettings.FavoriMenu);

    delete menuPanel->layout();
    // Left and top put the group bar first, right and bottom last; the product area fills the rest.
    const bool groupsFirst = side == 0 || side == 3 || side < 0 || side > 3;
    auto* l = new QBoxLayout(vertical ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, menuPanel);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    // Both orders keep the sub-group bar between the groups and the products, with the group bar
    // on the outer edge.
    if (groupsFirst) {
        l->addWidget(groupSB);
        l->addWidget(altGroupSB);
        l->addWidget(urunlerSB, 1);
    } else {
        l->addWidget(urunlerSB, 1);
        l->addWidget(altGroupSB);
        l->addWidget(groupSB);
    }
}

int TProductMenu::LeastWidth() const
{
    // With tiles of 150 this is 150 + 2 * 3 = 156; a menu that shows nothing needs no width.
    return HasContent() ? qMin(MinimumWidth(), FSettings.ButtonWidth + 2 * kGap) : 0;
}

// With the group bars at the side their widths add up: for widths of 150, two bars and a tile need
// (150 + 6 + 2) * 2 + 156 = 472, and one bar without sub-groups 314. The 2 is the layout spacing.
// With the bars above or below, the wider part decides, and there the arrow keys take width too.
int TProductMenu::MinimumWidth() const
{
    const int arrows = groupSB->BackButton()->sizeHint().width() + groupSB->ForwardButton()->sizeHint().width();
    const int tiles = FSettings.ButtonWidth + 2 * kGap;
    int width = 0;
    if (FSettings.UrunDugmesi) {
        const bool sideBars = FSettings.GrupLBPoz == 0 || FSettings.GrupLBPoz == 1;
        if (sideBars)
            width = (FSettings.GrupWidth + 6 + 2) * (FSettings.UrunGruplama ? 1 : 2) + tiles;
        else
            width = qMax(FSettings.GrupWidth + 2 * kGap + arrows, tiles);
    }
    if (FSettings.FavoriMenu)
        width = qMax(width, tiles + arrows);
    return width;
}

void TProductMenu::fillBar(TButtonBar* bar, const QString& sql, const std::function<void(QPushButton*)>& pressed)
{
    bar->Clear();
    const bool across = bar->Orientation() == Qt::Horizontal;
    // Start of the next button along the bar. With a width of 150 the buttons start at 3, 156 and
    // 309.
    int at = kGap;
    for (const QVariantMap& row : FDb.rows(sql)) {
        QPushButton* b = wrappingButton(row.value(QStringLiteral("GRUPADI")).toString(), bar->Content());
        b->resize(FSettings.GrupWidth, FSettings.GrupHeight);
        b->move(across ? at : kGap, across ? kGap : at);
        at += (across ? FSettings.GrupWidth : FSettings.GrupHeight) + kGap;
        // The handler is captured by value because it is called long after this method has
        // returned. The connection ends with the button when the bar is cleared.
        connect(b, &QPushButton::clicked, this, [b, pressed] { pressed(b); });
        // A child added to a parent that is already visible stays hidden until it is shown.
        b->show();
    }
    bar->Finish();
}

void TProductMenu::FillGroupBar()
{
    if (!FSettings.UrunDugmesi)
        return;
    // Both pointers may name buttons that the refill destroys, so they are dropped first.
    FIlkGrupBtn = nullptr;
    FCurrentAltGrupBtn = nullptr;
    altGroupSB->Clear();
    fillBar(groupSB, FModule->CreateStokListSQL(), [this](QPushButton* b) { ShowSubGroups(b); });
    const QList<QPushButton*> groups = GroupButtons();
    // Stays null when the query returns no groups, which ShowFirstGroupProducts checks.
    FIlkGrupBtn = groups.isEmpty() ? nullptr : groups.first();
}

void TProductMenu::ShowSubGroups(QPushButton* group)
{
    altGroupSB->Clear();
    if (FSettings.UrunGruplama) {
        ShowProducts(group);
        return;
    }
    // The product area keeps its current tiles until a sub-group is pressed.
    fillBar(altGroupSB, FModule->CreateStokAltGrupSQL(captionOf(group)), [this](QPushButton* b) { ShowProducts(b); });
}

// Stacks the picture button over two labels of fixed height; only the button stretches. The caller
// places the frame, since the bars arrange their tiles differently.
QWidget* TProductMenu::makeTile(QWidget* parent, const TProductTile& tile, bool jpegOnly)
{
    auto* panel = new QFrame(parent);
    panel->resize(FSettings.ButtonWidth, FSettings.ButtonHeight);
    auto* button = new QPushButton(panel);
    button->setProperty("tag", tile.BirimKartNo);
    button->setProperty("hint", tile.StokKartNo);
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* name = new QLabel(tile.Cinsi, panel);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    name->setFixedHeight(kLabelHeight);
    auto* price = new QLabel(tile.PriceText, panel);
    price->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    price->setFixedHeight(kLabelHeight);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(button, 1);
    layout->addWidget(name);
    layout->addWidget(price);
    // Calculated instead of asked from the button, whose layout has not run yet. A tile of 64
    // leaves 64 - 2 * 20 = 24 for the picture, and a tile of 40 or less still gives 1.
    const QSize buttonSize(FSettings.ButtonWidth, qMax(1, FSettings.ButtonHeight - 2 * kLabelHeight));
    const QPixmap glyph = TileGlyph(tile.Resim, buttonSize, jpegOnly ? "JPG" : nullptr);
    if (!glyph.isNull()) {
        button->setIcon(glyph);
        button->setIconSize(glyph.size());
    }
    // Copied out because the tile is a reference to the caller's temporary, which is gone by the
    // time of a click.
    const int birim = tile.BirimKartNo;
    const int stok = tile.StokKartNo;
    connect(button, &QPushButton::clicked, this, [this, birim, stok] {
        // Looked up at the click, so a handler set after the tiles were made still works, and an
        // unset one is skipped.
        if (ProductPressed)
            ProductPressed(birim, stok);
    });
    panel->show();
    return panel;
}

void TProductMenu::ShowProducts(QPushButton* button)
{
    urunlerSB->Clear();
    FCurrentAltGrupBtn = button;
    const QString caption = captionOf(button);
    const QList<QVariantMap> rows = FDb.rows(FModule->CreateStoklarSQL(caption));
    int made = 0;
    // Goes through the rows backwards, so the last row becomes the first tile. Without a group and
    // with 200 rows, the tiles show rows 199 down to 72.
    for (int i = rows.size() - 1; i >= 0; --i) {
        if (caption.isEmpty() && made >= kMaxTilesWithoutGroup)
            break;
        makeTile(urunlerSB->Content(), TProductTile::FromRow(rows.at(i)), false);
        ++made;
    }
    placeProducts();
}

// Fills rows from left to right in the order the tiles were created. The wrap is checked after
// placing a tile, so even a very narrow area gets one per row. With tiles of 150 in a width of 500
// they stand at 3, 156 and 309; a fourth at 462 would need 615, so it starts the next row.
void TProductMenu::placeProducts()
{
    const int width = urunlerSB->Area()->viewport()->width();
    int x = kGap;
    int y = kGap;
    for (QWidget* tile : urunlerSB->Content()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        tile->move(x, y);
        x += FSettings.ButtonWidth + kGap;
        if (x + FSettings.ButtonWidth + kGap > width) {
            x = kGap;
            y += FSettings.ButtonHeight + kGap;
        }
    }
    // Also scrolls back to the top, so a resize of the menu returns the user to the first row.
    urunlerSB->Finish();
}

void TProductMenu::FillFavourites()
{
    Panel9->setVisible(FSettings.FavoriMenu);
    if (!FSettings.FavoriMenu)
        return;
    const QString sql = FModule->hizliMenuSQL();
    // Returns before Clear, so favourites already shown stay when there is no query.
    if (sql.trimmed().isEmpty())
        return;
    favoriSB->Clear();
    const QList<QVariantMap> rows = FDb.rows(sql);
    int x = kGap;
    // Unlike the products, favourites keep the order of the query.
    for (const QVariantMap& row : rows) {
        QWidget* tile = makeTile(favoriSB->Content(), TProductTile::FromRow(row), true);
        tile->move(x, 0);
        x += FSettings.ButtonWidth + kGap;
    }
    // The panel gets its fixed height only when there are tiles; an empty result leaves the height
    // as it was.
    if (!rows.isEmpty())
        Panel9->setFixedHeight(FSettings.ButtonHeight);
    favoriSB->Finish();
}

void TProductMenu::ShowFirstGroupProducts()
{
    if (FIlkGrupBtn && FSettings.UrunGruplama)
        ShowProducts(FIlkGrupBtn);
}

void TProductMenu::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The number of tiles per row depends on the width, so they are placed again; an empty area
    // has nothing to wrap.
    if (!urunlerSB->Content()->children().isEmpty())
        placeProducts();
}

QList<QPushButton*> TProductMenu::GroupButtons() const
{
    return buttonsOf(groupSB);
}

QList<QPushButton*> TProductMenu::SubGroupButtons() const
{
    return buttonsOf(altGroupSB);
}

QList<QPushButton*> TProductMenu::ProductButtons() const
{
    return tileButtonsOf(urunlerSB);
}

QList<QPushButton*> TProductMenu::FavouriteButtons() const
{
    return tileButtonsOf(favoriSB);
}

} // namespace vz
