/*
 * Builds the wizard window in code and runs one installation from it. The constructor makes the
 * button bar, the menu column and the pages in that order, then FormCreate brings them into their
 * starting state. Menu boxes, İleri and Geri all change the page through wzPages, whose
 * currentChanged signal relights the menu and sets the navigation buttons. The start button locks
 * the buttons, raises FBusy, runs FInstallStep on the window's own thread and turns an exception
 * into an error dialog. While FBusy is set, closeEvent refuses to let the window go.
 */
#include "setup/MainForm.h"

#include "data/Error.h"
#include "setup/DatabaseCreation.h"
#include "widgets/FontFallback.h"
#include "widgets/GR32WGBox.h"
#include "widgets/VZTaskDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <algorithm>
#include <exception>

namespace setup {

namespace {

const QString kMakerSite = QStringLiteral("https://www.veskora.com.tr");

// Colours as the form designer stores them: 0x00BBGGRR.
QColor bgr(int value)
{
    // The lowest byte is red: 3391998 is 0x33C1FE and gives red 254, green 193, blue 51, the
    // logo's yellow. Read in Qt's own 0xRRGGBB order, red and blue would change places.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

QFont fontOf(const QString& family, int pixelHeight, bool bold = false)
{
    QFont font(family);
    // The height is in pixels, not points, so that text keeps its proportion to the fixed pixel
    // geometry of the form at different screen resolutions.
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

QFont tahoma(int pixelHeight)
{
    return fontOf(QStringLiteral("Tahoma"), pixelHeight);
}

// The logo at the top of the menu column: a yellow tile with the edition's initial and its name.
QPixmap drawLogo(const QColor& background)
{
    QPixmap picture(240, 65);
    picture.fill(background);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF tile(22, 12, 41, 41);
    // Without a pen the tile gets no outline. The letter is then drawn in the background colour,
    // so it looks cut out of the tile.
    painter.setPen(Qt::NoPen);
    painter.setBrush(bgr(3391998));
    painter.drawRoundedRect(tile, 8, 8);
    painter.setPen(background);
    painter.setFont(fontOf(QStringLiteral("DejaVu Sans"), 28, true));
    painter.drawText(tile, Qt::AlignCenter, QStringLiteral("L"));

    painter.setPen(Qt::white);
    painter.setFont(fontOf(QStringLiteral("DejaVu Sans"), 24, true));
    painter.drawText(QRectF(76, 8, 160, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Lindova"));
    painter.setPen(bgr(11308140).lighter(130));
    painter.setFont(fontOf(QStringLiteral("DejaVu Sans"), 12));
    painter.drawText(QRectF(77, 36, 160, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Kurulum Sihirbazı"));
    return picture;
}

QPixmap standardGlyph(QStyle::StandardPixmap which, int size)
{
    // An icon yields a pixmap of at most the requested size, so a style with only small glyphs may
    // give less than `size`. The application object must exist before this is called.
    return QApplication::style()->standardIcon(which).pixmap(size, size);
}

// The welcome text, line by line; the link leads to the maker's web site.
QString welcomeHtml()
{
    // Each entry becomes one line of the label and an empty entry a blank line. The arg call
    // belongs to the last entry alone.
    const QStringList lines {
        QStringLiteral("<b><font face=\"Tahoma\" size=\"2\">Lindova Kurulum Sihirbazına Hoşgeşdiniz.</font></b>"),
        QStringLiteral("&nbsp;"),
        QString(),
        QStringLiteral("Bu sihirbaz Lindova Kurulum aşaması boyunca size yardımcı olacaktır"),
        QString(),
        QStringLiteral("Devam etmek için &quot;İleri&quot; düğmesine tıklayın"),
        QString(),
        QStringLiteral("Herhangi bir aşamada işlemden vazgeçerseniz &quot;İptal&quot; düğmesine tıklayın"),
        QString(),
        QStringLiteral("Detaylı bilgi ve diğer yazılımlarımız için <a href=\"%1\">WEB Sitemizi</a> ziyaret ediniz.")
            .arg(kMakerSite),
    };
    return lines.join(QStringLiteral("<br>"));
}

// The task dialog sizes itself to its longest line: long messages (engine errors among them) are
// broken at blanks so that the window stays on the screen.
QString wrapLines(const QString& text, int width)
{
    // Both kinds of line end are reduced to a plain newline first, so that no carriage return is
    // counted as part of a word. Existing breaks and empty lines are kept; blanks at the start of
    // a line are lost.
    QStringList out;
    for (const QString& line :
        QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n'))) {
        QString current;
        for (const QString& word : line.split(QLatin1Char(' '))) {
            // The 1 is the blank before the word. With width 70, a line of 65 characters still
            // takes a word of 4 (65 + 1 + 4 = 70), but a word of 5 starts a new line. A single
            // word longer than the width is never split and stands on a line of its own.
            if (!current.isEmpty() && current.size() + 1 + word.size() > width) {
                out << current;
                current.clear();
            }
            current += current.isEmpty() ? word : QLatin1Char(' ') + word;
        }
        out << current;
    }
    return out.join(QStringLiteral("\r\n"));
}

// The real installation; the window only forwards what was typed on the user page.
void installSmallEdition(const QString& programFolder, const QString& userName, const QString& password,
    const TmainForm::TProgress& progress)
{
    // A new object serves each attempt, so a retry carries nothing over from a failed one. The
    // progress receiver has to be set before the build starts. Exceptions are not caught here;
    // startBtnClick reports them.
    DatabaseCreation creation(programFolder);
    creation.setProgress(progress);
    creation.buildDatabase(userName, password);
}

// The separator line above the buttons: only its bottom edge shows inside the button bar.
class TShape : public QFrame
{
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Mid));
        // The widget is 5 pixels high and placed at y = -4, so its last row, 4, falls on row 0 of
        // the button bar. The parent clips the rows above it.
        painter.drawLine(0, height() - 1, width() - 1, height() - 1);
    }
};

} // namespace

const QColor& TmainForm::MenuColor()
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const QColor color = bgr(6113589);
    return color;
}

const QColor& TmainForm::MenuHoverColor()
{
    static const QColor color = bgr(11308140);
    return color;
}

TmainForm::TmainForm(const QString& programFolder, QWidget* parent)
    : QWidget(parent,
        Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
            | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , FProgramFolder(QDir::fromNativeSeparators(programFolder))
    , FInstallStep(installSmallEdition)
{
    // The installation step receives the folder with forward slashes and a closing slash, however
    // the caller wrote it.
    if (!FProgramFolder.endsWith(QLatin1Char('/')))
        FProgramFolder += QLatin1Char('/');
    // Must run before the menu and the pages are made, because fitMenuHeaders and the welcome
    // label measure text with the fonts then in force.
    vz::InstallFontFallbacks();
    setObjectName(QStringLiteral("mainForm"));
    setWindowTitle(QStringLiteral("Lindova Kurulum"));
    setFixedSize(676, 346);
    setFont(tahoma(12));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);
    setAutoFillBackground(true);

    tbLarge = standardGlyph(QStyle::SP_MessageBoxQuestion, 32);
    tbSmall = standardGlyph(QStyle::SP_MessageBoxInformation, 16);

    // The bar comes first because the height of GridPanel1 is what Panel3 leaves over: 346 - 48 =
    // 298.
    createButtonBar();
    GridPanel1 = new QWidget(this);
    GridPanel1->setObjectName(QStringLiteral("GridPanel1"));
    GridPanel1->setGeometry(0, 0, width(), height() - Panel3->height());
    createMenu();
    createPages();

    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // Comes last, since it uses Shape1, wzPages and the four menu boxes, which are null until the
    // create methods have run.
    FormCreate();
}

// Nothing is deleted by hand: the widgets were created with a parent, and Qt deletes them with it.
TmainForm::~TmainForm() = default;

void TmainForm::createButtonBar()
{
    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setGeometry(0, height() - 48, width(), 48);

    Shape1 = new TShape(Panel3);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    // The width is still 0 here; FormCreate stretches the line to the width of the window.
    Shape1->setGeometry(0, -4, 0, 5);

    // Right-aligned from the right edge, each with margins left 2, top 8, right 8, bottom 8.
    const int top = 8;
    const int w = 83;
    const int h = 32;
    int right = Panel3->width();
    // Works from right to left, so the order of the calls decides the order on screen. With a bar
    // of 676 pixels the first button lands at x = 676 - 8 - 83 = 585, the second at 492 and the
    // third at 399.
    auto place = [&](QPushButton* button) {
        right -= 8;
        button->setGeometry(right - w, top, w, h);
        right -= w + 2;
    };
    cancelBtn = new QPushButton(QStringLiteral("İptal"), Panel3);
    cancelBtn->setObjectName(QStringLiteral("cancelBtn"));
    place(cancelBtn);
    nextBtn = new QPushButton(QStringLiteral("İleri"), Panel3);
    nextBtn->setObjectName(QStringLiteral("nextBtn"));
    place(nextBtn);
    prevBtn = new QPushButton(QStringLiteral("Geri"), Panel3);
    prevBtn->setObjectName(QStringLiteral("prevBtn"));
    prevBtn->setEnabled(false);
    place(prevBtn);

    connect(cancelBtn, &QPushButton::clicked, this, &TmainForm::cancelBtnClick);
    connect(nextBtn, &QPushButton::clicked, this, &TmainForm::nextBtnClick);
    connect(prevBtn, &QPushButton::clicked, this, &TmainForm::prevBtnClick);
}

vz::TGR32WGBox* TmainForm::createMenuBox(const QString& name, const QString& header, QChar simge, int tag)
{
    auto* box = new vz::TGR32WGBox(Menu);
    box->setObjectName(name);
    // The boxes are stacked below the logo, which is 65 pixels high: tag 0 starts at y = 65, tag 3
    // at 185.
    box->setGeometry(0, 65 + 40 * tag, 240, 40);
    box->SetHeaderText(header);
    box->SetFooterText(QStringLiteral(" "));
    box->SetSimgeChar(simge);
    box->SetFiligranChar(QChar());
    // The tag is also the page index that onPage opens, so it must match the order in which
    // createPages adds the pages.
    box->SetTag(tag);
    box->setCursor(Qt::PointingHandCursor);

    // This is a reference to the box's own settings, so the setters below change the box itself.
    vz::TGR32WGBoxSettings& s = box->Ayarlar();
    s.SetBackground(MenuColor());
    s.SetBackgroundHover(MenuHoverColor());
    s.SetBorderColor(MenuColor());
    s.SetBorderStyle(vz::psSolid);
    s.SetBorderWidth(0);
    s.SetFrameColor(MenuColor());
    s.SetFrameStyle(vz::psSolid);
    s.SetFrameWidth(0);
    s.SetHeader({ fontOf(QStringLiteral("Rakesly Lt"), 21), Qt::white });
    s.SetHeaderPos(vz::fpCenterLeft);
    s.SetFooter({ fontOf(QStringLiteral("Libel Suit Rg"), 19), bgr(5653047) });
    s.SetFooterPos(vz::fpCenterRight);
    // The step numbers stand in a bold face of their own; no picture font is needed for digits.
    s.SetSimge({ fontOf(QStringLiteral("DejaVu Sans"), 32, true), bgr(3391998) });
    s.SetSimgeWidth(50);
    s.SetSimgePos(vz::fpTopCenter);
    s.SetFiligran({ fontOf(QStringLiteral("DejaVu Sans"), 171), bgr(14734538) });
    s.SetFiligranPos(vz::fpTopRight);
    s.SetPadding(QMargins(5, 5, 5, 5));
    box->SetAlphaBlend(255);

    connect(box, &vz::TGR32CustomWG::clicked, this, &TmainForm::onPage);
    return box;
}

void TmainForm::createMenu()
{
    Menu = new QWidget(GridPanel1);
    Menu->setObjectName(QStringLiteral("Menu"));
    Menu->setGeometry(0, 0, 240, GridPanel1->height());
    QPalette pal = Menu->palette();
    pal.setColor(QPalette::Window, MenuColor());
    Menu->setPalette(pal);
    Menu->setAutoFillBackground(true);

    Logo = new QLabel(Menu);
    Logo->setObjectName(QStringLiteral("Logo"));
    Logo->setGeometry(0, 0, 240, 65);
    Logo->setAlignment(Qt::AlignCenter);
    Logo->setPixmap(drawLogo(MenuColor()));

    welcomeBtn = createMenuBox(QStringLiteral("welcomeBtn"), QStringLiteral("Hoş Geldiniz"), QLatin1Char('1'), 0);
    userBtn = createMenuBox(QStringLiteral("userBtn"), QStringLiteral("Kullanıcı Seçimi"), QLatin1Char('2'), 1);
    dataBtn = createMenuBox(QStringLiteral("dataBtn"), QStringLiteral("Hazır Veri Oluşturma"), QLatin1Char('3'), 2);
    readyBtn = createMenuBox(QStringLiteral("readyBtn"), QStringLiteral("Hazır"), QLatin1Char('4'), 3);
    // Can run only after all four boxes exist, as one common height is sought for them.
    fitMenuHeaders();
}

// A stand-in for the boxes' narrow face may be wider than the face itself: the headers then take
// the largest height at which every one of them still fits beside the step number.
void TmainForm::fitMenuHeaders()
{
    const std::initializer_list<vz::TGR32WGBox*> boxes { welcomeBtn, userBtn, dataBtn, readyBtn };
    // A copy: the loop below shrinks it freely, and the boxes change only when the result is
    // written back.
    vz::TWGFont header = welcomeBtn->Ayarlar().Header();
    const QMargins& padding = welcomeBtn->Ayarlar().Padding();
    // With the values from createMenuBox this is 240 - 50 - 5 - 5 - 2 = 178 pixels.
    const int room = welcomeBtn->width() - welcomeBtn->Ayarlar().SimgeWidth() - padding.left() - padding.right() - 2;
    auto fits = [&](const QFont& font) {
        const QFontMetrics fm(font);
        for (vz::TGR32WGBox* box : boxes)
            if (fm.horizontalAdvance(box->HeaderText()) > room)
                return false;
        return true;
    };
    // Goes down one pixel at a time from the height set in createMenuBox, 21. It stops at 12 even
    // if a header is still too wide, so that the text stays legible.
    while (header.Font.pixelSize() > 12 && !fits(header.Font))
        header.Font.setPixelSize(header.Font.pixelSize() - 1);
    for (vz::TGR32WGBox* box : boxes)
        box->Ayarlar().SetHeader(header);
}

void TmainForm::createPages()
{
    wzPages = new QStackedWidget(GridPanel1);
    wzPages->setObjectName(QStringLiteral("wzPages"));
    wzPages->setGeometry(240, 0, GridPanel1->width() - 240, GridPanel1->height());

    // The stack numbers pages in the order they are added: Giris 0, userData 1, dataCreate 2,
    // Basla 3. The menu tags, the box lists and updateNavigation rely on these numbers.
    auto addPage = [this](const QString& name) {
        auto* page = new QWidget(wzPages);
        page->setObjectName(name);
        wzPages->addWidget(page);
        return page;
    };

    QWidget* giris = addPage(QStringLiteral("Giris"));
    welcomeLabel = new QLabel(giris);
    welcomeLabel->setObjectName(QStringLiteral("welcomeLabel"));
    welcomeLabel->setGeometry(32, 65, 385, 141);
    welcomeLabel->setTextFormat(Qt::RichText);
    welcomeLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    welcomeLabel->setWordWrap(true);
    // Qt opens a clicked link in the system's browser itself, so no slot is needed for it.
    welcomeLabel->setOpenExternalLinks(true);
    welcomeLabel->setText(welcomeHtml());
    // With a stand-in font a line may wrap: the label grows downwards so that the link stays visible.
    welcomeLabel->setFixedHeight(std::max(141, welcomeLabel->heightForWidth(385)));

    QWidget* userData = addPage(QStringLiteral("userData"));
    auto* userLabel = new QLabel(QStringLiteral("Kullanıcı Adı"), userData);
    userLabel->setFont(tahoma(16));
    userLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    userLabel->move(47, 50);
    userLabel->adjustSize();
    auto* passwordLabel = new QLabel(QStringLiteral("Şifre"), userData);
    passwordLabel->setFont(tahoma(16));
    passwordLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    passwordLabel->move(48, 118);
    passwordLabel->adjustSize();
    userName = new QLineEdit(QStringLiteral("KASIYER"), userData);
    userName->setObjectName(QStringLiteral("userName"));
    userName->setFont(tahoma(16));
    userName->setGeometry(62, 74, 315, 27);
    password = new QLineEdit(userData);
    password->setObjectName(QStringLiteral("password"));
    password->setFont(tahoma(16));
    password->setGeometry(62, 142, 315, 27);
    password->setEchoMode(QLineEdit::Password);
    // Neither box limits its length: the database's column sizes decide what fits.
    userName->setMaxLength(32767);
    password->setMaxLength(32767);
    QWidget::setTabOrder(password, userName);
    userLabel->setBuddy(userName);
    passwordLabel->setBuddy(password);

    QWidget* dataCreate = addPage(QStringLiteral("dataCreate"));
    auto* groupsLabel = new QLabel(QStringLiteral("Eklenecek Ürün Grupları"), dataCreate);
    groupsLabel->setFont(tahoma(14));
    groupsLabel->move(32, 26);
    groupsLabel->adjustSize();
    urunLB = new QListWidget(dataCreate);
    urunLB->setObjectName(QStringLiteral("urunLB"));
    urunLB->setFont(tahoma(14));
    urunLB->setGeometry(45, 47, 365, 222);

    QWidget* basla = addPage(QStringLiteral("Basla"));
    lbCreateDatabase = new QLabel(QStringLiteral("> Database Oluşturuluyor"), basla);
    lbCreateDatabase->setObjectName(QStringLiteral("lbCreateDatabase"));
    lbCreateDatabase->setFont(tahoma(14));
    lbCreateDatabase->setGeometry(58, 86, 360, 16);
    startBtn = new QPushButton(QStringLiteral("Kurulum Başla"), basla);
    startBtn->setObjectName(QStringLiteral("startBtn"));
    startBtn->setFont(tahoma(14));
    startBtn->setGeometry(126, 227, 177, 36);

    // Connected only after the pages are in place: adding the first page already changes the
    // current index, and the slot would run during construction.
    connect(wzPages, &QStackedWidget::currentChanged, this, &TmainForm::wzPagesPageChanged);
    connect(startBtn, &QPushButton::clicked, this, &TmainForm::startBtnClick);
}

void TmainForm::FormCreate()
{
    Shape1->setFixedWidth(width());
    // Page 0 is already current after createPages, so this call emits no signal. The handler is
    // therefore called directly, or no box would be lit at the start.
    wzPages->setCurrentIndex(0);
    wzPagesPageChanged();
}

void TmainForm::showEvent(QShowEvent* event)
{
    // The step label appears only once the installation starts.
    if (!event->spontaneous() && !FBusy)
        lbCreateDatabase->setVisible(false);
    QWidget::showEvent(event);
}

void TmainForm::wzPagesPageChanged()
{
    // The list has to follow the page order, because the page index picks the box to light.
    const std::initializer_list<vz::TGR32WGBox*> boxes { welcomeBtn, userBtn, dataBtn, readyBtn };
    for (vz::TGR32WGBox* box : boxes)
        box->Ayarlar().SetBackground(MenuColor());
    const int page = wzPages->currentIndex();
    // The index is -1 while a stack has no page, hence the lower bound.
    if (page >= 0 && page < int(boxes.size()))
        boxes.begin()[page]->Ayarlar().SetBackground(MenuHoverColor());
    updateNavigation();
}

void TmainForm::updateNavigation()
{
    // Page 0 has nothing before it and page 3 is the last. startBtnClick also calls this to undo
    // its lock after a failure.
    const int page = wzPages->currentIndex();
    prevBtn->setEnabled(page > 0);
    nextBtn->setEnabled(page < 3);
}

void TmainForm::nextBtnClick()
{
    // On the last page the button is disabled, and the stack ignores an index it does not have.
    wzPages->setCurrentIndex(wzPages->currentIndex() + 1);
}

void TmainForm::prevBtnClick()
{
    wzPages->setCurrentIndex(wzPages->currentIndex() - 1);
}

void TmainForm::onPage(vz::TGR32CustomWG* sender)
{
    // A menu box may jump to any page, forwards or backwards; the steps need not be taken in
    // order.
    if (sender)
        wzPages->setCurrentIndex(sender->Tag());
}

void TmainForm::cancelBtnClick()
{
    // Takes the same way as the title bar's close button, so closeEvent decides in both cases.
    close();
}

void TmainForm::closeEvent(QCloseEvent* event)
{
    // While the database is being built the window stays: closing it would pull the folder away
    // from under a half-made file.
    if (FBusy || !confirmExit()) {
        event->ignore();
        return;
    }
    event->accept();
}

bool TmainForm::confirmExit()
{
    return askYesNo(
        QStringLiteral("Program Sonlanacaktır"), QStringLiteral("\nÇalışmanız sona erecek.\r\n\r\nEmin misiniz?"));
}

bool TmainForm::askYesNo(const QString& Remark, const QString& Content)
{
    vz::TVZTaskDialog dialog(this);
    dialog.SetSetupLayout(true);
    dialog.SetInst(QStringLiteral("Danışma"));
    dialog.SetRemark(Remark);
    dialog.SetContent(Content);
    dialog.SetFooter(QStringLiteral("Daha Fazla Bilgi için ") + kMakerSite);
    dialog.SetAddExtraHeight(0);
    dialog.SetGlyph(tbLarge);
    dialog.SetFooterGlyph(tbSmall);
    // Closing the question without a button counts as "Hayır".
    return dialog.AskYesNo();
}

void TmainForm::showError(const QString& message)
{
    vz::TVZTaskDialog dialog(this);
    dialog.SetSetupLayout(true);
    dialog.SetInst(QStringLiteral("Hata"));
    dialog.SetRemark(QStringLiteral("Kurulum Tamamlanamadı"));
    // Content lines hold at most 70 characters, apart from longer single words.
    dialog.SetContent(wrapLines(message, 70));
    dialog.SetFooter(QStringLiteral("Daha Fazla Bilgi için ") + kMakerSite);
    dialog.SetButtons(QStringLiteral("Kapat"));
    dialog.SetGlyph(standardGlyph(QStyle::SP_MessageBoxCritical, 32));
    dialog.SetFooterGlyph(tbSmall);
    dialog.Execute();
}

void TmainForm::startBtnClick()
{
    // The buttons are locked before the work starts, because the event loop is run in between
    // while the database is built.
    prevBtn->setEnabled(false);
    nextBtn->setEnabled(false);
    startBtn->setEnabled(false);
    cancelBtn->setEnabled(false);

    // Assumed failed until buildDatabase returns, so each catch branch only has to supply a text.
    bool failed = true;
    QString error;
    FBusy = true;
    try {
        buildDatabase();
        failed = false;
    } catch (const vz::Error& e) {
        error = e.Message();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
    }
    // Reached on success and failure alike; otherwise the window could not be closed any more.
    FBusy = false;

    if (failed) {
        // An exception of unknown type leaves the text empty, and so does an error without a
        // message; both get this general sentence.
        if (error.trimmed().isEmpty())
            error = QStringLiteral("Kurulum beklenmeyen bir hata ile durdu.");
        // The user corrects the input and starts again: the failed step left no database behind.
        lbCreateDatabase->setVisible(false);
        // The page is still Basla, so Geri comes back and İleri stays disabled.
        updateNavigation();
        startBtn->setEnabled(true);
        cancelBtn->setEnabled(true);
        showError(error);
        return;
    }
    // startBtn is not enabled again after a success. The button now reads KAPAT, but it still
    // closes through the exit question.
    cancelBtn->setText(QStringLiteral("KAPAT"));
    cancelBtn->setEnabled(true);
}

void TmainForm::buildDatabase()
{
    // Bold marks the step as running. If the installation throws, the label stays bold and
    // startBtnClick hides it; the next attempt sets font and text afresh.
    QFont bold = lbCreateDatabase->font();
    bold.setBold(true);
    lbCreateDatabase->setFont(bold);
    lbCreateDatabase->setText(QStringLiteral("> Database Oluşturuluyor"));
    lbCreateDatabase->setVisible(true);
    // Draw the label, but take no clicks or keys while the database is built.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    // The name and password are passed exactly as typed, without trimming. The progress text is
    // not shown; each report only lets the window repaint. An empty function set by SetInstallStep
    // throws here and is reported like any other failure.
    FInstallStep(FProgramFolder, userName->text(), password->text(),
        [](const QString&) { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });

    QFont normal = lbCreateDatabase->font();
    normal.setBold(false);
    lbCreateDatabase->setFont(normal);
    lbCreateDatabase->setText(QStringLiteral("V Database Oluşturuldu"));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace setup
