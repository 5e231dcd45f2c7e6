#pragma once

#include "data/IniFile.h"

#include <QString>
#include <QStringList>

namespace vz {

// The reader/writer behind the process-wide settings. Every operation of the base raises
// vz::AbstractError; TIniReaderWriter is the one implementation.
class TBaseReaderWriter
{
public:
    virtual ~TBaseReaderWriter() = default;

    virtual QString ReadString(const QString& grpName, const QString& itemName, const QString& Def);
    virtual int ReadInteger(const QString& grpName, const QString& itemName, int Def);
    virtual bool ReadBool(const QString& grpName, const QString& itemName, bool Def);
    // Fills `Strings` with the key names of section `grpName`, in file order.
    virtual void ReadSections(const QString& grpName, QStringList& Strings);
    // Writes raise vz::Error when the value cannot be stored.
    virtual void WriteString(const QString& grpName, const QString& itemName, const QString& Value);
    virtual void WriteInteger(const QString& grpName, const QString& itemName, int Value);
    virtual void WriteBool(const QString& grpName, const QString& itemName, bool Value);
};

// Settings over one INI file: nothing is cached, every read goes to the file and every
// write reaches it before returning. Creating the object touches no file.
class TIniReaderWriter : public TBaseReaderWriter
{
public:
    explicit TIniReaderWriter(const QString& FIniFileName);

    QString ReadString(const QString& grpName, const QString& itemName, const QString& Def) override;
    int ReadInteger(const QString& grpName, const QString& itemName, int Def) override;
    bool ReadBool(const QString& grpName, const QString& itemName, bool Def) override;
    void ReadSections(const QString& grpName, QStringList& Strings) override;
    void WriteString(const QString& grpName, const QString& itemName, const QString& Value) override;
    void WriteInteger(const QString& grpName, const QString& itemName, int Value) override;
    void WriteBool(const QString& grpName, const QString& itemName, bool Value) override;

    QString FileName() const { return FIniFile.fileName(); }

private:
    IniFile FIniFile;
};

// The settings of the running program over "Veskora.Dat" in its folder (the name matched
// without regard to letter case). Created on first use, freed at exit; callers never free it.
TIniReaderWriter* AppSettings();

} // namespace vz
