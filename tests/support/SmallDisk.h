#pragma once

#include <QString>

// A small tmpfs file system mounted on a folder, to fill a disk for real; unmounted when the object goes.
// Mounting needs root: a test skips when mounted() is false.
class SmallDisk
{
public:
    SmallDisk(const QString& folder, int kb);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    const QString& path() const { return m_path; }
    // Gives the file system another size, keeping what it holds.
    bool resize(int kb);
    // Takes every free byte with a file of its own.
    void fill();

private:
    QString m_path;
    bool m_mounted = false;
};
