#pragma once

#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <functional>

class QPushButton;
class QScrollArea;
class QToolButton;

namespace vz {

class TBaseReaderWriter;
class TTillDb;
class TvzUniversalDataMod;

// ---- Command buttons -------------------------------------------------------------------------------

// Where one of the till's 26 command buttons goes, from its settings section "<NAME>BUTTON".
struct TCommandButtonPlace
{
    QString Name; // "KAYDET", ...; the section is Name + "BUTTON"
    bool Visible = true;
    QString Caption;
    int FontSize = 0; // 0: the designed size
    bool SecondColumn = false; // ALIGN 1
    bool DiscountBar = false; // the plus and minus buttons
    int Width = 0; // width; in the second column its height
    int Row = 0; // 1, 2 or 3; 0 keeps the designed row
    QString HotKey; // empty clears the action's shortcut
};

struct TCommandLayout
{
    int MenuPanelHeight = 200;
    int KeypadWidth = 200;
    QList<TCommandButtonPlace> Buttons; // in the order of the sections
    // The second column from top to bottom: the names the ordering list gives for 1, 2, ...
    QStringList SecondColumn;
};

// The 26 button sections in the order they are processed, with their designed captions.
const QList<QPair<QString, QString>>& CommandButtonSections();

// Reads the command buttons' settings. `designedWidth`/`designedFont` give a button's designed width
// and font size (by name), used when its section has none.
TCommandLayout LayoutCommandButtons(TBaseReaderWriter& settings,
    const std::function<int(const QString&)>& designedWidth, const std::function<int(const QString&)>& designedFont);

// ---- Product and favourite tiles -------------------------------------------------------------------

// The settings of the product menu.
struct TProductMenuSettings
{
    bool UrunDugmesi = true; // product menu shown and filled
    int GrupLBPoz = 3; // group bars: 0 left, 1 right, 2 bottom, 3 top (others: top)
    bool FavoriMenu = true;
    bool UrunGruplama = false; // no sub-group bar
    int ButtonWidth = 150;
    int ButtonHeight = 64;
    int GrupWidth = 150;
    int GrupHeight = 64;

    static TProductMenuSettings Read(TBaseReaderWriter& settings);
};

// One row of an item look-up as a tile shows it.
struct TProductTile
{
    int BirimKartNo = 0;
    int StokKartNo = 0;
    QString Cinsi;
    QString PriceText; // "#,#0.#0" + " TL / " + unit
    long double Price = 0; // with VAT, rounded to 4 decimals
    QByteArray Resim;

    static TProductTile FromRow(const QVariantMap& row);
};

// The glyph of a tile's picture: blue, 10 pixels smaller than the button, the picture stretched into
// it one pixel inside its edge. A null pixmap when the data is no picture.
QPixmap TileGlyph(const QByteArray& picture, const QSize& button);

// A bar of buttons that scrolls by one button per press of its two arrow buttons.
class TButtonBar : public QWidget
{
    Q_OBJECT

public:
    TButtonBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    Qt::Orientation Orientation() const { return FOrientation; }
    void SetOrientation(Qt::Orientation o);
    // The area the buttons are placed in (their parent).
    QWidget* Content() const { return FContent; }
    QScrollArea* Area() const { return FArea; }
    QToolButton* BackButton() const { return FBack; }
    QToolButton* ForwardButton() const { return FForward; }
    void Clear();
    // Sizes the content to hold every child and scrolls to the start.
    void Finish();
    void ScrollForward();
    void ScrollBack();
    bool CanScrollForward() const;
    bool CanScrollBack() const;
    // One press scrolls by this much.
    int Step = 0;
    // Runs after each scroll (the till gives the barcode box the focus).
    std::function<void()> AfterScroll;

private:
    void updateButtons();
    Qt::Orientation FOrientation;
    QScrollArea* FArea;
    QWidget* FContent;
    QToolButton* FBack;
    QToolButton* FForward;
};

// The product menu: the group bar, the sub-group bar, the product area and the favourites bar. A
// product or favourite tile pressed calls ProductPressed with its unit and stock card numbers.
class TProductMenu : public QWidget
{
    Q_OBJECT

public:
    TProductMenu(TvzUniversalDataMod* module, TTillDb& db, QWidget* parent = nullptr);

    void ApplySettings(const TProductMenuSettings& settings);
    const TProductMenuSettings& Settings() const { return FSettings; }
    // The menu shows something: the product menu or the favourites.
    bool HasContent() const { return FSettings.UrunDugmesi || FSettings.FavoriMenu; }
    // The narrowest menu that still shows a whole group button and a whole tile beside its scroll keys.
    int MinimumWidth() const;
    // Narrower still, where the sale grid needs the room: one whole tile; the bars then scroll their buttons.
    int LeastWidth() const;

    void FillGroupBar();
    void ShowSubGroups(QPushButton* group);
    void ShowProducts(QPushButton* button);
    void FillFavourites();
    // After the till's first showing: the first group's products when groups have no sub-groups.
    void ShowFirstGroupProducts();

    std::function<void(int birimKartNo, int stokKartNo)> ProductPressed;

    TButtonBar* groupSB = nullptr;
    TButtonBar* altGroupSB = nullptr;
    TButtonBar* urunlerSB = nullptr;
    TButtonBar* favoriSB = nullptr;
    QWidget* menuPanel = nullptr;
    QWidget* Panel9 = nullptr; // the favourites

    QPushButton* FirstGroupButton() const { return FIlkGrupBtn; }
    QPushButton* CurrentSubGroup() const { return FCurrentAltGrupBtn; }
    QList<QPushButton*> GroupButtons() const;
    QList<QPushButton*> SubGroupButtons() const;
    // The tiles' buttons (property "tag": unit card, tool tip role "hint": stock card).
    QList<QPushButton*> ProductButtons() const;
    QList<QPushButton*> FavouriteButtons() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();
    void fillBar(TButtonBar* bar, const QString& sql, const std::function<void(QPushButton*)>& pressed);
    QWidget* makeTile(QWidget* parent, const TProductTile& tile, bool jpegOnly);
    void placeProducts();

    TvzUniversalDataMod* FModule;
    TTillDb& FDb;
    TProductMenuSettings FSettings;
    QPushButton* FIlkGrupBtn = nullptr;
    QPushButton* FCurrentAltGrupBtn = nullptr;
};

} // namespace vz
