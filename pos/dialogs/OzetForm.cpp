/*
 * Shows a second window with two views stacked on each other: the lines and total of the current
 * sale, and a slide show of pictures from a folder. SetLines feeds the sale lines to TOzetModel,
 * which formats them for the grid. showHesap and showSlide switch the view and both stop the
 * timer; in the slide view NextPicture starts it again after each picture it manages to load, so
 * the show drives itself. The picture list and the greeting text are loaded in the constructor.
 */
#include "pos/dialogs/OzetForm.h"

#include "data/NumberFormat.h"
#include "data/ProgramFolder.h"
#include "data/Settings.h"
#include "widgets/PicShow.h"

#include <QAction>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QRandomGenerator>
#include <QStackedLayout>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace pos {

namespace {

const QString kNumberFormat = QStringLiteral("#,#0.#0");
// Row height in pixels; the interval below is in milliseconds, so a picture stays for five
// seconds.
constexpr int kRowHeight = 70;
constexpr int kSlideInterval = 5000;

// The font is taken by value, so the widget's own font changes only when the caller sets the
// returned copy.
QFont sized(QFont font, int pointSize, bool bold)
{
    font.setPointSize(pointSize);
    font.setBold(bold);
    return font;
}

} // namespace

// A sale grows at its end: new lines are told as inserted rows, so the view keeps its place instead of
// laying out the whole grid again; a shorter sale is shown anew.
void TOzetModel::SetLines(const QVector<TOzetLine>& lines)
{
    const int before = int(FLines.size());
    const int after = int(lines.size());
    // A removal may have hit a line in the middle, and the two lists are not compared to find it,
    // so the view is told to read everything again.
    if (after < before) {
        beginResetModel();
        FLines = lines;
        endResetModel();
        return;
    }
    if (after > before) {
        // The last row is inclusive: growing from 3 to 5 lines announces rows 3 and 4. The list
        // must be replaced between the begin and end calls, or the view's row count and the
        // model's would disagree.
        beginInsertRows(QModelIndex(), before, after - 1);
        FLines = lines;
        endInsertRows();
    } else {
        FLines = lines;
    }
    // The whole list was replaced, so lines that were there before may hold new amounts; they are
    // announced too. From 3 to 5 lines this covers rows 0 to 2. With no earlier rows there is
    // nothing valid to point at.
    if (before > 0)
        emit dataChanged(index(0, 0), index(before - 1, ColumnCount - 1));
}

int TOzetModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children; Qt expects 0 there.
    return parent.isValid() ? 0 : int(FLines.size());
}

int TOzetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TOzetModel::data(const QModelIndex& index, int role) const
{
    // An index may outlive the lines it was made for, so its row is checked against the current
    // list before it is used.
    if (!index.isValid() || index.row() >= FLines.size())
        return QVariant();
    const TOzetLine& line = FLines.at(index.row());
    const bool number = index.column() == Miktari || index.column() == Fiyati || index.column() == Tutari;
    if (role == Qt::TextAlignmentRole)
        return int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    // An empty QVariant leaves fonts, colours and the other roles to the view's defaults.
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case Cinsi:
        return line.CINSI;
    case Miktari:
        return vz::FormatFloat(kNumberFormat, line.MIKTARI);
    case Birimi:
        return line.BIRIMADI;
    case Fiyati:
        return vz::FormatFloat(kNumberFormat, line.KDVDAHILFIYATI);
    case Tutari:
        return vz::FormatFloat(kNumberFormat, line.KDVDAHILTUTARI);
    default:
        return QVariant();
    }
}

QVariant TOzetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Cinsi:
        return QStringLiteral("Ürün Cinsi");
    case Miktari:
        return QStringLiteral("Miktarı");
    case Birimi:
        // An empty text leaves the unit column without a heading; the base class would put the
        // column number there.
        return QString();
    case Fiyati:
        return QStringLiteral("Fiyatı");
    case Tutari:
        return QStringLiteral("Tutarı");
    default:
        return QVariant();
    }
}

// Qt::Window makes this a top-level window of its own even with an owner, which still deletes it.
// `settings` is only read in here and not kept, so it need not outlive the call.
TozetForm::TozetForm(QWidget* owner, vz::TBaseReaderWriter* settings, const QString& programFolder)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint)
{
    setWindowTitle(QStringLiteral("Özet"));
    resize(1024, 768);

    hesapPanel = new QWidget(this);
    Label1 = new QLabel(hesapPanel);
    Label1->setFont(sized(Label1->font(), 22, true));
    Label1->setWordWrap(true);

    auto* strip = new QWidget(hesapPanel);
    // A plain child widget does not paint its Window colour by itself; without this the dark strip
    // would not show behind the white captions.
    strip->setAutoFillBackground(true);
    QPalette stripLook = strip->palette();
    stripLook.setColor(QPalette::Window, palette().color(QPalette::Dark));
    stripLook.setColor(QPalette::WindowText, Qt::white);
    strip->setPalette(stripLook);
    auto* tutariCaption = new QLabel(QStringLiteral("TUTARI"), strip);
    auto* currency = new QLabel(QStringLiteral("₺"), strip);
    for (QLabel* caption : { tutariCaption, currency })
        caption->setFont(sized(caption->font(), 14, true));
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(8, 4, 8, 4);
    stripLayout->addWidget(tutariCaption);
    stripLayout->addStretch(1);
    stripLayout->addWidget(currency);

    // The till writes the sale's total here in the same form from its first recalculation on.
    tutarLabel = new QLabel(vz::FormatFloat(kNumberFormat, 0), hesapPanel);
    tutarLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    tutarLabel->setFont(sized(tutarLabel->font(), 36, true));

    auto* totalBox = new QVBoxLayout;
    totalBox->setSpacing(0);
    totalBox->addWidget(strip);
    totalBox->addWidget(tutarLabel);
    auto* top = new QHBoxLayout;
    top->addWidget(Label1, 1);
    top->addLayout(totalBox);

    ozetDS = new TOzetModel(this);
    cxGrid1 = new QTableView(hesapPanel);
    // The model has to be set before the column modes below, because a header has no sections to
    // configure without one.
    cxGrid1->setModel(ozetDS);
    cxGrid1->setSelectionMode(QAbstractItemView::NoSelection);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setFocusPolicy(Qt::NoFocus);
    cxGrid1->verticalHeader()->hide();
    cxGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    cxGrid1->verticalHeader()->setDefaultSectionSize(kRowHeight);
    cxGrid1->setFont(sized(cxGrid1->font(), 16, false));
    QHeaderView* columns = cxGrid1->horizontalHeader();
    columns->setFont(sized(columns->font(), 12, true));
    columns->setMinimumSectionSize(110);
    columns->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The call above sets the mode of every column, so this exception has to follow it. The
    // product name takes the width that the other columns leave.
    columns->setSectionResizeMode(TOzetModel::Cinsi, QHeaderView::Stretch);

    Image1 = new QLabel(hesapPanel);
    Image1->setScaledContents(true);
    Image1->setMaximumHeight(120);

    auto* hesapLayout = new QVBoxLayout(hesapPanel);
    hesapLayout->addLayout(top);
    hesapLayout->addWidget(cxGrid1, 1);
    hesapLayout->addWidget(Image1);

    slidePanel = new QWidget(this);
    PicShow1 = new vz::TPicShow(slidePanel);
    PicShow1->SetStep(3);
    PicShow1->SetDelay(30);
    PicShow1->SetExactTiming(true);
    PicShow1->SetBackground(Qt::black);
    PicShow1->SetFrame(Qt::gray, 1);
    auto* slideLayout = new QVBoxLayout(slidePanel);
    slideLayout->setContentsMargins(0, 0, 0, 0);
    slideLayout->addWidget(PicShow1);

    FViews = new QStackedLayout(this);
    FViews->setContentsMargins(0, 0, 0, 0);
    FViews->addWidget(hesapPanel);
    FViews->addWidget(slidePanel);

    pTimer = new QTimer(this);
    pTimer->setInterval(kSlideInterval);
    connect(pTimer, &QTimer::timeout, this, &TozetForm::NextPicture);

    Action1 = new QAction(this);
    Action1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    // The shortcut works only because the action is added to the window. Ctrl+O hides the window
    // and does not destroy it, so it can be shown again as it was.
    addAction(Action1);
    connect(Action1, &QAction::triggered, this, &QWidget::hide);

    vz::TBaseReaderWriter& ini = settings ? *settings : *vz::AppSettings();
    Label1->setText(ini.ReadString(
        QStringLiteral("GOSTERGE"), QStringLiteral("MESAJ"), QStringLiteral("VESKORA MARKETE HOŞ GELDİNİZ")));
    FStyles = vz::TPicShow::StyleNames();
    loadPictureList(programFolder.isEmpty() ? vz::ExeDir() : programFolder);
}

TozetForm::~TozetForm()
{
    pTimer->stop();
}

void TozetForm::loadPictureList(const QString& programFolder)
{
    FPath = vz::findFileNoCase(programFolder, QStringLiteral("SLAYT"));
    FImages.clear();
    QStringList masks;
    // The masks come from the formats Qt can read on this machine, for example "*.png", so other
    // files in the folder are left out of the list.
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        masks << QStringLiteral("*.") + QString::fromLatin1(format);
    QDir folder(FPath);
    folder.setNameFilters(masks);
    folder.setFilter(QDir::Files | QDir::Readable);
    folder.setSorting(QDir::Name | QDir::IgnoreCase);
    // The masks are matched without regard to letter case, as on the shop's file system.
    for (const QString& name : folder.entryList())
        if (!FImages.contains(name))
            FImages << name;
    FIndex = 0;
}

void TozetForm::showHesap()
{
    FViews->setCurrentWidget(hesapPanel);
    // Without this the timer would go on loading pictures behind the sale view.
    pTimer->stop();
}

void TozetForm::showSlide()
{
    FViews->setCurrentWidget(slidePanel);
    pTimer->stop();
    if (!FImages.isEmpty()) {
        // Each switch to the slides begins with the first picture; with an empty list only the
        // empty slide view appears.
        FIndex = 0;
        NextPicture();
    }
}

void TozetForm::NextPicture()
{
    // Stopped first, so that the timer stays off if no picture can be loaded. The show then rests
    // until showSlide is called again.
    pTimer->stop();
    if (FImages.isEmpty())
        return;
    PicShow1->Stop();
    // A picture that cannot be read is passed over, so one bad file never ends the show.
    for (qsizetype tries = 0; tries < FImages.size(); ++tries) {
        // FIndex names the next picture and may stand one past the end. With three pictures it is
        // 3 after the last one and returns to 0 here.
        if (FIndex >= FImages.size())
            FIndex = 0;
        const QString file = FPath + QLatin1Char('/') + FImages.at(FIndex);
        // Moved on before the loading is tried, so an unreadable file is not tried again in this
        // pass.
        ++FIndex;
        if (!PicShow1->LoadPicture(file))
            continue;
        // The upper bound is exclusive, so with 10 styles the draw gives 0 to 9.
        PicShow1->SetStyle(int(QRandomGenerator::global()->bounded(qsizetype(FStyles.size()))));
        PicShow1->Execute();
        // Started only after a picture was loaded, so time lost on unreadable files does not
        // shorten its five seconds.
        pTimer->start();
        return;
    }
}

} // namespace pos
