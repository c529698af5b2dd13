#include "desktop/desktop_services/desktop_opener.h"

#include <QDesktopServices>

namespace qs {

namespace {

// The desktop's handlers (xdg-email, xdg-open), started without a shell with the URL as one
// argument.
class SystemOpener : public DesktopOpener {
 public:
  bool Open(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

DesktopOpener* g_opener = nullptr;

}  // namespace

void SetDesktopOpener(DesktopOpener* opener) {
  g_opener = opener;
}

DesktopOpener& Opener() {
  static SystemOpener system;
  return g_opener != nullptr ? *g_opener : system;
}

}  // namespace qs
