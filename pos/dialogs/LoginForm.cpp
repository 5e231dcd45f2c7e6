/*
 * Runs the login window: it lists branches and users from the back-office module, checks the
 * picked user against the typed password, and leaves the staff and branch IDs in two globals. Each
 * show that does not come from the window system reloads the remembered login, the dealer strip
 * and the lists, then lays the window out again. One query, userQ, serves both lists in turn, so
 * branches are read before users. It then stays open on the user rows, where the locate functions
 * and CheckLogin work from its current row. LoginClick saves the settings around the check and
 * closes the window only on success.
 */
#include "pos/dialogs/LoginForm.h"

#include "data/Error.h"
#include "data/ProgramFolder.h"
#include "data/ProtectedText.h"
#include "data/Settings.h"
#include "data/UniversalDataMod.h"
#include "data/db/Query.h"
#include "pos/dialogs/DialogSupport.h"
#include "widgets/TouchKeyboard.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

namespace pos {

int LoginPersonelID = 0;
int LoginSubeID = -1;

namespace {

const QString kGenel = QStringLiteral("GENEL");

constexpr int kClientWidth = 521;
constexpr int kClientHeight = 524;
constexpr int kMargin = 8;
constexpr int kButtonHeight = 40;
constexpr int kDealerHeight = 100;
constexpr int kDealerShrunk = 50;
constexpr int kListWidth = 250;

} // namespace

TloginForm::TloginForm(vz::TvzUniversalDataMod* DataMod, int BackOfficeKind, QWidget* parent)
    : QDialog(parent)
    , FDataMod(DataMod)
    , FBackOfficeKind(BackOfficeKind)
{
    setWindowTitle(QStringLiteral("Programa Giriş"));
    setFixedSize(kClientWidth, kClientHeight);

    subeCaption = new QLabel(QStringLiteral("Şubeler"), this);
    subeLB = new QListWidget(this);
    userCaption = new QLabel(QStringLiteral("Kullanıcılar"), this);
    userLB = new QListWidget(this);
    QFont listFont = userLB->font();
    listFont.setPointSize(12);
    userLB->setFont(listFont);
    subeLB->setFont(listFont);

    saatLabel = new QLabel(this);
    saatLabel->setToolTip(QStringLiteral("Saat"));
    saatLabel->setAlignment(Qt::AlignCenter);
    QFont clockFont = saatLabel->font();
    clockFont.setPointSize(18);
    clockFont.setBold(true);
    saatLabel->setFont(clockFont);
    trhLabel = new QLabel(this);
    trhLabel->setToolTip(QStringLiteral("Tarih"));
    trhLabel->setAlignment(Qt::AlignCenter);

    auto* nameCaption = new QLabel(QStringLiteral("Kullanıcı Adı"), this);
    nameCaption->setObjectName(QStringLiteral("nameCaption"));
    uName = new QLineEdit(this);
    auto* passCaption = new QLabel(QStringLiteral("Şifre"), this);
    passCaption->setObjectName(QStringLiteral("passCaption"));
    uPass = new QLineEdit(this);
    uPass->setEchoMode(QLineEdit::Password);
    hatirlaCB = new QCheckBox(QStringLiteral("Hatırla"), this);

    keyb = new vz::TTouchKeyboard(this);
    keyb->SetKeys(vz::TTouchKeyboard::TelephoneKeys());

    bayiPanel = new QWidget(this);
    bayiImage = new QLabel(bayiPanel);
    bayiImage->setScaledContents(true);
    bayiLabel = new QLabel(bayiPanel);
    bayiLabel->setWordWrap(true);

    BitBtn1 = new QPushButton(QStringLiteral("Çıkış"), this);
    BitBtn2 = new QPushButton(QStringLiteral("Programa Giriş"), this);
    BitBtn2->setDefault(true);

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TloginForm::tick);
    Timer1->start();

    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn2, &QPushButton::clicked, this, &TloginForm::LoginClick);
    connect(subeLB, &QListWidget::itemClicked, this, [this] { fillUsers(); });
    connect(userLB, &QListWidget::itemClicked, this, [this] { userClicked(); });
    // The keypad always types into the password box.
    connect(keyb, &vz::TTouchKeyboard::BeforeKey, this, [this] { uPass->setFocus(); });

    // Called once by hand because the timer first fires after a second, and the clock labels would
    // stay empty until then.
    tick();
    placeControls();
    setTabOrder(uName, uPass);
}

TloginForm::~TloginForm()
{
    if (userQ)
        userQ->Close();
}

vz::TBaseReaderWriter& TloginForm::settings() const
{
    return FSettings ? *FSettings : *vz::AppSettings();
}

void TloginForm::error(const QString& headline, const QString& text)
{
    vz::ShowErrorBox(FErrorBox, headline, text);
}

void TloginForm::tick()
{
    const QDateTime now = QDateTime::currentDateTime();
    saatLabel->setText(now.toString(QStringLiteral("hh:mm:ss")));
    trhLabel->setText(now.toString(QStringLiteral("dd.MM.yyyy")));
}

// Works upwards from the bottom edge, so the lists and the keypad get the height the dealer strip
// leaves. With the full strip the buttons start at 524 - 8 - 40 = 476, the strip at 476 - 8 - 100
// = 368, and the lists end at 360; with the shrunk strip they end at 410.
void TloginForm::placeControls()
{
    // showDealer leaves its decision in the panel's maximum height, which serves here as a flag:
    // exactly 50 means shrunk, any other value the full 100.
    const int dealerHeight = bayiPanel->maximumHeight() == kDealerShrunk ? kDealerShrunk : kDealerHeight;
    const int buttonTop = kClientHeight - kMargin - kButtonHeight;
    const int dealerTop = buttonTop - kMargin - dealerHeight;
    const int listBottom = dealerTop - kMargin;

    int y = kMargin;
    // isVisibleTo works even while the window is not on screen yet. Beside a full strip, the user
    // list with branches starts at 8 + 134 + 18 = 160 and is 200 high; without them it starts at
    // 26 and is 334 high.
    if (subeLB->isVisibleTo(this)) {
        subeCaption->setGeometry(kMargin, y, kListWidth, 18);
        subeLB->setGeometry(kMargin, y + 18, kListWidth, 110);
        y += 18 + 110 + 6;
    }
    userCaption->setGeometry(kMargin, y, kListWidth, 18);
    userLB->setGeometry(kMargin, y + 18, kListWidth, listBottom - y - 18);

    const int right = kMargin + kListWidth + 10;
    const int rightWidth = kClientWidth - right - kMargin;
    saatLabel->setGeometry(right, kMargin, rightWidth, 30);
    trhLabel->setGeometry(right, kMargin + 30, rightWidth, 18);
    findChild<QLabel*>(QStringLiteral("nameCaption"))->setGeometry(right, 58, rightWidth, 18);
    uName->setGeometry(right, 76, rightWidth, 28);
    findChild<QLabel*>(QStringLiteral("passCaption"))->setGeometry(right, 108, rightWidth, 18);
    uPass->setGeometry(right, 126, rightWidth, 28);
    hatirlaCB->setGeometry(right, 158, rightWidth, 22);
    keyb->setGeometry(right, 184, rightWidth, listBottom - 184);

    bayiPanel->setGeometry(kMargin, dealerTop, kClientWidth - 2 * kMargin, dealerHeight);
    const int imageRight = bayiImage->isVisibleTo(bayiPanel) ? bayiImage->geometry().right() + 8 : 4;
    bayiLabel->setGeometry(imageRight, 0, bayiPanel->width() - imageRight - 4, dealerHeight);

    BitBtn1->setGeometry(kMargin, buttonTop, 150, kButtonHeight);
    BitBtn2->setGeometry(kClientWidth - kMargin - 180, buttonTop, 180, kButtonHeight);
}

void TloginForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance after minimising;
    // reloading on them could overwrite what the cashier has typed.
    if (event->spontaneous())
        return;
    try {
        formShow();
    } catch (const std::exception& e) {
        error(QStringLiteral("Giriş Ekranı Açılamadı"), QString::fromUtf8(e.what()));
    }
}

// The order matters: the name box is filled before the lists, because its text is then looked up
// among the loaded users. The layout comes near the end, because showDealer and fillBranches first
// settle the strip's height and whether the branch list shows.
void TloginForm::formShow()
{
    vz::TBaseReaderWriter& ini = settings();
    hatirlaCB->setChecked(ini.ReadBool(kGenel, QStringLiteral("HATIRLA"), false));
    if (hatirlaCB->isChecked()) {
        // When unprotect gives no value, the password box stays empty and the name is still filled
        // in.
        const auto password
            = vz::TextProtector(FKeyFile).unprotect(ini.ReadString(kGenel, QStringLiteral("SONPASS"), QString()));
        uPass->setText(password.value_or(QString()));
        uName->setText(ini.ReadString(kGenel, QStringLiteral("SONUSER"), QString()));
    }
    showDealer();
    fillBranches();
    fillUsers();
    if (locateUserName(uName->text())) {
        // locateUserName has left userQ on the matching row, so this is that user's full name;
        // selecting it spares the cashier the pick that CheckLogin requires.
        const QList<QListWidgetItem*> found
            = userLB->findItems(userQ->FieldByName(QStringLiteral("FULLNAME")).AsString(), Qt::MatchExactly);
        if (!found.isEmpty())
            userLB->setCurrentItem(found.first());
    }
    LayoutTouchKeyboard(*keyb, 4, 3);
    placeControls();
    uPass->setFocus();
}

void TloginForm::showDealer()
{
    vz::TBaseReaderWriter& ini = settings();
    const QString logo = ini.ReadString(kGenel, QStringLiteral("BAYILOGO"), QString());
    bayiImage->setGeometry(4, 4, 120, kDealerHeight - 8);
    bayiImage->setVisible(!logo.isEmpty());
    if (!logo.isEmpty()) {
        const QString path = QFileInfo(logo).isAbsolute() ? logo : vz::findFileNoCase(vz::ExeDir(), logo);
        QPixmap picture;
        if (!picture.load(path)) {
            bayiImage->hide();
            error(QStringLiteral("Resim Yüklenemedi"),
                QStringLiteral("%1 resmi okunamadı.\r\nAyarlardaki bayi logosu dosyasını kontrol edin.").arg(path));
        } else {
            bayiImage->setPixmap(picture);
            QRect box = bayiImage->geometry();
            // The label stretches its picture to its box, so a side under 60 pixels cuts the box
            // to the picture's own size instead. A picture 40 high sits at (100 - 40) / 2 = 30,
            // centred in the strip; one 80 high is stretched to 92.
            if (picture.width() < 60)
                box.setWidth(picture.width());
            if (picture.height() < 60) {
                box.setHeight(picture.height());
                box.moveTop((kDealerHeight - picture.height()) / 2);
            }
            bayiImage->setGeometry(box);
        }
    }
    // The settings hold the dealer text on one line, with # standing for each line break.
    const QString dealer
        = ini.ReadString(kGenel, QStringLiteral("BAYI"), QString()).replace(QLatin1Char('#'), QLatin1Char('\n'));
    bayiLabel->setText(dealer);
    bayiLabel->setVisible(!dealer.isEmpty());
    // isHidden asks about the label itself; isVisible would also be false while the window is not
    // yet on screen.
    const bool shrink = bayiLabel->isHidden() && bayiImage->isHidden();
    bayiPanel->setMaximumHeight(shrink ? kDealerShrunk : QWIDGETSIZE_MAX);
}

// Branches show only when the data module has them and the setting turns them on. Otherwise the
// function returns before touching the query, and fillUsers, finding no branch selected, asks with
// an empty branch name.
void TloginForm::fillBranches()
{
    const bool visible = FDataMod->HaveSube()
        && settings().ReadBool(QStringLiteral("TERVOYETKILER"), QStringLiteral("SUBEKULLAN"), false);
    subeLB->setVisible(visible);
    subeCaption->setVisible(visible);
    if (!visible)
        return;
    if (!userQ)
        userQ = FDataMod->CreateQ();
    subeLB->clear();
    FDataMod->openQ(FDataMod->subeSQL(), userQ.get());
    for (userQ->First(); !userQ->Eof(); userQ->Next()) {
        auto* item = new QListWidgetItem(userQ->FieldByName(QStringLiteral("SUBEADI")).AsString(), subeLB);
        // The ID travels with the item because fillUsers reopens userQ on the users; LoginClick
        // reads it back as the chosen branch.
        item->setData(Qt::UserRole, userQ->FieldByName(QStringLiteral("ID")).AsInteger());
    }
}

void TloginForm::fillUsers()
{
    if (!userQ)
        userQ = FDataMod->CreateQ();
    QString branch;
    if (subeLB->count() > 0 && subeLB->currentItem())
        branch = subeLB->currentItem()->text();
    // This also drops the selected user, so after a click on a branch the user must be picked
    // again before CheckLogin can pass.
    userLB->clear();
    FDataMod->openQ(FDataMod->SubeUserNamesSQL(branch), userQ.get());
    for (userQ->First(); !userQ->Eof(); userQ->Next())
        userLB->addItem(userQ->FieldByName(QStringLiteral("FULLNAME")).AsString());
}

// On true, userQ stands on the first matching row and the caller reads its fields from there; on
// false it has run past the end or was not open.
bool TloginForm::locateUserName(const QString& userName)
{
    if (!userQ || !userQ->Active())
        return false;
    for (userQ->First(); !userQ->Eof(); userQ->Next())
        if (userQ->FieldByName(QStringLiteral("USERNAME")).AsString().startsWith(userName, Qt::CaseSensitive))
            return true;
    return false;
}

bool TloginForm::locateFullName(const QString& fullName)
{
    if (!userQ || !userQ->Active())
        return false;
    for (userQ->First(); !userQ->Eof(); userQ->Next())
        if (userQ->FieldByName(QStringLiteral("FULLNAME")).AsString().startsWith(fullName, Qt::CaseSensitive))
            return true;
    return false;
}

void TloginForm::userClicked()
{
    if (userLB->currentItem() && locateFullName(userLB->currentItem()->text()))
        uName->setText(userQ->FieldByName(QStringLiteral("USERNAME")).AsString());
}

// The selected list entry chooses the row, then the name box and the password are compared with
// that row. The ID comes from the same row, so nothing may move userQ in between.
bool TloginForm::CheckLogin()
{
    if (!userLB->currentItem() || !userQ || !userQ->Active())
        return false;
    if (!locateFullName(userLB->currentItem()->text()))
        return false;
    QString typed = uPass->text();
    // For kind 40 the UTF-8 bytes of the typed text become 32 hex digits, which are then compared
    // with the stored PASS.
    if (FBackOfficeKind == 40)
        typed = QString::fromLatin1(QCryptographicHash::hash(typed.toUtf8(), QCryptographicHash::Md5).toHex());
    const bool matches = QString::compare(userQ->FieldByName(QStringLiteral("USERNAME")).AsString(), uName->text(),
                             Qt::CaseInsensitive)
            == 0
        && QString::compare(userQ->FieldByName(QStringLiteral("PASS")).AsString(), typed, Qt::CaseInsensitive) == 0;
    if (!matches)
        return false;
    // Reached only after a match, so a mismatch keeps the earlier ID. An ID of 0 or less still
    // counts as a failed login.
    LoginPersonelID = userQ->FieldByName(QStringLiteral("ID")).AsInteger();
    return LoginPersonelID > 0;
}

void TloginForm::LoginClick()
{
    try {
        vz::TBaseReaderWriter& ini = settings();
        const bool remember = hatirlaCB->isChecked();
        ini.WriteBool(kGenel, QStringLiteral("HATIRLA"), remember);
        if (!remember) {
            ini.WriteString(kGenel, QStringLiteral("SONPASS"), QString());
            ini.WriteString(kGenel, QStringLiteral("SONUSER"), QString());
        }
        // Reset before the check, so neither a refused attempt nor a login without a branch keeps
        // the branch of an earlier one.
        LoginSubeID = -1;
        if (!CheckLogin()) {
            error(QStringLiteral("Yanlış Şifre"),
                QStringLiteral("Girmiş olduğunuz KULLANICI ADI / ŞİFRE yanlıştır\r\r\nGiriş Yapılamaz"));
            return;
        }
        // Only a password that has just let its user in is remembered, and never in the clear. A
        // password that cannot be remembered does not stop the login.
        if (remember) {
            try {
                // protect runs before either value is written, so if it throws, the stored
                // password and name both stay as they were.
                ini.WriteString(kGenel, QStringLiteral("SONPASS"), vz::TextProtector(FKeyFile).protect(uPass->text()));
                ini.WriteString(kGenel, QStringLiteral("SONUSER"), uName->text());
            } catch (const std::exception& e) {
                error(QStringLiteral("Şifre Hatırlanamadı"), QString::fromUtf8(e.what()));
            }
        }
        if (subeLB->isVisibleTo(this) && subeLB->currentItem())
            LoginSubeID = subeLB->currentItem()->data(Qt::UserRole).toInt();
        accept();
    } catch (const std::exception& e) {
        error(QStringLiteral("Giriş Yapılamadı"), QString::fromUtf8(e.what()));
    }
}

} // namespace pos
