/*
 * Reads a report design from XML and writes it back, and finds a design's queries by name. Reading
 * pulls elements one after another from a single stream, with each reading step consuming exactly
 * the element it was called on. Writing leaves out many values that equal what the reader assumes
 * when they are absent, so the defaults on both sides have to agree. Two tables tie the band and
 * object kinds to their names in the file and serve both directions. Malformed XML, unknown kinds
 * and bad numbers raise an error.
 */
#include "data/report/ReportDesign.h"

#include "data/Error.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace report {

namespace {

// Reading refuses any other root element, so changing this makes designs already saved unreadable.
const char* const kRoot = "VeskoraReport";

// Ties a band kind to its name in the file and to the Turkish caption, which is UTF-8 and has to
// be decoded as such.
struct KindName
{
    BandKind kind;
    const char* name;
    const char* caption;
};

// Lookups go by value, so the order of rows is free. Each band kind needs a row: without one it is
// written with an empty name, which the reader then rejects.
const KindName kBandKinds[] = {
    { BandKind::Title, "Title", "Rapor Başlığı" },
    { BandKind::PageHeader, "PageHeader", "Sayfa Başlığı" },
    { BandKind::Header, "Header", "Veri Başlığı" },
    { BandKind::MasterData, "MasterData", "Ana Veri" },
    { BandKind::Footer, "Footer", "Veri Altlığı" },
    { BandKind::PageFooter, "PageFooter", "Sayfa Altlığı" },
    { BandKind::Summary, "Summary", "Rapor Özeti" },
};

struct ObjectName
{
    ObjectKind kind;
    const char* name;
};

// The names are the XML element names of the objects inside a band, so renaming one breaks saved
// designs.
const ObjectName kObjectKinds[] = {
    { ObjectKind::Text, "Text" },
    { ObjectKind::Picture, "Picture" },
    { ObjectKind::Barcode, "Barcode" },
    { ObjectKind::Line, "Line" },
    { ObjectKind::Rect, "Rect" },
};

// Ten significant digits without trailing zeros: 210.50 is written as "210.5". The decimal sign is
// a point whatever the system's locale, which is what readNumber expects.
QString number(double v)
{
    return QString::number(v, 'g', 10);
}

// A missing or empty attribute gives the default, but text that is no number raises instead of
// falling back. "12,5" raises, as only a point is accepted.
double readNumber(const QXmlStreamAttributes& a, const char* name, double def)
{
    const QStringView s = a.value(QLatin1String(name));
    if (s.isEmpty())
        return def;
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok)
        throw vz::Error(
            QStringLiteral("Dizayn dosyası bozuk: \"%1\" sayı değil (%2)").arg(s.toString(), QLatin1String(name)));
    return v;
}

// The default applies only when the attribute is missing or empty; a text other than "1" or "true"
// means false, even where the default is true.
bool readBool(const QXmlStreamAttributes& a, const char* name, bool def)
{
    const QStringView s = a.value(QLatin1String(name));
    if (s.isEmpty())
        return def;
    return s == QLatin1String("1") || s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// Left and top stand for missing and unknown values alike, which lets writeObject leave both out.
Qt::Alignment readAlign(const QXmlStreamAttributes& a)
{
    Qt::Alignment al;
    const QStringView h = a.value(QLatin1String("halign"));
    al |= h == QLatin1String("center") ? Qt::AlignHCenter
                                       : (h == QLatin1String("right") ? Qt::AlignRight : Qt::AlignLeft);
    const QStringView v = a.value(QLatin1String("valign"));
    al |= v == QLatin1String("middle") ? Qt::AlignVCenter
                                       : (v == QLatin1String("bottom") ? Qt::AlignBottom : Qt::AlignTop);
    return al;
}

// Walks the stream forward only. Each read method is called on its element's start tag and must
// return on the matching end tag, or the caller's loop would lose its place in the tree.
class Reader
{
public:
    explicit Reader(const QByteArray& xml)
        : m_xml(xml)
    {
    }

    ReportDesign read()
    {
        ReportDesign d;
        // Also catches input that is empty or no XML at all, as there is no first element then.
        if (!m_xml.readNextStartElement() || m_xml.name() != QLatin1String(kRoot))
            fail(QStringLiteral("rapor dizaynı değil"));
        d.name = m_xml.attributes().value(QLatin1String("name")).toString();
        while (m_xml.readNextStartElement()) {
            const QStringView n = m_xml.name();
            if (n == QLatin1String("Page")) {
                const auto a = m_xml.attributes();
                // Each measure keeps the page's built-in value when its attribute is missing.
                d.page.width = readNumber(a, "width", d.page.width);
                d.page.height = readNumber(a, "height", d.page.height);
                d.page.marginLeft = readNumber(a, "marginLeft", d.page.marginLeft);
                d.page.marginTop = readNumber(a, "marginTop", d.page.marginTop);
                d.page.marginRight = readNumber(a, "marginRight", d.page.marginRight);
                d.page.marginBottom = readNumber(a, "marginBottom", d.page.marginBottom);
                // A height of 0 is allowed and means endless paper in the layout; the width has to
                // be positive.
                if (d.page.width <= 0 || d.page.height < 0)
                    fail(QStringLiteral("sayfa ölçüleri geçersiz"));
                m_xml.skipCurrentElement();
            } else if (n == QLatin1String("Variables")) {
                // The names of the child elements are not looked at: each child of Variables,
                // Functions, Queries or Bands is read as one entry.
                while (m_xml.readNextStartElement()) {
                    VariableDef v;
                    // Attributes are fetched before readElementText, which moves the stream to the
                    // end tag, where they are no longer available.
                    v.name = m_xml.attributes().value(QLatin1String("name")).toString();
                    v.value = m_xml.readElementText();
                    d.variables.append(v);
                }
            } else if (n == QLatin1String("Functions")) {
                while (m_xml.readNextStartElement()) {
                    FunctionDef f;
                    f.name = m_xml.attributes().value(QLatin1String("name")).toString();
                    const QString params = m_xml.attributes().value(QLatin1String("params")).toString();
                    // "Sql, Row" gives the names "Sql" and "Row". They are matched to a call's
                    // arguments by position, so their order matters.
                    for (const QString& p : params.split(',', Qt::SkipEmptyParts))
                        f.params.append(p.trimmed());
                    f.expression = m_xml.readElementText();
                    d.functions.append(f);
                }
            } else if (n == QLatin1String("Queries")) {
                while (m_xml.readNextStartElement())
                    d.queries.append(readQuery());
            } else if (n == QLatin1String("Bands")) {
                while (m_xml.readNextStartElement())
                    d.bands.append(readBand());
            } else {
                // Unknown sections are stepped over with everything in them, so a design that
                // holds extra elements still loads.
                m_xml.skipCurrentElement();
            }
        }
        // readNextStartElement answers false at an error just as it does at the end of an element,
        // so the loops simply stop. Without this check a file cut off halfway would pass as a
        // shorter design.
        if (m_xml.hasError())
            fail(m_xml.errorString());
        return d;
    }

private:
    // Must not return: callers go on as if their check had passed. The line reported is where the
    // stream stands now.
    [[noreturn]] void fail(const QString& what)
    {
        throw vz::Error(QStringLiteral("Dizayn dosyası okunamadı (satır %1): %2").arg(m_xml.lineNumber()).arg(what));
    }

    ReportQueryDef readQuery()
    {
        ReportQueryDef q;
        q.name = m_xml.attributes().value(QLatin1String("name")).toString();
        q.afterOpen = m_xml.attributes().value(QLatin1String("afterOpen")).toString();
        // Queries are looked up by name only, so one without a name could not be reached.
        if (q.name.isEmpty())
            fail(QStringLiteral("adı olmayan sorgu"));
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("SQL")) {
                const QString driver = m_xml.attributes().value(QLatin1String("driver")).toString();
                const QString sql = m_xml.readElementText();
                // A statement without a driver is the common one; of several, the last counts.
                // Those with a driver are kept in file order, and the first match is used later.
                if (driver.isEmpty())
                    q.sql = sql;
                else
                    q.sqlByDriver.append({ driver, sql });
            } else if (m_xml.name() == QLatin1String("Param")) {
                QueryParamDef p;
                p.name = m_xml.attributes().value(QLatin1String("name")).toString();
                p.expression = m_xml.attributes().value(QLatin1String("expression")).toString();
                q.params.append(p);
                // A Param carries everything in attributes, but the stream still has to be moved
                // to its end tag.
                m_xml.skipCurrentElement();
            } else {
                m_xml.skipCurrentElement();
            }
        }
        return q;
    }

    ReportBand readBand()
    {
        ReportBand b;
        // A copy taken up front, because reading the band's objects moves the stream on.
        const auto a = m_xml.attributes();
        bool ok = false;
        b.kind = bandKindFromName(a.value(QLatin1String("kind")).toString(), &ok);
        // Refused rather than skipped: leaving out a band would change the printed report without
        // notice.
        if (!ok)
            fail(QStringLiteral("bilinmeyen bant türü \"%1\"").arg(a.value(QLatin1String("kind"))));
        b.name = a.value(QLatin1String("name")).toString();
        b.height = readNumber(a, "height", b.height);
        b.dataset = a.value(QLatin1String("dataset")).toString();
        while (m_xml.readNextStartElement())
            b.objects.append(readObject());
        return b;
    }

    ReportObject readObject()
    {
        ReportObject o;
        bool ok = false;
        // The element's own name gives the kind, whereas a band states its kind in an attribute.
        o.kind = objectKindFromName(m_xml.name().toString(), &ok);
        if (!ok)
            fail(QStringLiteral("bilinmeyen nesne \"%1\"").arg(m_xml.name()));
        const auto a = m_xml.attributes();
        o.name = a.value(QLatin1String("name")).toString();
        // Relative to the band's corner; missing measures are 0.
        o.rect = QRectF(
            readNumber(a, "left", 0), readNumber(a, "top", 0), readNumber(a, "width", 0), readNumber(a, "height", 0));
        // Tests for presence and not for content, so an absent font keeps the default, while one
        // written as empty stays empty.
        if (a.hasAttribute(QLatin1String("font")))
            o.fontFamily = a.value(QLatin1String("font")).toString();
        o.fontSize = readNumber(a, "size", o.fontSize);
        o.bold = readBool(a, "bold", false);
        o.italic = readBool(a, "italic", false);
        o.align = readAlign(a);
        // Wrapping is on unless switched off, so a text without this attribute can grow its band.
        o.wordWrap = readBool(a, "wrap", true);
        o.frame = readBool(a, "frame", false);
        o.format.kind = DisplayFormat::kindFromName(a.value(QLatin1String("format")).toString());
        o.format.format = a.value(QLatin1String("pattern")).toString();
        if (a.hasAttribute(QLatin1String("type")))
            o.barcodeType = a.value(QLatin1String("type")).toString();
        o.showText = readBool(a, "showText", true);
        o.lineWidth = readNumber(a, "lineWidth", o.lineWidth);
        o.visibleWhen = a.value(QLatin1String("visible")).toString();
        // Reads text only: a nested element sets the stream's error, which read() reports at the
        // end. The attributes were copied before this call moved the stream.
        const QString body = m_xml.readElementText();
        // A picture's content is its bytes in base64; for the other kinds it is the text as
        // written, spaces included.
        if (o.kind == ObjectKind::Picture)
            o.picture = QByteArray::fromBase64(body.trimmed().toLatin1());
        else
            o.text = body;
        return o;
    }

    QXmlStreamReader m_xml;
};

// Attributes have to be written before the element's text, since the start tag closes with the
// first characters.
void writeObject(QXmlStreamWriter& w, const ReportObject& o)
{
    w.writeStartElement(objectKindName(o.kind));
    if (!o.name.isEmpty())
        w.writeAttribute(QStringLiteral("name"), o.name);
    w.writeAttribute(QStringLiteral("left"), number(o.rect.left()));
    w.writeAttribute(QStringLiteral("top"), number(o.rect.top()));
    w.writeAttribute(QStringLiteral("width"), number(o.rect.width()));
    w.writeAttribute(QStringLiteral("height"), number(o.rect.height()));
    if (!o.visibleWhen.isEmpty())
        w.writeAttribute(QStringLiteral("visible"), o.visibleWhen);
    // Each kind writes only the attributes listed in its branch; others fall back to their
    // defaults on reading. A property that a kind starts to use must be added to its branch or it
    // is lost on saving.
    switch (o.kind) {
    case ObjectKind::Text: {
        w.writeAttribute(QStringLiteral("font"), o.fontFamily);
        w.writeAttribute(QStringLiteral("size"), number(o.fontSize));
        if (o.bold)
            w.writeAttribute(QStringLiteral("bold"), QStringLiteral("1"));
        if (o.italic)
            w.writeAttribute(QStringLiteral("italic"), QStringLiteral("1"));
        // The alignment holds both directions in one set of flags; masking separates them, so each
        // can be compared with its default.
        const Qt::Alignment h = o.align & Qt::AlignHorizontal_Mask;
        const Qt::Alignment v = o.align & Qt::AlignVertical_Mask;
        if (h != Qt::AlignLeft)
            w.writeAttribute(
                QStringLiteral("halign"), h == Qt::AlignHCenter ? QStringLiteral("center") : QStringLiteral("right"));
        if (v != Qt::AlignTop)
            w.writeAttribute(
                QStringLiteral("valign"), v == Qt::AlignVCenter ? QStringLiteral("middle") : QStringLiteral("bottom"));
        // Written only when off, as the reader assumes wrapping is on; bold, italic and frame are
        // the other way round.
        if (!o.wordWrap)
            w.writeAttribute(QStringLiteral("wrap"), QStringLiteral("0"));
        if (o.frame)
            w.writeAttribute(QStringLiteral("frame"), QStringLiteral("1"));
        // The pattern goes with the format, so a pattern without a format kind is not saved.
        if (o.format.kind != DisplayFormat::None) {
            w.writeAttribute(QStringLiteral("format"), DisplayFormat::kindName(o.format.kind));
            w.writeAttribute(QStringLiteral("pattern"), o.format.format);
        }
        w.writeCharacters(o.text);
        break;
    }
    case ObjectKind::Barcode:
        w.writeAttribute(QStringLiteral("type"), o.barcodeType);
        if (!o.showText)
            w.writeAttribute(QStringLiteral("showText"), QStringLiteral("0"));
        w.writeCharacters(o.text);
        break;
    case ObjectKind::Picture:
        // Base64 uses ASCII characters only, so the bytes pass through XML text unchanged.
        w.writeCharacters(QString::fromLatin1(o.picture.toBase64()));
        break;
    case ObjectKind::Line:
    case ObjectKind::Rect:
        w.writeAttribute(QStringLiteral("lineWidth"), number(o.lineWidth));
        break;
    }
    w.writeEndElement();
}

} // namespace

// A kind without a table row gives an empty text; nothing raises here.
QString bandKindName(BandKind kind)
{
    for (const auto& k : kBandKinds)
        if (k.kind == kind)
            return QLatin1String(k.name);
    return {};
}

QString bandKindCaption(BandKind kind)
{
    for (const auto& k : kBandKinds)
        if (k.kind == kind)
            return QString::fromUtf8(k.caption);
    return {};
}

// Case is ignored. The kind returned for an unknown name is an ordinary one, so only ok tells a
// miss from a real MasterData; pass it whenever the name comes from outside.
BandKind bandKindFromName(const QString& name, bool* ok)
{
    for (const auto& k : kBandKinds) {
        if (name.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0) {
            if (ok)
                *ok = true;
            return k.kind;
        }
    }
    if (ok)
        *ok = false;
    return BandKind::MasterData;
}

QString objectKindName(ObjectKind kind)
{
    for (const auto& k : kObjectKinds)
        if (k.kind == kind)
            return QLatin1String(k.name);
    return {};
}

ObjectKind objectKindFromName(const QString& name, bool* ok)
{
    for (const auto& k : kObjectKinds) {
        if (name.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0) {
            if (ok)
                *ok = true;
            return k.kind;
        }
    }
    // As with bands, the fallback looks like a valid kind, so readObject relies on this flag to
    // refuse unknown elements.
    if (ok)
        *ok = false;
    return ObjectKind::Text;
}

ReportDesign ReportDesign::fromXml(const QByteArray& xml)
{
    // A Reader is good for one pass over its input, hence a new one for each call.
    return Reader(xml).read();
}

// Besides saving, TReport searches this output for the total-page variable, so names inside
// expressions have to appear in it readably.
QByteArray ReportDesign::toXml() const
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement(QLatin1String(kRoot));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    if (!name.isEmpty())
        w.writeAttribute(QStringLiteral("name"), name);
    // The attributes that follow belong to this empty element until the next element is started.
    // All six measures are written, even those equal to the defaults.
    w.writeEmptyElement(QStringLiteral("Page"));
    w.writeAttribute(QStringLiteral("width"), number(page.width));
    w.writeAttribute(QStringLiteral("height"), number(page.height));
    w.writeAttribute(QStringLiteral("marginLeft"), number(page.marginLeft));
    w.writeAttribute(QStringLiteral("marginTop"), number(page.marginTop));
    w.writeAttribute(QStringLiteral("marginRight"), number(page.marginRight));
    w.writeAttribute(QStringLiteral("marginBottom"), number(page.marginBottom));
    // Empty lists leave no section behind; the reader then keeps its own empty lists, so the
    // result is the same.
    if (!variables.isEmpty()) {
        w.writeStartElement(QStringLiteral("Variables"));
        for (const auto& v : variables) {
            w.writeStartElement(QStringLiteral("Variable"));
            w.writeAttribute(QStringLiteral("name"), v.name);
            w.writeCharacters(v.value);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    if (!functions.isEmpty()) {
        w.writeStartElement(QStringLiteral("Functions"));
        for (const auto& f : functions) {
            w.writeStartElement(QStringLiteral("Function"));
            w.writeAttribute(QStringLiteral("name"), f.name);
            // The comma is the separator on reading as well, so a parameter's name cannot contain
            // one.
            if (!f.params.isEmpty())
                w.writeAttribute(QStringLiteral("params"), f.params.join(','));
            w.writeCharacters(f.expression);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    if (!queries.isEmpty()) {
        w.writeStartElement(QStringLiteral("Queries"));
        for (const auto& q : queries) {
            w.writeStartElement(QStringLiteral("Query"));
            w.writeAttribute(QStringLiteral("name"), q.name);
            if (!q.afterOpen.isEmpty())
                w.writeAttribute(QStringLiteral("afterOpen"), q.afterOpen);
            // The common statement is written even when empty. The driver statements that follow
            // use the same element name and differ only by their driver attribute.
            w.writeTextElement(QStringLiteral("SQL"), q.sql);
            for (const auto& s : q.sqlByDriver) {
                w.writeStartElement(QStringLiteral("SQL"));
                w.writeAttribute(QStringLiteral("driver"), s.first);
                w.writeCharacters(s.second);
                w.writeEndElement();
            }
            // The parameter is written even without an expression, so its name is not lost.
            for (const auto& p : q.params) {
                w.writeEmptyElement(QStringLiteral("Param"));
                w.writeAttribute(QStringLiteral("name"), p.name);
                if (!p.expression.isEmpty())
                    w.writeAttribute(QStringLiteral("expression"), p.expression);
            }
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeStartElement(QStringLiteral("Bands"));
    // The list order is kept because the layout prints body bands in that order.
    for (const auto& b : bands) {
        w.writeStartElement(QStringLiteral("Band"));
        w.writeAttribute(QStringLiteral("kind"), bandKindName(b.kind));
        if (!b.name.isEmpty())
            w.writeAttribute(QStringLiteral("name"), b.name);
        w.writeAttribute(QStringLiteral("height"), number(b.height));
        if (!b.dataset.isEmpty())
            w.writeAttribute(QStringLiteral("dataset"), b.dataset);
        // Objects sit directly inside the band, with no element around the group, which is what
        // readBand expects.
        for (const auto& o : b.objects)
            writeObject(w, o);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// The first match wins, ignoring case. The pointer leads into the queries list and is good only
// until that list changes.
ReportQueryDef* ReportDesign::findQuery(const QString& queryName)
{
    for (auto& q : queries)
        if (q.name.compare(queryName, Qt::CaseInsensitive) == 0)
            return &q;
    return nullptr;
}

const ReportQueryDef* ReportDesign::findQuery(const QString& queryName) const
{
    // Shares the search above, so both versions match names alike; the result is const again, so
    // callers cannot change the query through it.
    return const_cast<ReportDesign*>(this)->findQuery(queryName);
}

} // namespace report
