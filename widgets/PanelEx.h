#pragma once

#include <QFont>
#include <QFrame>
#include <QPixmap>
#include <QStringList>

namespace vz {

// False at start; the till sets it when its window is first shown. From then on task dialogs use
// standard buttons and the active style's colours. The setup wizard never sets it.
extern bool UseVCLStyles;

// The lines of a text as a string list splits them: CR LF, CR and LF each end a line, and a final
// line break adds no empty line ("a\r\r\nb" is "a", "", "b").
QStringList TextLines(const QString& text);

// A framed panel: a 32x32 glyph at the top left, a bold headline, a remark line under it, a
// separator beside the glyph and one at the top of the bottom button band. It fills its parent.
class TPanelEx : public QFrame
{
    Q_OBJECT

public:
    explicit TPanelEx(QWidget* parent = nullptr);

    const QString& Header() const { return FHeader; }
    void SetHeader(const QString& value);
    const QString& Remark() const { return FRemark; }
    void SetRemark(const QString& value);
    const QFont& HeaderFont() const { return FHeaderFont; }
    void SetHeaderFont(const QFont& value);
    const QFont& RemarkFont() const { return FRemarkFont; }
    void SetRemarkFont(const QFont& value);
    const QPixmap& Glyph() const { return FGlyph; }
    // Copies the picture; the caller keeps its own.
    void SetGlyph(const QPixmap& value);
    int ButtonPanelHeight() const { return FButtonPanelHeight; }
    void SetButtonPanelHeight(int value);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Drawing after the panel's own; the task panel adds its body and footer here.
    virtual void PaintExtra(QPainter& painter);

    // A horizontal etched separator through the vertical middle of the rectangle.
    void DrawSeparator(QPainter& painter, const QRect& rect) const;
    // Colours of the look the panels share when they do not follow the active style.
    static QColor ContentTextColor();
    static QColor HeaderTextColor();

private:
    void followParent();

    QString FHeader;
    QString FRemark;
    QFont FHeaderFont;
    QFont FRemarkFont;
    QPixmap FGlyph;
    int FButtonPanelHeight = 60;
    QWidget* FWatchedParent = nullptr;
};

// The panel of the task dialog: adds a body text, a footer line with a 16x16 glyph and, for the
// setup wizard's layout, the separator above a verification box.
class TTaskPanelEx : public TPanelEx
{
    Q_OBJECT

public:
    explicit TTaskPanelEx(QWidget* parent = nullptr);

    const QString& Content() const { return FContent; }
    void SetContent(const QString& value);
    const QString& Verify() const { return FVerify; }
    void SetVerify(const QString& value);
    const QString& Footer() const { return FFooter; }
    void SetFooter(const QString& value);
    const QPixmap& FooterGlyph() const { return FFooterGlyph; }
    void SetFooterGlyph(const QPixmap& value);
    // The setup wizard's revision draws one more separator when a verification box is shown.
    bool SetupLayout() const { return FSetupLayout; }
    void SetSetupLayout(bool value);

protected:
    void PaintExtra(QPainter& painter) override;

private:
    QString FContent;
    QString FVerify;
    QString FFooter;
    QPixmap FFooterGlyph;
    bool FSetupLayout = false;
    bool FFollowStyle = false;
};

} // namespace vz
