#pragma once

#include "widgets/TouchKeyboard.h"

#include <QString>
#include <functional>

class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QBoxLayout;
class QPushButton;
class QWidget;

namespace vz {

class TBaseReaderWriter;

// The till's error box (headline, text); the windows of the till take it from their opener.
using TErrorBox = std::function<void(const QString& headline, const QString& text)>;

// Shows an error through `box`; when unset, through the own task dialog with the instruction "Hata".
void ShowErrorBox(const TErrorBox& box, const QString& headline, const QString& text);

// The full on-screen keyboard of the entry windows (TTouchKeyboard::QwertyKeys) is laid out in 4 rows of 12.
constexpr int kTurkishKeyboardRows = 4;
constexpr int kTurkishKeyboardCols = 12;

// The decimal key of the amount keypads: captioned "." as on the keypad, it types the decimal separator
// the amounts are shown with, so what it types reads the same as the amount the entry was filled with.
TTouchKey DecimalKey();

// Runs a window's step; a failure is shown through `box` under the headline "Hata".
void RunGuarded(const TErrorBox& box, const std::function<void()>& step);

// The label design and printer of the label windows: the machine's printers, the design file and the
// printer last used, or the default printer when the one last used is gone.
void LoadLabelChoice(TBaseReaderWriter& settings, QLineEdit* design, QComboBox* printer);
// Keeps the design file and printer for the next label run.
void SaveLabelChoice(TBaseReaderWriter& settings, const QLineEdit* design, const QComboBox* printer);

// The given settings, or the program's own when none are given.
TBaseReaderWriter& SettingsOrApp(TBaseReaderWriter* settings);

// A push button of a touch window that closes `dialog` with `result` before its step runs, so an
// error of the step is shown and the window still closes with that result.
QPushButton* ResultButton(QDialog* dialog, const QString& caption, int result, std::function<void()> step = {},
    const TErrorBox* errorBox = nullptr);

// The till's command keys: at least this high, captions at this point size. A button a finger presses
// on another touch window is made the same size (MakeTouchButton).
constexpr int kCommandKeyHeight = 50;
constexpr int kCommandKeyFontSize = 12;
void MakeTouchButton(QPushButton* button);

// The two buttons of a touch window at the bottom right, each at least 160 wide, added to `layout`.
void AddButtonRow(QBoxLayout* layout, QPushButton* okButton, QPushButton* cancelButton);

// The shape of the one-entry windows: a caption, the entry, a full keyboard that types into it and
// the two buttons at the bottom right. Answers the entry.
QLineEdit* BuildEntryWindow(QDialog* dialog, const QString& caption, QLabel*& label, TTouchKeyboard*& keyb,
    QPushButton* okButton, QPushButton* cancelButton);

} // namespace vz
