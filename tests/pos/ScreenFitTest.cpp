// Every window of the suite on the smallest screen a shop's till has (1024×768) and on a wide low one
// (1366×768): each is opened in a program whose only screen has that size, as the program opens it; its
// size and least size fit the screen, and every key it shows lies on the screen, inside every panel on
// the way, with its caption inside its frame.
#include "RecordingLindova.h"

#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/report/Report.h"
#include "pos/dialogs/AdminForm.h"
#include "pos/dialogs/AdminPassForm.h"
#include "pos/dialogs/BankaSecForm.h"
#include "pos/dialogs/BeklemeyeAlForm.h"
#include "pos/dialogs/BekleyenlerFrm.h"
#include "pos/dialogs/BelgeNotuForm.h"
#include "pos/dialogs/ComPortSettingsFrm.h"
#include "pos/dialogs/DegisimForm.h"
#include "pos/dialogs/EtiketYazdirForm.h"
#include "pos/dialogs/FiyatGorForm.h"
#include "pos/dialogs/GridColumnsForm.h"
#include "pos/dialogs/GridStyleEditor.h"
#include "pos/dialogs/KasaIslemFrm.h"
#include "pos/dialogs/LoginForm.h"
#include "pos/dialogs/MiktarForm.h"
#include "pos/dialogs/OdemeAlForm.h"
#include "pos/dialogs/OdemeForm.h"
#include "pos/dialogs/OzetForm.h"
#include "pos/dialogs/ReadTarihForm.h"
#include "pos/dialogs/SelectForm.h"
#include "pos/dialogs/TayarlarForm.h"
#include "pos/dialogs/TeraziAgirlikFrm.h"
#include "pos/dialogs/TopluStokFrm.h"
#include "pos/dialogs/YeniCariKartForm.h"
#include "pos/dialogs/YeniStokForm.h"
#include "pos/report/ReadDizaynNameForm.h"
#include "pos/report/ReportDesigner.h"
#include "pos/report/ReportPreview.h"
#include "pos/report/ReportScrollBox.h"
#include "pos/report/XZReportFrm.h"
#include "pos/rules/PaymentSplit.h"
#include "pos/rules/TillDb.h"
#include "pos/rules/TillMath.h"
#include "setup/MainForm.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"
#include "update/MainForm.h"
#include "widgets/VZTaskDialog.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QHeaderView>
#include <QProcessEnvironment>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vz;

namespace {

// A key's caption without its mnemonic marks, line by line.
QStringList captionLines(const QString& text)
{
    QString plain = text;
    // The doubled ampersands are parked as a control character first; otherwise removing the
    // single marks would take them too. "A && &B" becomes "A & B".
    plain.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    plain.remove(QLatin1Char('&'));
    plain.replace(QChar(1), QLatin1Char('&'));
    return plain.split(QLatin1Char('\n'));
}

// True when `w` scrolls inside a scroll area of the window: such a key is reached by scrolling.
bool scrolled(QWidget* w, QWidget* window)
{
    // Climbs to the window looking for a scroll area's viewport. The name check matters: a button
    // that is a scroll area's child but lies outside its viewport does not move with the contents
    // and still has to be measured.
    for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<QAbstractScrollArea*>(p->parentWidget())
            && p->objectName() == QLatin1String("qt_scrollarea_viewport"))
            return true;
    return false;
}

// What does not fit on the screen in the window as it is shown now, one line each.
QStringList misfits(QWidget* window)
{
    QStringList found;
    const QRect screen = window->screen()->availableGeometry();
    const auto say = [&](const QString& what) { found << what; };
    if (window->width() > screen.width() || window->height() > screen.height())
        say(QStringLiteral("window %1x%2").arg(window->width()).arg(window->height()));
    // Where no window manager maximises a window, it keeps the size it was given.
    const QSize normal = window->normalGeometry().size();
    // The maximised size always looks right, so the size to be restored is measured separately.
    if (window->isMaximized() && (normal.width() > screen.width() || normal.height() > screen.height()))
        say(QStringLiteral("window before maximising %1x%2").arg(normal.width()).arg(normal.height()));
    // The layout's hint and an explicit minimum can each stop a window from shrinking, so the
    // larger of the two counts in each direction.
    const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
    if (least.width() > screen.width() || least.height() > screen.height())
        say(QStringLiteral("least size %1x%2").arg(least.width()).arg(least.height()));
    // A window whose frame a window manager puts at the screen's edge: the frame may go beyond it.
    const QRect area = window->geometry();
    // The frame's left edge gives the border width; it is 0 where windows have no frame.
    const int border = area.x() - window->frameGeometry().x();
    // Widened at the left, right and bottom but not at the top, so a window pushed above the
    // screen is still reported.
    const QRect reach = screen.adjusted(-border, 0, border, border);
    if (!reach.contains(area))
        say(QStringLiteral("window off the screen at %1,%2 %3x%4")
                .arg(area.x())
                .arg(area.y())
                .arg(area.width())
                .arg(area.height()));
    for (QAbstractButton* key : window->findChildren<QAbstractButton*>()) {
        // isVisibleTo asks whether the key would show along with the window, which leaves out keys
        // on hidden pages. Keys of another top-level window that is a child of this one are not
        // this window's concern.
        if (!key->isVisibleTo(window) || key->window() != window || scrolled(key, window))
            continue;
        const QString name = key->metaObject()->className() + QStringLiteral(" \"") + key->text() + QLatin1Char('"');
        // Its place on the window, cut by no panel on the way.
        QRect place = key->geometry();
        // `place` starts in the parent's coordinates and is moved into the next parent's at each
        // step. A key at 10,10 in a panel at 100,50 ends up at 110,60 in the window. Each panel is
        // checked before the move, while both are still in the same coordinates.
        for (QWidget* p = key->parentWidget(); p && p != window; p = p->parentWidget()) {
            if (!QRect(QPoint(), p->size()).contains(place))
                say(name + QStringLiteral(" cut by ") + p->metaObject()->className());
            place.translate(p->pos());
        }
        // A key outside the window is reported once, not a second time for being off the screen as
        // well.
        if (!window->rect().contains(place))
            say(name
                + QStringLiteral(" outside the window at %1,%2 %3x%4")
                      .arg(place.x())
                      .arg(place.y())
                      .arg(place.width())
                      .arg(place.height()));
        else if (!reach.contains(place.translated(area.topLeft())))
            say(name + QStringLiteral(" off the screen at %1,%2").arg(place.x() + area.x()).arg(place.y() + area.y()));
        // A key with only an icon has no caption to measure.
        if (key->text().isEmpty())
            continue;
        const QFontMetrics fm(key->font());
        int widest = 0;
        const QStringList lines = captionLines(key->text());
        for (const QString& line : lines)
            widest = qMax(widest, fm.horizontalAdvance(line));
        // The icon's width plus a gap of 4 pixels before the text.
        const int icon = key->icon().isNull() ? 0 : key->iconSize().width() + 4;
        // Another 4 pixels are kept for the key's edges. A caption 60 wide with an icon of 16
        // needs 60 + 20 + 4 = 84. The height is the number of lines times the font's line height.
        if (widest + icon + 4 > key->width() || fm.height() * lines.size() > key->height())
            say(name
                + QStringLiteral(" caption %1x%2 in %3x%4")
                      .arg(widest + icon)
                      .arg(fm.height() * lines.size())
                      .arg(key->width())
                      .arg(key->height()));
    }
    return found;
}

// Holds a recipe and not a window, so each one is made when its turn comes and is gone before the
// next.
struct TWindowCase
{
    // UTF-8 text: it is sent to the parent as it is and converted for the picture's file name.
    const char* Name;
    std::function<QWidget*()> Make;
};

// The smallest design that gives the designer and the preview something to show: one page with one
// title band.
const char* const kDesign = R"XML(<?xml version="1.0" encoding="UTF-8"?>
<VeskoraReport version="1" name="Deneme">
  <Page width="210" height="297" marginLeft="10" marginTop="10" marginRight="10" marginBottom="10"/>
  <Bands>
    <Band kind="Title" name="Baslik" height="16">
      <Text left="0" top="0" width="90" height="5">GÜN SONU RAPORU</Text>
    </Band>
  </Bands>
</VeskoraReport>)XML";

} // namespace

// In a program whose one screen is the test's: opens each window, says "misfit <window>: <what>"
// for each thing that does not fit, and "checked <n>" at the end.
VZ_CHILD_MAIN(screenFit)
{
    // The shop, the settings, the table and the report are locals that the recipes capture by
    // reference. They are declared before the windows and so outlive them.
    Q_UNUSED(args);
    RecordingShop shop;
    TempFolder folder;
    // Nothing is written to this file, so the windows open with what they use when a setting is
    // missing.
    TIniReaderWriter settings(folder.file(QStringLiteral("VESKORA.DAT")));
    TModuleTillDb tillDb(shop.dm);
    // Only its header is used, as the subject of the column window.
    QTableView table;
    report::TReport report;
    report.LoadFromXml(QByteArray(kDesign));
    // Run before the preview is made, as that form is handed the same report object.
    report.PrepareReport();
    // Long enough to force wrapping; it is used twice over in the error box to make that as tall
    // as it gets here.
    const QString longText
        = QStringLiteral("Veritabanına bağlanılamadı: connection shutdown. Sunucu adresini, bağlantı noktasını ve "
                         "ağ bağlantısını kontrol edin; sorun sürerse programı kapatıp yeniden açın ve yöneticinize "
                         "bildirin. Ayrıntı: /home/kasa/program/VESKORA.FDB dosyası başka bir program tarafından "
                         "kullanılıyor olabilir, bu durumda o programı kapattıktan sonra yeniden deneyin.");

    // Each entry sets up its window as far as it needs before it is shown. The settings and
    // selection windows are in twice, because a flag or a type changes what they present.
    const TWindowCase cases[] = {
        { "Yön. Ekr.",
            [&]() -> QWidget* {
                // These fields are filled after construction and before show(), where the form may
                // read them.
                auto* f = new TadminForm;
                f->FDM = shop.dm;
                f->FLindova = true;
                return f;
            } },
        { "Kullanıcı Şifresi", [] { return new TadminPassForm; } },
        { "Banka Seç", [&] { return new TbankaSecForm(shop.dm); } },
        { "Beklemeye Al", [] { return new TbeklemeyeAlForm; } },
        { "Bekleyenler", [&] { return new TbekleyenlerFrm(tillDb, true); } },
        { "Belge Notu", [] { return new TBelgeNotuForm; } },
        { "Port Ayarları", [&] { return new TcomPortSettingsFrm(&settings); } },
        { "Değişim", [&] { return new TdegisimForm(shop.dm, TDegisimHost {}); } },
        { "Etiket Yazdır", [&] { return new TetiketYazdirForm(shop.dm, settings); } },
        { "Fiyat Gör", [&] { return new TfiyatGorForm(shop.dm, settings); } },
        { "Grid Kolonları", [&] { return new TGridColumnsForm(table.horizontalHeader()); } },
        { "Stil Düzenle", [] { return new TGridStyleEditor(TGridStyleSheet {}); } },
        { "Kasa İşlemi",
            [&]() -> QWidget* {
                auto* f = new TkasaIslemFrm;
                f->FConn = shop.dm;
                return f;
            } },
        { "Giriş", [&] { return new pos::TloginForm(shop.dm, 45); } },
        { "Miktar", [] { return new TmiktarForm; } },
        { "Ödeme Al",
            [&]() -> QWidget* {
                auto* f = new TodemeAlForm(nullptr, &settings);
                f->FDM = shop.dm;
                return f;
            } },
        { "Ödeme",
            [&]() -> QWidget* {
                // The payment form gets its rounding through the host; the rest of the host stays
                // at its defaults.
                TOdemeHost host;
                host.Round = RoundToDigits;
                return new TodemeForm(shop.dm, host);
            } },
        { "İkinci Ekran", [&] { return new pos::TozetForm(nullptr, &settings, folder.path()); } },
        { "Tarih", [] { return new TreadTarihForm; } },
        { "Stok Seçin",
            [&]() -> QWidget* {
                // Stock selection is given its query here, while the customer variant below is
                // given only its type.
                auto* f = new TselectFrm(shop.dm, settings);
                f->FSQL = shop.dm->selectBirimSQL();
                f->FSelectType = slStok;
                return f;
            } },
        { "Cari Seçin",
            [&]() -> QWidget* {
                auto* f = new TselectFrm(shop.dm, settings);
                f->FSelectType = slCari;
                return f;
            } },
        { "Ayarlar", [&] { return new TayarlarForm(shop.dm, &settings, nullptr, false); } },
        { "Ayarlar (-r)", [&] { return new TayarlarForm(shop.dm, &settings, nullptr, true); } },
        { "Terazi", [&] { return new pos::TteraziAgirlikFrm(&settings); } },
        { "Toplu Stok Girişi", [&] { return new TtopluStokFrm(shop.dm, settings); } },
        { "Yeni Cari Kart", [&] { return new TyeniCariKartForm(shop.dm, settings); } },
        { "Yeni Stok", [&] { return new TyeniStokForm(shop.dm, settings); } },
        { "Dizayn Seç", [&] { return new TreadDizaynNameForm(settings); } },
        { "Rapor Dizayn", [&] { return new pos::TReportDesignerForm(report); } },
        { "Önizleme", [&] { return new pos::TReportPreviewForm(report); } },
        { "Raporlar", [] { return new pos::TrapolarForm; } },
        { "X/Z Raporu",
            [&]() -> QWidget* {
                auto* f = new pos::TxzReportFrm;
                f->FDM = shop.dm;
                return f;
            } },
        { "Maveron", [&] { return new update::TForm1(folder.path()); } },
        { "Ostrale", [&] { return new setup::TmainForm(folder.path()); } },
    };
    int checked = 0;
    for (const TWindowCase& c : cases) {
        std::unique_ptr<QWidget> window(c.Make());
        window->show();
        // Lets the pending layout and resize events run; measured right after show(), the keys
        // could still have their old places.
        QCoreApplication::processEvents();
        // A slash in a name, as in "X/Z Raporu", would be taken for a folder, so it becomes a
        // hyphen.
        grabIfAsked(window.get(), QString::fromUtf8(c.Name).replace(QLatin1Char('/'), QLatin1Char('-')));
        for (const QString& line : misfits(window.get()))
            sayToParent(QByteArray("misfit ") + c.Name + ": " + line.toUtf8());
        // Hidden before the next window opens, so two are not on the screen at once.
        window->hide();
        ++checked;
    }

    // The error box with a long text, a long headline and the till's own keys.
    TVZTaskDialog box;
    box.SetInst(QStringLiteral("Hata"));
    box.SetContent(longText + QStringLiteral("\r\n\r\n") + longText);
    box.SetButtons(QStringLiteral("Tekrar Dene\r\nKapat"));
    // Queued before Execute, which blocks; the timer fires inside the box's own event loop, when
    // the dialog can be measured.
    QTimer::singleShot(0, [&box, &checked] {
        // Without a dialog nothing is counted, so the total stays one short and the parent's check
        // fails.
        if (QDialog* form = box.TaskDialogForm()) {
            QCoreApplication::processEvents();
            grabIfAsked(form, QStringLiteral("Hata kutusu"));
            for (const QString& line : misfits(form))
                sayToParent(QByteArray("misfit Hata kutusu: ") + line.toUtf8());
            ++checked;
            // Closes the dialog so that Execute returns and the final count can be sent.
            form->reject();
        }
    });
    box.Execute();
    // Sent last, so it also shows that the program got this far: after a crash halfway the parent
    // finds no count.
    sayToParent("checked " + QByteArray::number(checked));
    return 0;
}

// Starts the program above once for each screen size and collects what it reports. A separate
// process is needed because Qt's platform plugin takes its screens from the environment when the
// application starts.
TEST(ScreenFit, EveryWindowAndKeyFitsTheScreensTillsHave)
{
    TempFolder folder;
    const QSize sizes[] = { { 1024, 768 }, { 1366, 768 } };
    for (const QSize& size : sizes) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        // Describes a single screen at the origin, at 96 dpi and a pixel ratio of 1, so sizes in
        // the windows are the same as screen pixels. The width in the file name keeps the two
        // descriptions apart.
        const QString config = folder.write(QStringLiteral("screen-%1.json").arg(size.width()),
            QStringLiteral("{ \"screens\": [ { \"name\": \"S\", \"x\": 0, \"y\": 0, \"width\": %1, \"height\": %2, "
                           "\"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1 } ] }")
                .arg(size.width())
                .arg(size.height())
                .toUtf8());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Set in the child's environment only; the test's own process keeps its platform.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
        auto child = startChild(QStringLiteral("screenFit"), {}, true, environment);
        // Up to three minutes for all the windows; fatal, because the output of a program still
        // running would be incomplete.
        ASSERT_TRUE(child->waitForFinished(180000));
        EXPECT_EQ(child->exitCode(), 0);
        const QList<QByteArray> lines = child->readAllStandardOutput().split('\n');
        QStringList misfit;
        bool done = false;
        for (const QByteArray& line : lines) {
            // 7 is the length of "misfit " and 8 that of "checked "; what follows is the message
            // or the number.
            if (line.startsWith("misfit "))
                misfit << QString::fromUtf8(line.mid(7));
            // 34 windows from the table and the error box make 35. A window added to the table
            // needs this number raised.
            if (line.startsWith("checked "))
                done = line.mid(8).toInt() == 35;
        }
        // Not fatal, so the misfits found are still listed when the count is wrong.
        EXPECT_TRUE(done) << "not every window was opened";
        EXPECT_TRUE(misfit.isEmpty()) << misfit.join(QLatin1Char('\n')).toStdString();
    }
}
