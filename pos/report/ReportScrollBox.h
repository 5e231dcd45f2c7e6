#pragma once

#include <QDialog>
#include <QImage>
#include <QScrollArea>
#include <functional>

class QPushButton;

namespace vz {
class TvzUniversalDataMod;
}

namespace pos {

class TvzReportDM;

// One entry of the report page: a tile with a picture button and its name.
struct TReportEntry
{
    int Tag;
    const char* Name;
    const char* Hint;
    const char* Design;
    bool AdminOnly;
};

// The eight reports of the page, in order.
const QList<TReportEntry>& ReportEntries();
// The picture the suite draws for the tile of `tag` (1 to 8), on a see-through ground.
QImage ReportTileGlyph(int tag);

// Where the tiles of the shown entries stand in a box `width` wide: 200 by 125, ten apart, rows 135
// apart, from (3, 3), a row ending where the next tile would pass the box's right edge.
QList<QPair<TReportEntry, QPoint>> ReportTilePlaces(int width, bool isAdmin);
// The height that shows every tile of a box `width` wide without scrolling.
int ReportTilesHeight(int width, bool isAdmin);

// The page of report tiles: two open the X/Z window, the others run a design of the Rapor folder.
class TReportScrollBox : public QScrollArea
{
    Q_OBJECT

public:
    explicit TReportScrollBox(QWidget* owner = nullptr);

    vz::TvzUniversalDataMod* FDM = nullptr;
    int FDepoID = 0;
    int FPersonelID = 0;
    int FKasaID = 0;
    int FBankaID = 0;
    // The branch the user logged in at (LoginSubeID) and whether branches are in use ([TERVOYETKILER] SUBEKULLAN).
    int FLoginSubeID = 0;
    bool FSubeKullan = false;
    // The folder holding "Rapor"; the program's folder when empty.
    QString FExeDir;

    void CreateReportBtns(bool isAdmin, const QImage& image);
    void ReportButtonClick(QPushButton* sender);
    void OpenXZReport(int reportType);
    void RunReportDesign(const QString& design);

    // The till's error box (headline, text); the task dialog when unset.
    std::function<void(const QString& headline, const QString& text)> OnError;
    // Stand-ins for what a click opens (tests); the windows when unset.
    std::function<void(int reportType)> OnOpenXZ;
    std::function<void(TvzReportDM& dm, const QString& path, bool design)> OnRunDesign;
    // Whether Control and Shift are held; the keyboard's state when unset.
    std::function<bool()> ControlShiftHeld;

private:
    QWidget* FContent = nullptr;
};

// "Raporlar": the report page in a window of its own, opened by the till's "Raporlar" command.
class TrapolarForm : public QDialog
{
    Q_OBJECT

public:
    explicit TrapolarForm(QWidget* parent = nullptr);

    // As high as every tile needs, within a screen whose free area is `available`; below that the
    // tiles scroll by a bar a finger can hold.
    void FitScreen(const QSize& available);
    static constexpr int kWidth = 510;
    static constexpr int kBarHeight = 32;

    vz::TvzUniversalDataMod* FDM = nullptr;
    int FDepoID = 0;
    int FPersonelID = 0;
    int FKasaID = 0;
    int FBankaID = 0;
    QImage FBitmap;
    TReportScrollBox* FReportBox = nullptr;
    QPushButton* kapatBtn = nullptr;

    // Passed on to the box.
    std::function<void(const QString& headline, const QString& text)> OnError;

protected:
    void showEvent(QShowEvent* event) override;
};

// The till's "Raporlar" command: the window over the till's module and ids, shown modally.
void ShowRaporlar(QWidget* till, vz::TvzUniversalDataMod* dm, int depoID, int personelID, int kasaID, int bankaID,
    const QImage& glyph, const std::function<void(const QString&, const QString&)>& errorBox = {});

} // namespace pos
