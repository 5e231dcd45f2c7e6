/*
 * Lays out report tiles in a scrolling box, puts the box in a modal window of fixed width and
 * opens the chosen report when a tile is pressed. The entry list drives it all: places are worked
 * out from it, a button is built for each place, and the entry's tag travels with the button to
 * the click handler. From there control goes either to the X/Z window or to a report module that
 * receives the ids and the connection. The window builds its box on the first show, so the data
 * module, ids, picture and error callback must be set before then.
 */
#include "pos/report/ReportScrollBox.h"

#include "data/UniversalDataMod.h"
#include "data/db/Connection.h"
#include "pos/dialogs/DialogSupport.h"
#include "pos/report/ReportDM.h"
#include "pos/report/XZReportFrm.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

namespace pos {

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. Tag ties an entry to its glyph, its button's object name and the branch taken on a
// click; a tag changed here must change in ReportTileGlyph and ReportButtonClick too.
const QList<TReportEntry>& ReportEntries()
{
    static const QList<TReportEntry> entries = {
        { 1, "Z Raporu", "Z (Kapalı İşlemler) Raporları", "ZRaporu.fr3", false },
        { 2, "X Raporu", "X (Z Raporu Alınmamış İşlemler) Raporları", "XRaporu.fr3", false },
        { 3, "Faaliyet", "Günlük Yapılan İşlemler (Satış, Tahsilat vs", "Faaliyet.fr3", false },
        { 4, "Cariye Satışlar", "Cari Karta Yapılan Satışlar", "CariSatis.fr3", true },
        { 5, "Ürün Satışları", "Bugünkü Satılan Ürünler Listesi", "StokSatis.fr3", false },
        { 6, "İndirimler", "Bugünkü Satışlara Yapılan İndirimler", "Indirim.fr3", false },
        { 7, "Ürün İndirimleri", "Bugünkü Satılan Ürünlere Yapılan İndirimler", "UrunIndirim.fr3", false },
        { 8, "Harcamalar", "Bugünkü Kasa Harcamaları", "Harcama.fr3", false },
    };
    return entries;
}

// The lambdas share one painter and one font and leave their own pen and brush behind, so a case
// that draws after calling one sets its own again. A tag outside 1 to 8 reaches the default and
// yields a fully transparent picture.
QImage ReportTileGlyph(int tag)
{
    // Drawn at twice the size it shows, so it stays sharp on a dense screen.
    QImage img(128, 128, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels; without this fill, noise would show around the
    // drawing.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x33, 0x44, 0x55), blue(0x1e, 0x6f, 0xc8), green(0x2e, 0x9d, 0x4f), red(0xd9, 0x3a, 0x2b),
        orange(0xe8, 0x8a, 0x1a), paper(0xfb, 0xfb, 0xf7);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    const auto receipt = [&](const QRectF& r) {
        // A till roll with a torn edge and printed lines.
        QPainterPath path;
        path.moveTo(r.topLeft());
        path.lineTo(r.topRight());
        const int teeth = 6;
        const double w = r.width() / teeth;
        path.lineTo(r.right(), r.bottom());
        // Walks the lower edge from right to left, rising 6 at the middle of each tooth and
        // dropping back at its left end. With a width of 64 a tooth is about 10.7 wide. The last
        // point is the bottom left corner, from which closeSubpath draws the left side.
        for (int i = teeth - 1; i >= 0; --i) {
            path.lineTo(r.left() + i * w + w / 2, r.bottom() - 6);
            path.lineTo(r.left() + i * w, r.bottom());
        }
        path.closeSubpath();
        p.setPen(QPen(ink, 3));
        p.setBrush(paper);
        p.drawPath(path);
        p.setPen(QPen(QColor(0xa0, 0xa8, 0xb0), 4, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(r.left() + 12, r.top() + 16 + i * 14),
                QPointF(r.right() - 12 - (i % 2) * 14, r.top() + 16 + i * 14));
    };
    const auto badge = [&](const QPointF& c, double radius, const QColor& colour, const QString& text, int size) {
        p.setPen(QPen(Qt::white, 3));
        p.setBrush(colour);
        p.drawEllipse(c, radius, radius);
        font.setPixelSize(size);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius), Qt::AlignCenter, text);
    };
    const auto bars = [&](const QRectF& r, const QColor& colour) {
        // Each height is a share of the rectangle's height, measured up from its base, and 3 stays
        // free on both sides of a bar. In the calendar's 68 by 50 area a slot is 17 wide, a bar
        // 11, and the second bar 37.5 high.
        const double heights[] = { 0.45, 0.75, 0.6, 1.0 };
        const double w = r.width() / 4;
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        for (int i = 0; i < 4; ++i)
            p.drawRect(
                QRectF(r.left() + i * w + 3, r.bottom() - r.height() * heights[i], w - 6, r.height() * heights[i]));
        p.setPen(QPen(ink, 3));
        p.drawLine(r.bottomLeft(), r.bottomRight());
    };
    const auto tagShape = [&](const QRectF& r, const QColor& colour) {
        // A price tag with its hole.
        QPainterPath path;
        // The point on the left is half the height deep, so a tag 64 high slants over its first 32
        // units and has its hole where the slant ends.
        path.moveTo(r.left(), r.top() + r.height() / 2);
        path.lineTo(r.left() + r.height() / 2, r.top());
        path.lineTo(r.right(), r.top());
        path.lineTo(r.right(), r.bottom());
        path.lineTo(r.left() + r.height() / 2, r.bottom());
        path.closeSubpath();
        p.setPen(QPen(ink, 3));
        p.setBrush(colour);
        p.drawPath(path);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(r.left() + r.height() / 2, r.top() + r.height() / 2), 5, 5);
    };
    switch (tag) {
    case 1:
    case 2:
        receipt(QRectF(24, 8, 64, 100));
        badge(QPointF(88, 88), 28, tag == 1 ? blue : green, tag == 1 ? QStringLiteral("Z") : QStringLiteral("X"), 34);
        break;
    case 3: // the day's operations: a calendar page with bars
        p.setPen(QPen(ink, 3));
        p.setBrush(paper);
        p.drawRoundedRect(QRectF(14, 20, 100, 94), 8, 8);
        p.setBrush(blue);
        p.drawRoundedRect(QRectF(14, 20, 100, 22), 8, 8);
        p.setPen(QPen(ink, 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(38, 12), QPointF(38, 28));
        p.drawLine(QPointF(90, 12), QPointF(90, 28));
        bars(QRectF(30, 52, 68, 50), green);
        break;
    case 4: { // sales to a customer: a person beside a receipt
        receipt(QRectF(60, 8, 56, 84));
        p.setPen(QPen(Qt::white, 3));
        p.setBrush(blue);
        p.drawEllipse(QPointF(42, 52), 18, 18);
        QPainterPath body;
        body.moveTo(10, 120);
        // Both control points lie at y 82, yet the curve climbs only to 91.5 at its middle, which
        // keeps the shoulders clear of the head ending at y 70.
        body.cubicTo(10, 82, 74, 82, 74, 120);
        body.closeSubpath();
        p.drawPath(body);
        break;
    }
    case 5: { // items sold: a box with a bar chart
        p.setPen(QPen(ink, 3));
        p.setBrush(QColor(0xd9, 0xa4, 0x5b));
        p.drawRect(QRectF(12, 50, 70, 62));
        p.setBrush(QColor(0xc2, 0x8a, 0x40));
        QPolygonF lid;
        lid << QPointF(12, 50) << QPointF(30, 30) << QPointF(100, 30) << QPointF(82, 50);
        p.drawPolygon(lid);
        QPolygonF side;
        side << QPointF(82, 50) << QPointF(100, 30) << QPointF(100, 92) << QPointF(82, 112);
        p.drawPolygon(side);
        bars(QRectF(70, 60, 50, 56), green);
        break;
    }
    case 6: // discounts on sales: a percent badge over a receipt
        receipt(QRectF(12, 8, 64, 100));
        badge(QPointF(84, 82), 34, red, QStringLiteral("%"), 38);
        break;
    case 7: // discounts on items: a price tag with a percent sign
        tagShape(QRectF(8, 28, 112, 64), orange);
        font.setPixelSize(40);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(44, 28, 76, 64), Qt::AlignCenter, QStringLiteral("%"));
        break;
    case 8: { // cash-box expenses: a banknote leaving a wallet
        p.setPen(QPen(ink, 3));
        p.setBrush(QColor(0x7c, 0xc5, 0x76));
        p.drawRect(QRectF(34, 14, 80, 46));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(74, 37), 12, 12);
        p.setBrush(QColor(0x8b, 0x5a, 0x2b));
        p.drawRoundedRect(QRectF(10, 46, 96, 68), 10, 10);
        p.setBrush(QColor(0xa8, 0x72, 0x3c));
        p.drawRoundedRect(QRectF(70, 66, 40, 28), 6, 6);
        badge(QPointF(100, 104), 20, red, QStringLiteral("−"), 34);
        break;
    }
    default:
        break;
    }
    // Painting ends before the image is handed out, while the painter object still exists.
    p.end();
    return img;
}

// At width 510 a row holds tiles at x 3 and 213; a third at 423 would end at 623, so it starts the
// next row. The position advances only for entries that are shown, so a skipped admin entry leaves
// no gap.
QList<QPair<TReportEntry, QPoint>> ReportTilePlaces(int width, bool isAdmin)
{
    QList<QPair<TReportEntry, QPoint>> places;
    int x = 3, y = 3;
    for (const TReportEntry& e : ReportEntries()) {
        if (e.AdminOnly && !isAdmin)
            continue;
        if (x + 200 > width) {
            x = 3;
            y += 135;
        }
        places.append({ e, QPoint(x, y) });
        x += 200 + 10;
    }
    return places;
}

// Places come in reading order, so the last one stands on the lowest row. For eight tiles at width
// 510 its y is 408, which gives 408 + 125 + 3 = 536.
int ReportTilesHeight(int width, bool isAdmin)
{
    const auto places = ReportTilePlaces(width, isAdmin);
    return places.isEmpty() ? 0 : places.last().second.y() + 125 + 3;
}

TReportScrollBox::TReportScrollBox(QWidget* owner)
    : QScrollArea(owner)
{
    setFrameShape(QFrame::NoFrame);
    FContent = new QWidget;
    // The scroll area takes ownership of the content. The content does not follow the viewport's
    // size, so the size CreateReportBtns gives it at the end decides when scroll bars appear.
    setWidget(FContent);
    // Where a screen is too low for every tile, the bar that reaches the others is wide enough for a finger.
    verticalScrollBar()->setStyleSheet(QStringLiteral("QScrollBar:vertical { width: 40px; }"));
    horizontalScrollBar()->setStyleSheet(QStringLiteral("QScrollBar:horizontal { height: 40px; }"));
}

// Tiles are laid out for the box's current width, so the box needs its final size first. A call
// adds panels without removing earlier ones, so it belongs once in a box's life.
void TReportScrollBox::CreateReportBtns(bool isAdmin, const QImage& image)
{
    int right = 0, bottom = 0;
    for (const auto& [e, at] : ReportTilePlaces(this->width(), isAdmin)) {
        const int x = at.x();
        const int y = at.y();
        auto* panel = new QFrame(FContent);
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setGeometry(x, y, 200, 125);
        auto* layout = new QVBoxLayout(panel);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->setSpacing(0);
        auto* button = new QPushButton(panel);
        button->setObjectName(QStringLiteral("REPORTBUTTON") + QString::number(e.Tag));
        button->setProperty("helpKeyword", QString::fromUtf8(e.Design));
        button->setProperty("tag", e.Tag);
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(QString::fromUtf8(e.Hint));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // White stays see-through, as it does on the till's buttons; without a picture of the caller's
        // each tile shows its own.
        QImage glyph;
        // The caller's picture is drawn unscaled from the top left corner: what lies beyond 32 by
        // 32 is cut off, and a smaller picture leaves the rest see-through. Only fully opaque pure
        // white is cleared; a nearly white pixel stays.
        if (!image.isNull()) {
            glyph = QImage(32, 32, QImage::Format_ARGB32);
            glyph.fill(Qt::transparent);
            QPainter p(&glyph);
            p.drawImage(0, 0, image);
            // The painter must be finished before the pixels are changed directly.
            p.end();
            for (int gy = 0; gy < glyph.height(); ++gy)
                for (int gx = 0; gx < glyph.width(); ++gx)
                    if (glyph.pixel(gx, gy) == qRgb(255, 255, 255))
                        glyph.setPixel(gx, gy, qRgba(0, 0, 0, 0));
        } else {
            glyph = ReportTileGlyph(e.Tag);
        }
        button->setIcon(QPixmap::fromImage(glyph));
        button->setIconSize(image.isNull() ? QSize(64, 64) : QSize(32, 32));
        connect(button, &QPushButton::clicked, this, [this, button] { ReportButtonClick(button); });
        layout->addWidget(button, 1);
        auto* label = new QLabel(QString::fromUtf8(e.Name), panel);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
        layout->addWidget(label);
        right = std::max(right, x + 200);
        bottom = std::max(bottom, y + 125);
    }
    // The furthest edges reached by the panels set the scrollable size, with the same margin of 3
    // as at the top left.
    FContent->resize(right + 3, bottom + 3);
}

// Exceptions from a report are caught here and become an error box, because Qt does not support
// exceptions leaving a slot. Without a data module the click does nothing; RunReportDesign counts
// on that check when it uses FDM.
void TReportScrollBox::ReportButtonClick(QPushButton* sender)
{
    if (!FDM || !sender)
        return;
    const int tag = sender->property("tag").toInt();
    auto* button = findChild<QPushButton*>(QStringLiteral("REPORTBUTTON") + QString::number(tag));
    if (!button)
        return;
    try {
        // The window numbers its reports from 0: tag 1 opens type 0, the Z report, and tag 2 opens
        // type 1, the X report.
        if (tag == 1)
            OpenXZReport(0);
        else if (tag == 2)
            OpenXZReport(1);
        else
            RunReportDesign(button->property("helpKeyword").toString());
    } catch (const std::exception& e) {
        vz::ShowErrorBox(OnError, QStringLiteral("Hata"), QString::fromUtf8(e.what()));
    }
}

void TReportScrollBox::OpenXZReport(int reportType)
{
    if (OnOpenXZ) {
        OnOpenXZ(reportType);
        return;
    }
    TxzReportFrm form(this);
    // These must be set before exec, since the window reads them when it is first shown.
    form.FDM = FDM;
    form.FReportType = reportType;
    form.OnError = OnError;
    form.exec();
}

void TReportScrollBox::RunReportDesign(const QString& design)
{
    const QString folder = FExeDir.isEmpty() ? QCoreApplication::applicationDirPath() : FExeDir;
    const QString path = folder + QStringLiteral("/Rapor/") + design;
    // The module lives on the stack for this one run, until the designer, the preview or the
    // callback returns.
    TvzReportDM dm(this);
    dm.FExeDir = folder;
    dm.setDefaultConnection(FDM->conn.get());
    dm.FDepoID = FDepoID;
    dm.FPersonelID = FPersonelID;
    dm.FKasaID = FKasaID;
    dm.FBankaID = FBankaID;
    dm.OnError = OnError;
    // Branch data replaces the box's ids one at a time, and only with values above zero. If the
    // branch yields depo 4 but 0 for personel and kasa, just the depo id changes. The bank id is
    // not part of the branch data.
    if (FDM->HaveSube() && FSubeKullan && FLoginSubeID > 0) {
        int personel = 0, depo = 0, kasa = 0;
        FDM->readSubeData(FLoginSubeID, personel, depo, kasa);
        if (personel > 0)
            dm.FPersonelID = personel;
        if (depo > 0)
            dm.FDepoID = depo;
        if (kasa > 0)
            dm.FKasaID = kasa;
    }
    // Both keys must be down: the mask keeps these two bits, so Control alone does not match,
    // while an extra Alt makes no difference.
    const bool controlShift = ControlShiftHeld
        ? ControlShiftHeld()
        : (QApplication::keyboardModifiers() & (Qt::ControlModifier | Qt::ShiftModifier))
            == (Qt::ControlModifier | Qt::ShiftModifier);
    // Tested before the file's existence, so the designer opens even when the design file is
    // missing.
    if (controlShift) {
        if (OnRunDesign)
            OnRunDesign(dm, QString(), true);
        else
            dm.designReport();
    } else if (QFileInfo::exists(path)) {
        if (OnRunDesign)
            OnRunDesign(dm, path, false);
        else
            dm.showReport(path);
    } else {
        vz::ShowErrorBox(OnError, QStringLiteral("Hata"),
            QStringLiteral("Rapor Dosyası\r\n") + path + QStringLiteral("\r\nBulunamadı"));
    }
}

TrapolarForm::TrapolarForm(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Raporlar"));
    setFont(QFont(QStringLiteral("Tahoma"), font().pointSize()));
    // Every tile shows at once: the eight tiles stand in four rows, which a screen 768 high holds.
    setFixedSize(kWidth, ReportTilesHeight(kWidth, true) + kBarHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The layout holds only the bar, pushed to the bottom by this stretch. The report box stands
    // in no layout and is placed above the bar by setGeometry.
    layout->addStretch(1);
    auto* bar = new QWidget(this);
    bar->setFixedHeight(kBarHeight);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->addStretch(1);
    kapatBtn = new QPushButton(QStringLiteral("Kapat"), bar);
    kapatBtn->setFixedSize(100, kBarHeight);
    barLayout->addWidget(kapatBtn);
    layout->addWidget(bar);
    connect(kapatBtn, &QPushButton::clicked, this, &QDialog::accept);
}

void TrapolarForm::FitScreen(const QSize& available)
{
    // Room for the window's title and frame, which the window manager adds.
    constexpr int frame = 40;
    const int wanted = ReportTilesHeight(kWidth, true) + kBarHeight;
    // Tiles and bar want 536 + 32 = 568. A free height of 768 leaves 728, so nothing is cut; 600
    // leaves 560 and the tiles scroll. The floor of 167 keeps one row and the bar, even on a lower
    // screen.
    setFixedSize(kWidth, qMax(kBarHeight + 135, qMin(wanted, available.height() - frame)));
    if (FReportBox)
        FReportBox->setGeometry(0, 0, width(), height() - kBarHeight);
}

// The box is built here because its inputs are assigned after construction. Later shows find it in
// place and return, so the tiles are not added twice.
void TrapolarForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (FReportBox)
        return;
    FReportBox = new TReportScrollBox(this);
    // The geometry comes first, because CreateReportBtns reads the box's width to place the tiles.
    FReportBox->setGeometry(0, 0, width(), height() - kBarHeight);
    FReportBox->FDM = FDM;
    FReportBox->FDepoID = FDepoID;
    FReportBox->FPersonelID = FPersonelID;
    FReportBox->FKasaID = FKasaID;
    FReportBox->FBankaID = FBankaID;
    FReportBox->OnError = OnError;
    FReportBox->CreateReportBtns(true, FBitmap);
    // A child added to a window that is already visible stays hidden until it is shown itself.
    FReportBox->show();
}

void ShowRaporlar(QWidget* till, vz::TvzUniversalDataMod* dm, int depoID, int personelID, int kasaID, int bankaID,
    const QImage& glyph, const std::function<void(const QString&, const QString&)>& errorBox)
{
    TrapolarForm form(till);
    form.FDM = dm;
    form.FDepoID = depoID;
    form.FPersonelID = personelID;
    form.FKasaID = kasaID;
    form.FBankaID = bankaID;
    form.FBitmap = glyph;
    form.OnError = errorBox;
    if (const QScreen* screen = form.screen()) {
        // Sized before it is moved, since centring uses the form's own rectangle.
        form.FitScreen(screen->availableGeometry().size());
        form.move(screen->availableGeometry().center() - form.rect().center());
    }
    form.exec();
}

} // namespace pos
