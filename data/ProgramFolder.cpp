/*
 * Finds the executable's folder and resolves relative names under a folder without regard to
 * letter case, one path part at a time.
 */
#include "data/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace vz {

QString ExeDir()
{
    QString dir = QCoreApplication::applicationDirPath();
    if (!dir.endsWith('/'))
        dir += '/';
    return dir;
}

QString findFileNoCase(const QString& folder, const QString& name)
{
    QString current = folder;
    if (current.endsWith('/'))
        current.chop(1);
    const QStringList parts = QString(name).replace('\\', '/').split('/', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        QDir dir(current);
        QString match = part;
        // An exact match wins; otherwise the first entry that differs only in case is taken. A
        // part with no match is kept as given, and the walk goes on.
        if (!dir.exists(part)) {
            const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            for (const QString& entry : entries) {
                if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                    match = entry;
                    break;
                }
            }
        }
        current += '/' + match;
    }
    return current;
}

} // namespace vz
