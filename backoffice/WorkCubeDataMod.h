#pragma once

#include "backoffice/VeskoraDataMod.h" // TVeskoraSqlPort: the shared connection port
#include "data/UniversalDataMod.h"

#include <memory>

namespace vz {

// The back-office data module of shops whose back office is the WorkCube ERP on SQL Server. It connects
// and answers the texts of the login, the pick lists and the product buttons; it posts nothing, so
// scanning, numbering and posting a sale end in the abstract-operation error, whose text says in
// Turkish that the operation is not available here. Products live in the companion database
// <database>_product.
class TvzWorkCubeDataMod : public TvzUniversalDataMod
{
    Q_OBJECT

public:
    ~TvzWorkCubeDataMod() override;

    void ConnectToDB() override;

    QString SelectPersonelSQL() override;
    QString UserNamesSQL() override;
    QString SubeUserNamesSQL(const QString& SAdi) override;
    QString SelectDepoSQL() override;
    QString SelectBankaSQL() override;
    QString SelectCariSQL(const QString& EID, bool isNot) override;
    QString SelectKasaSQL() override;
    QString SelectStokSQL(int DepoID) override;
    QString hizliMenuSQL() override;
    QString CreateStokListSQL() override;
    QString CreateStokAltGrupSQL(const QString& G) override;
    QString CreateStoklarSQL(const QString& G) override;

    // Puts another port in place of the connection's own (tests; the module owns it).
    void setSqlPort(std::unique_ptr<TVeskoraSqlPort> port);

protected:
    explicit TvzWorkCubeDataMod(QObject* owner);
    friend class TvzUniversalDataMod; // Create<T>()

    // "<database>_product.dbo.<table>"; the database name from the settings must be an identifier.
    QString ProductTable(const QString& table) const;

    // What the cashier reads when an operation this back office does not offer is asked for.
    QString AbstractOperationMessage(const QString& operation) const override;

private:
    std::unique_ptr<TVeskoraSqlPort> FSqlPort;
};

} // namespace vz
