#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <QVector>

#include <array>
#include <optional>

class QHeaderView;
class QTableView;

namespace vz {

// The parts of a grid a style sheet gives a look to. Rows are counted from 0: row 0 is an even row.
enum class TGridPart
{
    Content,
    ContentEven,
    ContentOdd,
    Header,
    Selection,
};
constexpr int kGridPartCount = 5;

// The part's key word in the style file ("Content", "Header", ...).
QString GridPartKey(TGridPart part);
// The part's name as the style editor shows it.
QString GridPartCaption(TGridPart part);

// The look of one part. A value left unset keeps what the grid has of its own.
struct TGridLook
{
    QColor Color; // background
    QColor TextColor;
    std::optional<QFont> Font;

    bool IsEmpty() const { return !Color.isValid() && !TextColor.isValid() && !Font; }
    bool operator==(const TGridLook& other) const;
    bool operator!=(const TGridLook& other) const { return !(*this == other); }
};

// A named set of looks for a grid's parts.
struct TGridStyleSheet
{
    QString Caption;
    std::array<TGridLook, kGridPartCount> Looks;

    TGridLook& Look(TGridPart part) { return Looks[static_cast<int>(part)]; }
    const TGridLook& Look(TGridPart part) const { return Looks[static_cast<int>(part)]; }
    bool operator==(const TGridStyleSheet& other) const { return Caption == other.Caption && Looks == other.Looks; }
    bool operator!=(const TGridStyleSheet& other) const { return !(*this == other); }
};

// The style sheets of a window. Index 0 is the program's own sheet (the plain look, nothing set); the
// sheets loaded from a style file follow it, so the first loaded one is at index 1. One sheet at most is
// in use by the window's grids; `Changed` tells them that its looks or the choice changed.
class TGridStyleRepository : public QObject
{
    Q_OBJECT

public:
    explicit TGridStyleRepository(QObject* parent = nullptr);

    int Count() const { return FSheets.size(); }
    const TGridStyleSheet& Sheet(int index) const { return FSheets.at(index); }
    // Replaces the looks of a sheet; a change of the sheet in use reaches its grids.
    void SetSheet(int index, const TGridStyleSheet& sheet);
    int Add(const TGridStyleSheet& sheet);
    // The index of the sheet with that caption, compared without regard to letter case; -1 when none.
    int Find(const QString& caption) const;
    // A caption for the sheet at `self` (-1: a new one) that names it alone, as the style file keeps it:
    // one line, `fallback` when empty, numbered when another sheet has it already.
    QString FreeCaption(const QString& wanted, int self, const QString& fallback) const;

    // The sheet the window's grids use; -1 (none) leaves them their own look.
    int InUse() const { return FInUse; }
    const TGridStyleSheet* SheetInUse() const;
    void SetInUse(int index);

    // Adds the style sheets of the file after those already here; the number added. A missing file
    // adds none.
    int LoadFromFile(const QString& path);
    // Writes the sheets after the program's own into the file and, in `section`, the key "StyleNames"
    // = the caption of the sheet in use; the file is made beside its place and put there when complete.
    // Throws vz::Error when it cannot be written.
    void SaveToFile(const QString& path, const QString& section) const;

signals:
    void Changed();

private:
    QVector<TGridStyleSheet> FSheets;
    int FInUse = -1;
};

// "Styles/Style.Ini" in the program folder, its name matched without regard to letter case.
QString GridStyleFile(const QString& programFolder);

// The start of a window with a style file: loads the file's sheets into the repository, reads the name
// of the chosen sheet from `section`'s "styleNames" and puts the sheet to use. With a name read, the sheet
// of that name is used; when none has it and the repository holds more than one sheet, the one at index 1.
// Nothing is put to use without a file or a name. Answers the index in use (-1 when none).
int LoadGridStyles(TGridStyleRepository& repository, const QString& path, const QString& section);

// Gives the view the sheet's looks (nullptr: back to the view's own look). Cells take the looks of their
// row through a delegate that wraps the view's own; the view's palette and fonts take the rest.
void ApplyGridStyleSheet(QTableView* view, const TGridStyleSheet* sheet);
// Keeps `view` in the looks of the repository's sheet in use from now on.
void FollowGridStyles(QTableView* view, TGridStyleRepository* repository);

// The till window's style sheets, which the grids of the till's other windows take as well (none while no
// till window is up). The till sets them when it is first shown.
void SetTillGridStyles(TGridStyleRepository* repository);
TGridStyleRepository* TillGridStyles();
// Keeps `view` in the looks of the till's sheet in use; nothing without a till window.
void FollowTillGridStyles(QTableView* view);

// A grid's layout (columns, order, widths, hidden ones) kept per user with QSettings, organisation
// "VESKORA", application "TERVO", under `group`. Saving recreates the group.
void SaveGridLayout(const QHeaderView* header, const QString& group);
bool RestoreGridLayout(QHeaderView* header, const QString& group);

} // namespace vz
