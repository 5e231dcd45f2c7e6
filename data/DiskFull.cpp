#include "data/DiskFull.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace vz {

bool IsDiskFullText(const QString& text)
{
    // ENOSPC and EDQUOT as Linux words them, ERROR_DISK_FULL and ERROR_HANDLE_DISK_FULL as Windows does.
    // The engine's "Error while trying to write to file" alone is any failed write, a broken disk too:
    // it always carries the system's own words after it.
    static const char* const words[] = { "No space left on device", "Disk quota exceeded",
        "There is not enough space on the disk", "The disk is full" };
    for (const char* w : words) {
        if (text.contains(QLatin1String(w), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString EngineFileOf(const QString& text)
{
    static const QRegularExpression file(QStringLiteral("operation for file \"([^\"]+)\""));
    return file.match(text).captured(1);
}

QString DiskFullMessage(const QString& folder, const QString& detail)
{
    const QString where = folder.isEmpty()
        ? QStringLiteral("veritabanının bulunduğu disk dolu")
        : QStringLiteral("%1 klasörünün bulunduğu disk dolu").arg(QDir::toNativeSeparators(folder));
    QString message = QStringLiteral("Diskte yer kalmadı: ") + where
        + QStringLiteral(", bu işlem kaydedilmedi. Açık satış ekranda kalır.\r\nDiskte yer açın (gereksiz dosyaları "
                         "silin ya da başka bir diske taşıyın), sonra satışı yeniden kapatın ya da işlemi yeniden "
                         "yapın.");
    if (!detail.isEmpty())
        message += QStringLiteral("\r\n(") + detail.trimmed() + ')';
    return message;
}

QString ExplainDiskFull(const QString& text, const QString& file)
{
    if (!IsDiskFullText(text))
        return text;
    QString named = EngineFileOf(text);
    if (named.isEmpty())
        named = file;
    return DiskFullMessage(named.isEmpty() ? QString() : QFileInfo(named).absolutePath(), text);
}

} // namespace vz
