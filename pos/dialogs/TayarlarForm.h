#pragma once

#include "pos/dialogs/DialogSupport.h"

#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QKeySequenceEdit;
class QLabel;
class QListWidget;
class QSpinBox;
class QStandardItemModel;
class QTabWidget;
class QHeaderView;
class QTableView;

namespace vz {

class TBaseReaderWriter;
class TGridStyleRepository;
struct TGridStyleSheet;
class TUpdater;
class TvzUniversalDataMod;
class TWrappingTabs;
struct TSettingsKey;

// The settings window: every key of the till's settings file that the shop sets, the command
// buttons, the quick menu and the master-data update from the remote back office.
class TayarlarForm : public QDialog
{
    Q_OBJECT

public:
    // `dm` may be absent (settings-only mode without a module). `settings`: the program's own when
    // none are given. In the settings-only mode ("-r") the reports page is hidden.
    TayarlarForm(TvzUniversalDataMod* dm, TBaseReaderWriter* settings = nullptr, QWidget* parent = nullptr,
        bool settingsOnly = false);
    ~TayarlarForm() override;

    TvzUniversalDataMod* FDM = nullptr;

    void LoadSettings();
    // Writes every key of the window, also unchanged ones.
    void SaveSettings();
    // The control of one key (object name "<SECTION>_<KEY>").
    QWidget* Control(const QString& section, const QString& key) const;

    // Questions of the window ("Danışma", "Evet"/"Hayır"); true for "Evet".
    bool AskQuestion(const QString& headline, const QString& text);
    virtual bool ConfirmDelete();

    // The command-button editor: loads the chosen entry, its "Kaydet" writes it.
    void LoadButton(int entry);
    void SaveButton();
    // The quick menu's "Ekle" and "Sil".
    void HizliMenuEkle();
    void HizliMenuSil();
    void RefreshHizliMenu();
    // "Güncelle": the master-data update from [REMOTESERVER] into FDM's database.
    void Guncelle();
    void RunDataUpdate();
    void UpdaterStatus(const QString& status);
    void UpdaterFinish();
    // Applies the printer-kind rule to "Rapor Dizayn" and "COM Port Ayarları".
    void YaziciChanged();

    // The till's product grid, handed in by the till that opens the window: its style sheets, its header
    // (the layout "Düzen Sakla" keeps) and the style file "<program folder>Styles/Style.Ini".
    void SetTillGrid(TGridStyleRepository* styles, QHeaderView* header, const QString& styleFile);
    // "Stil Düzenle": the editor on the sheet the till's grid uses; a grid on the program's own look gets
    // a sheet of its own to edit. Nothing in the settings-only mode or without the till's grid.
    void StilDuzenle();
    // "Düzen Sakla": the style sheets, then the grid's layout in the group "GRID", made anew.
    void DuzenSakla();
    // Writes the till window's style sheets and the name of the one in use into the style file; nothing
    // in the settings-only mode or while the grid uses no sheet.
    void SaveGridStyleSheets();
    // In place of the style-sheet editor (tests): true with the sheet changed.
    std::function<bool(TGridStyleSheet& sheet)> EditStyleSheet;

    // In place of the task dialog (tests): the answer to a question, or a message shown.
    std::function<bool(const QString& headline, const QString& text)> QuestionHook;
    TErrorBox ErrorBox;
    std::function<void(const QString& headline, const QString& text)> MessageHook;
    // In place of the pick list of "Ekle" (tests): true with the chosen unit's key.
    std::function<bool(QVariant& birimKartNo)> PickUnit;
    // The remote module of the data update (tests); the own back office's module when unset.
    std::function<TvzUniversalDataMod*()> CreateRemote;
    // "Rapor Dizayn": the designer on the report module's report, handed in by the opener; the
    // button is hidden without it (settings-only mode, no login, no report module).
    std::function<void()> DesignReport;

    QTabWidget* pages = nullptr;
    // The pages' names in rows that wrap: all twelve stay in sight on a 1280 wide screen.
    TWrappingTabs* pageTabs = nullptr;
    QPushButton* KaydetBtn = nullptr;
    QPushButton* IptalBtn = nullptr;
    QPushButton* RaporDizaynBtn = nullptr;
    QPushButton* ComPortBtn = nullptr;
    QPushButton* EkleBtn = nullptr;
    QPushButton* SilBtn = nullptr;
    QPushButton* GuncelleBtn = nullptr;
    QPushButton* StilDuzenleBtn = nullptr;
    QPushButton* DuzenSaklaBtn = nullptr;
    QTableView* hizliMenuView = nullptr;
    QStandardItemModel* hizliMenuModel = nullptr;
    QListWidget* buttonList = nullptr;
    QCheckBox* btnVisible = nullptr;
    QSpinBox* btnWidth = nullptr;
    QLineEdit* btnCaption = nullptr;
    QSpinBox* btnFont = nullptr;
    QKeySequenceEdit* btnHotKey = nullptr;
    QComboBox* btnAlign = nullptr;
    QSpinBox* btnSiraNo = nullptr;
    QPushButton* btnKaydet = nullptr;
    QWidget* FUpdatePanel = nullptr;
    QLabel* FUpdateLabel = nullptr;
    bool SettingsOnly() const { return FSettingsOnly; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildControl(const TSettingsKey& key, QWidget* page);
    void buildPages();
    void openLists();
    void guarded(const std::function<void()>& step);
    void message(const QString& instruction, const QString& headline, const QString& text);
    void chooseFile(QLineEdit* box, const QString& filter, const QString& suffix);

    TBaseReaderWriter& FSettings;
    bool FSettingsOnly = false;
    bool FShown = false;
    std::unique_ptr<TvzUniversalDataMod> FRemoteDM;
    std::unique_ptr<TUpdater> FUpdater;
    TGridStyleRepository* FGridStyles = nullptr;
    QHeaderView* FGridHeader = nullptr;
    QString FStyleFile;
};

// The settings-only mode's window: the administrator's name and password first (`ask`, the
// password window when unset); none when they are refused, which ends the program.
QWidget* CreateSettingsOnlyForm(TvzUniversalDataMod* dm, TBaseReaderWriter* settings = nullptr,
    std::function<bool(QString& name, QString& password)> ask = {}, const TErrorBox& errorBox = {});

} // namespace vz
