#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vz {

class TTouchKeyboard;

// The note of the current document, typed on a full keyboard.
class TBelgeNotuForm : public QDialog
{
    Q_OBJECT

public:
    explicit TBelgeNotuForm(QWidget* parent = nullptr);

    QString FBelgeNotu;

    QLabel* Label1 = nullptr;
    QLineEdit* bNotu = nullptr;
    TTouchKeyboard* keyb = nullptr;
    QPushButton* TamamBtn = nullptr;
    QPushButton* IptalBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

// Opens the note window on `note`; on OK `note` becomes the typed text, on cancel it stays as it was.
bool ShowBelgeNotu(QWidget* owner, QString& note);

} // namespace vz
