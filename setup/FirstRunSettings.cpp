/*
 * Writes the till's first settings into VESKORA.DAT: a fixed table of keys, then one section per
 * screen button. When the file is missing, the whole content is built in a memory-backed folder,
 * copied beside the target and linked into place under its final name. When the file exists, or
 * that route fails, the same keys are written straight into the target. Both routes go through
 * writeKeys, so the resulting values do not depend on which one ran.
 */
#include "setup/FirstRunSettings.h"

#include "data/FirebirdAdmin.h"
#include "data/IniFile.h"
#include "data/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace setup {

namespace {

// One fixed setting. A null value differs from an empty one: the empty text is written as it
// stands, while null makes writeKeys work the value out from the key's name.
struct Key
{
    const char* section;
    const char* key;
    const char* value; // nullptr: computed below
};

// One button's section. The caption is UTF-8, and align also decides the width that
// writeButtonSection stores.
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

// The order numbers are not unique: several buttons with align 0 share 1, 2 or 3, so siraNo alone
// does not identify a button.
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

// One value made of three parts separated by '#'; the separators belong to the stored text.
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
    // Width follows align: KAYDETBUTTON with align 0 gets 100, BEKLEMEYEALBUTTON with align 1 gets
    // 90.
    ini.writeInteger(section, "WIDTH", align == 0 ? 100 : 90);
}

namespace {

// The folder must already end in '/', because the sound file's name is appended to it directly.
// Computed keys are told apart by key name, not by section, and the last branch takes whatever is
// left: a new null entry in kKeys needs its own branch here, or it receives the path of Error.wav.
void writeKeys(vz::IniFile& ini, const QString& folder)
{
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

// write() may take fewer bytes than offered, so the loop goes on from where it stopped: of 5000
// bytes with 4096 taken, the next call offers the remaining 904. An interrupted call is repeated;
// any other error, or a call that takes nothing, ends with false and may leave part of the bytes
// in the file. Empty input succeeds without a write.
bool writeAll(int fd, const QByteArray& bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// A missing settings file is written whole in a memory-backed folder, where each of the two hundred
// writes costs nothing, and appears in the program folder at once, synced: never half written.
// False when that cannot be done here (or the file appeared meanwhile); the keys are then written
// one by one into the file in place.
bool writeNewFile(const QString& folder, const QString& target)
{
    QString memory = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (memory.isEmpty() || !QFileInfo(memory).isWritable())
        memory = QStringLiteral("/dev/shm");
    if (!QFileInfo(memory).isWritable())
        return false;
    // The folder removes itself with its contents when the function returns, on every path, so the
    // staged copy with the password does not stay behind.
    QTemporaryDir staging(memory + QStringLiteral("/veskora-kurulum-XXXXXX"));
    if (!staging.isValid())
        return false;
    QByteArray bytes;
    {
        vz::IniFile ini(staging.filePath(QStringLiteral("VESKORA.DAT")));
        writeKeys(ini, folder);
        QFile staged(staging.filePath(QStringLiteral("VESKORA.DAT")));
        if (!staged.open(QIODevice::ReadOnly))
            return false;
        bytes = staged.readAll();
    }

    // The temporary file lies in the program folder because a hard link cannot cross file systems.
    // A leftover from a run that was cut off is removed first, since O_EXCL refuses an existing
    // name.
    const QByteArray temp = QFile::encodeName(folder + QStringLiteral("VESKORA.DAT.kurulum"));
    ::unlink(temp.constData());
    // Readable by its owner only, as the settings class makes it: it holds the database password.
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // The content is synced before the link gives it its final name, so a power cut cannot leave
    // that name on a file whose data never reached the disk.
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    ::close(fd);
    // A link never replaces a file that another program made in the meantime.
    const bool placed = written && ::link(temp.constData(), QFile::encodeName(target).constData()) == 0;
    ::unlink(temp.constData());
    // link() fails when the target already exists, so a file made meanwhile stays untouched here;
    // the caller then writes the keys into it.
    if (!placed)
        return false;
    // Syncing the folder makes the new name itself durable. A failure here is not reported: the
    // file is already in place, and false would make the caller write every key again.
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace

void writeFirstRunSettings(const QString& programFolder)
{
    QString folder = programFolder;
    if (!folder.endsWith('/'))
        folder += '/';
    // The lookup ignores letter case, so a file present as veskora.dat is taken as the existing
    // one and no second file is made beside it.
    const QString target = vz::findFileNoCase(folder, "VESKORA.DAT");
    if (!QFileInfo::exists(target) && writeNewFile(folder, target))
        return;
    // Reached with a file already in place or after staging failed; here the keys go into the
    // target one at a time, so an interruption can leave only some of them written.
    vz::IniFile ini(target);
    writeKeys(ini, folder);
}

} // namespace setup
