// The sale grid's model, colour and size cells keep to what the working table holds.
#include "DialogDriver.h"
#include "TillTestSupport.h"

#include "data/Settings.h"
#include "data/db/Query.h"
#include "pos/SaleModel.h"
#include "pos/TervoMainForm.h"
#include "widgets/ColumnTextEdit.h"

#include <QLineEdit>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace vz;

// Tries a text that is too long and a character the column cannot store, first by typing in the
// cell's editor and then straight through the model. In both cases the stored line must stay equal
// to what the grid shows.
TEST(SaleGridText, TypedTextsTheWorkingTableCannotHoldAreRefused)
{
    FbTill till;
    till.addItem(1, "8690001", "Ekmek", "ADET", 11.8, 18, true, 3);
    const QString path = till.folder.write(QStringLiteral("TILL.DAT"), QByteArray());
    TIniReaderWriter ini(path);
    auto* window = new TTervoMainForm(till.dm, 45, ini);
    // The window owns the module; the working table's rows are read on its connection until it goes.
    const auto done = qScopeGuard([&] {
        // The guard runs before `till` is destroyed. Deleting the window deletes the module too,
        // so the pointer is cleared to keep the fixture from doing it again.
        delete window;
        till.dm = nullptr;
    });
    QStringList shown;
    // Takes the place of the error box: the message is kept and no modal window stops the test.
    window->MessageHook = [&](const QString&, const QString& headline, const QString& text, bool) {
        shown << headline + ": " + text;
        return false;
    };
    window->resize(1280, 800);
    window->show();
    window->barkod->setFocus();
    // Entering the barcode creates the one sale line whose cells are edited below.
    QTest::keyClicks(window->barkod, "8690001");
    QTest::keyClick(window->barkod, Qt::Key_Return);
    ASSERT_EQ(till.storedLines().size(), 1);

    // One character outside the 16-bit range: four bytes in UTF-8 and two QChars in a QString.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    for (const auto& [column, field] : { std::pair { TSaleModel::Modeli, "MODELI" },
             std::pair { TSaleModel::Renk, "RENK" }, std::pair { TSaleModel::Beden, "BEDEN" } }) {
        SCOPED_TRACE(field);
        shown.clear();
        // The limit is read from the database's own catalogue, in characters, so the test follows
        // the table's definition.
        db::Query q(&till.conn());
        q.Open(QStringLiteral("SELECT F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS R JOIN RDB$FIELDS F "
                              "ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE WHERE R.RDB$RELATION_NAME = 'TERVOTABLE' "
                              "AND R.RDB$FIELD_NAME = '%1'")
                   .arg(QLatin1String(field)));
        const int length = q.Fields(0).AsInteger();
        ASSERT_GT(length, 0);
        QTableView* grid = window->urunlerView;
        // The editor can be opened only in a column that is shown.
        grid->setColumnHidden(column, false);
        const QModelIndex index = grid->model()->index(0, column);
        grid->setCurrentIndex(index);
        grid->edit(index);
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(index));
        ASSERT_TRUE(editor);
        QTest::keyClicks(editor, "M");
        // insert() puts the whole character in at once, as a paste does; the "M" before it must
        // survive the refusal.
        editor->insert(emoji);
        EXPECT_EQ(editor->text(), "M");
        EXPECT_FALSE(LastColumnRefusal(editor).isEmpty());
        // With the "M" this makes length + 4 characters, of which the first `length` stay. The
        // letter is not ASCII, so a limit counted in bytes would cut sooner.
        typeText(editor, QString(length + 3, QChar(0x015E)));
        EXPECT_EQ(editor->text().size(), length);
        const QString full = editor->text();
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_TRUE(shown.isEmpty()) << shown.join("\n").toStdString();
        EXPECT_EQ(till.storedLines().value(0).value(field).toString(), full);

        // Any other way in: refused through the till's error box, the line as stored.
        for (const QString& text : { QString(length + 1, 'A'), "X" + emoji }) {
            shown.clear();
            // setData goes past the editor and its limits, so here the model has to refuse by
            // itself, with exactly one message.
            EXPECT_FALSE(grid->model()->setData(index, text));
            ASSERT_EQ(shown.size(), 1);
            EXPECT_TRUE(shown.first().startsWith("Kaydedilemedi: ")) << shown.first().toStdString();
            EXPECT_EQ(grid->model()->data(index).toString(), full);
            EXPECT_EQ(till.storedLines().value(0).value(field).toString(), full);
        }
    }
}
