#include "pos/report/ReportScrollBox.h"

#include "data/UniversalDataMod.h"
#include "data/db/Connection.h"
#include "pos/dialogs/DialogSupport.h"
#include "pos/report/ReportDM.h"
#include "pos/report/XZReportFrm.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace pos {

const QList<TReportEntry>& ReportEntries()
{
    static const QList<TReportEntry> entries = {
        { 1, "Z Raporu", "Z (Kapalı İşlemler) Raporları", "ZRaporu.fr3", false },
        { 2, "X Raporu", "X (Z Raporu Alınmamış İşlemler) Raporları", "XRaporu.fr3", false },
        { 3, "Faaliyet", "Günlük Yapılan İşlemler (Satış, Tahsilat vs", "Faaliyet.fr3", false },
        { 4, "Cariye Satışlar", "Cari Karta Yapılan Satışlar", "CariSatis.fr3", true },
        { 5, "Ürün Satışları", "Bugünkü Satılan Ürünler Listesi", "StokSatis.fr3", false },
        { 6, "İndirimler", "Bugünkü Satışlara Yapılan İndirimler", "Indirim.fr3", false },
        { 7, "Ürün İndirimleri", "Bugünkü Satılan Ürünlere Yapılan İndirimler", "UrunIndirim.fr3", false },
        { 8, "Harcamalar", "Bugünkü Kasa Harcamaları", "Harcama.fr3", false },
    };
    return entries;
}

TReportScrollBox::TReportScrollBox(QWidget* owner)
    : QScrollArea(owner)
{
    setFrameShape(QFrame::NoFrame);
    FContent = new QWidget;
    setWidget(FContent);
}

void TReportScrollBox::CreateReportBtns(bool isAdmin, const QImage& image)
{
    int x = 3, y = 3, right = 0;
    const int width = this->width();
    for (const TReportEntry& e : ReportEntries()) {
        if (e.AdminOnly && !isAdmin)
            continue;
        if (x + 200 > width) {
            x = 3;
            y += 135;
        }
        auto* panel = new QFrame(FContent);
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setGeometry(x, y, 200, 125);
        auto* layout = new QVBoxLayout(panel);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->setSpacing(0);
        auto* button = new QPushButton(panel);
        button->setObjectName(QStringLiteral("REPORTBUTTON") + QString::number(e.Tag));
        button->setProperty("helpKeyword", QString::fromUtf8(e.Design));
        button->setProperty("tag", e.Tag);
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(QString::fromUtf8(e.Hint));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        QImage glyph(32, 32, QImage::Format_ARGB32);
        glyph.fill(Qt::white);
        if (!image.isNull()) {
            QPainter p(&glyph);
            p.drawImage(0, 0, image);
        }
        button->setIcon(QPixmap::fromImage(glyph));
        button->setIconSize(QSize(32, 32));
        connect(button, &QPushButton::clicked, this, [this, button] { ReportButtonClick(button); });
        layout->addWidget(button, 1);
        auto* label = new QLabel(QString::fromUtf8(e.Name), panel);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
        layout->addWidget(label);
        right = std::max(right, x + 200);
        x += 200 + 10;
    }
    FContent->resize(right + 3, y + 125 + 3);
}

void TReportScrollBox::ReportButtonClick(QPushButton* sender)
{
    if (!FDM || !sender)
        return;
    const int tag = sender->property("tag").toInt();
    auto* button = findChild<QPushButton*>(QStringLiteral("REPORTBUTTON") + QString::number(tag));
    if (!button)
        return;
    try {
        if (tag == 1)
            OpenXZReport(0);
        else if (tag == 2)
            OpenXZReport(1);
        else
            RunReportDesign(button->property("helpKeyword").toString());
    } catch (const std::exception& e) {
        vz::ShowErrorBox(OnError, QStringLiteral("Hata"), QString::fromUtf8(e.what()));
    }
}

void TReportScrollBox::OpenXZReport(int reportType)
{
    if (OnOpenXZ) {
        OnOpenXZ(reportType);
        return;
    }
    TxzReportFrm form(this);
    form.FDM = FDM;
    form.FReportType = reportType;
    form.OnError = OnError;
    form.exec();
}

void TReportScrollBox::RunReportDesign(const QString& design)
{
    const QString folder = FExeDir.isEmpty() ? QCoreApplication::applicationDirPath() : FExeDir;
    const QString path = folder + QStringLiteral("/Rapor/") + design;
    TvzReportDM dm(this);
    dm.FExeDir = folder;
    dm.setDefaultConnection(FDM->conn.get());
    dm.FDepoID = FDepoID;
    dm.FPersonelID = FPersonelID;
    dm.FKasaID = FKasaID;
    dm.FBankaID = FBankaID;
    dm.OnError = OnError;
    if (FDM->HaveSube() && FSubeKullan && FLoginSubeID > 0) {
        int personel = 0, depo = 0, kasa = 0;
        FDM->readSubeData(FLoginSubeID, personel, depo, kasa);
        if (personel > 0)
            dm.FPersonelID = personel;
        if (depo > 0)
            dm.FDepoID = depo;
        if (kasa > 0)
            dm.FKasaID = kasa;
    }
    const bool controlShift = ControlShiftHeld
        ? ControlShiftHeld()
        : (QApplication::keyboardModifiers() & (Qt::ControlModifier | Qt::ShiftModifier))
            == (Qt::ControlModifier | Qt::ShiftModifier);
    if (controlShift) {
        if (OnRunDesign)
            OnRunDesign(dm, QString(), true);
        else
            dm.designReport();
    } else if (QFileInfo::exists(path)) {
        if (OnRunDesign)
            OnRunDesign(dm, path, false);
        else
            dm.showReport(path);
    } else {
        vz::ShowErrorBox(OnError, QStringLiteral("Hata"),
            QStringLiteral("Rapor Dosyası\r\n") + path + QStringLiteral("\r\nBulunamadı"));
    }
}

TrapolarForm::TrapolarForm(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Raporlar"));
    setFont(QFont(QStringLiteral("Tahoma"), font().pointSize()));
    setFixedSize(510, 426);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(1);
    auto* bar = new QWidget(this);
    bar->setFixedHeight(32);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->addStretch(1);
    kapatBtn = new QPushButton(QStringLiteral("Kapat"), bar);
    kapatBtn->setFixedSize(100, 32);
    barLayout->addWidget(kapatBtn);
    layout->addWidget(bar);
    connect(kapatBtn, &QPushButton::clicked, this, &QDialog::accept);
}

void TrapolarForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (FReportBox)
        return;
    FReportBox = new TReportScrollBox(this);
    FReportBox->setGeometry(0, 0, 510, 426 - 32);
    FReportBox->FDM = FDM;
    FReportBox->FDepoID = FDepoID;
    FReportBox->FPersonelID = FPersonelID;
    FReportBox->FKasaID = FKasaID;
    FReportBox->FBankaID = FBankaID;
    FReportBox->OnError = OnError;
    FReportBox->CreateReportBtns(true, FBitmap);
    FReportBox->show();
}

void ShowRaporlar(QWidget* till, vz::TvzUniversalDataMod* dm, int depoID, int personelID, int kasaID, int bankaID,
    const QImage& glyph, const std::function<void(const QString&, const QString&)>& errorBox)
{
    TrapolarForm form(till);
    form.FDM = dm;
    form.FDepoID = depoID;
    form.FPersonelID = personelID;
    form.FKasaID = kasaID;
    form.FBankaID = bankaID;
    form.FBitmap = glyph;
    form.OnError = errorBox;
    if (const QScreen* screen = form.screen())
        form.move(screen->availableGeometry().center() - form.rect().center());
    form.exec();
}

} // namespace pos
