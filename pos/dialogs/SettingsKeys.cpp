/*
 * Holds the table behind the settings window, with the code that checks typed values and reads or
 * writes grouped settings. buildKeys makes a row per setting; SettingsWindowKeys keeps the table
 * for the whole run, and FindSettingsKey hands out pointers into it. Command buttons are not in
 * that table: a button is addressed by its position in CommandButtonEntries and has a section of
 * its own. Its hot key passes through TextToShortCut and ShortCutToText, which turn stored text
 * into a key sequence and back. ReadRemoteServer and ApplyRemoteServer carry connection values
 * from the settings into a data module.
 */
#include "pos/dialogs/SettingsKeys.h"

#include "data/Settings.h"
#include "data/UniversalDataMod.h"

#include <algorithm>
#include <limits>

namespace vz {

namespace {

// The remote back office's SQL Server password when [REMOTESERVER] PASSWORD is missing or empty; the
// only place it is written down.
QString builtInRemotePassword()
{
    return QStringLiteral("VESKORA1433");
}

// The page titles tie a key to its page: the rows of buildKeys and the list in SettingsPages use
// the same constants, so a title is changed here alone. Tables built from them are made on first
// use; a call from another source file's static initialiser could come before these strings are
// constructed.
const QString pGenel = QStringLiteral("Genel / Database");
const QString pYetki = QStringLiteral("Yetkiler");
const QString pPanel = QStringLiteral("Panel / Düğmeler");
const QString pKisa = QStringLiteral("Kısa Yollar");
const QString pYazdir = QStringLiteral("Yazdırma Ayarları");
const QString pHizli = QStringLiteral("Hızlı Erişim");
const QString pRapor = QStringLiteral("Raporlar");
const QString pCekmece = QStringLiteral("Para Çekmecesi");
const QString pDiger = QStringLiteral("Diğer Ayarlar");
const QString pGosterge = QStringLiteral("Müşteri Göstergesi");
const QString pUrunler = QStringLiteral(" Ürünler Listesi ");
const QString pUzak = QStringLiteral("Uzak Sunucu");

// Empty parts are kept, so a trailing bar adds an empty last entry: "Standard|Olivetti P990|"
// gives three. The text is read as UTF-8 because the entries hold Turkish letters.
QStringList words(const char* joined)
{
    return QString::fromUtf8(joined).split(QLatin1Char('|'));
}

// Lists the settings page by page. Adding a setting means adding a row here; its default is
// written as text whatever its kind, so a flag has "0" or "1" and a number has its digits.
QVector<TSettingsKey> buildKeys()
{
    using K = TKeyKind;
    // The two lists do not line up: position 1 is "Alt Grup" here but "Özel Kod 1" in cariFields,
    // which has no sub-group. A position taken from one must not be looked up in the other.
    const QStringList fields = words("Grup Adı|Alt Grup|Özel Kod 1|Özel Kod 2|Öel Kod 3|Özel Kod 4|Özel Kod 5");
    const QStringList cariFields = words("Grup Adı|Özel Kod 1|Özel Kod 2|Öel Kod 3|Özel Kod 4|Özel Kod 5");
    // Rows of kind Name have an entry's own text as default, "Auric" in this list and "Classic" in
    // digitStyles, so renaming such an entry means changing the default too.
    const QStringList styles = words(
        "Amakrits|AmethystKamri|AquaGraphite|AquaLightSlate|Auric|Carbon|CharcoalDarkSlate|CobaltXEMedia|CyanDusk|"
        "CyanNight|EmeraldLightSlate|Glossy|Glow|GoldenGraphite|IcebergClassico|LavenderClassico|Light|Luna|"
        "MetropolisUIBlack|MetropolisUIBlue|MetropolisUIDark|MetropolisUIGreen|Obsidian|OnyxBlue|RubyGraphite|"
        "SapphireKamri|Silver|Sky|SlateClassico|SmokeyQuartzKamri|TabletDark|TabletLight|TurquoiseGray|Windows10|"
        "Windows10Blue|Windows10Dark");
    const QStringList digitStyles = words("AfrikaSunSet|Classic|CleanWhite|Clever|Cosmic|DarkNight|DeepFire|Disco|Eco|"
                                          "Future|IceColdZone|iStyle|Mechanical|Military|Red|Retro|SilverBlur|"
                                          "ShiningDark|Smart|SportCar|YellowSubmarine|White");
    // Section and page are independent of each other: the first page mixes keys of DATABASE,
    // TERVOGENEL and GENEL, while TERVOGENEL keys are spread over several pages.
    const QString db = QStringLiteral("DATABASE");
    const QString tg = QStringLiteral("TERVOGENEL");
    const QString ty = QStringLiteral("TERVOYETKILER");
    const QString uc = QStringLiteral("USERCOMMANDS");
    const QString pc = QStringLiteral("PARACEKMECESI");
    const QString mg = QStringLiteral("MUSTERIGISTERHGE");
    const QString rs = QStringLiteral("REMOTESERVER");
    // The last two arguments are optional. A row with a lookup but no entries passes {} to reach
    // the lookup, as DEPO does.
    auto key = [](const QString& page, const QString& section, const char* name, K kind, const char* def,
                   const char* caption, const QStringList& entries = {}, TLookup lookup = TLookup::None) {
        // Key names are plain ASCII, so Latin-1 is enough for them; defaults and captions are
        // decoded as UTF-8.
        return TSettingsKey { page, section, QString::fromLatin1(name), kind, QString::fromUtf8(def),
            QString::fromUtf8(caption), entries, lookup };
    };
    // Some captions continue the row before them: " = " belongs to the field chosen just above it,
    // and RISKSATIS finishes the sentence begun by RISKGUN, so such rows should stay together.
    // Index defaults are numbers and do not follow an entry that moves, so reordering an entry
    // list needs a new default as well. GRUPLBPOZ, for example, has "3" beside a list of four.
    return {
        key(pGenel, db, "SERVER", K::Text, "", "Server"),
        key(pGenel, db, "USER", K::Text, "", "Kullanıcı Adı"),
        key(pGenel, db, "PASSWORD", K::Password, "", "Şifre"),
        key(pGenel, db, "DATABASE", K::Text, "", "Veri Tabanı Adı"),
        key(pGenel, db, "FIRMAADI", K::Text, "", "Firma Adı"),
        key(pGenel, db, "DONEMADI", K::Text, "", "Dönem"),
        key(pGenel, tg, "FILTRE", K::Index, "0", "Listelenecek Ürünler", fields),
        key(pGenel, tg, "FILTREDEGER", K::Text, "TERVO", " = "),
        key(pGenel, tg, "GRUP", K::Index, "1", "Gruplama", fields),
        key(pGenel, tg, "ALTGRUP", K::Index, "2", "Alt Grup", fields),
        key(pGenel, tg, "FIYATGRUBU", K::IndexPlus1, "1", "Fiyat Grubu",
            words("1. Satış Fiyatı|2. Satış Fiyatı|3. Satış Fiyatı|4. Satış Fiyatı")),
        key(pGenel, QStringLiteral("GENEL"), "STYLE", K::Name, "Auric", "Renk Düzeni", styles),

        key(pYetki, tg, "DEPO", K::Id, "1", "İşlem Deposu", {}, TLookup::Depo),
        key(pYetki, tg, "PERSONEL", K::Id, "1", "İşlem Yapan Personel", {}, TLookup::Personel),
        key(pYetki, tg, "BANKA", K::Id, "1", "İşlem Bankası", {}, TLookup::Banka),
        key(pYetki, tg, "KASA", K::Id, "1", "İşlem Kasası", {}, TLookup::Kasa),
        key(pYetki, tg, "CARIFILTREFIELD", K::Index, "0", "Listelenecek Cariler", cariFields),
        key(pYetki, tg, "CARIFILTRE", K::Text, "TERVO", " = "),
        key(pYetki, tg, "TUMCARILER", K::Flag, "1", "Tüm Cariler"),
        key(pYetki, tg, "PESINCARI", K::Id, "-1", "Peşin Carisi", {}, TLookup::Cari),
        key(pYetki, ty, "FIYATDEGISTIR", K::Flag, "1", "Fiyat Değiştirebilir"),
        key(pYetki, ty, "EKSISATIS", K::Flag, "1", "Eksi Satış Yapabilir"),
        key(pYetki, ty, "SATIRSIL", K::Flag, "1", "Satır Silebilir"),
        key(pYetki, ty, "INDIRIM", K::Flag, "1", "İndirim Yapabilir"),
        key(pYetki, ty, "SATIRDUZELT", K::Flag, "1", "Satır Düzeltebilir"),
        key(pYetki, ty, "OTOTARTIM", K::Flag, "0", "Teraziden Otomatik Tartım Yap"),
        key(pYetki, ty, "CARIYESATIS", K::Flag, "1", "Cari Karta (Veresiye) Satış Yapabilir"),
        key(pYetki, ty, "RISKGUN", K::Number, "30", "Bakiye varsa ve … gündür ödeme yapmamışsa "),
        key(pYetki, ty, "RISKSATIS", K::Flag, "0", "Satış Yapma"),
        key(pYetki, ty, "RISKLIMITI", K::Flag, "1", "Risk Limiti Kontrolu Yap"),
        key(pYetki, ty, "CARIIRSALIYE", K::Flag, "0", "Cari Karta Satışlarda İRSALİYE Kes"),

        key(pPanel, QStringLiteral("GRIDPANEL"), "ALIGN", K::Index, "1", "Yönü", words("Solda|Sağda")),
        key(pPanel, QStringLiteral("GRIDPANEL"), "WIDTH", K::Integer, "120", "Satış Bilgileri Genişliği"),
        key(pPanel, QStringLiteral("TERVOBUTTON"), "GRUPHEIGHT", K::Integer, "64",
            "Grup / Alt Grup Düğmesi Yüksekliği"),
        key(pPanel, QStringLiteral("TERVOBUTTON"), "GRUPWIDTH", K::Integer, "150", "Genişliği"),
        key(pPanel, QStringLiteral("TERVOBUTTON"), "HEIGHT", K::Integer, "64", "Ürün Düğmesi Yüksekliği"),
        key(pPanel, QStringLiteral("TERVOBUTTON"), "WIDTH", K::Integer, "150", "Genişliği"),
        key(pPanel, tg, "MENUPANELHEIGHT", K::Integer, "200", "İşlemler Menüsü Yüksekliği"),
        key(pPanel, tg, "MENUPANELKLAVYEWIDTH", K::Integer, "200", "Klavye G."),

        key(pKisa, uc, "FAALIYETRAPORU", K::Shortcut, "", "Faaliyet Raporu"),
        key(pKisa, uc, "HESAPEKSTRESI", K::Shortcut, "", "Hesap Ekstresi"),
        key(pKisa, uc, "YAZDIREKLE", K::Shortcut, "", "Ekle"),
        key(pKisa, uc, "YAZDIRSEC", K::Shortcut, "", "Seç"),
        key(pKisa, uc, "YAZDIRIPTAL", K::Shortcut, "", "İptal"),

        key(pYazdir, tg, "YAZICI", K::Index, "0", "Yazıcı / Yazar Kasa",
            words("Standart Windows Yazıcı|HUGIN FP202 Y.N.Ö.K.C.|COM Port Yazıcı|INPOS Y.N.Ö.K.C.")),
        key(pYazdir, QStringLiteral("TERVO"), "FATURADIZAYN", K::Path, "", "Fatura Yazdırılacak Belge"),
        key(pYazdir, QStringLiteral("TERVO"), "FATURAYAZICI", K::Printer, "", "Fatura Yazıcı"),
        key(pYazdir, QStringLiteral("TERVO"), "ODEMEDIZAYN", K::Path, "", "Tahsilat Yazdırılacak Belge"),
        key(pYazdir, QStringLiteral("TERVO"), "TAHSILATYAZICI", K::Printer, "", "Tahsilat Yazıcı"),

        key(pCekmece, pc, "OPEN", K::Flag, "0", "İşlemlerden Sonra Para Çekmecesini Aç"),
        key(pCekmece, pc, "PORT", K::Text, "COM4", "Port"),
        key(pCekmece, pc, "BAUDRATE", K::Number, "9600", "Baud Rate"),
        key(pCekmece, pc, "DATABIT", K::Number, "8", "Data Bit"),
        key(pCekmece, pc, "STOPBIT", K::Number, "1", "Stop Bit"),
        key(pCekmece, pc, "KOMUT", K::Text, "27 7", "Komut"),
        key(pCekmece, pc, "BATFILE", K::Flag, "0", "BAT Dosyasını Kullan"),
        key(pCekmece, pc, "BATFILENAME", K::Path, "", "BAT Dosyası"),

        key(pDiger, ty, "VIRTUALKEYBOARD", K::Flag, "1", "Sanal Klavye Görünür"),
        key(pDiger, ty, "FAVORIMENU", K::Flag, "1", "Hızlı Menü Gözükür"),
        key(pDiger, ty, "SATIRBIRLESTIR", K::Flag, "1", "Satır Birleştir"),
        key(pDiger, ty, "DIGITSTYLE", K::Name, "Classic", "Tutarlar İçin Renk Düzeni", digitStyles),
        key(pDiger, ty, "ISLEMEKSTRE", K::Flag, "0", "İşlemlerden Sonra Hesap Ekstresi Göster"),
        key(pDiger, ty, "FIYATGRUBUDEGISTIR", K::Flag, "0", "Pratik Fiyat Grubu Değiştirebilir"),
        key(pDiger, ty, "FATURADIZAYNSOR", K::Flag, "0", "Fatura/Fiş Farklı Dizaynlarda Yazdırabilir"),
        key(pDiger, ty, "PRINTPREVIEW", K::Flag, "0", "Yazdırmadan Önce Önizleme"),
        key(pDiger, ty, "FIYATGORALISFIYATI", K::Flag, "0", "Fiyat Gör'de Alış Fiyatını Göster"),
        key(pDiger, ty, "FIYATGORFIYATDEGISTIR", K::Flag, "0", "Fiyat Gör'deSatlış Fiyatını Değiştir"),
        key(pDiger, ty, "URUNDUGMESI", K::Flag, "1", "Pratik Giriş İçin Düğmeleri Göster"),
        key(pDiger, ty, "HATASESCAL", K::Flag, "0", "Hatalı Barkodda Ses Dosyası Çal"),
        key(pDiger, ty, "HATASESDOSYASI", K::Path, "", ""),
        key(pDiger, ty, "SUBEKULLAN", K::Flag, "0", "Şube Bilgilerini Kullan"),
        key(pDiger, ty, "URUNGRUPLAMA", K::Flag, "0", "Ürün Listelemede Sadece Grup Adını Kullan"),
        key(pDiger, ty, "BUTTONGRUP2", K::Flag, "0", "2. Buton Düğme Grubunu Kullan"),
        key(pDiger, ty, "SHOWLOGINONEXIT", K::Flag, "0", "Çıkışta 'KULLANICI GİRİŞİ' Ekranını Aç"),
        key(pDiger, ty, "SHOWPLUSMINUS", K::Flag, "1", "+ ve - Tuşlarını Ürünler Listesinde Göster"),
        key(pDiger, ty, "MUSTERISECEKSTRE", K::Flag, "1", "Müşteri Seçiminde Ekstre Göster"),
        key(pDiger, ty, "CARIKARTASATIS", K::Flag, "0", "Sadece Cari Karta Satış Yap"),
        key(pDiger, ty, "BARKODSUZSTOKLAR", K::Flag, "0", "Sadece Barkodsuz Ürün Listele"),
        key(pDiger, ty, "STOKKARTINDIRIM", K::Flag, "0", "Stok Kartındaki İndirimi Kullan"),
        key(pDiger, ty, "VISAFIYATDEGISTIR", K::Flag, "0", "VISA Tahsilatta Fiyat Değiştir"),
        key(pDiger, ty, "VISAFIYATGRUBU", K::IndexPlus1, "1", "Fiyat Grubu",
            words("1. Fiyat|2. Fİyat|3. Fiyat|4. Fİyat")),
        key(pDiger, ty, "TERAZIEKRANI", K::Flag, "0", "Terazi Elkranı Aç"),
        key(pDiger, ty, "ODEMERAPORSEC", K::Flag, "1", "Nakit/VISA Ödemede Rapor Seç"),
        key(pDiger, ty, "ODEMERAPORYAZDIR", K::Flag, "1", "Nakit/VISA Ödemede Yazdır"),
        key(pDiger, ty, "GRUPLBPOZ", K::Index, "3", "Grup/Alt Grup Pozisyonu", words("Solda|Sağda|Altta|Üstte")),
        key(pDiger, uc, "STOPSOUND", K::Shortcut, "", "Ses Kapat"),

        key(pGosterge, mg, "AKTIF", K::OneZero, "0", "Müşteri Göstergesini Kullan"),
        key(pGosterge, mg, "TIP", K::Index, "0", "Gösterge Tipi", words("Standard|Olivetti P990|")),
        key(pGosterge, mg, "PORT", K::Text, "COM1", "Port"),
        key(pGosterge, mg, "BAUD", K::Number, "9600", "Baud Rate"),

        key(pUzak, rs, "IP", K::Text, "127.0.0.1", "Uzak Sunucu IP Adresi"),
        key(pUzak, rs, "PORT", K::Number, "4288", "Uzak Sunucu Portu"),
        key(pUzak, rs, "USER", K::Text, "sa", "Kullanıcı Adı"),
        key(pUzak, rs, "PASSWORD", K::Password, "", "Şifre"),
        key(pUzak, rs, "DATABASE", K::Text, "ZEDUVAZOZ", "Veri Tabanı"),
        key(pUzak, rs, "FIRMAADI", K::Text, "", "Firma Kodu"),
        key(pUzak, rs, "DONEMADI", K::Text, "", "Dönem Adı"),
        key(pUzak, rs, "SQLPORT", K::Number, "1433", "SQL Server Portu"),
        key(pUzak, QStringLiteral("TERVOSERVER"), "PORT", K::Number, "4287", "Yerel Bilgisayar Port"),
    };
}

} // namespace

// Built on the first call and never changed afterwards, so references and pointers to its rows
// stay valid until the program ends.
const QVector<TSettingsKey>& SettingsWindowKeys()
{
    static const QVector<TSettingsKey> keys = buildKeys();
    return keys;
}

// Both parts are needed, since PORT alone occurs in several sections. Letter case is ignored, the
// first match wins, and an unknown pair answers nullptr, which the caller must test. The pointer
// refers to the shared table and must not be deleted.
const TSettingsKey* FindSettingsKey(const QString& section, const QString& key)
{
    for (const TSettingsKey& k : SettingsWindowKeys())
        if (k.Section.compare(section, Qt::CaseInsensitive) == 0 && k.Key.compare(key, Qt::CaseInsensitive) == 0)
            return &k;
    return nullptr;
}

// An empty answer means no problem was found. Kinds other than Number are passed without a look at
// the text, Integer included; for Number the result is a message ready to show the user.
QString SettingsValueProblem(const TSettingsKey& key, const QString& text)
{
    if (key.Kind != TKeyKind::Number)
        return QString();
    const QString t = text.trimmed();
    // Covers both PORT and SQLPORT. The serial ports, whose defaults are "COM4" and "COM1", are
    // also named PORT but are of kind Text, so they have already left above.
    const bool port = key.Key.endsWith(QLatin1String("PORT"), Qt::CaseInsensitive);
    // isDigit also accepts the digits of other scripts, so the limit of 128 narrows it to 0 to 9.
    // A sign, a decimal point or a space inside the number fails here, and so does an empty entry.
    bool ok = !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; });
    // A run of digits too long for 64 bits clears ok again, so it is refused rather than cut down.
    const qint64 value = ok ? t.toLongLong(&ok) : 0;
    // "1433" passes as a port while "0" and "65536" do not. Other numbers may be 0 and go up to
    // 2147483647, the largest int, so 65536 is accepted as a baud rate.
    if (ok && (port ? value >= 1 && value <= 65535 : value <= std::numeric_limits<int>::max()))
        return QString();
    // The three texts go in through one arg call, so a "%2" within the typed value is not replaced
    // in turn. The second message trims the caption because RISKGUN's ends in a space.
    return port ? QStringLiteral("\"%1\" için \"%2\" geçerli bir port numarası değil.\r\n1 ile 65535 arasında bir "
                                 "sayı girin (\"%3\" sayfası).")
                      .arg(key.Caption, t, key.Page)
                : QStringLiteral("\"%1\" için \"%2\" geçerli bir sayı değil.\r\nYalnızca rakamlarla bir tam sayı girin "
                                 "(\"%3\" sayfası).")
                      .arg(key.Caption.trimmed(), t, key.Page);
}

// The order is that of this list, not of the key table. The pages pHizli, pRapor and pUrunler have
// no rows in buildKeys, so looking for their keys there finds nothing.
const QStringList& SettingsPages()
{
    static const QStringList pages
        = { pGenel, pYetki, pPanel, pKisa, pYazdir, pHizli, pRapor, pCekmece, pDiger, pGosterge, pUrunler, pUzak };
    return pages;
}

// The position in this list is the `entry` number that ReadCommandButton and WriteCommandButton
// take, so inserting or moving a row changes which button a given number means. The first word of
// a pair forms the section name, the second is the default caption.
const QVector<QPair<QString, QString>>& CommandButtonEntries()
{
    static const QVector<QPair<QString, QString>> entries = [] {
        const char* const table[][2] = { { "KAYDET", "Kaydet" }, { "KAYDETYAZDIR", "Kaydet & Yazdır" },
            { "SIL", "Sil" }, { "TEMIZLE", "Temizle" }, { "INDIRIM", "İndirim" }, { "BEKLEMEYEAL", "Beklemeye Al" },
            { "BEKLEYENLER", "Bekleyenler" }, { "ETIKET", "Etiket" }, { "FIYATGOR", "Fiyat Gör" }, { "ODEME", "Ödeme" },
            { "IADEAL", "İade Al" }, { "KASA", "Kasa" }, { "AYARLAR", "Ayarlar" }, { "CIKIS", "Çıkış" },
            { "NAKIT", "Nakit Kapat" }, { "VISA", "VİSA Kapat" }, { "MUSTERI", "Müşteri Seç" },
            { "FIYATSEC", "Fiyat Seç" }, { "BELGENOTU", "Belge Notu" }, { "RAPORLAR", "Raporlar" }, { "PLUS", "Artı" },
            { "MINUS", "Eksi" }, { "GUNSONU", "Gün Sonu" }, { "DEGISIM", "Değişim" }, { "ADMIN", "Yönetici Ekranı" },
            { "CEKMECE", "Para Çekmecesi" } };
        QVector<QPair<QString, QString>> out;
        // The words are ASCII, the captions hold Turkish letters and need UTF-8.
        for (const auto& row : table)
            out.append({ QString::fromLatin1(row[0]), QString::fromUtf8(row[1]) });
        return out;
    }();
    return entries;
}

// `entry` must be a valid position in CommandButtonEntries, as at() does not accept others. Each
// value has its own default, so a button never saved still comes back complete: visible, 64 wide,
// font 12 and its table caption.
TCommandButtonValues ReadCommandButton(TBaseReaderWriter& s, int entry)
{
    const auto& [word, text] = CommandButtonEntries().at(entry);
    // Entry 0, KAYDET, is read from section KAYDETBUTTON.
    const QString section = word + QStringLiteral("BUTTON");
    TCommandButtonValues v;
    v.Visible = s.ReadBool(section, QStringLiteral("VISIBLE"), true);
    v.Width = s.ReadInteger(section, QStringLiteral("WIDTH"), 64);
    v.Caption = s.ReadString(section, QStringLiteral("CAPTION"), text);
    v.Font = s.ReadInteger(section, QStringLiteral("FONT"), 12);
    // The round trip brings the stored text into one spelling: "ctrl+shift+f5" becomes
    // "Shift+Ctrl+F5". Text that names no key becomes empty, which means no hot key.
    v.HotKey = ShortCutToText(TextToShortCut(s.ReadString(section, QStringLiteral("HOTKEY"), QString())));
    v.Align = s.ReadInteger(section, QStringLiteral("ALIGN"), 0);
    v.SiraNo = s.ReadInteger(section, QStringLiteral("SIRANO"), 1);
    return v;
}

// Sections, key names and value types must match ReadCommandButton, or a saved button reads back
// as its defaults. The hot key is written as given; it is normalised when read.
void WriteCommandButton(TBaseReaderWriter& s, int entry, const TCommandButtonValues& v)
{
    const QString section = CommandButtonEntries().at(entry).first + QStringLiteral("BUTTON");
    s.WriteBool(section, QStringLiteral("VISIBLE"), v.Visible);
    s.WriteInteger(section, QStringLiteral("WIDTH"), v.Width);
    s.WriteString(section, QStringLiteral("CAPTION"), v.Caption);
    s.WriteInteger(section, QStringLiteral("FONT"), v.Font);
    s.WriteString(section, QStringLiteral("HOTKEY"), v.HotKey);
    s.WriteInteger(section, QStringLiteral("ALIGN"), v.Align);
    s.WriteInteger(section, QStringLiteral("SIRANO"), v.SiraNo);
}

namespace {

// Key names the stored shortcut texts use where Qt's differ.
const QPair<const char*, Qt::Key> kKeyNames[]
    = { { "BkSp", Qt::Key_Backspace }, { "Enter", Qt::Key_Return }, { "PgDn", Qt::Key_PageDown },
          { "PgUp", Qt::Key_PageUp }, { "Esc", Qt::Key_Escape }, { "Del", Qt::Key_Delete }, { "Ins", Qt::Key_Insert } };

} // namespace

// The reverse of TextToShortCut. Only the first chord of a sequence is used, and an empty result
// stands for no shortcut.
QString ShortCutToText(const QKeySequence& sequence)
{
    if (sequence.isEmpty())
        return QString();
    const QKeyCombination combination = sequence[0];
    const Qt::KeyboardModifiers mods = combination.keyboardModifiers();
    const Qt::Key key = combination.key();
    QString name;
    // The table comes before Qt's own names, so Key_Backspace is written as "BkSp" and Key_Return
    // as "Enter".
    for (const auto& [text, code] : kKeyNames)
        if (code == key)
            name = QString::fromLatin1(text);
    // PortableText does not change with the user's language, so the stored text can be read back
    // under another one.
    if (name.isEmpty())
        name = QKeySequence(key).toString(QKeySequence::PortableText);
    // A modifier pressed on its own is not a shortcut yet, so it gives no text.
    if (name.isEmpty() || key == Qt::Key_unknown || key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt
        || key == Qt::Key_Meta)
        return QString();
    // The prefixes have a fixed order, whatever order the keys were pressed in, so equal shortcuts
    // give equal texts.
    QString text;
    if (mods & Qt::ShiftModifier)
        text += QStringLiteral("Shift+");
    if (mods & Qt::ControlModifier)
        text += QStringLiteral("Ctrl+");
    if (mods & Qt::AltModifier)
        text += QStringLiteral("Alt+");
    return text + name;
}

// Strips the modifier prefixes first, then looks up what is left as one key. Anything it cannot
// read gives an empty sequence, the same answer as for empty text.
QKeySequence TextToShortCut(const QString& text)
{
    QString rest = text.trimmed();
    if (rest.isEmpty())
        return QKeySequence();
    Qt::KeyboardModifiers mods;
    const QPair<QString, Qt::KeyboardModifier> prefixes[] = { { QStringLiteral("Shift+"), Qt::ShiftModifier },
        { QStringLiteral("Ctrl+"), Qt::ControlModifier }, { QStringLiteral("Alt+"), Qt::AltModifier } };
    // Repeats until a pass strips nothing, so the prefixes may come in any order. "Ctrl+Shift+F5"
    // loses "Ctrl+" in the first pass and "Shift+" in the second; the third finds nothing and
    // leaves "F5". The size test keeps at least one character for the key, so "Ctrl++" leaves "+".
    for (bool found = true; found;) {
        found = false;
        for (const auto& [prefix, mod] : prefixes)
            if (rest.size() > prefix.size() && rest.startsWith(prefix, Qt::CaseInsensitive)) {
                mods |= mod;
                rest = rest.mid(prefix.size());
                found = true;
            }
    }
    // 0 means that the table had no such name and Qt's parser has to try.
    int key = 0;
    for (const auto& [name, code] : kKeyNames)
        if (rest.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            key = code;
    if (!key) {
        const QKeySequence parsed = QKeySequence::fromString(rest, QKeySequence::PortableText);
        // Refuses a list of chords such as "A, B", a modifier the loop above does not know, such
        // as "Meta+", and names Qt cannot place.
        if (parsed.count() != 1 || parsed[0].keyboardModifiers() != Qt::NoModifier
            || parsed[0].key() == Qt::Key_unknown)
            return QKeySequence();
        key = parsed[0].key();
    }
    return QKeySequence(QKeyCombination(mods, Qt::Key(key)));
}

// Collects the values without connecting. The SQL Server port comes from SQLPORT; the PORT key of
// the same section is a separate setting and is not read here.
TRemoteServer ReadRemoteServer(TBaseReaderWriter& s)
{
    const QString section = QStringLiteral("REMOTESERVER");
    TRemoteServer r;
    r.Server = s.ReadString(section, QStringLiteral("SERVER"), QStringLiteral("127.0.0.1"));
    r.Port = s.ReadString(section, QStringLiteral("SQLPORT"), QStringLiteral("1433"));
    r.User = s.ReadString(section, QStringLiteral("USER"), QStringLiteral("sa"));
    r.Password = s.ReadString(section, QStringLiteral("PASSWORD"), QString());
    // A missing key and one stored empty both arrive as an empty string, so the two cases are
    // handled alike.
    if (r.Password.isEmpty())
        r.Password = builtInRemotePassword();
    r.Database = s.ReadString(section, QStringLiteral("DATABASE"), QString());
    r.FirmaAdi = s.ReadString(section, QStringLiteral("FIRMAADI"), QString());
    r.DonemAdi = s.ReadString(section, QStringLiteral("DONEMADI"), QString());
    return r;
}

// Only sets the module's fields and opens nothing, so it belongs before the connection is made.
// All seven are overwritten, empty values included; a module that must keep its own values should
// not be passed in.
void ApplyRemoteServer(TvzUniversalDataMod& module, const TRemoteServer& r)
{
    module.FServer = r.Server;
    module.FPort = r.Port;
    module.FUser = r.User;
    module.FPassword = r.Password;
    module.FDatabaseName = r.Database;
    module.FFirmaAdi = r.FirmaAdi;
    module.FDonemAdi = r.DonemAdi;
}

} // namespace vz
