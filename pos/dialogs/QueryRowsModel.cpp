/*
 * Copies a query's whole result into memory and serves it to a table view, so the query is not
 * needed once load has returned. data and headerData turn a shown column into its field name, and
 * value looks that name up among all the query's columns. Pictures given through setFormat are
 * kept apart from the rows and survive another load.
 */
#include "pos/dialogs/QueryRowsModel.h"

#include "data/NumberFormat.h"
#include "data/db/Query.h"

namespace vz {

void TQueryRowsModel::load(db::Query& q, const QStringList& fields, const QStringList& captions)
{
    beginResetModel();
    FFields = fields;
    FCaptions = captions;
    FAllFields = q.FieldNames();
    FRows.clear();
    for (q.First(); !q.Eof(); q.Next()) {
        QVector<QVariant> row;
        row.reserve(q.FieldCount());
        for (int i = 0; i < q.FieldCount(); ++i)
            row << q.Fields(i).Value();
        FRows << row;
    }
    endResetModel();
}

void TQueryRowsModel::setFormat(const QString& field, const QString& format)
{
    FFormats.insert(field.toUpper(), format);
}

int TQueryRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FRows.size();
}

int TQueryRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FFields.size();
}

QVariant TQueryRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const QString field = FFields.value(index.column());
    const auto format = FFormats.constFind(field.toUpper());
    if (role == Qt::TextAlignmentRole && format != FFormats.constEnd())
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const QVariant v = value(index.row(), field);
    if (role == Qt::DisplayRole && format != FFormats.constEnd() && !v.isNull()) {
        bool ok = false;
        const double number = v.toDouble(&ok);
        if (ok)
            return FormatFloat(*format, number);
    }
    return v;
}

QVariant TQueryRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return section < FCaptions.size() ? FCaptions.at(section) : FFields.value(section);
}

int TQueryRowsModel::fieldIndex(const QString& field) const
{
    for (int i = 0; i < FAllFields.size(); ++i)
        if (FAllFields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant TQueryRowsModel::value(int row, const QString& field) const
{
    const int i = fieldIndex(field);
    // QVector::value answers an empty result for a row or column out of range, so a stale row
    // number yields an invalid QVariant.
    return i < 0 ? QVariant() : FRows.value(row).value(i);
}

} // namespace vz
