#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <QVector>

namespace db {
class Query;
}

namespace vz {

// The rows of an opened query, shown in the columns a list asks for; every column of the query stays
// readable by name, shown or not.
class TQueryRowsModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Reads every row of `q` (from its first) and shows `fields` under `captions` (a missing caption
    // shows the field's name).
    void load(db::Query& q, const QStringList& fields, const QStringList& captions);
    // Numbers of `field` are shown through the picture `format` (FormatFloat) and aligned right.
    void setFormat(const QString& field, const QString& format);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // A column of a row by name (letter case ignored), whether shown or not; invalid when the query has
    // no such column.
    QVariant value(int row, const QString& field) const;

private:
    int fieldIndex(const QString& field) const;

    QStringList FFields, FCaptions, FAllFields;
    QHash<QString, QString> FFormats; // by upper-case field name
    QVector<QVector<QVariant>> FRows;
};

} // namespace vz
