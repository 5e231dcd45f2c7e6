#pragma once

#include <QString>
#include <exception>

namespace vz {

// The one error type of the suite: every layer raises it with a text meant for the
// user (Turkish where the user sees it), and callers show Message().
class Error : public std::exception
{
public:
    explicit Error(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8())
    {
    }

    const QString& Message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Raised when a statement or commit fails because the connection to the database is gone. The
// connection has tried to attach again by then (Reconnected() says whether it could); whatever the
// lost attachment held (its open transaction, rows kept per connection) is gone.
class ConnectionLost : public Error
{
public:
    ConnectionLost(QString message, bool reconnected)
        : Error(std::move(message))
        , m_reconnected(reconnected)
    {
    }
    bool Reconnected() const { return m_reconnected; }

private:
    bool m_reconnected;
};

// Raised by an operation that a module or class leaves without an implementation.
class AbstractError : public Error
{
public:
    AbstractError()
        : Error(QStringLiteral("Abstract Error"))
    {
    }
    explicit AbstractError(QString message)
        : Error(std::move(message))
    {
    }
};

} // namespace vz
