// The user's choices about how the window shows things, kept in the user's configuration folder
// (~/.config/quillstream/quillstream.conf); the branding profile's file layout is fixed and the
// database holds the device list, so neither carries them.
#pragma once

#include <QSize>

namespace qs {

// Whether the Main page's rate cells show the rate's trend arrow; off unless the user chose it.
bool RateTrendShown();
void SetRateTrendShown(bool shown);

// The window's size when the user last closed it; empty before the first close.
QSize SheetSize();
void SetSheetSize(QSize size);

// Whether the tray icon and the desktop notifications about the devices are on; off unless the
// user chose them on the About page.
bool NotificationsOn();
void SetNotificationsOn(bool on);

// A notification when a device's rate falls under this many Mbps; 0: never. Default 0.
int AlertRateMbps();
void SetAlertRateMbps(int mbps);

}  // namespace qs
