#pragma once

#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;
class QWidget;

namespace db {
class Query;
}

namespace vz {
class TBaseReaderWriter;
class TTouchKeyboard;
class TvzUniversalDataMod;
} // namespace vz

namespace pos {

// The staff member of the last confirmed login (0 before any) and the branch chosen there (-1: none).
extern int LoginPersonelID;
extern int LoginSubeID;

// "Programa Giriş": the cashier picks a user (and a branch when the back office has them), types
// the password on the keyboard or the keypad and enters the till. The users come from the till's
// back-office module; the window closes with Accepted only after a successful check.
class TloginForm : public QDialog
{
    Q_OBJECT

public:
    // Shows an error box: headline, text.
    using ErrorBox = std::function<void(const QString&, const QString&)>;

    // `DataMod` must be connected and outlive the window; `BackOfficeKind` 40 compares MD5 digests.
    explicit TloginForm(vz::TvzUniversalDataMod* DataMod, int BackOfficeKind, QWidget* parent = nullptr);
    ~TloginForm() override;

    // The settings read and written (the program's own when not set).
    void SetSettings(vz::TBaseReaderWriter* settings) { FSettings = settings; }
    // The till's error box; a task dialog with the instruction "Hata" when not set.
    void SetErrorBox(ErrorBox box) { FErrorBox = std::move(box); }
    // The key file of the remembered password (the user's own when not set).
    void SetKeyFile(const QString& keyFile) { FKeyFile = keyFile; }

    // The "Programa Giriş" button's step.
    void LoginClick();
    // The check of the selected user and the typed password; sets LoginPersonelID on success.
    bool CheckLogin();

    QListWidget* userLB = nullptr;
    QListWidget* subeLB = nullptr;
    QLabel* subeCaption = nullptr;
    QLabel* userCaption = nullptr;
    QLineEdit* uName = nullptr;
    QLineEdit* uPass = nullptr;
    QCheckBox* hatirlaCB = nullptr;
    vz::TTouchKeyboard* keyb = nullptr;
    QLabel* saatLabel = nullptr;
    QLabel* trhLabel = nullptr;
    QWidget* bayiPanel = nullptr;
    QLabel* bayiImage = nullptr;
    QLabel* bayiLabel = nullptr;
    QTimer* Timer1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    vz::TBaseReaderWriter& settings() const;
    void error(const QString& headline, const QString& text);
    void formShow();
    void showDealer();
    void fillBranches();
    void fillUsers();
    bool locateUserName(const QString& userName);
    bool locateFullName(const QString& fullName);
    void userClicked();
    void tick();
    void placeControls();

    vz::TvzUniversalDataMod* FDataMod;
    int FBackOfficeKind;
    vz::TBaseReaderWriter* FSettings = nullptr;
    ErrorBox FErrorBox;
    QString FKeyFile;
    std::unique_ptr<db::Query> userQ;
};

} // namespace pos
