#pragma once

#include "data/Error.h"
#include "data/db/Connection.h"
#include "data/db/Query.h"
#include "support/lindova/LindovaTestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QWidget>

// The small edition's module on a copy of the built database that keeps every collection and cash-box
// stream handed to it before posting it for real; `failPosting` makes the posting raise instead.
class RecordingLindova : public vz::TLindovaDM
{
public:
    void ReadCariIslem(int tip, QIODevice& S) override
    {
        QByteArray bytes = S.readAll();
        cariStreams << bytes;
        if (failPosting)
            throw vz::Error(QStringLiteral("Bağlantı koptu"));
        QBuffer copy(&bytes);
        copy.open(QIODevice::ReadOnly);
        vz::TLindovaDM::ReadCariIslem(tip, copy);
    }
    void ReadKasaIslem(QIODevice& S) override
    {
        QByteArray bytes = S.readAll();
        kasaStreams << bytes;
        if (failPosting)
            throw vz::Error(QStringLiteral("Bağlantı koptu"));
        QBuffer copy(&bytes);
        copy.open(QIODevice::ReadOnly);
        vz::TLindovaDM::ReadKasaIslem(copy);
    }

    QString SelectKasaSQL() override
    {
        return brokenLookups ? QStringLiteral("SELECT * FROM NO_SUCH_TABLE") : vz::TLindovaDM::SelectKasaSQL();
    }

    QList<QByteArray> cariStreams;
    QList<QByteArray> kasaStreams;
    bool failPosting = false;
    bool brokenLookups = false; // the cash desks cannot be read

protected:
    using vz::TLindovaDM::TLindovaDM;
    friend class vz::TvzUniversalDataMod;
};

// A program folder with the built database and a connected recording module on it.
struct RecordingShop
{
    explicit RecordingShop(const QByteArray& settings = QByteArray())
        : place(settings)
    {
        dm = vz::TvzUniversalDataMod::Create<RecordingLindova>(nullptr, place.folder.path());
        dm->ConnectToDB();
        dm->FCheckBelge = false;
    }
    ~RecordingShop() { delete dm; }

    QVariant value(const QString& sql) const
    {
        db::Query q(dm->conn.get());
        q.Open(sql);
        return q.IsEmpty() ? QVariant() : q.Fields(0).Value();
    }
    void exec(const QString& sql) const { dm->conn->ExecSQL(sql); }

    LindovaFolder place;
    RecordingLindova* dm = nullptr;
};

// With VZ_GRAB_DIR set, the window as the cashier sees it goes there as <name>.png.
inline void grabIfAsked(QWidget* window, const QString& name)
{
    const QString dir = qEnvironmentVariable("VZ_GRAB_DIR");
    if (!dir.isEmpty())
        window->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}
