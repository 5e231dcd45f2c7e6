#pragma once

#include "data/ProgramFolder.h"

#include <QPixmap>
#include <QString>
#include <QWidget>
#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace vz {
class TGR32WGBox;
class TGR32CustomWG;
} // namespace vz

namespace setup {

// The setup wizard's one window: four pages (welcome, first user, ready-made data, start) with a
// column of menu boxes that lights the current step. The start button builds the small edition's
// database in the program folder and writes the first-run settings.
class TmainForm : public QWidget
{
    Q_OBJECT

public:
    // Receives one line of progress text while the database is being built.
    using TProgress = std::function<void(const QString& text)>;
    // The installation: database file and first rows in `programFolder`, then the first-run settings.
    using TInstallStep = std::function<void(
        const QString& programFolder, const QString& userName, const QString& password, const TProgress& progress)>;

    explicit TmainForm(const QString& programFolder = vz::ExeDir(), QWidget* parent = nullptr);
    ~TmainForm() override;

    const QString& ProgramFolder() const { return FProgramFolder; }
    // Replaces the installation the start button runs; the default builds the real database.
    void SetInstallStep(TInstallStep step) { FInstallStep = std::move(step); }
    // True while the start button's installation runs.
    bool Busy() const { return FBusy; }

    // The window asks this before it closes; true lets it close.
    virtual bool confirmExit();
    // A question in the suite's task dialog with the buttons "Evet" and "Hayır": true only for "Evet".
    bool askYesNo(const QString& Remark, const QString& Content);

    // Colours of the menu column and of the lit menu box.
    static const QColor& MenuColor();
    static const QColor& MenuHoverColor();

    QWidget* Panel3 = nullptr;
    QFrame* Shape1 = nullptr;
    QPushButton* cancelBtn = nullptr;
    QPushButton* nextBtn = nullptr;
    QPushButton* prevBtn = nullptr;
    QWidget* GridPanel1 = nullptr;
    QWidget* Menu = nullptr;
    QLabel* Logo = nullptr;
    vz::TGR32WGBox* welcomeBtn = nullptr;
    vz::TGR32WGBox* userBtn = nullptr;
    vz::TGR32WGBox* dataBtn = nullptr;
    vz::TGR32WGBox* readyBtn = nullptr;
    QStackedWidget* wzPages = nullptr;
    QLabel* welcomeLabel = nullptr;
    QLineEdit* userName = nullptr;
    QLineEdit* password = nullptr;
    QListWidget* urunLB = nullptr;
    QLabel* lbCreateDatabase = nullptr;
    QPushButton* startBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void wzPagesPageChanged();
    void nextBtnClick();
    void prevBtnClick();
    void onPage(vz::TGR32CustomWG* sender);
    void cancelBtnClick();
    void startBtnClick();
    void buildDatabase();
    void showError(const QString& message);
    void updateNavigation();

    void createMenu();
    void fitMenuHeaders();
    void createPages();
    void createButtonBar();
    vz::TGR32WGBox* createMenuBox(const QString& name, const QString& header, QChar simge, int tag);

    QString FProgramFolder;
    TInstallStep FInstallStep;
    bool FBusy = false;
    // The question dialog's glyphs, 32 x 32 and 16 x 16.
    QPixmap tbLarge;
    QPixmap tbSmall;
};

} // namespace setup
