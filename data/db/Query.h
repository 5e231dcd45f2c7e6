#pragma once

#include "data/db/FieldType.h"

#include <QDateTime>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>

class QSqlError;
class QSqlQuery;

namespace db {

class Connection;

// One column of the current row of a query: its name, type and value, read in the type wanted.
// A NULL value reads as empty text, 0, false or an invalid date-time.
class Field
{
public:
    Field() = default;
    Field(QString name, TFieldType type, int size, QVariant value)
        : m_name(std::move(name))
        , m_type(type)
        , m_size(size)
        , m_value(std::move(value))
    {
    }

    const QString& FieldName() const { return m_name; }
    TFieldType DataType() const { return m_type; }
    int Size() const { return m_size; }
    const QVariant& Value() const { return m_value; }
    bool IsNull() const { return m_value.isNull(); }

    QString AsString() const;
    int AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    bool AsBoolean() const;
    QDateTime AsDateTime() const;
    QByteArray AsBytes() const;

private:
    QString m_name;
    TFieldType m_type = ftUnknown;
    int m_size = 0;
    QVariant m_value;
};

// A named statement parameter. Unassigned parameters are sent as NULL.
class Param
{
public:
    explicit Param(QString name = QString())
        : m_name(std::move(name))
    {
    }

    const QString& Name() const { return m_name; }
    const QVariant& Value() const { return m_value; }
    bool Assigned() const { return m_assigned; }

    void SetValue(const QVariant& v)
    {
        m_value = v;
        m_assigned = true;
    }
    void SetAsString(const QString& v) { SetValue(v); }
    void SetAsInteger(qint64 v) { SetValue(v); }
    void SetAsFloat(double v) { SetValue(v); }
    void SetAsBoolean(bool v) { SetValue(v ? 1 : 0); }
    void SetAsDateTime(const QDateTime& v) { SetValue(v); }
    void SetAsBytes(const QByteArray& v) { SetValue(v); }
    // NULL of the given type.
    void Clear(TFieldType type = ftUnknown);

private:
    QString m_name;
    QVariant m_value;
    bool m_assigned = false;
};

// A dataset over one statement. Open fetches every row at once (the Firebird driver reports no row
// count), so RecordCount and moving back and forth work without further round trips.
class Query
{
public:
    explicit Query(Connection* connection = nullptr);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Connection* GetConnection() const { return m_connection; }
    void SetConnection(Connection* connection);

    // Setting the text closes the query and makes its ":NAME" parameters anew.
    void SetSQL(const QString& sql);
    const QString& SQL() const { return m_sql; }
    QStringList ParamNames() const;
    // Raises vz::Error when the statement has no parameter of that name (letter case ignored).
    Param& ParamByName(const QString& name);
    void SetParam(const QString& name, const QVariant& value) { ParamByName(name).SetValue(value); }

    // Runs the statement and keeps its rows; raises vz::Error with the engine's text on failure,
    // and when the statement gives no rows to read.
    void Open();
    void Open(const QString& sql);
    // Runs the statement for its effect; answers the rows changed (-1 when unknown).
    int ExecSQL();
    int ExecSQL(const QString& sql);
    void Close();
    bool Active() const { return m_active; }
    // Hands each row to `sink` as it is read instead of keeping it, for a list too long to hold twice:
    // the open query then has no rows. An empty function keeps the rows again.
    void SetRowSink(std::function<void(const QVector<QVariant>& row)> sink) { m_sink = std::move(sink); }

    int RecordCount() const { return m_rows.size(); }
    bool IsEmpty() const { return m_rows.isEmpty(); }
    // 1-based number of the current row; 0 when there is none.
    int RecNo() const { return m_rows.isEmpty() ? 0 : m_row + 1; }
    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }

    int FieldCount() const { return m_record.count(); }
    QStringList FieldNames() const;
    Field Fields(int index) const;
    // Column of the current row by name (letter case ignored); raises vz::Error when there is none.
    Field FieldByName(const QString& name) const;
    std::optional<Field> FindField(const QString& name) const;
    // The current row with its column types, for the table model's SQL writers.
    QSqlRecord Record() const;

private:
    friend class Connection;
    int run(bool wantRows);
    int runOnce(bool wantRows);
    int runStatement(bool wantRows);
    // Runs the statement on `q` and reads its rows; a failure of the driver is left in `error`.
    int fetch(QSqlQuery& q, bool wantRows, QSqlError& error);
    void connectionGone() { m_connection = nullptr; }

    Connection* m_connection = nullptr;
    QString m_sql;
    QVector<Param> m_params;
    QSqlRecord m_record;
    QVector<QVector<QVariant>> m_rows;
    std::function<void(const QVector<QVariant>& row)> m_sink;
    int m_row = 0;
    bool m_active = false;
    bool m_eof = true;
    bool m_bof = true;
};

} // namespace db
