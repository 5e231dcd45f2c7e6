/*
 * Reads report designs from the resources built into the program, copies them into the shop's
 * folder and turns design names into paths. Both resource readers register the resources first,
 * and installing goes through those readers.
 */
#include "data/report/Designs.h"

#include "data/Error.h"
#include "data/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

// Q_INIT_RESOURCE does not work inside a namespace, so this function stays outside report.
static void initDesignResources()
{
    // The designs live in a static library: their resources must be registered by hand.
    Q_INIT_RESOURCE(designs);
}

namespace report {

namespace {

const QString kPrefix = QStringLiteral(":/report/designs/");

} // namespace

QStringList ShippedDesignNames()
{
    initDesignResources();
    return QDir(kPrefix).entryList(QDir::Files, QDir::Name);
}

QByteArray ShippedDesign(const QString& name)
{
    initDesignResources();
    QFile f(kPrefix + name);
    // A name that cannot be opened gives an empty array, the same as an empty design.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int InstallShippedDesigns(const QString& programFolder)
{
    // The folder may already be there in another letter case.
    const QString folder = vz::findFileNoCase(programFolder, QStringLiteral("Rapor"));
    if (!QDir().mkpath(folder))
        throw vz::Error(QStringLiteral("Rapor klasörü oluşturulamadı: %1").arg(folder));
    int copied = 0;
    for (const QString& name : ShippedDesignNames()) {
        if (QFile::exists(vz::findFileNoCase(folder, name)))
            continue;
        // QSaveFile puts the file in place only on commit, so a failed write leaves no half design
        // that the next call would keep as already there.
        QSaveFile out(QDir(folder).filePath(name));
        if (!out.open(QIODevice::WriteOnly) || out.write(ShippedDesign(name)) < 0 || !out.commit())
            throw vz::Error(
                QStringLiteral("Rapor dizaynı yazılamadı: %1\r\n%2").arg(out.fileName(), out.errorString()));
        ++copied;
    }
    return copied;
}

QString ResolveDesignPath(const QString& name, const QString& baseFolder)
{
    if (name.isEmpty())
        return name;
    QString path = name;
    path.replace('\\', '/');
    if (QDir::isRelativePath(path))
        return vz::findFileNoCase(baseFolder.isEmpty() ? vz::ExeDir() : baseFolder, path);
    const QString found = vz::findFileNoCase(QStringLiteral("/"), path);
    // An absolute path that matches nothing comes back as written; a relative one is returned
    // above without a check that it exists.
    return QFile::exists(found) ? found : path;
}

} // namespace report
