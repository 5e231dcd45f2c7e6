#pragma once

#include <QDialog>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>

namespace vz {

class TTaskPanelEx;

// The suite's message and question box: builds a modal window around a TTaskPanelEx with buttons,
// radio buttons and check boxes made from lines of text, and answers the index of the button pressed.
class TVZTaskDialog : public QObject
{
    Q_OBJECT

public:
    // Indexes of the two buttons of AskYesNo.
    static constexpr int Evet = 0;
    static constexpr int Hayir = 1;

    explicit TVZTaskDialog(QObject* owner = nullptr);
    ~TVZTaskDialog() override;

    // The modal window while Execute runs; none before and after.
    QDialog* TaskDialogForm() const { return FTaskDialogForm; }

    // Index of the button that was pressed; a window closed without a button keeps the earlier value.
    int Tag() const { return FTag; }
    void SetTag(int value) { FTag = value; }
    // Bit i stands for the check box of line i; -1 when none was checked.
    int CheckValue() const { return FCheckValue; }
    void SetCheckValue(int value) { FCheckValue = value; }
    int RadioValue() const { return FRadioValue; }
    void SetRadioValue(int value) { FRadioValue = value; }

    const QString& Inst() const { return FInst; }
    void SetInst(const QString& value) { FInst = value; }
    const QString& Content() const { return FContent; }
    void SetContent(const QString& value) { FContent = value; }
    const QString& Buttons() const { return FButtons; }
    void SetButtons(const QString& value) { FButtons = value; }
    const QString& Radios() const { return FRadios; }
    void SetRadios(const QString& value) { FRadios = value; }
    const QString& CheckBoxes() const { return FCheckBoxes; }
    void SetCheckBoxes(const QString& value) { FCheckBoxes = value; }
    const QString& Verify() const { return FVerify; }
    void SetVerify(const QString& value) { FVerify = value; }
    const QString& Footer() const { return FFooter; }
    void SetFooter(const QString& value) { FFooter = value; }
    const QString& Remark() const { return FRemark; }
    void SetRemark(const QString& value) { FRemark = value; }
    bool VerifyChecked() const { return FVerifyChecked; }
    void SetVerifyChecked(bool value) { FVerifyChecked = value; }

    const QPixmap& Glyph() const { return FGlyph; }
    // Copies the picture, so the caller may drop its own afterwards.
    void SetGlyph(const QPixmap& value) { FGlyph = value.copy(); }
    const QPixmap& FooterGlyph() const { return FFooterGlyph; }
    void SetFooterGlyph(const QPixmap& value) { FFooterGlyph = value.copy(); }

    int ButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(int value) { FButtonWidth = value; }
    int AddExtraHeight() const { return FAddExtraHeight; }
    void SetAddExtraHeight(int value) { FAddExtraHeight = value; }

    // The setup wizard's revision of the dialog: wider and taller buttons, the instruction measured in
    // its bold headline font, centred on the whole desktop.
    bool SetupLayout() const { return FSetupLayout; }
    void SetSetupLayout(bool value) { FSetupLayout = value; }

    // Builds the window, shows it modally and answers Tag.
    int Execute();

    // A yes/no question with the buttons "Evet" and "Hayır": true only when "Evet" was pressed. A
    // window closed without a button press counts as "Hayır", so closing never confirms anything.
    bool AskYesNo();

    // The window's height and the top of the controls are counted as on a window whose frame (caption
    // and borders) belongs to its height; Qt keeps the frame outside, so those tops move down by it.
    static constexpr int kFrameAllowance = 30;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutOnShow();
    void buttonClicked(int index);
    void readChoices();

    QPointer<QDialog> FTaskDialogForm;
    int FTag = 0;
    int FCheckValue = -1;
    int FRadioValue = -1;
    QString FInst;
    QString FContent;
    QString FButtons;
    QString FRadios;
    QString FCheckBoxes;
    QString FVerify;
    QString FFooter;
    QString FRemark;
    bool FVerifyChecked = false;
    QPixmap FGlyph;
    QPixmap FFooterGlyph;
    int FButtonWidth = 75;
    int FAddExtraHeight = 0;
    bool FSetupLayout = false;
    bool FStandardButtons = false;
    bool FLaidOut = false;
};

} // namespace vz
