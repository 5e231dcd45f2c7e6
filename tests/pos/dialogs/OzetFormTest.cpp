/*
 * Checks a window that switches between a sale view, with total and lines, and a slide show of
 * pictures. Each test builds its window on a temporary folder that holds both the settings file
 * and the pictures. Both are in place before the window that should use them is made, because it
 * reads them at creation. Slides are advanced by calling NextPicture directly, so no test waits
 * for the five-second timer; just the transition test runs the event loop in real time.
 */
#include "pos/dialogs/OzetForm.h"

#include "data/NumberFormat.h"
#include "data/Settings.h"
#include "support/TempFolder.h"
#include "widgets/PicShow.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

using pos::TozetForm;

namespace {

class OzetFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = vz::NumberFormat::current();
        // As the till leaves them after a recalculation.
        vz::NumberFormat::set({ QLatin1Char(','), QLatin1Char('.') });
    }
    void TearDown() override { vz::NumberFormat::set(saved); }

    // A picture of one colour in the slide folder.
    void picture(const QString& name, const QColor& color)
    {
        QDir().mkpath(folder.file("Slayt"));
        QImage image(160, 90, QImage::Format_RGB32);
        // One flat colour makes a picture recognisable from a single pixel. save() picks the
        // format from the file suffix, so the same helper writes PNG and JPEG.
        image.fill(color);
        ASSERT_TRUE(image.save(folder.file("Slayt/" + name)));
    }
    std::unique_ptr<TozetForm> make() { return std::make_unique<TozetForm>(nullptr, &settings, folder.path()); }
    static QString shown(const TozetForm& form) { return QFileInfo(form.PicShow1->PictureFile()).fileName(); }

    vz::FormatSettings saved;
    // Declared before the settings because their initializer asks the folder for a path, and
    // members are constructed in declaration order.
    TempFolder folder;
    vz::TIniReaderWriter settings { folder.file("VESKORA.DAT") };
};

TEST_F(OzetFormTest, SaleViewShowsTheWelcomeTheTotalAndTheLines)
{
    auto form = make();
    EXPECT_EQ(form->Label1->text(), "VESKORA MARKETE HOŞ GELDİNİZ");
    EXPECT_EQ(form->tutarLabel->text(), "0,00");
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
    settings.WriteString("GOSTERGE", "MESAJ", "Hoş geldiniz");
    // A second window is made because the message is read at creation.
    EXPECT_EQ(make()->Label1->text(), "Hoş geldiniz");

    // The quantity 1.085 has three decimals on purpose: the grid shows two, so 1,09 is expected
    // below.
    form->ozetDS->SetLines({ { "ELMA", 1.085L, "KG", 24.9L, 27.02L }, { "SÜT 1 LT", 2, "ADET", 1234.5L, 2469 } });
    form->tutarLabel->setText("2.496,02");
    form->showHesap();
    form->show();
    QApplication::processEvents();
    EXPECT_TRUE(form->hesapPanel->isVisible());
    EXPECT_FALSE(form->slidePanel->isVisible());
    EXPECT_FALSE(form->pTimer->isActive());

    const QAbstractItemModel* model = form->cxGrid1->model();
    ASSERT_EQ(model->rowCount(), 2);
    // The unit column has an empty header, so five captions are still needed to match the columns.
    const QStringList headers { "Ürün Cinsi", "Miktarı", "", "Fiyatı", "Tutarı" };
    for (int c = 0; c < headers.size(); ++c)
        EXPECT_EQ(model->headerData(c, Qt::Horizontal).toString(), headers[c]);
    const QStringList second { "SÜT 1 LT", "2,00", "ADET", "1.234,50", "2.469,00" };
    for (int c = 0; c < second.size(); ++c)
        EXPECT_EQ(model->index(1, c).data().toString(), second[c]);
    EXPECT_EQ(model->index(0, 1).data().toString(), "1,09");
    EXPECT_EQ(form->cxGrid1->rowHeight(0), 70);

    form->ozetDS->SetLines({});
    EXPECT_EQ(model->rowCount(), 0);

    EXPECT_EQ(form->Action1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    form->Action1->trigger();
    EXPECT_FALSE(form->isVisible());
}

// Pictures of every readable format, each name once, in name order; read once at creation.
TEST_F(OzetFormTest, SlideShowGoesRoundThePicturesFromTheFirst)
{
    // Written out of order and with suffixes in both cases, so the expected list proves sorting
    // and case-blind matching. The text file must be left out, and 4.png comes too late to be
    // listed.
    picture("3.png", Qt::blue);
    picture("1.PNG", Qt::red);
    picture("2.jpg", Qt::green);
    folder.write("Slayt/notlar.txt", "not a picture");
    auto form = make();
    EXPECT_EQ(form->FImages, QStringList({ "1.PNG", "2.jpg", "3.png" }));
    picture("4.png", Qt::yellow);

    form->showSlide();
    // The window itself is not shown here, so isVisible() would be false for both panels;
    // isVisibleTo() tells which one would appear.
    EXPECT_TRUE(form->slidePanel->isVisibleTo(form.get()));
    EXPECT_FALSE(form->hesapPanel->isVisibleTo(form.get()));
    QStringList order { shown(*form) };
    // Three steps from the first of three pictures lead back to it, giving four names in all. The
    // transition style is checked just for being a valid index into the list.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(form->pTimer->isActive());
        EXPECT_EQ(form->pTimer->interval(), 5000);
        EXPECT_GE(form->PicShow1->Style(), 0);
        EXPECT_LT(form->PicShow1->Style(), form->FStyles.size());
        form->NextPicture();
        order << shown(*form);
    }
    EXPECT_EQ(order, QStringList({ "1.PNG", "2.jpg", "3.png", "1.PNG" }));

    // Moves on to 2.jpg first; otherwise a showSlide that merely continued would pass too.
    form->NextPicture();
    form->showSlide();
    EXPECT_EQ(shown(*form), "1.PNG") << "showSlide starts again at the first picture";
    form->showHesap();
    EXPECT_FALSE(form->pTimer->isActive());
}

TEST_F(OzetFormTest, NoPicturesLeaveTheShowBlackAndTheTimerOff)
{
    // The missing folder has to be tried first, since the folder made in the second round stays.
    for (const bool withFolder : { false, true }) {
        if (withFolder)
            QDir().mkpath(folder.file("SLAYT"));
        auto form = make();
        form->showSlide();
        EXPECT_TRUE(form->FImages.isEmpty());
        EXPECT_FALSE(form->pTimer->isActive());
        EXPECT_TRUE(form->PicShow1->Picture().isNull());
        // An extra step with an empty list must neither fail nor start the timer.
        form->NextPicture();
        EXPECT_FALSE(form->pTimer->isActive());
    }
}

// A damaged picture is passed over instead of stopping the show.
TEST_F(OzetFormTest, UnreadablePictureIsPassedOver)
{
    picture("1.png", Qt::red);
    folder.write("Slayt/2.png", "PNG? no");
    picture("3.png", Qt::blue);
    auto form = make();
    form->showSlide();
    QStringList order { shown(*form) };
    // One call has to get from 1.png past the damaged second file to 3.png; the next goes round to
    // 1.png.
    form->NextPicture();
    order << shown(*form);
    form->NextPicture();
    order << shown(*form);
    EXPECT_EQ(order, QStringList({ "1.png", "3.png", "1.png" }));
    EXPECT_TRUE(form->pTimer->isActive());
}

// Step 3 every 30 ms: about a second from one picture to the next, ending on the new one.
TEST_F(OzetFormTest, TransitionEndsOnTheNewPicture)
{
    picture("1.png", Qt::red);
    picture("2.png", Qt::blue);
    auto form = make();
    form->show();
    form->showSlide();
    form->NextPicture();
    vz::TPicShow* show = form->PicShow1;
    EXPECT_TRUE(show->Busy());
    // At 3 of 100 per step it takes 34 steps of 30 ms, about 1.02 seconds. Three seconds leave
    // room for a slow machine, and the limit keeps a stuck transition from hanging the test.
    const QDeadlineTimer deadline(3000);
    // The transition advances by timer, so events must be processed while waiting.
    while (show->Busy() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(show->Busy());
    EXPECT_EQ(show->Progress(), 100);
    const QImage screen = show->grab().toImage();
    // The centre lies in the picture and the corner on the border, so together they show that the
    // new picture is fully drawn inside its frame.
    EXPECT_EQ(QColor(screen.pixel(screen.width() / 2, screen.height() / 2)), QColor(Qt::blue));
    EXPECT_EQ(QColor(screen.pixel(0, 0)), QColor(Qt::gray)) << "the frame";
}

} // namespace
