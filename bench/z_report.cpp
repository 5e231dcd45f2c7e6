// The Z report of one day end over 100,000 sale lines, on the small edition's database as the setup step
// builds it, against the engine's own isql-fb running the same SELECTs.
//
// Report: the X/Z window's "Raporla" on the "Satışlar" analysis for the chosen day end: the four boxes'
// summary, the list of every sale line of the day with its profit, and the hourly chart. Floor: isql-fb
// running the three statements the window sent, on the same file, output discarded.
//
//   bench_z_report [lines]      (default 100000, 20 lines a sale)
#include "backoffice/LindovaDM.h"
#include "data/FirebirdAdmin.h"
#include "data/IniFile.h"
#include "data/db/Connection.h"
#include "data/db/FirebirdRoot.h"
#include "pos/report/XZReportFrm.h"
#include "pos/report/XZReportQueries.h"
#include "setup/DatabaseCreation.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSortFilterProxyModel>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Works on a copy. Five runs give index 2, the third fastest, so one slow run does not move the
// result; an empty list throws.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

// Writes fifty items and one day of sales between two day-end rows, so the last day end has
// exactly these sales before it. Works on the module's own connection, which must already be open.
void fill(vz::TLindovaDM* dm, int lines)
{
    db::Connection& c = *dm->conn;
    for (int i = 1; i <= 50; ++i)
        c.ExecSQL(
            QStringLiteral("INSERT INTO TBLSTOKLAR(KARTNO, STOKKODU, CINSI, MALIYET) VALUES(%1, 'S%1', 'Ürün %1', 4)")
                .arg(i));
    c.ExecSQL(QStringLiteral("INSERT INTO TBLGUNSONU(TARIH) VALUES('2026-12-15 23:00:00')"));
    const QDate day(2026, 12, 16);
    // Whole sales only: 100000 lines make 5000 sales, while 110 lines make 5 sales and thus 100
    // lines.
    const int sales = std::max(1, lines / 20);
    QSqlDatabase db = c.Database();
    // One transaction holds all the sales; a commit for each row would make the filling far
    // slower.
    db.transaction();
    QSqlQuery h(db), l(db), g(db), d(db);
    h.prepare(QStringLiteral("INSERT INTO TBLSATFATBASLIK(KARTNO, CARIID, TUTARI, BELGENO, TARIH, KAYITTARIHI, "
                             "DELETED) VALUES(?, -1, 240, ?, ?, ?, 0)"));
    l.prepare(QStringLiteral("INSERT INTO TBLSATFATHAREKET(FATURAID, STOKID, MIKTARI, FIYATI, KDVTUTARI, "
                             "ISKONTOTOPLAMI, MALIYET) VALUES(?, ?, 1, 10, 2, 0, 4)"));
    g.prepare(QStringLiteral("INSERT INTO TBLCARIGIRIS(KARTNO, CARIID, TUTARI, BELGENO, TARIH, KAYITTARIHI, DELETED) "
                             "VALUES(?, -1, 240, ?, ?, ?, 0)"));
    d.prepare(QStringLiteral("INSERT INTO TBLCARIGIRISDETAY(BASLIKID, ISLEM, TUTAR) VALUES(?, ?, 240)"));
    for (int s = 1; s <= sales; ++s) {
        // Spreads the sales evenly over 50000 seconds from 08:00, so the last falls at 21:53:20,
        // before the closing day end at 23:00, and the hourly chart has many hours to show.
        const QDateTime when(day, QTime(8, 0).addSecs(s * 50000 / sales));
        // Both statements take the same four values in the same order, so the sale and its cash
        // entry share number, document and time.
        for (QSqlQuery* q : { &h, &g }) {
            q->addBindValue(s);
            q->addBindValue(QStringLiteral("B%1").arg(s));
            q->addBindValue(day);
            q->addBindValue(when);
            if (!q->exec())
                throw std::runtime_error(q->lastError().text().toStdString());
        }
        d.addBindValue(s);
        // Every third sale gets 3 and the rest 0, so the summary has two kinds of entry to tell
        // apart.
        d.addBindValue(s % 3 == 0 ? 3 : 0);
        d.exec();
        for (int i = 0; i < 20; ++i) {
            l.addBindValue(s);
            // Stays within the fifty items by wrapping: sale 45 starts at item 46, reaches 50 at
            // its fifth line and goes on with item 1. Twenty lines of 10 plus 2 tax make the 240
            // written in the sale's header.
            l.addBindValue(1 + (s + i) % 50);
            if (!l.exec())
                throw std::runtime_error(l.lastError().text().toStdString());
        }
    }
    db.commit();
    c.ExecSQL(QStringLiteral("INSERT INTO TBLGUNSONU(TARIH) VALUES('2026-12-16 23:00:00')"));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // At least 20 lines, which is one whole sale.
    const int lines = argc > 1 ? std::max(20, std::atoi(argv[1])) : 100000;
    QTemporaryDir dir;
    try {
        setup::DatabaseCreation(dir.path()).buildDatabase(QStringLiteral("KASIYER"), QString());
        auto* dm = vz::TvzUniversalDataMod::Create<vz::TLindovaDM>(nullptr, dir.path());
        dm->ConnectToDB();
        fill(dm, lines);

        pos::TxzReportFrm form;
        form.FDM = dm;
        form.FReportType = 0;
        form.resize(1280, 800);
        form.show();
        QCoreApplication::processEvents();
        // The last entry is the day end chosen for the report.
        form.zTarihi->setCurrentIndex(form.zTarihi->count() - 1);
        form.islem->setCurrentIndex(pos::xzSatislar);
        QDateTime start, end;
        // The range is read back from the window after both choices, so the statements given to
        // isql cover the same period as the report.
        form.ReportRange(start, end);
        const pos::TXZAnalysis a = pos::XZAnalysis(pos::xzSatislar, form.FBase, *dm, start, end);
        const QStringList statements = { dm->TERVOOzetSQL(start, end), a.SQL, a.ChartSQL };

        std::vector<double> report;
        int rows = 0;
        for (int run = 0; run < 5; ++run) {
            QElapsedTimer t;
            t.start();
            form.RaporlaClick();
            // Painting the results belongs to the measured time.
            QCoreApplication::processEvents();
            report.push_back(t.nsecsElapsed() / 1e6);
            // Printed with the result, to show that the list was really filled.
            rows = form.proxy->rowCount();
        }
        // The module goes before isql opens the same file. The statements are plain text by now
        // and do not need it.
        delete dm;

        // isql-fb on the same file, the three statements, output discarded.
        const QString script = dir.filePath(QStringLiteral("z.sql"));
        {
            // Leaving this scope flushes the stream and then closes the file, so isql finds the
            // whole script. Its encoding must match the UTF8 given to isql with -ch.
            QFile f(script);
            f.open(QIODevice::WriteOnly);
            QTextStream out(&f);
            out.setEncoding(QStringConverter::Utf8);
            for (const QString& s : statements)
                out << s << ";\n";
        }
        vz::IniFile settings(dir.filePath(QStringLiteral("VESKORA.DAT")));
        std::vector<double> floor;
        for (int run = 0; run < 5; ++run) {
            QProcess isql;
            isql.setProcessEnvironment(db::firebirdToolEnvironment(dir.filePath(QStringLiteral("VESKORA.FDB"))));
            isql.setStandardOutputFile(QProcess::nullDevice());
            QElapsedTimer t;
            // Started before the process, so the floor includes isql's start-up and its attachment
            // to the database.
            t.start();
            isql.start(QStringLiteral("isql-fb"),
                { QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                    QStringLiteral("-password"), vz::firebirdAdminPassword(settings), QStringLiteral("-ch"),
                    QStringLiteral("UTF8"), dir.filePath(QStringLiteral("VESKORA.FDB")), QStringLiteral("-i"),
                    script });
            // Waits up to ten minutes. With -bail isql stops at the first error, so a script that
            // ran only halfway ends the benchmark instead of giving a short time.
            if (!isql.waitForFinished(600000) || isql.exitCode() != 0)
                throw std::runtime_error(("isql-fb: " + isql.readAllStandardError()).toStdString());
            floor.push_back(t.nsecsElapsed() / 1e6);
        }
        const double r = median(report), f = median(floor);
        std::printf("Z report of one day end over %d sale lines (%d rows listed), median of 5\n\n", lines, rows);
        std::printf("%-44s %10s\n", "case", "ms");
        std::printf("%-44s %10.1f\n", "window: Raporla (boxes, list, chart)", r);
        std::printf("%-44s %10.1f\n", "isql-fb: the same three SELECTs", f);
        // Above 1 the window is slower than isql: 300 ms against 200 ms prints 1.50.
        std::printf("%-44s %10.2f\n", "ratio", r / f);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    return 0;
}
