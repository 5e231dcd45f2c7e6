// The command buttons' settings and the product menu offscreen from a settings file: groups,
// sub-groups, product tiles, favourites, and the look-ups answered by a recorder.
#include "pos/ProductButtons.h"
#include "data/NumberFormat.h"
#include "data/Settings.h"
#include "data/UniversalDataMod.h"
#include "pos/rules/TillDb.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace vz;

namespace {

// Answers each request for SQL with a plain phrase instead of a statement. The same phrases are
// the keys of the recorder's answers, so the menu runs its real path without a database.
class MenuModule : public TvzUniversalDataMod
{
public:
    QString CreateStokListSQL() override { return QStringLiteral("groups"); }
    QString CreateStokAltGrupSQL(const QString& G) override { return QStringLiteral("subgroups of ") + G; }
    QString CreateStoklarSQL(const QString& G) override { return QStringLiteral("items of ") + G; }
    QString hizliMenuSQL() override { return QStringLiteral("favourites"); }

protected:
    using TvzUniversalDataMod::TvzUniversalDataMod;
    // Create lives in the base class and builds this type through a constructor that is not
    // public, hence the friendship.
    friend class TvzUniversalDataMod;
};

// Keeps each statement it is asked for and looks the rows up by its text. A phrase with no entry
// gives an empty list, which is how a group without products or sub-groups is played.
class Answers : public TTillDb
{
public:
    QList<QVariantMap> rows(const QString& sql, const QVariantMap&) override
    {
        asked << sql;
        return answers.value(sql);
    }
    void exec(const QString&, const QVariantMap&) override { }
    void execScript(const QString&) override { }
    QStringList asked;
    QMap<QString, QList<QVariantMap>> answers;
};

// Builds one product row. The unit number is 1000 + n and the stock number is n, so a test can
// tell which of the two a tile or a press handed on. Without picture bytes RESIM is a null value,
// as an empty column would be.
QVariantMap item(int n, double price, int kdv, bool kdvDahil, const QByteArray& resim = QByteArray())
{
    return { { "FIYATI", price }, { "KDVDAHIL", kdvDahil ? 1 : 0 }, { "KDV", kdv }, { "BIRIMADI", "ADET" },
        { "CINSI", QStringLiteral("Ürün %1").arg(n) }, { "BIRIMKARTNO", 1000 + n }, { "STOKKARTNO", n },
        { "RESIM", resim.isEmpty() ? QVariant() : QVariant(resim) } };
}

// Encodes a small plain image in the given format, so the tests can tell whether a reader accepts
// PNG or just JPEG.
QByteArray picture(const char* format)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Gives the folder with its slash, or an empty string when no pictures are wanted; callers test
// for that before saving.
QString shotFolder()
{
    const QString dir = qEnvironmentVariable("VZ_SHOTS");
    return dir.isEmpty() ? QString() : dir + QLatin1Char('/');
}

class ProductMenu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Taken before the module is made, because making it changes the global number format;
        // TearDown puts this one back so later tests are not affected.
        saved = NumberFormat::current();
        module = TvzUniversalDataMod::Create<MenuModule>(nullptr, folder.path());
        // The till shows Turkish separators (the module set its own while it was made).
        NumberFormat::setThousandSeparator(QLatin1Char('.'));
        NumberFormat::setDecimalSeparator(QLatin1Char(','));
        db.answers[QStringLiteral("groups")]
            = { { { "GRUPADI", "GIDA" } }, { { "GRUPADI", "TEMİZLİK ÜRÜNLERİ" } }, { { "GRUPADI", "İÇECEK" } } };
        // Only GIDA gets sub-groups; the other two groups have neither sub-groups nor products.
        db.answers[QStringLiteral("subgroups of GIDA")] = { { { "GRUPADI", "SÜT" } }, { { "GRUPADI", "EKMEK" } } };
        QList<QVariantMap> milk;
        // Prices run from 10 to 90 at 18% VAT, included for the odd items and not for the even
        // ones; item 1 alone has a picture.
        for (int i = 1; i <= 9; ++i)
            milk << item(i, 10 * i, 18, i % 2 == 1, i == 1 ? picture("PNG") : QByteArray());
        db.answers[QStringLiteral("items of SÜT")] = milk;
        // GIDA asked for directly has two products, while its sub-group SÜT has nine, so the count
        // tells which of them was shown.
        db.answers[QStringLiteral("items of GIDA")] = milk.mid(0, 2);
        QList<QVariantMap> all;
        // An empty group name finds 140 rows, more than the menu will show.
        for (int i = 1; i <= 140; ++i)
            all << item(i, 1, 0, true);
        db.answers[QStringLiteral("items of ")] = all;
        db.answers[QStringLiteral("favourites")]
            = { item(50, 25.5, 8, true, picture("JPG")), item(51, 100, 18, false, picture("PNG")) };
    }

    void TearDown() override
    {
        // The menu works on the module, so it goes first. Both pointers may still be null here if
        // a test failed before open().
        delete menu;
        delete module;
        NumberFormat::set(saved);
    }

    // Settings and size come before the fills, since the tiles are placed by the configured sizes
    // and the width there is. Filling happens even for parts that are switched off, so the menu
    // itself has to skip those.
    void open(const QByteArray& settings)
    {
        ini = std::make_unique<TIniReaderWriter>(folder.write(QStringLiteral("MENU.DAT"), settings));
        menu = new TProductMenu(module, db);
        menu->ApplySettings(TProductMenuSettings::Read(*ini));
        menu->resize(800, 600);
        menu->show();
        menu->FillGroupBar();
        menu->FillFavourites();
    }

    TempFolder folder;
    MenuModule* module = nullptr;
    Answers db;
    std::unique_ptr<TIniReaderWriter> ini;
    TProductMenu* menu = nullptr;
    FormatSettings saved;
};

// Reads the "caption" property that the menu keeps on its buttons rather than the text they
// display.
QStringList captions(const QList<QPushButton*>& buttons)
{
    QStringList out;
    for (QPushButton* b : buttons)
        out << b->property("caption").toString();
    return out;
}

} // namespace

// Each section names one button. The cases cover a full entry, a hidden button, a row out of
// range, a shared place in the second column and a button that belongs to the discount bar.
TEST(CommandButtons, SettingsPlaceEachButton)
{
    TempFolder folder;
    TIniReaderWriter ini(folder.write(QStringLiteral("BTN.DAT"),
        "[TERVOGENEL]\nMENUPANELHEIGHT=240\n"
        "[KAYDETBUTTON]\nCAPTION=Kaydet (F2)\nSIRANO=2\nWIDTH=180\nHOTKEY=F2\nFONT=14\n"
        "[SILBUTTON]\nVISIBLE=0\nSIRANO=7\n"
        "[NAKITBUTTON]\nALIGN=1\nSIRANO=1\nWIDTH=90\n"
        "[VISABUTTON]\nALIGN=1\nSIRANO=1\n"
        "[MUSTERIBUTTON]\nALIGN=1\nSIRANO=3\n"
        "[PLUSBUTTON]\nSIRANO=1\n"));
    // The first callback supplies the width where the settings give none: KAYDETYAZDIR comes out
    // at its 100, KAYDET at the configured 180.
    const TCommandLayout layout = LayoutCommandButtons(
        ini, [](const QString&) { return 100; }, [](const QString&) { return 10; });
    EXPECT_EQ(layout.MenuPanelHeight, 240);
    EXPECT_EQ(layout.KeypadWidth, 200);
    // Buttons without a section are in the layout too, so the number does not depend on the
    // settings.
    ASSERT_EQ(layout.Buttons.size(), 26);
    // An unknown name gives a default place instead of failing here; the checks on its fields then
    // fail.
    auto find = [&](const char* name) {
        for (const TCommandButtonPlace& p : layout.Buttons)
            if (p.Name == QLatin1String(name))
                return p;
        return TCommandButtonPlace {};
    };
    const TCommandButtonPlace kaydet = find("KAYDET");
    EXPECT_EQ(kaydet.Caption, QStringLiteral("Kaydet (F2)"));
    EXPECT_EQ(kaydet.Row, 2);
    EXPECT_EQ(kaydet.Width, 180);
    EXPECT_EQ(kaydet.FontSize, 14);
    EXPECT_EQ(kaydet.HotKey, QStringLiteral("F2"));
    // The doubled ampersand is how a Qt caption shows a single one; one alone would mark a
    // shortcut letter.
    EXPECT_EQ(find("KAYDETYAZDIR").Caption, QStringLiteral("Kaydet && Yazdır"));
    EXPECT_EQ(find("KAYDETYAZDIR").Row, 0); // no SIRANO: its designed row
    EXPECT_EQ(find("KAYDETYAZDIR").Width, 100);
    EXPECT_FALSE(find("SIL").Visible);
    EXPECT_EQ(find("SIL").Row, 0); // 7 is no row
    EXPECT_TRUE(find("PLUS").DiscountBar);
    // SIRANO=1 in its section is ignored, because a button of the discount bar has no row of its
    // own.
    EXPECT_EQ(find("PLUS").Row, 0);
    EXPECT_TRUE(find("NAKIT").SecondColumn);
    EXPECT_EQ(find("NAKIT").Width, 90);
    // Two buttons at place 1: the later one; place 2 has no entry and adds no row.
    EXPECT_EQ(layout.SecondColumn, (QStringList { QStringLiteral("VISA"), QStringLiteral("MUSTERI") }));
}

TEST_F(ProductMenu, GroupsSubGroupsAndProducts)
{
    open("[TERVOBUTTON]\nWIDTH=120\nHEIGHT=90\nGRUPWIDTH=110\nGRUPHEIGHT=50\n");
    const QList<QPushButton*> groups = menu->GroupButtons();
    ASSERT_EQ(captions(groups),
        (QStringList { QStringLiteral("GIDA"), QStringLiteral("TEMİZLİK ÜRÜNLERİ"), QStringLiteral("İÇECEK") }));
    EXPECT_EQ(menu->FirstGroupButton(), groups.first());
    // Buttons start 3 pixels in and stand 3 apart: the second is at 3 + 110 + 3 = 116, and the bar
    // is 3 + 50 + 3 = 56 high.
    EXPECT_EQ(groups.at(0)->geometry(), QRect(3, 3, 110, 50));
    EXPECT_EQ(groups.at(1)->pos(), QPoint(116, 3));
    EXPECT_EQ(menu->groupSB->height(), 56);
    EXPECT_TRUE(menu->altGroupSB->isVisible());

    groups.first()->click();
    ASSERT_EQ(captions(menu->SubGroupButtons()), (QStringList { QStringLiteral("SÜT"), QStringLiteral("EKMEK") }));
    menu->SubGroupButtons().first()->click();
    EXPECT_EQ(captions({ menu->CurrentSubGroup() }), QStringList { QStringLiteral("SÜT") });

    const QList<QPushButton*> tiles = menu->ProductButtons();
    ASSERT_EQ(tiles.size(), 9);
    // Walked from the last row to the first.
    EXPECT_EQ(tiles.first()->property("tag").toInt(), 1009);
    EXPECT_EQ(tiles.last()->property("hint").toInt(), 1);
    // The tile is the button's parent and holds the labels; looking only at direct children keeps
    // out labels nested deeper.
    const QStringList last = [&] {
        QStringList t;
        for (QLabel* l : tiles.last()->parentWidget()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
            t << l->text();
        return t;
    }();
    // Item 1's price already includes VAT, so 10 is shown unchanged, with the comma set in SetUp.
    EXPECT_EQ(last, (QStringList { QStringLiteral("Ürün 1"), QStringLiteral("10,00 TL / ADET") }));
    // Item 2's price is without VAT: 20 × 118 / 100.
    EXPECT_EQ(TProductTile::FromRow(item(2, 20, 18, false)).PriceText, QStringLiteral("23,60 TL / ADET"));
    EXPECT_FALSE(tiles.last()->icon().isNull()); // item 1 has a picture
    EXPECT_EQ(tiles.last()->iconSize(), QSize(110, 40));
    EXPECT_TRUE(tiles.first()->icon().isNull());

    // Tiles wrap when the next one would not fit the area's width.
    const int width = menu->urunlerSB->Area()->viewport()->width();
    // Tiles of the first row are those at y = 3, wherever the wrapping put the rest.
    int perRow = 0;
    for (QPushButton* t : tiles)
        perRow += t->parentWidget()->y() == 3 ? 1 : 0;
    // A tile takes 120 + 3 pixels, and n tiles need 123 × n + 6 with the gaps at both ends. Six
    // need 744: at 743 the division gives 6 with 2 left over, so one is taken off and five fit.
    // The real viewport width is used because it depends on the style.
    EXPECT_EQ(perRow, (width - 3) / 123 - ((width - 3) % 123 < 3 ? 1 : 0)) << width;
    EXPECT_EQ(tiles.first()->parentWidget()->pos(), QPoint(3, 3));
    // The second row starts at 3 + 90 + 3 = 96.
    EXPECT_EQ(tiles.at(perRow)->parentWidget()->pos(), QPoint(3, 96));

    QList<QPair<int, int>> pressed;
    menu->ProductPressed = [&](int birim, int stok) { pressed << qMakePair(birim, stok); };
    // The tiles run 9, 8, 7 and so on, so index 2 is item 7 and reports unit 1007 and stock 7.
    tiles.at(2)->click();
    EXPECT_EQ(pressed, (QList<QPair<int, int>> { { 1007, 7 } }));
    if (!shotFolder().isEmpty()) {
        QApplication::processEvents();
        menu->grab().save(shotFolder() + QStringLiteral("urunler.png"));
    }
}

TEST_F(ProductMenu, FavouritesInOneRowWithJpegPictures)
{
    open("[TERVOBUTTON]\nWIDTH=130\nHEIGHT=80\n");
    const QList<QPushButton*> favs = menu->FavouriteButtons();
    ASSERT_EQ(favs.size(), 2);
    EXPECT_EQ(favs.at(0)->parentWidget()->pos(), QPoint(3, 0));
    // One tile and its gap further on: 3 + 130 + 3. Favourites have no gap above them, so the
    // panel is exactly as high as a tile.
    EXPECT_EQ(favs.at(1)->parentWidget()->pos(), QPoint(136, 0));
    EXPECT_EQ(menu->Panel9->height(), 80);
    EXPECT_FALSE(favs.at(0)->icon().isNull());
    EXPECT_TRUE(favs.at(1)->icon().isNull()); // favourites read their pictures as JPEG only
    EXPECT_EQ(TProductTile::FromRow(item(51, 100, 18, false)).PriceText, QStringLiteral("118,00 TL / ADET"));
}

TEST_F(ProductMenu, SwitchedOffParts)
{
    open("[TERVOYETKILER]\nURUNDUGMESI=0\nFAVORIMENU=0\n");
    EXPECT_TRUE(menu->GroupButtons().isEmpty());
    EXPECT_FALSE(menu->menuPanel->isVisible());
    EXPECT_FALSE(menu->Panel9->isVisible());
    // open() did call FillFavourites, yet the query must not have been sent.
    EXPECT_FALSE(db.asked.contains(QStringLiteral("favourites")));
}

TEST_F(ProductMenu, GroupsWithoutSubGroupsAtTheLeft)
{
    open("[TERVOYETKILER]\nURUNGRUPLAMA=1\nGRUPLBPOZ=0\n[TERVOBUTTON]\nGRUPWIDTH=100\nGRUPHEIGHT=60\n");
    EXPECT_FALSE(menu->altGroupSB->isVisible());
    EXPECT_EQ(menu->groupSB->Orientation(), Qt::Vertical);
    // With the bar upright the margins count across it: 3 + 100 + 3. The second group then stands
    // at 3 + 60 + 3 = 66 down.
    EXPECT_EQ(menu->groupSB->width(), 106);
    EXPECT_EQ(menu->groupSB->BackButton()->arrowType(), Qt::UpArrow);
    const QList<QPushButton*> groups = menu->GroupButtons();
    EXPECT_EQ(groups.at(1)->pos(), QPoint(3, 66));
    EXPECT_LT(menu->groupSB->x(), menu->urunlerSB->x());
    menu->ShowFirstGroupProducts();
    // These are the two products filed under GIDA itself, not the nine of SÜT.
    EXPECT_EQ(menu->ProductButtons().size(), 2);
    groups.last()->click();
    EXPECT_TRUE(menu->ProductButtons().isEmpty());
    groups.first()->click();
    // GIDA does have sub-groups in the answers; with grouping set this way the click goes straight
    // to the products.
    EXPECT_TRUE(menu->SubGroupButtons().isEmpty());
    EXPECT_EQ(menu->ProductButtons().size(), 2);
}

TEST_F(ProductMenu, AnEmptyGroupNameShowsAtMost128Tiles)
{
    open("");
    // A button without a caption property stands for a group with an empty name, which selects the
    // 140-row answer.
    QPushButton unnamed;
    menu->ShowProducts(&unnamed);
    EXPECT_EQ(menu->ProductButtons().size(), 128);
    // Filling starts at the last row, so the limit leaves out the first twelve items and not the
    // last.
    EXPECT_EQ(menu->ProductButtons().first()->property("tag").toInt(), 1140);
}

// Scrolling goes by one button and its gap, 300 + 3 = 303, unless the end of the range comes
// sooner.
TEST_F(ProductMenu, BarsScrollOneButtonAtATime)
{
    open("[TERVOBUTTON]\nGRUPWIDTH=300\n");
    TButtonBar* bar = menu->groupSB;
    EXPECT_FALSE(bar->CanScrollBack());
    ASSERT_TRUE(bar->CanScrollForward()); // three buttons of 300 do not fit 800
    int focused = 0;
    bar->AfterScroll = [&] { ++focused; };
    const int maximum = bar->Area()->horizontalScrollBar()->maximum();
    bar->ForwardButton()->click();
    EXPECT_EQ(bar->Area()->horizontalScrollBar()->value(), qMin(303, maximum));
    EXPECT_TRUE(bar->CanScrollBack());
    // Runs to the end of the range; it finishes only because each step moves the bar on.
    while (bar->CanScrollForward())
        bar->ScrollForward();
    bar->BackButton()->click();
    // May be more steps back than are needed; the surplus ones must stop at the start.
    bar->ScrollBack();
    bar->ScrollBack();
    EXPECT_FALSE(bar->CanScrollBack());
    // One click forward and three steps back make four calls of AfterScroll; the loop can only add
    // to them.
    EXPECT_GE(focused, 4);
}
