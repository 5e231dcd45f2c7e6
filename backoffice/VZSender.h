#pragma once

#include "data/Records.h"

#include <QString>
#include <QThread>

namespace vz {

class TBaseReaderWriter;
class TvzUniversalDataMod;

// Forwards the documents that are not yet integrated to the back-office server over TCP and
// flags each one once the server has echoed its byte count. Each step opens its own TCP client
// and its own database connection (the parameters of the module's), on the calling thread.
//
// Every wait on the network is bounded by a time-out and ends early when the calling thread is
// asked to stop (QThread::requestInterruption), so the till's shutdown never hangs on a peer.
class TVZSender
{
public:
    // Reads [REMOTESERVER] IP and PORT from `settings` (the program's settings when null) and
    // becomes the process-wide VZSender. VESKORA.ERR goes into `exeDir` (the program folder when empty).
    explicit TVZSender(TBaseReaderWriter* settings = nullptr, const QString& exeDir = QString());
    ~TVZSender();
    TVZSender(const TVZSender&) = delete;
    TVZSender& operator=(const TVZSender&) = delete;

    TvzUniversalDataMod* VZSendUniDM() const { return FVZSendUniDM; }
    void SetVZSendUniDM(TvzUniversalDataMod* Value);

    // Sends every unsent document of one kind; every unsent collection.
    void SendFatura(TFaturaTip tip);
    void SendCariGiris();
    // No new item or customer cards are sent in this version.
    bool sendYeniStok() { return true; }
    bool sendYeniCari() { return true; }
    void SendSayim() { }
    void SendTalep() { }
    void SendDepoHareket() { }

    // Replaces VESKORA.ERR in the program folder with the one line `E`.
    void saveError(const QString& E);
    // Points the module at a fresh copy of the small edition's database (VZSEND.FDB); the till does not call it.
    void connectToDB();
    void disConnectFromDB();

    // The document code of a kind ("SATFAT", ...); empty for the kinds that have no tables.
    static QString FaturaKodu(TFaturaTip tip);
    // The header queries: what is not yet integrated, complete, and references no card that exists
    // only on this till.
    static QString FaturaBaslikSQL(const QString& code);
    static QString CariGirisBaslikSQL();

    TvzUniversalDataMod* FUniDM = nullptr;
    TvzUniversalDataMod* FVZSendUniDM = nullptr;
    QString FIP;
    qint32 FPort = 4288;

    // Milliseconds: the TCP connect, each wait for the peer (its answer, or room to write), and
    // the pause after each answer.
    int FConnectTimeout = 5000;
    int FReadTimeout = 15000;
    int FAnswerPause = 250;

private:
    // One step: connect, read the headers, and per header build, send and flag its stream.
    template <class Build>
    void sendStep(const QString& headerSQL, const QString& command, const QString& flagSQL, Build build);

    QString FExeDir;
};

// The process-wide sender: the constructor stores itself here, the destructor clears it.
extern TVZSender* VZSender;

// Runs the send cycle on VZSender in the background until it is asked to stop
// (requestInterruption); every pause and network wait ends at the stop request.
class TSendThread : public QThread
{
    Q_OBJECT

public:
    // With `freeOnTerminate` the object deletes itself (deferred) once run() has ended:
    // hold it in a QPointer.
    explicit TSendThread(bool freeOnTerminate = true, QObject* parent = nullptr);

    // Asks the cycle to stop and waits until the thread has ended.
    void Stop();

    int FStartPause = 150;
    int FStepPause = 500;

protected:
    void run() override;

private:
    // False when the stop request came during the pause.
    bool pause(int ms);
};

} // namespace vz
