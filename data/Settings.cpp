/*
 * Program settings kept in one INI file, read and written by group and item name.
 * TBaseReaderWriter sets the interface and raises AbstractError from each operation, so a subclass
 * that forgets an override fails loudly instead of returning a default. TIniReaderWriter hands
 * each call to its IniFile member, and AppSettings gives the whole program one shared instance of
 * it.
 */
#include "data/Settings.h"

#include "data/Error.h"
#include "data/ProgramFolder.h"

#include <memory>

namespace vz {

QString TBaseReaderWriter::ReadString(const QString&, const QString&, const QString&)
{
    throw AbstractError();
}

int TBaseReaderWriter::ReadInteger(const QString&, const QString&, int)
{
    throw AbstractError();
}

bool TBaseReaderWriter::ReadBool(const QString&, const QString&, bool)
{
    throw AbstractError();
}

void TBaseReaderWriter::ReadSections(const QString&, QStringList&)
{
    throw AbstractError();
}

void TBaseReaderWriter::WriteString(const QString&, const QString&, const QString&)
{
    throw AbstractError();
}

void TBaseReaderWriter::WriteInteger(const QString&, const QString&, int)
{
    throw AbstractError();
}

void TBaseReaderWriter::WriteBool(const QString&, const QString&, bool)
{
    throw AbstractError();
}

TIniReaderWriter::TIniReaderWriter(const QString& FIniFileName)
    : FIniFile(FIniFileName)
{
}

QString TIniReaderWriter::ReadString(const QString& grpName, const QString& itemName, const QString& Def)
{
    return FIniFile.readString(grpName, itemName, Def);
}

int TIniReaderWriter::ReadInteger(const QString& grpName, const QString& itemName, int Def)
{
    return FIniFile.readInteger(grpName, itemName, Def);
}

bool TIniReaderWriter::ReadBool(const QString& grpName, const QString& itemName, bool Def)
{
    return FIniFile.readBool(grpName, itemName, Def);
}

void TIniReaderWriter::ReadSections(const QString& grpName, QStringList& Strings)
{
    // The assignment replaces whatever the caller's list held; keys are not appended to it.
    Strings = FIniFile.keys(grpName);
}

void TIniReaderWriter::WriteString(const QString& grpName, const QString& itemName, const QString& Value)
{
    FIniFile.writeString(grpName, itemName, Value);
}

void TIniReaderWriter::WriteInteger(const QString& grpName, const QString& itemName, int Value)
{
    FIniFile.writeInteger(grpName, itemName, Value);
}

void TIniReaderWriter::WriteBool(const QString& grpName, const QString& itemName, bool Value)
{
    FIniFile.writeBool(grpName, itemName, Value);
}

// The function-local static is built by the first caller, and C++ makes that first construction
// thread-safe. The folder and the file name are joined without a separator, so ExeDir() has to end
// with one.
TIniReaderWriter* AppSettings()
{
    // The file's letter case is resolved on every access by the INI class, so a file
    // created later under another spelling is still the one used.
    static const std::unique_ptr<TIniReaderWriter> settings
        = std::make_unique<TIniReaderWriter>(ExeDir() + QStringLiteral("Veskora.Dat"));
    // The static unique_ptr keeps ownership; deleting the returned pointer would free the object
    // twice.
    return settings.get();
}

} // namespace vz
