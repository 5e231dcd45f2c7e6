#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QStringList>
#include <QTimer>
#include <QWidget>

namespace vz {

// A picture show: each new picture replaces the shown one through a transition (fade, slide,
// wipe, ...). Pictures are drawn centred, keeping their proportions and stretched to fill the
// area, on the background colour inside a thin frame.
class TPicShow : public QWidget
{
    Q_OBJECT

public:
    explicit TPicShow(QWidget* parent = nullptr);

    // The names of every transition the show offers; SetStyle takes an index into them.
    static QStringList StyleNames();
    int Style() const { return FStyle; }
    void SetStyle(int index);

    // Percent of the transition made per frame, and the time between frames.
    int Step() const { return FStep; }
    void SetStep(int percent);
    int Delay() const { return FDelay; }
    void SetDelay(int ms) { FDelay = ms; }
    // With exact timing a slow frame is made up for by the next ones, so a transition always takes
    // Step and Delay's time; without it every frame advances one step.
    bool ExactTiming() const { return FExactTiming; }
    void SetExactTiming(bool on) { FExactTiming = on; }
    void SetFrame(const QColor& color, int width);
    void SetBackground(const QColor& color);

    // Loads the picture the next transition shows; false when the file is not a readable picture.
    bool LoadPicture(const QString& fileName);
    // Runs the transition from the shown picture to the loaded one.
    void Execute();
    // Ends a running transition at once with the new picture shown.
    void Stop();
    bool Busy() const { return FTimer.isActive(); }
    // 0 to 100 through the running transition.
    int Progress() const { return FProgress; }
    // The picture shown (the new one once a transition has started).
    const QImage& Picture() const { return FNew; }
    // The file the picture came from.
    const QString& PictureFile() const { return FNewFile; }

signals:
    void Complete();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void frame();
    QRect pictureRect(const QImage& image) const;

    QImage FOld;
    QImage FNew;
    QImage FLoaded;
    QString FLoadedFile;
    QString FNewFile;
    int FStyle = 0;
    int FStep = 3;
    int FDelay = 30;
    bool FExactTiming = true;
    int FProgress = 100;
    int FFrames = 0;
    QColor FFrameColor = Qt::gray;
    int FFrameWidth = 1;
    QTimer FTimer;
    QElapsedTimer FClock;
};

} // namespace vz
