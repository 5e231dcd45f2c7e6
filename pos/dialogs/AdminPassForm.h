#pragma once

#include "pos/dialogs/DialogSupport.h"

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;

namespace vz {

class TTouchKeyboard;

// The administrator's name and password on a touch screen; the caller checks them.
class TadminPassForm : public QDialog
{
    Q_OBJECT

public:
    explicit TadminPassForm(QWidget* parent = nullptr);

    QString FName;
    QString FPass;

    QLineEdit* nameEdit = nullptr;
    QLineEdit* passEdit = nullptr;
    QPushButton* TamamBtn = nullptr;
    QPushButton* IptalBtn = nullptr;
    TTouchKeyboard* keyb = nullptr;
};

// Asks for the administrator's name and password: true with both after "Tamam", false with two
// empty texts otherwise.
bool AskAdminPassword(QString& name, QString& password, QWidget* owner = nullptr);

// Asks a name and a password in a window with `caption`: true with both after "Tamam".
using TAskLogin = std::function<bool(const QString& caption, QString& name, QString& password)>;

// "vzTervo -y": the administrator changes the name and password that open the settings and the admin
// tables. The present ones first, then the new pair twice; a wrong present pair, an empty name or
// password, or two new pairs that differ change nothing and are told. The window asks when `ask` is not
// set, the task dialog tells when `errorBox` is not set; `told` hears the success. True when stored.
bool ChangeAdminLogin(TBaseReaderWriter* settings = nullptr, const TAskLogin& ask = {}, const TErrorBox& errorBox = {},
    const std::function<void(const QString& text)>& told = {});

} // namespace vz
