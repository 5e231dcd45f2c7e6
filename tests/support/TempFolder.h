#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh program folder for one test: removed with everything in it when the test ends.
class TempFolder
{
public:
    TempFolder();

    QString path() const { return m_dir.path(); }
    // Absolute path of a file inside the folder.
    QString file(const QString& name) const;
    // Writes raw bytes to a file inside the folder and returns its path.
    QString write(const QString& name, const QByteArray& bytes) const;
    QByteArray read(const QString& name) const;

private:
    QTemporaryDir m_dir;
};
