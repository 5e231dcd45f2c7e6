/*
 * Mounts a tmpfs of a given size in kilobytes over a folder, remounts it to change the size, and
 * fills it with a ballast file.
 */
#include "support/SmallDisk.h"

#include <QDir>
#include <QFile>

#include <sys/mount.h>

namespace {

QByteArray sizeOption(int kb)
{
    return "size=" + QByteArray::number(kb) + "k";
}

} // namespace

SmallDisk::SmallDisk(const QString& folder, int kb)
    : m_path(folder)
{
    QDir().mkpath(m_path);
    // The folder must exist before the mount.
    m_mounted = ::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs", 0, sizeOption(kb).constData()) == 0;
}

SmallDisk::~SmallDisk()
{
    // An engine that still holds a file open there keeps the mount busy: it is then detached lazily.
    if (m_mounted && ::umount(QFile::encodeName(m_path).constData()) != 0)
        ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
}

bool SmallDisk::resize(int kb)
{
    return ::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs", MS_REMOUNT, sizeOption(kb).constData())
        == 0;
}

void SmallDisk::fill()
{
    QFile ballast(m_path + "/ballast");
    if (!ballast.open(QIODevice::WriteOnly))
        return;
    const QByteArray chunk(4096, 'b');
    // QFile buffers small writes and reports them as done; the flush after each chunk is what
    // meets the full disk and ends the loop.
    while (ballast.write(chunk) == chunk.size() && ballast.flush()) { }
}
