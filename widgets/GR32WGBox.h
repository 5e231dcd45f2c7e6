#pragma once

#include "widgets/GR32CustomWG.h"
#include "widgets/PlintharUtils.h"

#include <QChar>
#include <QColor>
#include <QMargins>
#include <QString>

namespace vz {

class TGR32WGBox;

// Colours, fonts, line styles and places of a dashboard box. Every change repaints the owning box.
class TGR32WGBoxSettings
{
public:
    explicit TGR32WGBoxSettings(TGR32WGBox* owner);
    TGR32WGBoxSettings(const TGR32WGBoxSettings&) = delete;
    TGR32WGBoxSettings& operator=(const TGR32WGBoxSettings&) = delete;

    // Puts every setting back to its default.
    void ResetSettings();
    // Copies every setting of another box's settings, fonts and padding by value.
    void Assign(const TGR32WGBoxSettings& source);

    const QColor& Background() const { return FBackground; }
    void SetBackground(const QColor& value);
    const QColor& BackgroundHover() const { return FBackgroundHover; }
    void SetBackgroundHover(const QColor& value);
    const QColor& BorderColor() const { return FBorderColor; }
    void SetBorderColor(const QColor& value);
    TPenStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TPenStyle value);
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int value);
    const QColor& FrameColor() const { return FFrameColor; }
    void SetFrameColor(const QColor& value);
    TPenStyle FrameStyle() const { return FFrameStyle; }
    void SetFrameStyle(TPenStyle value);
    int FrameWidth() const { return FFrameWidth; }
    void SetFrameWidth(int value);
    const TWGFont& Header() const { return FHeader; }
    void SetHeader(const TWGFont& value);
    TFontPos HeaderPos() const { return FHeaderPos; }
    void SetHeaderPos(TFontPos value);
    const TWGFont& Footer() const { return FFooter; }
    void SetFooter(const TWGFont& value);
    TFontPos FooterPos() const { return FFooterPos; }
    void SetFooterPos(TFontPos value);
    const QMargins& Padding() const { return FPadding; }
    void SetPadding(const QMargins& value);
    const TWGFont& Simge() const { return FSimge; }
    void SetSimge(const TWGFont& value);
    const TWGFont& Filigran() const { return FFiligran; }
    void SetFiligran(const TWGFont& value);
    TFontPos FiligranPos() const { return FFiligranPos; }
    void SetFiligranPos(TFontPos value);
    int SimgeWidth() const { return FSimgeWidth; }
    void SetSimgeWidth(int value);
    TFontPos SimgePos() const { return FSimgePos; }
    void SetSimgePos(TFontPos value);

private:
    void changed();

    TGR32WGBox* FOwner;
    QColor FBackground;
    QColor FBackgroundHover;
    QColor FBorderColor;
    TPenStyle FBorderStyle = psDashDot;
    int FBorderWidth = 1;
    QColor FFrameColor;
    TPenStyle FFrameStyle = psDashDotDot;
    int FFrameWidth = 1;
    TWGFont FHeader;
    TFontPos FHeaderPos = fpTopLeft;
    TWGFont FFooter;
    TFontPos FFooterPos = fpBottomRight;
    QMargins FPadding;
    TWGFont FSimge;
    TWGFont FFiligran;
    TFontPos FFiligranPos = fpCenterRight;
    int FSimgeWidth = 100;
    TFontPos FSimgePos = fpCenterCenter;
};

// Dashboard tile: a large symbol character in a column at the left, a faint watermark character, a
// headline and a footer line inside a dashed frame. The background changes while the mouse is over it.
class TGR32WGBox : public TGR32CustomWG
{
    Q_OBJECT

public:
    explicit TGR32WGBox(QWidget* parent = nullptr);
    ~TGR32WGBox() override;

    TGR32WGBoxSettings& Ayarlar() { return *FAyarlar; }
    const TGR32WGBoxSettings& Ayarlar() const { return *FAyarlar; }
    void SetAyarlar(const TGR32WGBoxSettings& value) { FAyarlar->Assign(value); }

    const QString& HeaderText() const { return FHeaderText; }
    void SetHeaderText(const QString& value);
    const QString& FooterText() const { return FFooterText; }
    void SetFooterText(const QString& value);
    QChar SimgeChar() const { return FSimgeChar; }
    void SetSimgeChar(QChar value);
    // Character 0 draws no watermark.
    QChar FiligranChar() const { return FFiligranChar; }
    void SetFiligranChar(QChar value);

protected:
    void PaintControl() override;

private:
    TGR32WGBoxSettings* FAyarlar;
    QString FHeaderText;
    QString FFooterText;
    QChar FSimgeChar;
    QChar FFiligranChar;
};

} // namespace vz
