#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace vz {

class TvzUniversalDataMod;

// Everything the till sends to its database: the look-ups it opens and the statements on its working
// tables. The module's own connection answers in the program; a test may record the texts instead.
class TTillDb
{
public:
    virtual ~TTillDb() = default;
    // Rows of a statement, each a map of column name (upper case) to value.
    virtual QList<QVariantMap> rows(const QString& sql, const QVariantMap& params = {}) = 0;
    virtual void exec(const QString& sql, const QVariantMap& params = {}) = 0;
    // A text of one or more ";"-terminated statements, run as one batch by the module.
    virtual void execScript(const QString& text) = 0;
    // One transaction around a series of statements (a scan, a recalculation).
    virtual void begin() { }
    virtual void commit() { }
    virtual void rollback() { }
    // Which attachment the statements go to: rows kept per connection (the working tables) are gone
    // once it changes. 0 where it cannot change.
    virtual quint64 connectionGeneration() const { return 0; }
    // The declared length of each text column of `table`, by upper-case name, as the database describes
    // it; empty when it cannot tell.
    virtual QHash<QString, int> textLengths(const QString& table)
    {
        Q_UNUSED(table);
        return {};
    }
};

// The module's connection, used under the module's connection lock.
class TModuleTillDb : public TTillDb
{
public:
    explicit TModuleTillDb(TvzUniversalDataMod* module)
        : FModule(module)
    {
    }
    QList<QVariantMap> rows(const QString& sql, const QVariantMap& params = {}) override;
    void exec(const QString& sql, const QVariantMap& params = {}) override;
    void execScript(const QString& text) override;
    void begin() override;
    void commit() override;
    void rollback() override;
    quint64 connectionGeneration() const override;
    QHash<QString, int> textLengths(const QString& table) override;

private:
    TvzUniversalDataMod* FModule;
    int FDepth = 0;
};

} // namespace vz
