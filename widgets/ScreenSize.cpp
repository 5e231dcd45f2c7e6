#include "widgets/ScreenSize.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace vz {

QSize SizeOnScreen(const QWidget* window, const QSize& designed)
{
    const QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return designed;
    // The window manager's frame takes a few pixels of the screen beside the window's own area.
    const QSize room = screen->availableGeometry().size() - QSize(8, 40);
    return designed.boundedTo(room);
}

} // namespace vz
