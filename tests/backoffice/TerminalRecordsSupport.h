#pragma once

#include "data/ExchangeRecords.h"

#include <QBuffer>
#include <QDateTime>
#include <functional>

// Hands `bytes` to a terminal reader as the stream it reads from.
inline void feed(const QByteArray& bytes, const std::function<void(QIODevice&)>& reader)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    reader(buffer);
}

// A terminal's visit record: salesman 5 at customer 7 at `when`, with the note.
inline QByteArray ziyaret(const QString& note, const QDateTime& when)
{
    vz::stream::TZiyaretRecord R;
    R.setI32("PERSONEL", 5);
    R.setI32("CARIID", 7);
    R.setDate("TARIH", when);
    R.setText("ACIKLAMA", note);
    return R.bytes();
}
