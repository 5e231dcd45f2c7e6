#pragma once

#include <QKeySequence>
#include <QString>
#include <QStringList>
#include <QVector>

namespace vz {

class TBaseReaderWriter;
class TvzUniversalDataMod;

// How the settings window shows and stores one key.
enum class TKeyKind
{
    Text, // a line edit, stored as typed
    Password, // a masked line edit, stored as typed
    Number, // an integer edited as text, stored as typed
    Integer, // a spin box, stored as an integer
    Flag, // a check box
    Index, // a drop-down list, stored as the position (-1: none)
    IndexPlus1, // a drop-down list, stored as the position plus one (0: none)
    Name, // a drop-down list of names, stored as the chosen name (empty: none)
    Id, // a look-up over one of the module's lists, stored as the chosen key
    Shortcut, // a key combination, stored as shortcut text
    Printer, // a printer list, stored as the chosen name; missing: the default printer
    Path, // a file name with its chooser
    OneZero, // a check box stored as 1 or 0
};

// The module's lists that feed the look-ups.
enum class TLookup
{
    None,
    Depo,
    Personel,
    Banka,
    Kasa,
    Cari
};

// One key the settings window edits: where it lives, how it is shown, what it shows when missing.
struct TSettingsKey
{
    QString Page;
    QString Section;
    QString Key;
    TKeyKind Kind;
    QString Default; // text, number, flag "1"/"0", index or id
    QString Caption;
    QStringList Entries; // the list of Index, IndexPlus1 and Name kinds
    TLookup Lookup = TLookup::None;
    // The object name of the key's control: "<SECTION>_<KEY>".
    QString ControlName() const { return Section + QLatin1Char('_') + Key; }
};

// Every key of the window, page by page in the window's order.
const QVector<TSettingsKey>& SettingsWindowKeys();
const TSettingsKey* FindSettingsKey(const QString& section, const QString& key);

// The window's pages, in order.
const QStringList& SettingsPages();

// Why the text typed for a number key cannot be kept, in Turkish; empty when it can. Number keys hold
// whole numbers of 0 or more; a port is one from 1 to 65535. Keys of other kinds are never refused.
QString SettingsValueProblem(const TSettingsKey& key, const QString& text);

// The 26 command buttons of the editor: key word and the text in the list.
const QVector<QPair<QString, QString>>& CommandButtonEntries();

// One command button's section "<key word>BUTTON" as the editor shows it.
struct TCommandButtonValues
{
    bool Visible = true;
    int Width = 64;
    QString Caption;
    int Font = 12;
    QString HotKey;
    int Align = 0;
    int SiraNo = 1;
};
TCommandButtonValues ReadCommandButton(TBaseReaderWriter& settings, int entry);
void WriteCommandButton(TBaseReaderWriter& settings, int entry, const TCommandButtonValues& values);

// Shortcut text with the modifiers in the stored order "Shift+", "Ctrl+", "Alt+" before the key's
// name ("Shift+Ctrl+F5"); empty for no shortcut. Reading takes the modifiers in any order.
QString ShortCutToText(const QKeySequence& sequence);
QKeySequence TextToShortCut(const QString& text);

// The SQL Server login of the data update's remote back office, from [REMOTESERVER]. The sender's
// port (PORT) is not the SQL Server's: that one is SQLPORT, default "1433".
struct TRemoteServer
{
    QString Server, Port, User, Password, Database, FirmaAdi, DonemAdi;
};
TRemoteServer ReadRemoteServer(TBaseReaderWriter& settings);
void ApplyRemoteServer(TvzUniversalDataMod& module, const TRemoteServer& remote);

} // namespace vz
