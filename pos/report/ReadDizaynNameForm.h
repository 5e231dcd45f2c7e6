#pragma once

#include <QDialog>
#include <functional>

class QAction;
class QCheckBox;
class QListWidget;
class QPushButton;

namespace vz {

class TBaseReaderWriter;

// The print design picker: the designs named in [TERVOFATURADIZAYN] (file name = full path), one of
// them the default. "Ekle" adds a design file.
class TreadDizaynNameForm : public QDialog
{
    Q_OBJECT

public:
    explicit TreadDizaynNameForm(TBaseReaderWriter& settings, QWidget* parent = nullptr);

    QString FNAme;

    // Adds the design at `path`: its file name becomes a key of [TERVOFATURADIZAYN] holding the path.
    void AddDesign(const QString& path);

    QListWidget* ListBox1 = nullptr;
    QCheckBox* VarsayilanCB = nullptr;
    QPushButton* EkleBtn = nullptr;
    QPushButton* SecBtn = nullptr;
    QPushButton* IptalBtn = nullptr;
    QAction* cmdEkle = nullptr;
    QAction* cmdSec = nullptr;
    QAction* cmdIptal = nullptr;

    // The open dialog of "Ekle" (a file dialog starting in the program's Rapor folder when unset);
    // answers the chosen path or an empty text.
    std::function<QString(QWidget*)> FChooseFile;

private:
    void ekle();
    void sec();
    void varsayilan();

    TBaseReaderWriter& FSettings;
};

// Opens the design picker; answers the chosen design's path, or an empty text when cancelled.
QString ShowReadDizaynName(QWidget* owner, TBaseReaderWriter* settings = nullptr);

} // namespace vz
