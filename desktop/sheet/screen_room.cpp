/*
 * Subtracts the frame margins from the available screen size, using style metrics while the
 * margins are all zero.
 */
#include "desktop/sheet/screen_room.h"

#include <QMargins>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

namespace qs {

QSize ScreenRoom(const QWidget& window) {
  QMargins frame;
  if (const QWindow* handle = window.windowHandle(); handle != nullptr)
    frame = handle->frameMargins();
  if (frame.isNull()) {
    const int side =
        window.style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &window);
    const int title = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    // The title bar adds to the top only: side 4 and title 24 take 8 from the width and 32 from
    // the height.
    frame = QMargins(side, side + title, side, side);
  }
  return window.screen()->availableGeometry().size().shrunkBy(frame);
}

}  // namespace qs
