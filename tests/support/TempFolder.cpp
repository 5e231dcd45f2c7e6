/*
 * Gives tests paths, writes and reads inside a temporary folder with a unique name.
 */
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TempFolder::TempFolder() : m_dir(QDir::tempPath() + "/vztest-XXXXXX") {}

QString TempFolder::file(const QString& name) const
{
    return m_dir.filePath(name);
}

QString TempFolder::write(const QString& name, const QByteArray& bytes) const
{
    const QString path = file(name);
    // The name may contain subfolders, which are created first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return path;
}

QByteArray TempFolder::read(const QString& name) const
{
    QFile f(file(name));
    // A missing file reads as empty, just like a file without content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
