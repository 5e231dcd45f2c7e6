#pragma once

#include <QMetaType>

// Column and field types of the data-access layer. The order follows the dataset field types
// that the table model and the query helpers name, so code written against those names reads the same.
enum TFieldType
{
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
    ftDBaseOle,
    ftTypedBinary,
    ftCursor,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftADT,
    ftArray,
    ftReference,
    ftDataSet,
    ftOraBlob,
    ftOraClob,
    ftVariant,
    ftInterface,
    ftIDispatch,
    ftGuid,
    ftTimeStamp,
    ftFMTBcd,
    ftFixedWideChar,
    ftWideMemo,
    ftOraTimeStamp,
    ftOraInterval,
    ftLongWord,
    ftShortint,
    ftByte,
    ftExtended,
    ftConnection,
    ftParams,
    ftStream,
    ftTimeStampOffset,
    ftObject,
    ftSingle
};

// Kind of a column: only data and lookup columns exist in the database.
enum TFieldKind
{
    fkData,
    fkCalculated,
    fkLookup,
    fkInternalCalc,
    fkAggregate
};

namespace db {

// The field type that a value of this Qt type is read as.
TFieldType fieldTypeOf(QMetaType type);

// Text, integer, number and date groups of field types, as the SQL writers treat them.
bool isTextType(TFieldType t);
bool isIntegerType(TFieldType t);
bool isNumberType(TFieldType t);
bool isDateType(TFieldType t);

} // namespace db
