/*
 * Keeps a table of Turkish texts looked up by control and English default, and shows the no-data
 * text on an item view without rows. The texts are compile-time rows; Register copies them into
 * one shared hash, and Text reads that hash, filling it first when it is empty, so callers need
 * not register beforehand. ShowNoDataText puts a label inside the view's viewport; the label takes
 * its text from the same lookup and follows the model's row signals and the viewport's size.
 */
#include "widgets/ControlTexts.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHash>
#include <QLabel>

namespace vz {

namespace {

// One text with the control and the English default that find it. Keys match exactly, so "(MEMO)"
// and "(memo)" need a row each, and a doubled ampersand in a key is part of the key.
struct Row
{
    const char* control;
    const char* key;
    const char* text;
};

// In registration order: a later row for the same control and key wins.
const Row kRows[] = {
    { "general", "Built-In Look && Feel Styles", "Dahili Görünüm ve Stiller" },
    { "general", "Please wait...", "Lütfen Bekleyin..." },
    { "summary", "SUM", "TPL" },
    { "summary", "MIN", "MİN" },
    { "summary", "MAX", "MAX" },
    { "summary", "COUNT", "SYÇ" },
    { "summary", "AVG", "AVR" },
    { "filter", "True", "Evet" },
    { "filter", "False", "Hayır" },
    { "filter", "And", "VE" },
    { "filter", "Or", "VEYA" },
    { "filter", "Not And", "VE DEĞİL" },
    { "filter", "Not Or", "VEYA DEĞİL" },
    { "filter", "Filter", "Filtre" },
    { "filter", "Equals", "eşittir" },
    { "filter", "Does not equal", "eşit değildir" },
    { "filter", "Is less than", "küçüktür" },
    { "filter", "Is greater than", "büyüktür" },
    { "filter", "Is like", "içerir" },
    { "filter", "Is blank", "boştur" },
    { "filter", "Is not blank", "boş değildir" },
    { "filter", "Begins with", "başlayacak" },
    { "filter", "Ends with", "bitecek" },
    { "filter", "Contains", "içerecek" },
    { "filter", "Does not contain", "içermeyecek" },
    { "filter", "(All)", "(Hepsi)" },
    { "filter", "(Custom...)", "(Özel...)" },
    { "filter", "(Blanks)", "(Boş Olanlar)" },
    { "filter", "(NonBlanks)", "(Boş Olmayanlar)" },
    { "filter", "Custom Filter", "Özel Filtre" },
    { "filter", "Use", "" },
    { "filter", "Show rows where:", "Bu Alan İçin Filtre Yapılıyor:" },
    { "filter", "OK", "Tamam" },
    { "filter", "Cancel", "İptal" },
    { "grid", "Delete record?", "Kayıt Silinsin mi?" },
    { "grid", "Delete all selected records?", "Seçili tüm kayıtlar silinsin mi?" },
    { "grid", "<No data to display>", "<Gösterilecek bilgi yok>" },
    { "findpanel", "Clear", "Temizle" },
    { "findpanel", "Find", "Bul" },
    { "findpanel", "Enter text to search...", "Aranacak Kelimeyi Girin" },
    { "grid", "Click here to define a filter", "Filtrelemek için burayı tıklayın" },
    { "grid", "Click here to add a new row", "Yeni Satır Eklemek için burayı tıklayın" },
    { "grid", "<Filter is Empty>", "<Filtre Boş>" },
    { "grid", "Customization", "Özelleştirme" },
    { "grid", "Columns", "Kolonlar" },
    { "grid", "Drag a column header here to group by that column",
        "Bir kolona göre gruplamak için, gruplamak istediğiniz kolonu buraya sürükleyin" },
    { "filter", "Yesterday", "Dün" },
    { "filter", "Today", "Bugün" },
    { "filter", "Tomorrow", "Yarın" },
    { "chart", "Default", "Geçerli" },
    { "general", "Drop Filter Fields Here", "iltrelenecek alanı buraya sürükleyip bırakın" },
    { "general", "Confirm", "Danışma" },
    { "navigator", "First", "ilk" },
    { "navigator", "Prior", "Önceki" },
    { "navigator", "Next", "SOnraki" },
    { "navigator", "Last", "Son" },
    { "navigator", "Insert", "Ekle" },
    { "navigator", "Delete", "Sil" },
    { "navigator", "Edit", "Düzenle" },
    { "navigator", "Post", "Gönder" },
    { "navigator", "Cancel", "İptal" },
    { "navigator", "Refresh", "Yenile" },
    { "colors", "Navy", "Askeri Mor" },
    { "editor", "Invalid input value. Use escape key to abandon changes",
        "Geçersiz değer. Eski değerler için ESC' ye basın" },
    { "editor", "True", "Doğru" },
    { "editor", "False", "Yanlış" },
    { "editor", "(MEMO)", "(UZUN YAZI)" },
    { "editor", "(memo)", "(uzun yazı)" },
    { "editor", "(PICTURE)", "(RESİM)" },
    { "editor", "(picture)", "(resim)" },
    { "dateedit", "Clear", "Temizle" },
    { "dateedit", "Now", "Şimdiki Zaman" },
    { "dateedit", "OK", "Tamam" },
    { "dateedit", "Today", "Bugün" },
    { "dateedit", "Invalid Date", "Geçersiz Tarih" },
    { "editor", "Error", "Hata" },
    { "navigator", "Cancel edit", "Cancel edit" },
    { "columnmenu", "Sort Ascending", "A-Z Sıralaması" },
    { "columnmenu", "Sort Descending", "Z-A Sıralaması" },
    { "columnmenu", "Group By This Field", "Bu alana göre grupla" },
    { "columnmenu", "Group By Box", "Gruplama kutusu" },
    { "footermenu", "None", "Hiçbiri" },
    { "footermenu", "Sum", "Toplam" },
    { "footermenu", "Min", "Minimum" },
    { "footermenu", "Max", "Maximum" },
    { "footermenu", "Count", "Sayaç" },
    { "footermenu", "Average", "Averaj" },
};

// The one hash behind Register, Text and Count. Being a function-local static, it is built on
// first use, so even a lookup during static initialisation finds it constructed.
QHash<QString, QString>& table()
{
    static QHash<QString, QString> t;
    return t;
}

// Joins both parts with the character 0x1F, so that "True" under "filter" and "True" under
// "editor" are separate entries and a control name cannot run into its key. Register and Text must
// both build keys here, or lookups miss.
QString keyOf(const char* control, const QString& key)
{
    return QLatin1String(control) + QLatin1Char('\x1f') + key;
}

// The no-data text as a label on the view's empty area, shown while the model has no rows.
class NoDataLabel : public QLabel
{
public:
    explicit NoDataLabel(QAbstractItemView* view)
        : QLabel(ControlText::Text("grid", QStringLiteral("<No data to display>")), view->viewport())
        , FView(view)
    {
        setObjectName(QStringLiteral("noDataText"));
        setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // Mouse events go to the viewport underneath, so the label does not block clicks on the
        // view.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The label is in no layout; watching the viewport is what lets it follow a resize.
        view->viewport()->installEventFilter(this);
        refresh();
    }
    // Asks the view for its model on each run and counts top-level rows; a view without a model
    // counts as empty. The label starts 12 pixels down: in a viewport of 300 by 200 it gets top 12
    // and height 188.
    void refresh()
    {
        QAbstractItemModel* model = FView->model();
        setVisible(!model || model->rowCount() == 0);
        setGeometry(FView->viewport()->rect().adjusted(0, 12, 0, 0));
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            refresh();
        // False passes the event on, so the viewport still handles its own resize.
        return false;
    }

private:
    QAbstractItemView* FView;
};

} // namespace

namespace ControlText {

void Register()
{
    QHash<QString, QString>& t = table();
    t.clear();
    // The literals hold Turkish letters in UTF-8, hence fromUtf8; insert overwrites an equal key,
    // which is what makes the later row win.
    for (const Row& r : kRows)
        t.insert(keyOf(r.control, QString::fromUtf8(r.key)), QString::fromUtf8(r.text));
}

QString Text(const char* control, const QString& key)
{
    if (table().isEmpty())
        Register();
    const auto it = table().constFind(keyOf(control, key));
    // A missing entry falls back to the English key, so an untranslated text still shows something
    // readable.
    return it == table().constEnd() ? key : *it;
}

// Counts distinct control and key pairs. Unlike Text it does not fill the table, so it answers 0
// until something has registered it.
int Count()
{
    return table().size();
}

} // namespace ControlText

// Call it once per view, after the model is set: the signals are connected to the model the view
// has now, and each call adds another label. The label is a child of the viewport, which deletes
// it.
void ShowNoDataText(QAbstractItemView* view)
{
    auto* label = new NoDataLabel(view);
    if (QAbstractItemModel* model = view->model()) {
        auto refresh = [label] { label->refresh(); };
        // These signals come after the model has changed, so refresh reads the new row count. With
        // the label as context, the connections end when it is destroyed.
        QObject::connect(model, &QAbstractItemModel::modelReset, label, refresh);
        QObject::connect(model, &QAbstractItemModel::rowsInserted, label, refresh);
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, label, refresh);
    }
}

} // namespace vz
