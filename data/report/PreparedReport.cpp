/*
 * Turns pages of already placed, already filled items into pixels, paper, PDF or a binary file,
 * and reads that file back. Positions are kept in millimetres and are multiplied by a
 * dots-per-millimetre factor only while drawing. The screen picture, the printer and the PDF all
 * go through drawPage, so a change there shows in all three. renderPage sets up an image for it,
 * printOn a paged device, and exportToPdf hands printOn a PDF writer. Saving and loading mirror
 * each other field by field and must be changed together.
 */
#include "data/report/PreparedReport.h"

#include "data/Error.h"

#include <QDataStream>
#include <QFile>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <zint.h>

#include <memory>

namespace report {

namespace {

// zint allocates the symbol and its vector drawing, so both have to be released by zint's own
// delete function.
struct SymbolDeleter
{
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

// Maps a design's barcode name to zint's number, ignoring case, hyphens, underscores and spaces,
// so "Code-128" and "CODE128" are the same. The result 0 means an unknown name, which drawBarcode
// turns into an error.
int symbologyOf(const QString& type, const QString& data)
{
    QString t = type.toUpper().remove('-').remove('_').remove(' ');
    if (t == QLatin1String("AUTO")) {
        // Shelf codes come in every form: EAN where the code is one, Code 128 otherwise.
        bool digits = !data.isEmpty();
        for (QChar c : data)
            digits = digits && c.isDigit();
        // With AUTO, 13 digits become EAN and "AB-12" becomes Code 128. Twelve digits also become
        // Code 128; only an explicit EAN type has the check digit added.
        t = digits && (data.size() == 8 || data.size() == 13) ? QStringLiteral("EAN") : QStringLiteral("CODE128");
    }
    if (t == QLatin1String("EAN13") || t == QLatin1String("EAN8") || t == QLatin1String("EAN")) {
        // With the check digit already in the data zint verifies it; without, it adds one.
        return (data.size() == 8 || data.size() == 13) ? BARCODE_EANX_CHK : BARCODE_EANX;
    }
    if (t == QLatin1String("UPCA"))
        return BARCODE_UPCA;
    if (t == QLatin1String("CODE39"))
        return BARCODE_CODE39;
    if (t == QLatin1String("QRCODE") || t == QLatin1String("QR"))
        return BARCODE_QRCODE;
    if (t == QLatin1String("DATAMATRIX"))
        return BARCODE_DATAMATRIX;
    if (t == QLatin1String("ITF14"))
        return BARCODE_ITF14;
    if (t == QLatin1String("CODE128"))
        return BARCODE_CODE128;
    return 0;
}

QFont fontOf(const PreparedItem& item)
{
    QFont font(item.fontFamily);
    // Qt accepts only point sizes above zero, so a zero or negative size falls back to 9.
    font.setPointSizeF(item.fontSize > 0 ? item.fontSize : 9);
    font.setBold(item.bold);
    font.setItalic(item.italic);
    return font;
}

// Results stay fractional; rounding here would let neighbouring items drift apart. At 300 dpi, 10
// mm becomes about 118.11 dots.
QRectF toDevice(const QRectF& mm, double dotsPerMm)
{
    return QRectF(mm.left() * dotsPerMm, mm.top() * dotsPerMm, mm.width() * dotsPerMm, mm.height() * dotsPerMm);
}

} // namespace

// Lays the text out without drawing it and converts the resulting height back to millimetres. Font
// and flags must stay the same as in drawPage, or the measured and the printed line breaks differ.
// Items that aren't text, and empty texts, need 0.
double neededTextHeight(const PreparedItem& item)
{
    if (item.kind != ObjectKind::Text || item.text.isEmpty())
        return 0;
    constexpr double dotsPerMm = 300 / 25.4;
    // One pixel is enough because only the resolution matters: it decides how many dots a point
    // size takes, here about 11.81 per millimetre.
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(qRound(dotsPerMm * 1000));
    device.setDotsPerMeterY(qRound(dotsPerMm * 1000));
    QPainter painter(&device);
    painter.setFont(fontOf(item));
    int flags = int(item.align);
    if (item.wordWrap)
        flags |= Qt::TextWordWrap;
    // The width limits wrapping, while the huge height keeps the layout from being bounded
    // downwards. A 50 mm item wraps at about 590.6 dots.
    const QRectF area(0, 0, item.rect.width() * dotsPerMm, 1e7);
    return painter.boundingRect(area, flags, item.text).height() / dotsPerMm;
}

QStringList PreparedPage::texts() const
{
    QStringList out;
    // Barcodes keep their data in the same field, so the kind decides what counts as text.
    for (const auto& item : items)
        if (item.kind == ObjectKind::Text)
            out.append(item.text);
    return out;
}

// Encodes the data with zint, has zint lay the symbol out as vector shapes, then paints those
// shapes scaled to the rectangle. All failure returns come before the painter is touched, so a
// failed call leaves its state as it was.
bool drawBarcode(
    QPainter& painter, const QRectF& rect, const QString& type, const QString& data, bool showText, QString* error)
{
    const int symbology = symbologyOf(type, data);
    if (symbology == 0) {
        if (error)
            *error = QStringLiteral("Bilinmeyen barkod türü: %1").arg(type);
        return false;
    }
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    symbol->symbology = symbology;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = showText ? 1 : 0;
    const QByteArray bytes = data.toUtf8();
    int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size());
    // Results below ZINT_ERROR include warnings, which still leave a usable symbol, so only real
    // errors stop here. The second call builds the shapes and replaces the result code checked
    // next.
    if (rc < ZINT_ERROR)
        rc = ZBarcode_Buffer_Vector(symbol.get(), 0);
    if (rc >= ZINT_ERROR || !symbol->vector || symbol->vector->width <= 0 || symbol->vector->height <= 0) {
        if (error)
            *error = QStringLiteral("Barkod oluşturulamadı (%1): %2").arg(data, QString::fromLatin1(symbol->errtxt));
        return false;
    }
    // The shapes belong to the symbol and are valid only while it lives.
    const zint_vector* v = symbol->vector;
    // Each axis has its own scale, so the symbol fills the rectangle even if that distorts it. A
    // 200 by 100 drawing in 400 by 300 pixels gets factors 2 and 3, and a bar at x 10 with width 4
    // lands 20 pixels in, 8 wide.
    const double sx = rect.width() / v->width;
    const double sy = rect.height() / v->height;
    painter.save();
    // An outline would widen the bars and narrow the gaps that scanners measure.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const zint_vector_rect* r = v->rectangles; r; r = r->next) {
        if (r->colour == 8) // white
            continue;
        painter.drawRect(QRectF(rect.left() + r->x * sx, rect.top() + r->y * sy, r->width * sx, r->height * sy));
    }
    // Circles are painted in list order, so a white one can cut into a black one before it. The
    // ellipse call takes radii, hence the halved diameters.
    for (const zint_vector_circle* c = v->circles; c; c = c->next) {
        const double d = c->diameter;
        painter.setBrush(c->colour ? Qt::white : Qt::black);
        painter.drawEllipse(QPointF(rect.left() + c->x * sx, rect.top() + c->y * sy), d * sx / 2, d * sy / 2);
    }
    // The last circle may have left the brush white.
    painter.setBrush(Qt::black);
    for (const zint_vector_hexagon* h = v->hexagons; h; h = h->next)
        painter.drawEllipse(
            QPointF(rect.left() + h->x * sx, rect.top() + h->y * sy), h->diameter * sx / 2, h->diameter * sy / 2);
    painter.setPen(Qt::black);
    for (const zint_vector_string* s = v->strings; s; s = s->next) {
        QFont font(QStringLiteral("DejaVu Sans"));
        // A pixel size ties the lettering to the barcode's height instead of the device's
        // resolution; the lower bound is there because Qt rejects zero.
        font.setPixelSize(qMax(1, int(s->fsize * sy * 0.9)));
        painter.setFont(font);
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(s->text), s->length);
        // A string without a width of its own gets the whole symbol's width.
        const double w = (s->width > 0 ? s->width : v->width) * sx;
        const double x = rect.left() + s->x * sx;
        // zint gives the baseline; the text is centred on x unless aligned otherwise.
        QRectF box(x - w / 2, rect.top() + s->y * sy - s->fsize * sy, w, s->fsize * sy * 1.2);
        Qt::Alignment al = Qt::AlignHCenter;
        if (s->halign == 1) {
            box.moveLeft(x);
            al = Qt::AlignLeft;
        } else if (s->halign == 2) {
            box.moveRight(x);
            al = Qt::AlignRight;
        }
        painter.drawText(box, int(al | Qt::AlignBottom), text);
    }
    painter.restore();
    return true;
}

// Paints items in list order, so later ones cover earlier ones. Pen, brush and font are not
// restored between items; each kind must set what it uses. A page number out of range draws
// nothing.
void PreparedReport::drawPage(QPainter& painter, int page, double dotsPerMm) const
{
    if (page < 0 || page >= pages.size())
        return;
    for (const PreparedItem& item : pages.at(page).items) {
        const QRectF r = toDevice(item.rect, dotsPerMm);
        switch (item.kind) {
        case ObjectKind::Text: {
            painter.setFont(fontOf(item));
            painter.setPen(Qt::black);
            int flags = int(item.align);
            if (item.wordWrap)
                flags |= Qt::TextWordWrap;
            painter.drawText(r, flags, item.text);
            if (item.frame) {
                // The pen is 0.2 mm but at least one dot: about 2.4 dots at 300 dpi, while the
                // 0.76 dots at 96 dpi are raised to 1.
                painter.setPen(QPen(Qt::black, qMax(1.0, 0.2 * dotsPerMm)));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(r);
            }
            break;
        }
        case ObjectKind::Barcode: {
            QString error;
            // A barcode that can't be encoded prints its error message in its place, so the rest
            // of the page still comes out.
            if (!drawBarcode(painter, r, item.barcodeType, item.text, item.showText, &error)) {
                QFont font(QStringLiteral("DejaVu Sans"));
                font.setPointSizeF(6);
                painter.setFont(font);
                painter.setPen(Qt::black);
                painter.drawText(r, int(Qt::AlignCenter | Qt::TextWordWrap), error);
            }
            break;
        }
        case ObjectKind::Picture: {
            QImage image;
            // Undecodable picture data leaves the area blank. A decoded picture is stretched to
            // the rectangle without keeping its proportions.
            if (image.loadFromData(item.picture))
                painter.drawImage(r, image);
            break;
        }
        case ObjectKind::Line:
            painter.setPen(QPen(Qt::black, qMax(1.0, item.lineWidth * dotsPerMm)));
            painter.drawLine(r.topLeft(), r.bottomRight());
            break;
        case ObjectKind::Rect:
            painter.setPen(QPen(Qt::black, qMax(1.0, item.lineWidth * dotsPerMm)));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(r);
            break;
        }
    }
}

// A page number out of range gives a null image. A 210 by 297 mm page at 96 dpi becomes 794 by
// 1123 pixels; the minimum of one pixel keeps the image paintable for an empty size.
QImage PreparedReport::renderPage(int page, double dpi) const
{
    if (page < 0 || page >= pages.size())
        return {};
    const double dotsPerMm = dpi / 25.4;
    const QSizeF size = pages.at(page).size;
    QImage image(
        qMax(1, qRound(size.width() * dotsPerMm)), qMax(1, qRound(size.height() * dotsPerMm)), QImage::Format_RGB32);
    // The picture's resolution makes point sizes come out at the same scale as millimetres.
    image.setDotsPerMeterX(qRound(dotsPerMm * 1000));
    image.setDotsPerMeterY(qRound(dotsPerMm * 1000));
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    drawPage(painter, page, dotsPerMm);
    return image;
}

void PreparedReport::printOn(
    QPagedPaintDevice& device, const QMarginsF& margins, QPageLayout::Orientation orientation) const
{
    QPainter painter;
    for (int i = 0; i < pages.size(); ++i) {
        // A 277 by 190 mm page with 10 mm margins needs 297 by 210 mm, and turned to landscape it
        // goes on paper of 210 by 297.
        QSizeF paper = pages.at(i).size.grownBy(margins);
        if (orientation == QPageLayout::Landscape)
            paper.transpose();
        const QPageSize size(paper, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
        // The paper was already transposed, so the layout stays portrait; landscape here would
        // swap the sides again. The layout must be set before the page it applies to is started,
        // by begin for the first and newPage for the others.
        device.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        if (i == 0) {
            if (!painter.begin(&device))
                throw vz::Error(QStringLiteral("Yazdırma başlatılamadı."));
        } else if (!device.newPage()) {
            throw vz::Error(QStringLiteral("Yeni sayfa açılamadı."));
        }
        // Printers may keep a margin of their own; the layout gives the printable area's origin.
        const double dotsPerMm = device.logicalDpiX() / 25.4;
        // Without the save and restore, each page's shift and rotation would add to those of the
        // page before.
        painter.save();
        if (orientation == QPageLayout::Landscape) {
            // The page lies on its side: turned a quarter, its top edge runs down the paper's right edge.
            painter.translate(paper.width() * dotsPerMm, 0);
            painter.rotate(90);
        }
        // Coming after the rotation, the margins follow the report page's own edges, not the
        // paper's.
        painter.translate(margins.left() * dotsPerMm, margins.top() * dotsPerMm);
        drawPage(painter, i, dotsPerMm);
        painter.restore();
    }
    // With no pages the painter was never started.
    if (painter.isActive())
        painter.end();
}

void PreparedReport::exportToPdf(const QString& fileName) const
{
    // printOn would start no painter for an empty report, so this is refused before the file is
    // touched.
    if (pages.isEmpty())
        throw vz::Error(QStringLiteral("Rapor hazırlanmadan PDF yazılamaz."));
    {
        // Opening the file first yields a system error text, which QPdfWriter doesn't offer. It
        // also empties an existing file at once, and the inner block closes it before the writer
        // opens it.
        QFile probe(fileName);
        if (!probe.open(QIODevice::WriteOnly))
            throw vz::Error(QStringLiteral("PDF dosyası yazılamadı: %1\r\n%2").arg(fileName, probe.errorString()));
    }
    QPdfWriter writer(fileName);
    writer.setResolution(300);
    writer.setCreator(QStringLiteral("VESKORA"));
    writer.setPdfVersion(QPagedPaintDevice::PdfVersion_1_6);
    printOn(writer);
}

namespace {

constexpr quint32 kPreparedMagic = 0x565A5052; // "VZPR"
// loadFromFile accepts exactly this number, so raise it whenever the fields, their order or their
// types change.
constexpr quint32 kPreparedVersion = 1;

} // namespace

void PreparedReport::saveToFile(const QString& fileName) const
{
    // Written aside and swapped in, so a failed save never leaves half a report under the old name.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw vz::Error(QStringLiteral("Rapor dosyası yazılamadı: %1\r\n%2").arg(fileName, file.errorString()));
    QDataStream out(&file);
    // Pins the encoding of Qt's types, so that files stay readable across Qt releases; loading
    // sets the same value.
    out.setVersion(QDataStream::Qt_6_0);
    out << kPreparedMagic << kPreparedVersion << qint32(pages.size());
    for (const PreparedPage& page : pages) {
        out << page.size << qint32(page.items.size());
        // Values are stored without names, so only their order identifies them. The kind goes in
        // as its number, which means renumbering ObjectKind would change the meaning of saved
        // files.
        for (const PreparedItem& it : page.items)
            out << qint32(it.kind) << it.rect << it.text << it.fontFamily << it.fontSize << it.bold << it.italic
                << qint32(it.align) << it.wordWrap << it.frame << it.barcodeType << it.showText << it.picture
                << it.lineWidth << qint32(it.band) << qint32(it.object);
    }
    if (out.status() != QDataStream::Ok || !file.commit())
        throw vz::Error(QStringLiteral("Rapor dosyası yazılamadı: %1\r\n%2").arg(fileName, file.errorString()));
}

// Builds the report in a local object and returns it only after the whole file has passed, so a
// damaged file yields an exception and no partial result. A file with zero pages is valid.
PreparedReport PreparedReport::loadFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw vz::Error(QStringLiteral("Rapor dosyası açılamadı: %1\r\n%2").arg(fileName, file.errorString()));
    const vz::Error notReport(QStringLiteral("%1\r\nbir hazır rapor dosyası değil ya da bozuk.").arg(fileName));
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0, version = 0;
    qint32 pageCount = 0;
    in >> magic >> version >> pageCount;
    if (in.status() != QDataStream::Ok || magic != kPreparedMagic || version != kPreparedVersion || pageCount < 0)
        throw notReport;
    PreparedReport report;
    for (qint32 p = 0; p < pageCount; ++p) {
        PreparedPage page;
        qint32 itemCount = 0;
        in >> page.size >> itemCount;
        // A damaged count must not make us reserve or loop past what the file holds.
        if (in.status() != QDataStream::Ok || itemCount < 0)
            throw notReport;
        for (qint32 i = 0; i < itemCount; ++i) {
            PreparedItem it;
            qint32 kind = 0, align = 0, band = 0, object = 0;
            in >> kind >> it.rect >> it.text >> it.fontFamily >> it.fontSize >> it.bold >> it.italic >> align
                >> it.wordWrap >> it.frame >> it.barcodeType >> it.showText >> it.picture >> it.lineWidth >> band
                >> object;
            // The range check comes before the cast and relies on Text being the lowest kind and
            // Rect the highest. It also ends the loop at the first read past the end of the file,
            // however large the count.
            if (in.status() != QDataStream::Ok || kind < int(ObjectKind::Text) || kind > int(ObjectKind::Rect))
                throw notReport;
            it.kind = ObjectKind(kind);
            it.align = Qt::Alignment(align);
            it.band = band;
            it.object = object;
            page.items.append(it);
        }
        report.pages.append(page);
    }
    // Bytes left over after the last page also mark the file as damaged.
    if (in.status() != QDataStream::Ok || !in.atEnd())
        throw notReport;
    return report;
}

} // namespace report
