#pragma once

#include "data/Records.h"
#include "data/db/FieldType.h"

#include <QDateTime>
#include <QSqlField>
#include <QSqlRecord>
#include <QStringList>
#include <memory>
#include <vector>

// The table model names the server kinds of the shared records without their namespace.
using vz::sserverType;
using vz::ssFirebird;
using vz::ssMSSQL;
using vz::ssMYSQL;
using vz::ssNone;
using vz::ssPostgre;
using vz::ssSQLite;

// One column definition.
struct TBaseField
{
    QString fName;
    TFieldType fType = ftUnknown;
    int fSize = 0;
    int fDecimal = 0;
    QString fDefValue; // SQL text; empty = no default
    TFieldKind fKind = fkData;
    bool fVisibleInInsert = true;
    bool fVisibleInUpdate = true;
    bool fAutoInc = false; // the table's auto-increment key; always set for ftAutoInc columns
};
using PBaseField = TBaseField*;

// The columns of a table, in order; owns its definitions.
class TBaseFieldList
{
public:
    TBaseFieldList() = default;
    TBaseFieldList(const TBaseFieldList&) = delete;
    TBaseFieldList& operator=(const TBaseFieldList&) = delete;

    void AddField(const QString& fName, TFieldType fType, TFieldKind fKind, int fSize, int fDecimal,
        const QString& fDefValue, bool fVisibleInInsert, bool fVisibleInUpdate, bool fAInc = false);
    // A definition with no decimals that belongs to no list: the caller owns it.
    static std::unique_ptr<TBaseField> CreateField(const QString& fName, TFieldType fType, TFieldKind fKind, int fSize,
        const QString& fDefValue, bool fVisibleInInsert, bool fVisibleInUpdate, bool fAInc = false);
    // The last definition of that name (letter case ignored), or nullptr.
    PBaseField FieldByName(const QString& FieldName) const;
    // Removes the last definition of that name (letter case ignored); nothing when there is none.
    void DeleteField(const QString& FName);
    void Reset() { m_items.clear(); }
    void Clear() { Reset(); }

    int Count() const { return static_cast<int>(m_items.size()); }
    PBaseField Items(int i) const { return m_items.at(static_cast<size_t>(i)).get(); }
    PBaseField operator[](int i) const { return Items(i); }

private:
    std::vector<std::unique_ptr<TBaseField>> m_items;
};

// A table described by its columns, writing the SQL that creates, drops, fills and reads it in one
// server's dialect. The SQL accumulates in the object's lines; each rendering replaces them.
class TBaseTable
{
public:
    TBaseTable();
    virtual ~TBaseTable() = default;
    TBaseTable(const TBaseTable&) = delete;
    TBaseTable& operator=(const TBaseTable&) = delete;

    // The lines.
    void Clear() { m_lines.clear(); }
    void Add(const QString& s) { m_lines.append(s); }
    int Count() const { return m_lines.size(); }
    const QStringList& Lines() const { return m_lines; }
    // Every line followed by CR LF, the last one too.
    QString GetTextStr() const;
    QString Text() const { return GetTextStr(); }
    // Writes the text as UTF-8; raises vz::Error when the file cannot be written.
    void SaveToFile(const QString& fileName) const;

    // Dialect words and settings.
    const QString& VarCharString() const { return FVarCharString; }
    void SetVarCharString(const QString& v) { FVarCharString = v; }
    const QString& NString() const { return FNString; }
    const QString& ConcatStr() const { return FConcatStr; }
    void SetConcatStr(const QString& v) { FConcatStr = v; }
    const QString& DateTimeStr() const { return FDateTimeStr; }
    void SetDateTimeStr(const QString& v) { FDateTimeStr = v; }
    const QString& NewAutoIncStrFmt() const { return FNewAutoIncStrFmt; }
    void SetNewAutoIncStrFmt(const QString& v) { FNewAutoIncStrFmt = v; }
    bool PrimaryKeyNeed() const { return FPrimaryKeyNeed; }
    void SetPrimaryKeyNeed(bool v) { FPrimaryKeyNeed = v; }
    bool EditAutoIncField() const { return FEditAutoIncField; }
    void SetEditAutoIncField(bool v) { FEditAutoIncField = v; }
    const QString& DecimalText() const { return FDecimalText; }
    void SetDecimalText(const QString& v) { FDecimalText = v; }
    const QString& BooleanStr() const { return FBooleanStr; }
    void SetBooleanStr(const QString& v) { FBooleanStr = v; }
    TBaseFieldList& FieldList() { return FFieldList; }
    const TBaseFieldList& FieldList() const { return FFieldList; }
    bool TempTable() const { return FTempTable; }
    void SetTempTable(bool v) { FTempTable = v; }
    const QString& TableName() const { return FTableName; }
    void SetTableName(const QString& v) { FTableName = v; }
    const QString& PictureString() const { return FPictureString; }
    QString NowString() const { return GetNowString(); }
    const QString& CollateString() const { return FCollateString; }
    void SetCollateString(const QString& v) { FCollateString = v; }
    // A Qt date-time pattern (for example "dd.MM.yyyy").
    const QString& SQLDateFormat() const { return FSQLDateFormat; }
    const QString& AutoIncString() const { return FAutoIncString; }
    const QString& TextString() const { return FTextString; }
    const QString& IndexField() const { return FIndexField; }
    void SetIndexField(const QString& v) { FIndexField = v; }
    const QString& LikeString() const { return FLikeString; }

    sserverType FServerType = ssNone;

    virtual QString GetNowString() const;
    // The dialect's current-time expression.
    virtual QString NowText() const;
    virtual QString DropTableText() const;
    virtual QString DropTableTextWithName(const QString& S, bool isTempTable) const;
    virtual QString CreateTableText() const;
    virtual QString FullTableName() const;
    virtual QString BoolToStr(const QSqlField& Fld) const;
    virtual QString DateToStr(const QDateTime& Dt, bool bShowTime) const;
    virtual QString BoolValueToStr(const QString& Value) const;
    virtual QString LimitedSelect(const QString& SQLStr, int recCount) const;
    virtual bool IsBool(const QSqlField& Fld) const;
    virtual QString WithIndex(const QString& IndexName) const;
    virtual QString WithIsNull(const QString& FieldName, const QString& DefString) const;
    virtual void StartGen();
    virtual void CreateTableSQL(bool bAddAutoIncField);
    // An INSERT of the current record of `DS`; its fields are found by the columns' names.
    virtual void InsertSQL(
        const QSqlRecord& DS, const QString& extraFldNames = QString(), const QString& extraFldValues = QString());
    // The SET part of an UPDATE of the current record; the caller appends its WHERE clause.
    virtual void UpdateSQL(const QSqlRecord& DS, const QString& extraFlds = QString());
    virtual QString CheckTempTable() const;

    // Replaces the columns by the fields of `DS`, in order.
    void CopyFrom(const QSqlRecord& DS);
    void DisableField(const QString& FldName);
    // The field's value as an SQL literal; empty for other types and an absent (invalid) field.
    QString FieldToString(const QSqlField& fld) const;
    // The name FullTableName gives for `tn` as a (non-)temporary table.
    QString getTableName(const QString& tn, bool isTempTable);

protected:
    // Type text of a number column, written after the name.
    virtual QString NumberColumnText(const TBaseField& f) const;
    // Words after the auto-increment key column's type.
    virtual QString KeyColumnText(bool bAddAutoIncField) const;
    virtual QString LargeIntText() const { return QStringLiteral(" INTEGER"); }
    // Whether the dialect writes the DEFAULT clause of a text or date column.
    virtual bool WritesTextDefaults() const { return true; }
    // The column's value in an INSERT or UPDATE text.
    QString ValueText(const TBaseField& column, const QSqlRecord& DS, bool forUpdate) const;

    QString FVarCharString = QStringLiteral("VARCHAR");
    QString FNString;
    QString FConcatStr = QStringLiteral("+");
    QString FDateTimeStr = QStringLiteral("DATETIME");
    QString FNewAutoIncStrFmt;
    bool FPrimaryKeyNeed = false;
    bool FEditAutoIncField = false;
    QString FDecimalText;
    QString FBooleanStr;
    TBaseFieldList FFieldList;
    bool FTempTable = false;
    QString FTableName;
    QString FPictureString;
    QString FNowString;
    QString FCollateString;
    QString FSQLDateFormat;
    QString FAutoIncString;
    QString FTextString;
    QString FIndexField;
    QString FLikeString = QStringLiteral("LIKE");

private:
    QStringList m_lines;
};

class TMSSQLTable : public TBaseTable
{
public:
    TMSSQLTable();

    // INSERT and UPDATE texts begin by setting the server's date order.
    bool FInsertDateFormat = true;

    QString DropTableText() const override;
    QString DropTableTextWithName(const QString& S, bool isTempTable) const override;
    QString CreateTableText() const override;
    QString FullTableName() const override;
    QString LimitedSelect(const QString& SQLStr, int recCount) const override;
    QString WithIndex(const QString& IndexName) const override;
    QString WithIsNull(const QString& FieldName, const QString& DefString) const override;
    void StartGen() override;
    QString CheckTempTable() const override;

protected:
    // A 64-bit column written as INTEGER would lose every value above 2^31.
    QString LargeIntText() const override { return QStringLiteral(" BIGINT"); }
};

// The one Firebird builder of the suite: the till's working tables, the back-office catalogues and
// the setup wizard's schema all render through it.
class TFireBirdTable : public TBaseTable
{
public:
    TFireBirdTable();

    QString DropTableText() const override;
    QString DropTableTextWithName(const QString& S, bool isTempTable) const override;
    QString CreateTableText() const override;
    QString FullTableName() const override;
    QString DateToStr(const QDateTime& Dt, bool bShowTime) const override;
    QString LimitedSelect(const QString& SQLStr, int recCount) const override;
    void CreateTableSQL(bool bAddAutoIncField) override;

protected:
    QString NumberColumnText(const TBaseField& f) const override;
    QString KeyColumnText(bool bAddAutoIncField) const override;
    QString LargeIntText() const override { return QStringLiteral(" BIGINT"); }
    bool WritesTextDefaults() const override { return false; }
};

class TSQLiteTable : public TBaseTable
{
public:
    TSQLiteTable();

    QString GetNowString() const override;
    QString NowText() const override;
    QString DropTableText() const override;
    QString CreateTableText() const override;
    QString FullTableName() const override;
    QString BoolToStr(const QSqlField& Fld) const override;
    QString LimitedSelect(const QString& SQLStr, int recCount) const override;
    QString CheckTempTable() const override;
};
