#pragma once

#include <QStringList>
#include <functional>

namespace db {

class Connection;

// Splits a script into its statements: each ends at the terminator (";" unless "SET TERM" changed it)
// outside quoted texts, quoted names and comments. "SET TERM" lines are consumed, not returned;
// statements are trimmed, and chunks holding nothing but comments are dropped.
QStringList splitScript(const QString& script);

// Runs a script statement by statement on a connection. By default a failed statement is reported
// and the next one runs; Execute answers whether every statement succeeded.
class Script
{
public:
    explicit Script(Connection* connection)
        : m_connection(connection)
    {
    }

    // Called for each failed statement with the engine's message and the statement.
    std::function<void(const QString& message, const QString& statement)> OnError;
    // Stop at the first failure instead of going on.
    bool StopOnError = false;

    bool Execute(const QString& script);
    int TotalErrors() const { return m_errors.size(); }
    const QStringList& Errors() const { return m_errors; }

private:
    Connection* m_connection;
    QStringList m_errors;
};

} // namespace db
