#pragma once

#include <QProcess>
#include <QString>

// Kills the engine process `child` while one of its threads holds the mutex of a lock table in
// `lockFolder`, so the kill lands inside a change to the table (kills at drawn times mostly land
// elsewhere). Watches the tables for up to `ms` milliseconds; once the child holds one, it waits
// `spin` turns more (drawn by the caller, for a drawn point within the change) and kills it if it still
// holds it. Answers true when the child died holding it; false when the kill landed just after the child
// let go, when the child ended by itself, or on time-out (the child is then left running).
bool killInsideLockTable(QProcess& child, const QString& lockFolder, int ms, int spin);
