// Hands a URL to the desktop: a mailto: address to the mail program, a file to its viewer. The
// desktop's URL handlers in the program; tests install one that records the URLs.
#pragma once

#include <QUrl>

namespace qs {

class DesktopOpener {
 public:
  virtual ~DesktopOpener() = default;
  // False when no program could be started for the URL.
  virtual bool Open(const QUrl& url) = 0;
};

// The opener in use; nullptr goes back to the desktop's handlers.
void SetDesktopOpener(DesktopOpener* opener);
DesktopOpener& Opener();

}  // namespace qs
