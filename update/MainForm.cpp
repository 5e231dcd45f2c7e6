/*
 * Runs the small edition's update from a single button and shows its progress in a label. A press
 * guards against re-entry, then builds and connects a local and a remote data module, hands both
 * to the copier and closes them afterwards. The copier reports back through a status callback that
 * writes the label. Standard exceptions thrown on the way end up in the press handler, which makes
 * the window usable again before it reports them.
 */
#include "update/MainForm.h"

#include "backoffice/LindovaDM.h"
#include "backoffice/Updater.h"
#include "data/Error.h"
#include "data/IniFile.h"
#include "data/db/Connection.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace update {

// The folder is stored with a trailing slash because file names are appended to it directly.
TForm1::TForm1(const QString& programFolder, QWidget* parent)
    : QWidget(parent)
    , FProgramFolder(programFolder.endsWith('/') ? programFolder : programFolder + '/')
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("POS Güncelleme Panel"));
    setFixedSize(628, 442);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);
    setAutoFillBackground(true);
    QFont f(QStringLiteral("Segoe UI"));
    // Set in pixels because the controls sit at fixed pixel positions; a point size would vary
    // with the screen's resolution.
    f.setPixelSize(20);
    setFont(f);

    Button1 = new QPushButton(QStringLiteral("Güncelle"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(80, 128, 401, 129);
    Label1 = new QLabel(QStringLiteral("Bekliyor"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(96, 288);
    Label1->adjustSize();
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);

    FRemoteFactory = [](TForm1* form) { return form->CreateRemote(); };
    FErrorReport
        = [this](const QString& message) { QMessageBox::critical(this, QApplication::applicationName(), message); };
}

void TForm1::UpdaterStatus(const QString& Status)
{
    Label1->setText(Status);
    // No layout manages the label, so without this a longer status would be cut at the old width.
    Label1->adjustSize();
}

vz::TvzUniversalDataMod* TForm1::CreateRemote()
{
    vz::IniFile ini(FProgramFolder + QStringLiteral("VESKORA.DAT"));
    auto* remote = vz::TvzUniversalDataMod::Create<vz::TvzVeskoraDataMod>(this, FProgramFolder);
    const QString section = QStringLiteral("REMOTESERVER");
    // Without a configured server the local machine is used.
    remote->FServer = ini.readString(section, QStringLiteral("SERVER"), QStringLiteral("127.0.0.1"));
    remote->FUser = ini.readString(section, QStringLiteral("USER"), QStringLiteral("sa"));
    remote->FPassword = ini.readString(section, QStringLiteral("PASSWORD"), QString());
    remote->FDatabaseName = ini.readString(section, QStringLiteral("DATABASE"), QString());
    remote->FFirmaAdi = ini.readString(section, QStringLiteral("FIRMAADI"), QString());
    remote->FDonemAdi = ini.readString(section, QStringLiteral("DONEMADI"), QString());
    // Must come after the fields above, which describe the connection to open.
    remote->ConnectToDB();
    return remote;
}

void TForm1::Button1Click()
{
    // The copier lets the window handle its messages while it runs: a second press must not
    // start a second copy on the same thread.
    if (FRunning)
        return;
    FRunning = true;
    Button1->setEnabled(false);
    try {
        runUpdate();
    } catch (const std::exception& e) {
        // What was done before the error stays, and the window stays usable for another press.
        FRunning = false;
        Button1->setEnabled(true);
        FErrorReport(QString::fromUtf8(e.what()));
        return;
    }
    FRunning = false;
    Button1->setEnabled(true);
}

void TForm1::runUpdate()
{
    auto* local = vz::TvzUniversalDataMod::Create<vz::TLindovaDM>(this, FProgramFolder);
    local->ConnectToDB();
    vz::TvzUniversalDataMod* remote = FRemoteFactory(this);

    vz::TUpdater updater;
    updater.FBlankBeforeCount = false;
    // Set before the copy starts so that its progress reaches the label.
    updater.FOnStatus = [this](const QString& status) { UpdaterStatus(status); };
    updater.FLokal = local;
    updater.FRemote = remote;
    updater.updateData();

    local->conn->Close();
    remote->conn->Close();
    delete remote;
    delete local;
    // Reached only when nothing threw, so a failed run never shows the completion text.
    UpdaterStatus(QStringLiteral("Güncelleme Tamamlandı"));
}

} // namespace update
