/*
 * Builds file and folder names from outside text: one function makes a name harmless to the path
 * around it, the other finds a free path by asking the disk.
 */
#include "data/FileNames.h"

#include <QFileInfo>

namespace vz {

QString CleanFileName(const QString& name)
{
    static const QString refused = QStringLiteral("\\/:*?\"<>|");
    QString out;
    out.reserve(name.size());
    for (const QChar c : name)
        out.append(c.unicode() < 32 || c.unicode() == 127 || refused.contains(c) ? QLatin1Char('_') : c);
    int start = 0;
    int end = out.size();
    // Trimming follows the replacement, so "../x" first becomes ".._x" and then "_x".
    while (start < end && (out.at(start) == QLatin1Char('.') || out.at(start).isSpace()))
        ++start;
    while (end > start && (out.at(end - 1) == QLatin1Char('.') || out.at(end - 1).isSpace()))
        --end;
    out = out.mid(start, end - start);
    return out.isEmpty() ? QStringLiteral("_") : out;
}

QString UniqueFilePath(const QString& folder, const QString& base, const QString& extension)
{
    const QString stem = folder.endsWith(QLatin1Char('/')) ? folder + base : folder + QLatin1Char('/') + base;
    QString path = stem + extension;
    // The path is tested but not created, so create the file before asking again.
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = stem + QLatin1Char('_') + QString::number(n) + extension;
    return path;
}

} // namespace vz
