#pragma once

#include <QSize>

class QWidget;

namespace vz {

// The size a window was designed with, as much of it as the screen it opens on has room for (a till's
// screen may be 1024×768): the window and every key on it stay reachable.
QSize SizeOnScreen(const QWidget* window, const QSize& designed);

} // namespace vz
