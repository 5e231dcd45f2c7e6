/*
 * Lists the held sales as tiles and returns the ID of the one pressed. A show event reads the
 * headers, then up to ten detail lines for each, and builds one panel per sale; placeTiles
 * arranges them and runs again on a resize. Pressing a tile does not close the window: it records
 * the ID in FCurrentID and opens a hint with the sale's lines. "Ekrana Al" then accepts, and
 * ShowBekleyenler passes the recorded ID on.
 */
#include "pos/dialogs/BekleyenlerFrm.h"

#include "data/NumberFormat.h"
#include "pos/rules/TillDb.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vz {

namespace {

constexpr int kTileWidth = 200;
constexpr int kTileHeight = 100;
constexpr int kGap = 3;
const QString kAmountFormat = QStringLiteral("#,#0.#0");

} // namespace

TbekleyenlerFrm::TbekleyenlerFrm(TTillDb& db, bool firebird, QWidget* parent)
    : QDialog(parent)
    , FConn(db)
    , FFirebird(firebird)
{
    setWindowTitle(QStringLiteral("Bekleyen İşlemler"));
    resize(870, 560);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    bsb = new QScrollArea(this);
    bsb->setObjectName(QStringLiteral("bsb"));
    // The content keeps the size placeTiles gives it; the scroll area must not stretch it.
    bsb->setWidgetResizable(false);
    bsb->setFrameShape(QFrame::NoFrame);
    FContent = new QWidget;
    bsb->setWidget(FContent);
    layout->addWidget(bsb, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ekranaAlBtn = new QPushButton(QStringLiteral("Ekrana Al"), this);
    ekranaAlBtn->setObjectName(QStringLiteral("ekranaAlBtn"));
    iptalBtn = new QPushButton(QStringLiteral("İptal"), this);
    iptalBtn->setObjectName(QStringLiteral("iptalBtn"));
    for (QPushButton* b : { ekranaAlBtn, iptalBtn }) {
        b->setMinimumSize(140, 56);
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addSpacing(6);
    layout->addLayout(buttons);
    connect(ekranaAlBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(iptalBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// The subquery adds the number of detail lines to each header as CESITSAYISI, so a tile can show
// it without another query.
QString TbekleyenlerFrm::HeadersSQL()
{
    return QStringLiteral("SELECT B.*, (SELECT COUNT(*) FROM TBLKVRTERVODETAY D WHERE D.BASLIKID = B.ID) AS "
                          "CESITSAYISI FROM TBLKVRTERVOBASLIK B ORDER BY B.ID");
}

// The row limit is written differently by database: FIRST 10 for Firebird, TOP 10 otherwise. The
// ID is an integer, so it can be joined to the text without quoting.
QString TbekleyenlerFrm::SummarySQL(qint64 id, bool firebird)
{
    return (firebird ? QStringLiteral("SELECT FIRST 10 ") : QStringLiteral("SELECT TOP 10 "))
        + QStringLiteral("CINSI, MIKTARI, BIRIMADI FROM TBLKVRTERVODETAY WHERE BASLIKID = ") + QString::number(id)
        + QStringLiteral(" ORDER BY ID");
}

// Draws the symbol on the left and the description beside it into one 150x50 picture, used as the
// icon of the tile's button because a button's own text does not wrap.
QPixmap TbekleyenlerFrm::TilePicture(int index, const QString& aciklama)
{
    QPixmap picture(150, 50);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // The two pictures of the list: a till slip, and a person for a customer's sale.
    const QColor color = index == 1 ? QColor(0, 0, 255) : QColor(255, 0, 0);
    p.setPen(QPen(color, 2));
    if (index == 1) {
        p.drawEllipse(QRectF(9, 9, 10, 10));
        // Angles are in sixteenths of a degree, so 180 * 16 draws the upper half of the ellipse,
        // the shoulders below the head.
        p.drawArc(QRectF(5, 20, 18, 16), 0, 180 * 16);
    } else {
        p.drawRect(QRectF(7, 9, 14, 22));
        for (int y = 15; y < 30; y += 5)
            p.drawLine(QPointF(10, y), QPointF(18, y));
    }
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(18);
    font.setBold(true);
    p.setFont(font);
    p.setPen(color);
    const QRect box(32, 9, 150 - 32, 50 - 9);
    // Word breaks, and an ellipsis at the end of what does not fit.
    const QFontMetrics fm(font);
    QString text = aciklama;
    // One character is dropped at a time until the wrapped text is no higher than the box, which
    // is 41 pixels.
    while (!text.isEmpty() && fm.boundingRect(box, Qt::AlignCenter | Qt::TextWordWrap, text).height() > box.height())
        text.chop(1);
    // One more character gives way to the ellipsis: if 20 of 30 characters fit, 19 and the
    // ellipsis are drawn.
    if (text.size() < aciklama.size())
        text = text.left(qMax(0, text.size() - 1)) + QChar(0x2026);
    p.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, text);
    return picture;
}

void TbekleyenlerFrm::buildTiles()
{
    // Only the panels are deleted directly; their labels and buttons go with them. FTiles is
    // cleared next because its pointers now lead to deleted widgets.
    qDeleteAll(FContent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    FTiles.clear();
    for (const QVariantMap& row : FConn.rows(HeadersSQL())) {
        TTile tile;
        tile.ID = row.value(QStringLiteral("ID")).toLongLong();
        // A missing or null CARIID converts to 0 and so counts as a sale without a customer.
        const bool customer = row.value(QStringLiteral("CARIID")).toInt() > 0;
        // Each line ends in "\r\n", the separator pressed() splits on; change both together.
        for (const QVariantMap& line : FConn.rows(SummarySQL(tile.ID, FFirebird)))
            tile.Summary += line.value(QStringLiteral("CINSI")).toString() + QLatin1Char(' ')
                + FormatFloat(kAmountFormat, line.value(QStringLiteral("MIKTARI")).toDouble()) + QLatin1Char(' ')
                + line.value(QStringLiteral("BIRIMADI")).toString() + QStringLiteral("\r\n");

        tile.Panel = new QFrame(FContent);
        tile.Panel->setObjectName(QStringLiteral("tile%1").arg(tile.ID));
        static_cast<QFrame*>(tile.Panel)->setFrameShape(QFrame::StyledPanel);
        tile.Panel->resize(kTileWidth, kTileHeight);
        auto* layout = new QVBoxLayout(tile.Panel);
        layout->setContentsMargins(1, 1, 1, 1);
        layout->setSpacing(0);
        auto* name = new QLabel(row.value(QStringLiteral("FIRMAADI")).toString(), tile.Panel);
        tile.Button = new QPushButton(tile.Panel);
        tile.Button->setProperty("tag", tile.ID);
        tile.Button->setIcon(TilePicture(customer ? 1 : 0, row.value(QStringLiteral("ACIKLAMA")).toString()));
        tile.Button->setIconSize(QSize(150, 50));
        tile.Button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        tile.Button->setFocusPolicy(Qt::NoFocus);
        auto* amount = new QLabel(QStringLiteral("Tutarı : ")
                + FormatFloat(kAmountFormat, row.value(QStringLiteral("TUTARI")).toDouble())
                + QStringLiteral(", Çeşit: ") + row.value(QStringLiteral("CESITSAYISI")).toString(),
            tile.Panel);
        layout->addWidget(name);
        layout->addWidget(tile.Button, 1);
        layout->addWidget(amount);
        FTiles.append(tile);
        // The lambda keeps its own copy, so a press does not depend on an element of FTiles
        // staying in place.
        const TTile copy = tile;
        connect(tile.Button, &QPushButton::clicked, this, [this, copy] { pressed(copy); });
        // The window has already shown its children when this runs, so a panel added now stays
        // hidden until shown itself.
        tile.Panel->show();
    }
    placeTiles();
}

// Places tiles from left to right and wraps when the next would pass the window's width. At 870
// wide they start at x = 3, 206, 409 and 612; a fifth would end at 1015, so it goes to x = 3, y =
// 106.
void TbekleyenlerFrm::placeTiles()
{
    int x = kGap;
    int y = kGap;
    for (const TTile& tile : FTiles) {
        // The test on x keeps at least one tile in a row, even in a window narrower than a tile.
        if (x > kGap && x + kTileWidth > width()) {
            x = kGap;
            y += kTileHeight + kGap;
        }
        tile.Panel->move(x, y);
        x += kTileWidth + kGap;
    }
    // With five tiles the height is 106 + 100 + 3 = 209; with none it is 0.
    FContent->resize(qMax(width() - 20, kTileWidth + 2 * kGap), FTiles.isEmpty() ? 0 : y + kTileHeight + kGap);
}

void TbekleyenlerFrm::pressed(const TTile& tile)
{
    FCurrentID = tile.ID;
    // Only the hint of the latest press stays open. The new one has this dialog as parent, so it
    // is also deleted with the dialog.
    delete FHint;
    const QStringList lines = tile.Summary.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    FHint = new QLabel(lines.join(QLatin1Char('\n')), this, Qt::ToolTip);
    FHint->setObjectName(QStringLiteral("hint"));
    FHint->setStyleSheet(QStringLiteral("background: #ffffe1; color: black; border: 1px solid gray;"));
    const QFontMetrics fm(FHint->font());
    int widest = 0;
    for (const QString& l : lines)
        widest = qMax(widest, fm.horizontalAdvance(l));
    FHint->resize(widest + 6, fm.height() * lines.size() + 3);
    // The hint is a window of its own and needs screen coordinates. The panel's position is mapped
    // through the scrolled content first, so the hint follows the tile's visible place, near its
    // lower right corner.
    const QPoint tileAt = tile.Panel->mapTo(this, QPoint(0, 0));
    FHint->move(mapToGlobal(QPoint(0, 0)) + QPoint(tileAt.x() + tile.Button->width(), tileAt.y() + 100));
    FHint->show();
}

void TbekleyenlerFrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    buildTiles();
    // A choice from an earlier showing must not be returned, so it is dropped together with its
    // hint.
    FCurrentID = -1;
    delete FHint;
    FHint = nullptr;
}

void TbekleyenlerFrm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // A resize can come before the first show event; FTiles is then empty and only the content is
    // sized.
    placeTiles();
}

bool ShowBekleyenler(QWidget* owner, TTillDb& db, bool firebird, qint64& id)
{
    id = -1;
    TbekleyenlerFrm form(db, firebird, owner);
    if (form.exec() != QDialog::Accepted)
        return false;
    // Still -1 if "Ekrana Al" was pressed without a tile, so a caller has to check the ID even
    // when the result is true.
    id = form.FCurrentID;
    return true;
}

} // namespace vz
