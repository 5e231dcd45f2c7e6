/*
 * Translates the Qt type of a value into a field type and sorts field types into text, integer,
 * number and date groups. The four groups do not overlap, and some types, such as ftBoolean,
 * ftBlob, ftAutoInc and ftUnknown, belong to none, so a caller needs a branch for them.
 */
#include "data/db/FieldType.h"

namespace db {

TFieldType fieldTypeOf(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::QString:
    case QMetaType::QChar:
        return ftWideString;
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return ftSmallint;
    case QMetaType::UShort:
    case QMetaType::UChar:
        return ftWord;
    case QMetaType::Int:
        return ftInteger;
    case QMetaType::UInt:
        return ftLongWord;
    // Signed and unsigned 64-bit values share one type, so the result no longer tells whether the
    // value had a sign.
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        return ftLargeint;
    case QMetaType::Double:
        return ftFloat;
    case QMetaType::Float:
        return ftSingle;
    case QMetaType::Bool:
        return ftBoolean;
    case QMetaType::QDate:
        return ftDate;
    case QMetaType::QTime:
        return ftTime;
    case QMetaType::QDateTime:
        return ftDateTime;
    case QMetaType::QByteArray:
        return ftBlob;
    default:
        return ftUnknown;
    }
}

bool isTextType(TFieldType t)
{
    return t == ftString || t == ftMemo || t == ftFmtMemo || t == ftFixedChar || t == ftWideString || t == ftWideMemo
        || t == ftFixedWideChar;
}

bool isIntegerType(TFieldType t)
{
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftLargeint || t == ftLongWord || t == ftByte
        || t == ftShortint;
}

bool isNumberType(TFieldType t)
{
    // Integers are left out: ftInteger gives false here, so a test for anything numeric must ask
    // isIntegerType as well.
    return t == ftFloat || t == ftCurrency || t == ftBCD || t == ftFMTBcd || t == ftExtended || t == ftSingle;
}

bool isDateType(TFieldType t)
{
    return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp;
}

} // namespace db
