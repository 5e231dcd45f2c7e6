#pragma once

#include <QDialog>
#include <QList>
#include <QPixmap>

class QLabel;
class QPushButton;
class QScrollArea;

namespace vz {

class TTillDb;

// The held sales as tiles; answers the identifier of the one the cashier chooses.
class TbekleyenlerFrm : public QDialog
{
    Q_OBJECT

public:
    // `db` answers the held sales (the module's connection in the till); `firebird` picks FIRST or TOP.
    TbekleyenlerFrm(TTillDb& db, bool firebird, QWidget* parent = nullptr);

    qint64 FCurrentID = -1;

    // The texts the window sends.
    static QString HeadersSQL();
    static QString SummarySQL(qint64 id, bool firebird);

    // The tiles, in order, and the hint window of the last press (none before).
    struct TTile
    {
        QWidget* Panel = nullptr;
        QPushButton* Button = nullptr;
        qint64 ID = 0;
        QString Summary;
    };
    const QList<TTile>& Tiles() const { return FTiles; }
    QLabel* HintWindow() const { return FHint; }
    QScrollArea* bsb = nullptr;
    QPushButton* ekranaAlBtn = nullptr;
    QPushButton* iptalBtn = nullptr;

    // Picture of a held sale: 0 without customer, 1 for a customer.
    static QPixmap TilePicture(int index, const QString& aciklama);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildTiles();
    void placeTiles();
    void pressed(const TTile& tile);

    TTillDb& FConn;
    bool FFirebird;
    QWidget* FContent = nullptr;
    QList<TTile> FTiles;
    QLabel* FHint = nullptr;
};

// Shows the held sales modally; true with the chosen identifier (-1 when none was pressed) on
// "Ekrana Al".
bool ShowBekleyenler(QWidget* owner, TTillDb& db, bool firebird, qint64& id);

} // namespace vz
