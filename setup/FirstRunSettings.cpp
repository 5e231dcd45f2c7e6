#include "setup/FirstRunSettings.h"

#include "data/FirebirdAdmin.h"
#include "data/IniFile.h"
#include "data/ProgramFolder.h"

namespace setup {

namespace {

struct Key
{
    const char* section;
    const char* key;
    const char* value; // nullptr: computed below
};

struct Button
{
    const char* section;
    const char* caption;
    int siraNo;
    int align;
};

// The keys in the order they are written; a new file gets its sections in this order.
const Key kKeys[] = {
    { "DATABASE", "SERVER", "" },
    { "DATABASE", "USER", "sysdba" },
    { "DATABASE", "PASSWORD", nullptr },
    { "DATABASE", "DATABASE", "VESKORA.FDB" },
    { "DATABASE", "FIRMAADI", "" },
    { "DATABASE", "DONEMADI", "" },
    { "DATABASE", "FIRMA", "" },
    { "DATABASE", "DONEM", "" },
    { "DATABASE", "CONNECTTYPE", "0" },
    { "GENEL", "BAYI", nullptr },
    { "GENEL", "DEPOID", "1" },
    { "GENEL", "KASAID", "1" },
    { "GENEL", "STYLE", "Auric" },
    { "GENEL", "PRIMTIPI", "-1" },
    { "TERVOBUTTON", "WIDTH", "136" },
    { "TERVOBUTTON", "HEIGHT", "140" },
    { "TERVOBUTTON", "GRUPWIDTH", "150" },
    { "TERVOBUTTON", "GRUPHEIGHT", "75" },
    { "TERVOGENEL", "FILTRE", "0" },
    { "TERVOGENEL", "GRUP", "1" },
    { "TERVOGENEL", "ALTGRUP", "2" },
    { "TERVOGENEL", "FIYATGRUBU", "1" },
    { "TERVOGENEL", "DEPO", "1" },
    { "TERVOGENEL", "PERSONEL", "1" },
    { "TERVOGENEL", "KASA", "1" },
    { "TERVOGENEL", "BANKA", "1" },
    { "TERVOGENEL", "MENUPANELHEIGHT", "300" },
    { "TERVOGENEL", "MENUPANELKLAVYEWIDTH", "380" },
    { "TERVOGENEL", "CARIFILTREFIELD", "0" },
    { "TERVOGENEL", "TUMCARILER", "1" },
    { "TERVOGENEL", "PESINCARI", "-1" },
    { "TERVOGENEL", "YAZICI", "0" },
    { "TERVOGENEL", "CARIFILTRE", "" },
    { "TERVOGENEL", "FILTREDEGER", "TERVO" },
    { "TERVOYETKILER", "HATASESCAL", "1" },
    { "TERVOYETKILER", "BUTTONGRUP2", "1" },
    { "TERVOYETKILER", "SHOWLOGINONEXIT", "1" },
    { "TERVOYETKILER", "SHOWPLUSMINUS", "1" },
    { "TERVOYETKILER", "SATIRDUZELT", "1" },
    { "TERVOYETKILER", "VISAFIYATDEGISTIR", "0" },
    { "TERVOYETKILER", "FIYATDEGISTIR", "1" },
    { "TERVOYETKILER", "SATIRSIL", "1" },
    { "TERVOYETKILER", "CARIYESATIS", "1" },
    { "TERVOYETKILER", "EKSISATIS", "1" },
    { "TERVOYETKILER", "HATASESDOSYASI", nullptr },
    { "GRIDPANEL", "ALIGN", "1" },
    { "GRIDPANEL", "WIDTH", "900" },
};

const Button kButtons[] = {
    { "KAYDETBUTTON", "Kaydet", 1, 0 },
    { "KAYDETYAZDIRBUTTON", "Kaydet&&Yazdır", 1, 0 },
    { "SILBUTTON", "Satır Sil", 1, 0 },
    { "DEGISIMBUTTON", "Değişim", 1, 0 },
    { "TEMIZLEBUTTON", "Temizle", 1, 0 },
    { "NAKITBUTTON", "NAKİT", 2, 0 },
    { "VISABUTTON", "VISA", 2, 0 },
    { "GUNSONUBUTTON", "Gün Sonu", 2, 0 },
    { "PARACEKMECESIBUTTON", "Çekmece", 2, 0 },
    { "ADMIN", "Yönetici Ekranı", 3, 0 },
    { "IADEALBUTTON", "İade", 3, 0 },
    { "KASABUTTON", "Kasa", 3, 0 },
    { "AYARLARBUTTON", "Ayarlar", 3, 0 },
    { "CIKISBUTTON", "Çıkış", 3, 0 },
    { "PLUSBUTTON", "+", 1, 0 },
    { "MINUSBUTTON", "-", 1, 0 },
    { "BEKLEMEYEALBUTTON", "Beklemeye Al", 1, 1 },
    { "BEKLEYENLERBUTTON", "Bekleyenler", 2, 1 },
    { "ETIKETBUTTON", "Etiket Yazdır", 3, 1 },
    { "FIYATGORBUTTON", "Fiyat Gör", 4, 1 },
    { "MUSTERIBUTTON", "Müşteri Seç", 5, 1 },
    { "ODEMEBUTTON", "Ödeme Al", 6, 1 },
    { "FIYATSECBUTTON", "Fiyat Seç", 7, 1 },
    { "RAPORLARBUTTON", "Raporlar", 8, 1 },
    { "BELGENOTUBUTTON", "Belge Notu", 9, 1 },
    { "INDIRIMBUTTON", "İndirim", 10, 1 },
};

} // namespace

QString dealerText()
{
    return QStringLiteral("VESKORA YAZILIM#0212 000 00 00#İSTANBUL");
}

void writeButtonSection(
    vz::IniFile& ini, const QString& section, const QString& caption, const QString& hotKey, int align, int siraNo)
{
    ini.writeString(section, "CAPTION", caption);
    ini.writeInteger(section, "SIRANO", siraNo);
    ini.writeInteger(section, "FONT", 12);
    ini.writeInteger(section, "ALIGN", align);
    ini.writeString(section, "HOTKEY", hotKey);
    ini.writeInteger(section, "WIDTH", align == 0 ? 100 : 90);
}

void writeFirstRunSettings(const QString& programFolder)
{
    QString folder = programFolder;
    if (!folder.endsWith('/'))
        folder += '/';
    vz::IniFile ini(vz::findFileNoCase(folder, "VESKORA.DAT"));

    for (const Key& k : kKeys) {
        QString value;
        if (k.value)
            value = QString::fromUtf8(k.value);
        else if (qstrcmp(k.key, "BAYI") == 0)
            value = dealerText();
        else if (qstrcmp(k.key, "PASSWORD") == 0)
            value = vz::defaultFirebirdPassword().toLower();
        else
            value = folder + "Error.wav";
        ini.writeString(k.section, k.key, value);
    }
    for (const Button& b : kButtons)
        writeButtonSection(ini, b.section, QString::fromUtf8(b.caption), QString(), b.align, b.siraNo);
}

} // namespace setup
