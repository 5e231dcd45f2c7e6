/*
 * Dresses table views in named sheets of colours and fonts and keeps those sheets in an INI file.
 * LoadGridStyles fills a TGridStyleRepository and chooses a sheet; the repository then emits
 * Changed, on which views joined by FollowGridStyles run ApplyGridStyleSheet again. That function
 * wraps the view's delegate in one holding a copy of the sheet and the look the view had before,
 * so a switch of sheets starts from the same original. Windows can share one repository through
 * SetTillGridStyles, which must run before FollowTillGridStyles. Header layouts are stored
 * separately, in QSettings.
 */
#include "widgets/GridStyles.h"

#include "data/Error.h"
#include "data/IniFile.h"
#include "data/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QPainter>
#include <QPointer>
#include <QSaveFile>
#include <QSettings>
#include <QStyledItemDelegate>
#include <QTableView>

namespace vz {

namespace {

// Indexed by the value of TGridPart, so the order must match the enum, as must that of the
// captions below. The words are also the key prefixes in the style file ("Header.Color"): a
// renamed word leaves the entries of existing files unread.
const char* const kPartKeys[kGridPartCount] = { "Content", "ContentEven", "ContentOdd", "Header", "Selection" };
const char* const kPartCaptions[kGridPartCount]
    = { "İçerik", "Çift Satırlar", "Tek Satırlar", "Başlık", "Seçili Satır" };

const QString kCaptionKey = QStringLiteral("Caption");

QString colorText(const QColor& c)
{
    // An opaque colour is written as #RRGGBB, one with transparency as #AARRGGBB; half-transparent
    // red is "#80ff0000". QColor's string constructor in LoadFromFile reads both forms.
    return c.alpha() == 255 ? c.name(QColor::HexRgb) : c.name(QColor::HexArgb);
}

// A caption is one line of the file: line breaks become blanks, blanks around it go.
QString captionText(const QString& caption)
{
    QString text = caption;
    // Each break character becomes a blank of its own, so "a\r\nb" gets two blanks. A break left
    // in would end the Caption line early and turn the rest into a separate line of the file.
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.trimmed();
}

// The looks of one row's cells: the content, then the row's own; a selected row takes the selection's colours.
TGridLook rowLook(const TGridStyleSheet& sheet, int row, bool selected)
{
    TGridLook look = sheet.Look(TGridPart::Content);
    const auto over = [&look](const TGridLook& top) {
        // Values are laid over one by one: a sheet that sets just the text colour for odd rows
        // still shows Content's background and font there.
        if (top.Color.isValid())
            look.Color = top.Color;
        if (top.TextColor.isValid())
            look.TextColor = top.TextColor;
        if (top.Font)
            look.Font = top.Font;
    };
    over(sheet.Look(row % 2 == 0 ? TGridPart::ContentEven : TGridPart::ContentOdd));
    if (!selected)
        return look;
    // A selected row shows the selection's colours (the grid's own where the sheet sets none), never the
    // row's: the cashier must see which line is chosen.
    const TGridLook& selection = sheet.Look(TGridPart::Selection);
    // Assigned even when invalid, unlike the font below: an unset selection colour has to clear
    // the row's colour, so that paint leaves the palette's highlight as it is.
    look.Color = selection.Color;
    look.TextColor = selection.TextColor;
    if (selection.Font)
        look.Font = selection.Font;
    return look;
}

void setColor(QPalette& palette, QPalette::ColorRole role, const QColor& color)
{
    // An invalid colour means "not set" in a sheet, so the palette keeps what it has for that
    // role.
    if (!color.isValid())
        return;
    // The three groups get the same colour, so the grid does not change its look when its window
    // loses the focus or the view is disabled.
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        palette.setColor(group, role, color);
}

// What a view had before its first sheet, so that a later "no sheet" gives it back.
struct TOwnLook
{
    QPalette Palette;
    QFont Font;
    QPalette HeaderPalette;
    QFont HeaderFont;
    int RowHeight = 0;
};

// Paints the cells of a styled grid: the row's look goes into the cell's option and the view's own
// delegate paints with it, so the grid keeps its own drawing and editing.
class TGridStyleDelegate : public QStyledItemDelegate
{
public:
    TGridStyleDelegate(QAbstractItemDelegate* inner, QObject* parent)
        : QStyledItemDelegate(parent)
        , FInner(inner)
    {
        // The view listens to the signals of the delegate it was given, which is now this one.
        // Without passing them on, an editor run by the inner delegate could not tell the view to
        // store its value or close.
        if (FInner) {
            connect(FInner, &QAbstractItemDelegate::commitData, this, &QAbstractItemDelegate::commitData);
            connect(FInner, &QAbstractItemDelegate::closeEditor, this, &QAbstractItemDelegate::closeEditor);
            connect(FInner, &QAbstractItemDelegate::sizeHintChanged, this, &QAbstractItemDelegate::sizeHintChanged);
        }
    }

    // A copy, so painting does not depend on the repository's list. Whoever changes it must also
    // have the viewport repainted, as the view does not notice.
    TGridStyleSheet Sheet;
    // Filled once, when the view is first wrapped, and read again at each later change of sheet.
    TOwnLook Own;
    QAbstractItemDelegate* Inner() const { return FInner; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const TGridLook look = rowLook(Sheet, index.row(), selected);
        QStyleOptionViewItem styled(option);
        // The metrics go with the font: text is measured and shortened by them, and the old ones
        // would not fit the new letters.
        if (look.Font) {
            styled.font = *look.Font;
            styled.fontMetrics = QFontMetrics(*look.Font);
        }
        // A selected cell is drawn by the style with Highlight and HighlightedText, so its colours
        // travel in the palette. The background of other cells is filled here first, and the inner
        // delegate then draws its text over it.
        if (selected) {
            setColor(styled.palette, QPalette::Highlight, look.Color);
            setColor(styled.palette, QPalette::HighlightedText, look.TextColor);
        } else {
            if (look.Color.isValid())
                painter->fillRect(option.rect, look.Color);
            setColor(styled.palette, QPalette::Text, look.TextColor);
        }
        if (FInner)
            FInner->paint(painter, styled, index);
        else
            QStyledItemDelegate::paint(painter, styled, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem styled(option);
        // Asks for the look of an unselected row, so the size of a cell does not change as the
        // selection moves.
        if (const TGridLook look = rowLook(Sheet, index.row(), false); look.Font) {
            styled.font = *look.Font;
            styled.fontMetrics = QFontMetrics(*look.Font);
        }
        return FInner ? FInner->sizeHint(styled, index) : QStyledItemDelegate::sizeHint(styled, index);
    }

    // Editing goes to the inner delegate with the option unchanged; the sheet affects painting and
    // size hints, not editors. Creating, filling, reading and placing an editor must all go to the
    // same delegate, since it knows the kind of widget it made.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return FInner ? FInner->createEditor(parent, option, index)
                      : QStyledItemDelegate::createEditor(parent, option, index);
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        FInner ? FInner->setEditorData(editor, index) : QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        FInner ? FInner->setModelData(editor, model, index) : QStyledItemDelegate::setModelData(editor, model, index);
    }
    void updateEditorGeometry(
        QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        FInner ? FInner->updateEditorGeometry(editor, option, index)
               : QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    }
    bool editorEvent(
        QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index) override
    {
        return FInner ? FInner->editorEvent(event, model, option, index)
                      : QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    // Not owned. The pointer turns null if the inner delegate is destroyed first, and the methods
    // above then fall back to QStyledItemDelegate.
    QPointer<QAbstractItemDelegate> FInner;
};

} // namespace

QString GridPartKey(TGridPart part)
{
    return QLatin1String(kPartKeys[static_cast<int>(part)]);
}

QString GridPartCaption(TGridPart part)
{
    return QString::fromUtf8(kPartCaptions[static_cast<int>(part)]);
}

bool TGridLook::operator==(const TGridLook& other) const
{
    return Color == other.Color && TextColor == other.TextColor && Font == other.Font;
}

TGridStyleRepository::TGridStyleRepository(QObject* parent)
    : QObject(parent)
{
    // Puts the plain sheet at index 0, which the rest relies on: SaveToFile starts at 1 and
    // LoadGridStyles takes a count above 1 as "there are others". FInUse stays -1, so grids keep
    // their own look until a sheet is chosen.
    TGridStyleSheet own;
    own.Caption = QStringLiteral("Standart");
    FSheets.append(own);
}

void TGridStyleRepository::SetSheet(int index, const TGridStyleSheet& sheet)
{
    // The index must exist, from 0 to Count() - 1; it is not checked here. Grids hold copies, so
    // the new looks reach them through Changed.
    FSheets[index] = sheet;
    if (index == FInUse)
        emit Changed();
}

int TGridStyleRepository::Add(const TGridStyleSheet& sheet)
{
    FSheets.append(sheet);
    return FSheets.size() - 1;
}

int TGridStyleRepository::Find(const QString& caption) const
{
    // With equal captions the first one wins. The plain sheet at index 0 is searched too, so its
    // caption can be chosen by name like the others.
    for (int i = 0; i < FSheets.size(); ++i)
        if (FSheets.at(i).Caption.compare(caption, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TGridStyleRepository::FreeCaption(const QString& wanted, int self, const QString& fallback) const
{
    QString base = captionText(wanted);
    if (base.isEmpty())
        base = fallback;
    // The sheet's own caption does not count as taken, so saving a sheet under its unchanged name
    // adds no number.
    const auto taken = [this, self](const QString& caption) {
        const int found = Find(caption);
        return found >= 0 && found != self;
    };
    QString caption = base;
    // Counting starts at 2 and the number is put after the base, not after the last try: with
    // "Mavi" and "Mavi 2" present, a new "Mavi" becomes "Mavi 3".
    for (int n = 2; taken(caption); ++n)
        caption = QStringLiteral("%1 %2").arg(base).arg(n);
    return caption;
}

const TGridStyleSheet* TGridStyleRepository::SheetInUse() const
{
    // The pointer leads into FSheets and may dangle once a sheet is added, so use it at once and
    // do not store it.
    return FInUse >= 0 && FInUse < FSheets.size() ? &FSheets.at(FInUse) : nullptr;
}

void TGridStyleRepository::SetInUse(int index)
{
    // An index outside the list becomes -1, which gives the grids their own look back. Changed is
    // emitted even when the index stays the same.
    FInUse = index >= 0 && index < FSheets.size() ? index : -1;
    emit Changed();
}

int TGridStyleRepository::LoadFromFile(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return 0;
    const IniFile ini(path);
    int added = 0;
    for (const QString& section : ini.sections()) {
        // A sheet's section is the one that names it; the windows' own sections hold the chosen names.
        if (!ini.valueExists(section, kCaptionKey))
            continue;
        TGridStyleSheet sheet;
        sheet.Caption = ini.readString(section, kCaptionKey, QString());
        for (int p = 0; p < kGridPartCount; ++p) {
            const QString key = QLatin1String(kPartKeys[p]) + QLatin1Char('.');
            TGridLook& look = sheet.Looks[p];
            // With no such key the default is an empty string, from which QColor makes an invalid
            // colour, the mark for "not set". Text that is no colour ends the same way.
            look.Color = QColor(ini.readString(section, key + QStringLiteral("Color"), QString()));
            look.TextColor = QColor(ini.readString(section, key + QStringLiteral("TextColor"), QString()));
            const QString font = ini.readString(section, key + QStringLiteral("Font"), QString());
            QFont f;
            // The font is set only after fromString accepts the text; otherwise the default-built
            // QFont would count as the sheet's choice and override the grid's own.
            if (!font.isEmpty() && f.fromString(font))
                look.Font = f;
        }
        // Appending leaves the existing indices and FInUse valid. Loading the same file twice adds
        // its sheets twice, and no Changed is emitted here.
        FSheets.append(sheet);
        ++added;
    }
    return added;
}

void TGridStyleRepository::SaveToFile(const QString& path, const QString& section) const
{
    // The full text is built before the disk is touched. It replaces the whole file, so anything
    // else the file held is not carried over.
    QString text;
    for (int i = 1; i < FSheets.size(); ++i) {
        const TGridStyleSheet& sheet = FSheets.at(i);
        text += QStringLiteral("[StyleSheet%1]\n").arg(i);
        text += kCaptionKey + QLatin1Char('=') + captionText(sheet.Caption) + QLatin1Char('\n');
        for (int p = 0; p < kGridPartCount; ++p) {
            const QString key = QLatin1String(kPartKeys[p]) + QLatin1Char('.');
            const TGridLook& look = sheet.Looks[p];
            // Unset values get no line at all, so that loading finds them unset again.
            if (look.Color.isValid())
                text += key + QStringLiteral("Color=") + colorText(look.Color) + QLatin1Char('\n');
            if (look.TextColor.isValid())
                text += key + QStringLiteral("TextColor=") + colorText(look.TextColor) + QLatin1Char('\n');
            if (look.Font)
                text += key + QStringLiteral("Font=") + look.Font->toString() + QLatin1Char('\n');
        }
        text += QLatin1Char('\n');
    }
    // With nothing in use the name is written empty, and LoadGridStyles then puts nothing to use.
    // This section has no Caption key, which keeps LoadFromFile from taking it for a sheet.
    const TGridStyleSheet* inUse = SheetInUse();
    text += QLatin1Char('[') + section + QStringLiteral("]\n");
    text += QStringLiteral("StyleNames=") + (inUse ? captionText(inUse->Caption) : QString()) + QLatin1Char('\n');

    // Throws, so no step after a failed one runs. Leaving before commit makes QSaveFile drop its
    // temporary file, and the previous style file stays as it was.
    const auto fail = [&path](const QString& reason) {
        throw Error(QStringLiteral("Grid stil dosyası yazılamadı:\r\n%1\r\n%2\r\n\r\nKlasörün yazılabilir olduğunu "
                                   "ve diskte yer olduğunu kontrol edin.")
                        .arg(QDir::toNativeSeparators(path), reason));
    };
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        fail(QStringLiteral("Klasör oluşturulamadı."));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(file.errorString());
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size())
        fail(file.errorString());
    // Commit puts the finished file in place; errors that show up late, such as on the final
    // flush, are reported here.
    if (!file.commit())
        fail(file.errorString());
}

QString GridStyleFile(const QString& programFolder)
{
    return findFileNoCase(programFolder, QStringLiteral("Styles\\Style.Ini"));
}

int LoadGridStyles(TGridStyleRepository& repository, const QString& path, const QString& section)
{
    if (!QFileInfo(path).isFile())
        return repository.InUse();
    repository.LoadFromFile(path);
    const QString name = IniFile(path).readString(section, QStringLiteral("styleNames"), QString());
    if (name.isEmpty())
        return repository.InUse();
    // The search covers the sheets held before the load as well. If "Gri" is stored but just the
    // plain sheet and "Mavi" exist, index 1, "Mavi", is used; with the plain sheet alone the index
    // stays -1 and the current choice is kept.
    int index = repository.Find(name);
    if (index < 0 && repository.Count() > 1)
        index = 1;
    if (index >= 0)
        repository.SetInUse(index);
    return repository.InUse();
}

void ApplyGridStyleSheet(QTableView* view, const TGridStyleSheet* sheet)
{
    // The delegate's type is the mark that a view is already styled; no separate list of views is
    // kept.
    auto* styled = dynamic_cast<TGridStyleDelegate*>(view->itemDelegate());
    QHeaderView* header = view->horizontalHeader();
    if (!sheet) {
        if (!styled)
            return;
        // Undo in order: the original delegate goes back first, so the view no longer uses the
        // wrapper when it is deleted. deleteLater leaves it alive for calls still running in it.
        const TOwnLook own = styled->Own;
        view->setItemDelegate(styled->Inner());
        styled->deleteLater();
        view->setPalette(own.Palette);
        view->setFont(own.Font);
        header->setPalette(own.HeaderPalette);
        header->setFont(own.HeaderFont);
        view->verticalHeader()->setDefaultSectionSize(own.RowHeight);
        view->viewport()->update();
        return;
    }
    if (!styled) {
        // Only the first sheet wraps the view and records its look. Recording again at a later
        // change would take the previous sheet's colours for the view's own.
        styled = new TGridStyleDelegate(view->itemDelegate(), view);
        styled->Own = { view->palette(), view->font(), header->palette(), header->font(),
            view->verticalHeader()->defaultSectionSize() };
        view->setItemDelegate(styled);
    }
    const TOwnLook& own = styled->Own;
    styled->Sheet = *sheet;

    // The area under the last row and the texts the view draws itself.
    const TGridLook& content = sheet->Look(TGridPart::Content);
    // Starts from the recorded palette, not the current one: a colour the new sheet leaves unset
    // goes back to the view's own and does not linger from the sheet before.
    QPalette palette = own.Palette;
    setColor(palette, QPalette::Base, content.Color);
    setColor(palette, QPalette::Text, content.TextColor);
    view->setPalette(palette);
    // This font also sets the row height below: with a text height of 20, a row of 24 grows to 32,
    // while one of 40 stays at 40.
    const QFont font = content.Font.value_or(own.Font);
    view->setFont(font);
    // Rows grow with a bigger font; a grid with tall rows of its own keeps them.
    view->verticalHeader()->setDefaultSectionSize(qMax(own.RowHeight, QFontMetrics(font).height() + 12));

    const TGridLook& head = sheet->Look(TGridPart::Header);
    QPalette headerPalette = own.HeaderPalette;
    // Both pairs of roles are set, background and text, because styles differ in which of them
    // they draw a header with.
    setColor(headerPalette, QPalette::Button, head.Color);
    setColor(headerPalette, QPalette::Window, head.Color);
    setColor(headerPalette, QPalette::ButtonText, head.TextColor);
    setColor(headerPalette, QPalette::WindowText, head.TextColor);
    header->setPalette(headerPalette);
    header->setFont(head.Font.value_or(own.HeaderFont));
    view->viewport()->update();
}

void FollowGridStyles(QTableView* view, TGridStyleRepository* repository)
{
    // Applies the present sheet at once, then follows changes. With the view as context object the
    // connection ends when the view or the repository is destroyed, so the captured pointers stay
    // valid. Each call adds another connection; one per view is enough.
    ApplyGridStyleSheet(view, repository->SheetInUse());
    QObject::connect(repository, &TGridStyleRepository::Changed, view,
        [view, repository] { ApplyGridStyleSheet(view, repository->SheetInUse()); });
}

namespace {

QPointer<TGridStyleRepository>& tillStyles()
{
    // A QPointer turns null by itself when the repository is destroyed, so TillGridStyles then
    // answers nullptr without anyone resetting it.
    static QPointer<TGridStyleRepository> styles;
    return styles;
}

} // namespace

void SetTillGridStyles(TGridStyleRepository* repository)
{
    tillStyles() = repository;
}

TGridStyleRepository* TillGridStyles()
{
    return tillStyles();
}

void FollowTillGridStyles(QTableView* view)
{
    // Looked up once, at the call: a view that comes here before a repository is set is not joined
    // to it later.
    if (TGridStyleRepository* styles = tillStyles())
        FollowGridStyles(view, styles);
}

void SaveGridLayout(const QHeaderView* header, const QString& group)
{
    QSettings layout(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("VESKORA"), QStringLiteral("TERVO"));
    // Clears whatever the group held, so that no entry other than the new header state remains in
    // it.
    layout.remove(group);
    layout.setValue(group + QStringLiteral("/header"), header->saveState());
    // Writes to disk now, so another QSettings object or process can read the layout straight
    // away.
    layout.sync();
}

bool RestoreGridLayout(QHeaderView* header, const QString& group)
{
    QSettings layout(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("VESKORA"), QStringLiteral("TERVO"));
    const QByteArray state = layout.value(group + QStringLiteral("/header")).toByteArray();
    // False both when nothing was saved and when the header rejects the state, so the caller can
    // set its default columns.
    return !state.isEmpty() && header->restoreState(state);
}

} // namespace vz
