#pragma once

#include "data/Helpers.h"

#include <QByteArray>
#include <QDateTime>
#include <QIODevice>
#include <QString>

// Small pieces every SQL text builder of the back-office modules uses.
namespace vz::posting {

// Statements of a batch are joined with CR LF, as the trail files keep them.
inline const QString kCRLF = QStringLiteral("\r\n");

// An integer as SQL text.
inline QString num(qint64 value)
{
    return QString::number(value);
}

// A number as SQL text: '.' as decimal point, no grouping, whatever the process-wide format.
inline QString sqlNum(double value)
{
    return FloatToSQL(value);
}

// A stream's "days since 30 December 1899" value as a moment.
inline QDateTime when(double days)
{
    return DaysToDateTime(days);
}

// The whole of a stream, from its start where it can seek.
inline QByteArray readWhole(QIODevice& S)
{
    if (!S.isSequential())
        S.seek(0);
    return S.readAll();
}

} // namespace vz::posting
