/*
 * Draws a dashboard tile from a settings object and four texts or characters. The box owns its
 * settings, and each setter on either of them ends in Invalidate, so the base class calls
 * PaintControl again at the next paint. PaintControl reads the settings afresh and builds the
 * picture in layers, from the background up to the header and footer. Text placement and the
 * dashed outlines are left to shared drawing helpers.
 */
#include "widgets/GR32WGBox.h"

#include "widgets/FontFallback.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <cmath>

namespace vz {

namespace {

// The family name is read as Latin-1, so it should stay plain ASCII.
TWGFont makeFont(const char* family, int pointSize, const QColor& color)
{
    return { QFont(QString::fromLatin1(family), pointSize), color };
}

// A character of 0 stands for "nothing to draw".
QString charText(QChar c)
{
    return c.isNull() ? QString() : QString(c);
}

} // namespace

// Runs while the owning box is still being constructed. ResetSettings already calls Invalidate on
// it, which works because that touches only the base class, and the base is complete by then.
TGR32WGBoxSettings::TGR32WGBoxSettings(TGR32WGBox* owner)
    : FOwner(owner)
{
    ResetSettings();
}

void TGR32WGBoxSettings::ResetSettings()
{
    // Substitutes for missing fonts are registered before the default fonts below are named;
    // repeated calls return at once.
    InstallFontFallbacks();
    // The system colours of the defaults, taken from the application's palette.
    const QPalette palette = QApplication::palette();
    // Palette colours are copied here, so a later change of the application's palette shows only
    // after another reset.
    FBackground = palette.color(QPalette::Active, QPalette::Base);
    FBackgroundHover = QColor(0, 0, 0);
    FBorderColor = palette.color(QPalette::Active, QPalette::Dark);
    FBorderStyle = psDashDot;
    FBorderWidth = 1;
    FFrameColor = palette.color(QPalette::Active, QPalette::Dark);
    FFrameStyle = psDashDotDot;
    FFrameWidth = 1;
    FHeader = makeFont("Calibri", 24, palette.color(QPalette::Active, QPalette::Link));
    FHeaderPos = fpTopLeft;
    FFooter = makeFont("Calibri", 16, palette.color(QPalette::Disabled, QPalette::WindowText));
    FFooterPos = fpBottomRight;
    FPadding = QMargins(10, 10, 10, 10);
    FSimge = makeFont("Webdings", 36, QColor(41, 57, 71));
    FFiligran = makeFont("Webdings", 72, QColor(234, 238, 242));
    FFiligranPos = fpCenterRight;
    FSimgeWidth = 100;
    FSimgePos = fpCenterCenter;
    changed();
}

// Copies the values but not FOwner, so each settings object keeps repainting its own box. A new
// setting has to be added here and in ResetSettings, or it is lost on copying. The whole copy asks
// for one repaint.
void TGR32WGBoxSettings::Assign(const TGR32WGBoxSettings& source)
{
    if (&source == this)
        return;
    FBackground = source.FBackground;
    FBackgroundHover = source.FBackgroundHover;
    FBorderColor = source.FBorderColor;
    FBorderStyle = source.FBorderStyle;
    FBorderWidth = source.FBorderWidth;
    FFrameColor = source.FFrameColor;
    FFrameStyle = source.FFrameStyle;
    FFrameWidth = source.FFrameWidth;
    FHeader = source.FHeader;
    FHeaderPos = source.FHeaderPos;
    FFooter = source.FFooter;
    FFooterPos = source.FFooterPos;
    FPadding = source.FPadding;
    FSimge = source.FSimge;
    FFiligran = source.FFiligran;
    FFiligranPos = source.FFiligranPos;
    FSimgeWidth = source.FSimgeWidth;
    FSimgePos = source.FSimgePos;
    changed();
}

void TGR32WGBoxSettings::changed()
{
    if (FOwner)
        FOwner->Invalidate();
}

// Generates one setter per setting: Name is pasted into both the method and the field, so
// SetPadding writes FPadding. An equal value also invalidates, but Qt merges pending updates, so
// several setters in a row usually cost one paint.
#define VZ_BOX_SETTER(Name, Type)                                                                                      \
    void TGR32WGBoxSettings::Set##Name(Type value)                                                                     \
    {                                                                                                                  \
        F##Name = value;                                                                                               \
        changed();                                                                                                     \
    }

VZ_BOX_SETTER(Background, const QColor&)
VZ_BOX_SETTER(BackgroundHover, const QColor&)
VZ_BOX_SETTER(BorderColor, const QColor&)
VZ_BOX_SETTER(BorderStyle, TPenStyle)
VZ_BOX_SETTER(BorderWidth, int)
VZ_BOX_SETTER(FrameColor, const QColor&)
VZ_BOX_SETTER(FrameStyle, TPenStyle)
VZ_BOX_SETTER(FrameWidth, int)
VZ_BOX_SETTER(Header, const TWGFont&)
VZ_BOX_SETTER(HeaderPos, TFontPos)
VZ_BOX_SETTER(Footer, const TWGFont&)
VZ_BOX_SETTER(FooterPos, TFontPos)
VZ_BOX_SETTER(Padding, const QMargins&)
VZ_BOX_SETTER(Simge, const TWGFont&)
VZ_BOX_SETTER(Filigran, const TWGFont&)
VZ_BOX_SETTER(FiligranPos, TFontPos)
VZ_BOX_SETTER(SimgeWidth, int)
VZ_BOX_SETTER(SimgePos, TFontPos)

#undef VZ_BOX_SETTER

TGR32WGBox::TGR32WGBox(QWidget* parent)
    : TGR32CustomWG(parent)
    , FAyarlar(new TGR32WGBoxSettings(this))
    , FHeaderText(QStringLiteral("Header"))
    , FFooterText(QStringLiteral("Footer"))
    , FSimgeChar(QChar(64))
    , FFiligranChar(QChar(252))
{
}

TGR32WGBox::~TGR32WGBox()
{
    // The settings are not a QObject, so Qt's parent ownership does not delete them.
    delete FAyarlar;
}

void TGR32WGBox::SetHeaderText(const QString& value)
{
    FHeaderText = value;
    Invalidate();
}

void TGR32WGBox::SetFooterText(const QString& value)
{
    FFooterText = value;
    Invalidate();
}

void TGR32WGBox::SetSimgeChar(QChar value)
{
    FSimgeChar = value;
    Invalidate();
}

void TGR32WGBox::SetFiligranChar(QChar value)
{
    FFiligranChar = value;
    Invalidate();
}

// The order of the calls is the stacking order: watermark, border, symbol, frame, header, footer,
// each drawn over the ones before. The painter works on FBuffer, not on the widget.
void TGR32WGBox::PaintControl()
{
    const TGR32WGBoxSettings& s = *FAyarlar;
    const int W = width();
    const int H = height();
    const int pl = s.Padding().left();
    const int pt = s.Padding().top();
    const int pr = s.Padding().right();
    const int pb = s.Padding().bottom();
    const int bw = s.BorderWidth();
    const int fw = s.FrameWidth();
    const int sk = s.SimgeWidth();

    // Fills every pixel, which wipes the previous picture; the hover colour applies because enter
    // and leave events invalidate the buffer.
    FBuffer.fill(MouseIsInside() ? s.BackgroundHover() : s.Background());
    QPainter painter(&FBuffer);
    painter.setClipRect(FBuffer.rect());

    DrawTextAt(painter, pl + bw, pt + bw, W - pl - pr - bw, H - pt - pb - bw, charText(FFiligranChar), s.Filigran(),
        s.FiligranPos());

    // A border of width 0 or in the normal background colour is left out. Merkez comes from the
    // base's resizeEvent, and the helper takes the height before the width.
    if (bw > 0 && s.BorderColor() != s.Background())
        FillPolygons(painter, BuildFramePolygon(Merkez, s.BorderStyle(), bw, H, W), s.BorderColor());

    DrawTextAt(painter, pl + 2 * bw, pt + 2 * bw, pl + sk, pt + sk, charText(FSimgeChar), s.Simge(), s.SimgePos());

    // Edges of the frame, to the right of the symbol column. With the default settings a box of
    // 300 by 120 gives left 10 + 100 + 1 + 1 = 112, top 12, right 288 and bottom 108, so the frame
    // is 176 wide and 96 high around the centre 200, 60.
    const int fl = pl + sk + bw + fw;
    const int ft = pt + bw + fw;
    const int fr = W - bw - fw - pr;
    const int fb = H - bw - fw - pb;
    // Dividing by 2.0 keeps the half pixel when the edges add up to an odd number.
    const QPointF frameCenter((fl + fr) / 2.0, (ft + fb) / 2.0);
    FillPolygons(painter, BuildFramePolygon(frameCenter, s.FrameStyle(), fw, fb - ft, fr - fl), s.FrameColor());

    // Header and footer share the frame's rectangle and are kept apart only by their positions, by
    // default top left and bottom right; giving both the same position makes them overlap.
    DrawTextAt(painter, fl, ft, fr, fb, FHeaderText, s.Header(), s.HeaderPos());
    DrawTextAt(painter, fl, ft, fr, fb, FFooterText, s.Footer(), s.FooterPos());
}

} // namespace vz
