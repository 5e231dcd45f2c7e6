#pragma once

#include "widgets/GridStyles.h"

#include <QDialog>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace vz {

// The editor of one grid style sheet: its name, and for each part of the grid the background, the text
// colour and the font, with a sample grid showing the looks as they are being chosen.
class TGridStyleEditor : public QDialog
{
    Q_OBJECT

public:
    explicit TGridStyleEditor(const TGridStyleSheet& sheet, QWidget* parent = nullptr);

    // The sheet as edited so far.
    TGridStyleSheet Sheet() const;
    TGridPart CurrentPart() const;
    void SetCurrentPart(TGridPart part);
    // The chosen part's looks; an invalid colour or no font leaves the grid's own.
    void SetColor(const QColor& color);
    void SetTextColor(const QColor& color);
    void SetFont(const std::optional<QFont>& font);
    void ClearLook();

    // In place of the colour and font choosers (tests): the chosen value, none when cancelled.
    std::function<std::optional<QColor>(const QColor& current)> PickColor;
    std::function<std::optional<QFont>(const QFont& current)> PickFont;

    QLineEdit* captionEdit = nullptr;
    QListWidget* partList = nullptr;
    QPushButton* colorBtn = nullptr;
    QPushButton* textColorBtn = nullptr;
    QPushButton* fontBtn = nullptr;
    QPushButton* clearBtn = nullptr;
    QLabel* fontLabel = nullptr;
    QTableView* preview = nullptr;
    QPushButton* TamamBtn = nullptr;
    QPushButton* IptalBtn = nullptr;

private:
    void chooseColor(bool text);
    void chooseFont();
    void showLook();

    TGridStyleSheet FSheet;
    QStandardItemModel* FSample = nullptr;
};

// Opens the editor on `sheet`; true when it was confirmed, with `sheet` holding the new looks.
bool ShowGridStyleEditor(QWidget* owner, TGridStyleSheet& sheet);

} // namespace vz
