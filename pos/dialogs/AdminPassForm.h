#pragma once

#include <QDialog>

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

} // namespace vz
