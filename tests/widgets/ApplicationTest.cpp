// The programs' last safety net: an error a window's handler lets through reaches the error box.
#include "widgets/Application.h"
#include "data/Error.h"

#include "support/QtPrint.h"

#include <QEvent>
#include <QWidget>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace vz;

namespace {

// A window whose handler fails the way a database refusal or a library does.
class FailingWidget : public QWidget
{
public:
    int kind = 0;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User)
            return QWidget::event(e);
        switch (kind) {
        case 1:
            throw Error(QStringLiteral("string right truncation"));
        case 2:
            throw std::runtime_error("disk full");
        case 3:
            throw 42;
        default:
            return true;
        }
    }
};

} // namespace

TEST(Application, AnErrorOfAnEventHandlerGoesToTheErrorBoxAndTheProgramGoesOn)
{
    FailingWidget w;
    QStringList shown;
    auto deliver = [&] {
        QEvent e(QEvent::User);
        return DeliverGuarded([&] { return QApplication::sendEvent(&w, &e); }, [&](const QString& t) { shown << t; });
    };
    // Handled without an error: the handler's answer, nothing shown.
    EXPECT_TRUE(deliver());
    EXPECT_TRUE(shown.isEmpty());

    const struct
    {
        int kind;
        const char* text;
    } cases[] = { { 1, "string right truncation" }, { 2, "disk full" }, { 3, "Beklenmeyen bir hata oluştu." } };
    for (const auto& c : cases) {
        shown.clear();
        w.kind = c.kind;
        EXPECT_FALSE(deliver()) << c.kind;
        ASSERT_EQ(shown.size(), 1) << c.kind;
        EXPECT_TRUE(shown.first().startsWith(QString::fromUtf8(c.text))) << shown.first().toStdString();
        EXPECT_TRUE(shown.first().contains(QString::fromUtf8("program çalışmaya devam ediyor")))
            << shown.first().toStdString();
    }
    // The window is still there and still answers.
    w.kind = 0;
    EXPECT_TRUE(deliver());

    // An event that fails again while its box is open shows no second box.
    shown.clear();
    w.kind = 1;
    auto showAndFailAgain = [&](const QString& t) {
        shown << t;
        QEvent again(QEvent::User);
        DeliverGuarded([&] { return QApplication::sendEvent(&w, &again); }, [&](const QString& t2) { shown << t2; });
    };
    QEvent first(QEvent::User);
    EXPECT_FALSE(DeliverGuarded([&] { return QApplication::sendEvent(&w, &first); }, showAndFailAgain));
    EXPECT_EQ(shown.size(), 1);

    // An error box that fails itself ends nothing either.
    w.kind = 1;
    QEvent e(QEvent::User);
    EXPECT_FALSE(DeliverGuarded([&] { return QApplication::sendEvent(&w, &e); },
        [](const QString&) { throw std::runtime_error("no screen"); }));
}
