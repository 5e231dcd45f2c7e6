#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QVector>
#include <QWidget>

class QAction;
class QLabel;
class QTableView;
class QTimer;
class QStackedLayout;

namespace vz {
class TBaseReaderWriter;
class TPicShow;
} // namespace vz

namespace pos {

// One sale line as the customer sees it.
struct TOzetLine
{
    QString CINSI;
    long double MIKTARI = 0;
    QString BIRIMADI;
    long double KDVDAHILFIYATI = 0;
    long double KDVDAHILTUTARI = 0;
};

// The lines of the open sale for the second screen's grid. The till hands over the whole sale after
// every change; numbers show as the sale grid shows them ("#,#0.#0", process-wide separators).
class TOzetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        Cinsi,
        Miktari,
        Birimi,
        Fiyati,
        Tutari,
        ColumnCount
    };

    using QAbstractTableModel::QAbstractTableModel;

    void SetLines(const QVector<TOzetLine>& lines);
    const QVector<TOzetLine>& Lines() const { return FLines; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QVector<TOzetLine> FLines;
};

// The customer's window on the second monitor: a picture show from the "SLAYT" folder beside the
// program while no sale is under way (showSlide), the welcome line, the running total and the sale's
// lines while one is (showHesap). The till owns it, feeds ozetDS and sets tutarLabel's text.
class TozetForm : public QWidget
{
    Q_OBJECT

public:
    // `owner` is the till window; `programFolder` holds "SLAYT" (the program's folder when empty).
    explicit TozetForm(
        QWidget* owner = nullptr, vz::TBaseReaderWriter* settings = nullptr, const QString& programFolder = QString());
    ~TozetForm() override;

    void showHesap();
    void showSlide();
    // Shows the next picture of the show; the timer calls it every five seconds.
    void NextPicture();

    // The next picture, the picture folder, the transitions to choose from and the pictures' names.
    int FIndex = 0;
    QString FPath;
    QStringList FStyles;
    QStringList FImages;

    QWidget* hesapPanel = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* tutarLabel = nullptr;
    QTableView* cxGrid1 = nullptr;
    TOzetModel* ozetDS = nullptr;
    // The stretched picture under the grid; empty until the till gives it one.
    QLabel* Image1 = nullptr;
    QWidget* slidePanel = nullptr;
    vz::TPicShow* PicShow1 = nullptr;
    QTimer* pTimer = nullptr;
    QAction* Action1 = nullptr;

private:
    void loadPictureList(const QString& programFolder);

    QStackedLayout* FViews = nullptr;
};

} // namespace pos
