#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// Trail files of the SQL batches (SQL/RUN and SQL/HATA under the program folder), the last failed
// text HATALI.SQL and the program's log file. Kept apart from the data module so any code that
// builds batches can leave the same trail.
namespace vz {

// The folder of one day's trail files: <exeDir>SQL/RUN/<yyyymmdd> or <exeDir>SQL/HATA/<yyyymmdd>.
QString trailFolder(const QString& exeDir, bool err, const QDate& day);

// The trail path without extension: <folder>/<prefix>_<hhnnss>. The folder is created. When a file
// of that name (with any extension) already exists, the name gets "_1", "_2", ... so a second batch
// within the same second never replaces the first. Throws vz::Error when the folder cannot be made.
QString trailFileName(const QString& exeDir, const QString& prefix, bool err, const QDateTime& now);

// The text as it goes into a trail file: its lines, each ended by CR LF.
QByteArray trailBytes(const QString& text);

// Writes `text` to `path` (UTF-8, lines ended by CR LF), replacing an older file.
// Throws vz::Error when the file cannot be written.
void saveTrailText(const QString& path, const QString& text);

// The comment lines that go on top of a failed batch: "-- " before every line of the message, so the
// saved file stays runnable when the server's message spans several lines.
QStringList errorCommentLines(const QString& message);

// A failed posting batch as it is kept: "-- Tarih: dd.mm.yyyy hh:nn", then the message lines, then the batch.
QString failedBatchText(const QString& batch, const QString& message, const QDateTime& now);

// The log file of the running program: <exeDir><program name>.log.
QString logFilePath(const QString& exeDir);

// Appends "dd.mm.yyyy hh:nn > <text>" and one CR (no LF) in UTF-8; a new file starts with the UTF-8
// signature. Throws vz::Error when the file cannot be opened or written.
void appendLogLine(const QString& path, const QString& text, const QDateTime& now);

} // namespace vz
