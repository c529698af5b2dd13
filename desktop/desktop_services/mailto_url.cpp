/*
 * Encodes a message body as a mailto: URL, three characters for each UTF-8 byte.
 */
#include "desktop/desktop_services/mailto_url.h"

#include <QByteArray>

namespace qs {

QUrl MailtoUrl(const QString& body) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const QByteArray bytes = body.toUtf8();
  QByteArray address("mailto:?body=");
  address.reserve(address.size() + 3 * bytes.size());
  for (char c : bytes) {
    // Where char is signed, a byte such as 0xC3 would otherwise give a negative index.
    const auto byte = static_cast<unsigned char>(c);
    address.append('%').append(kHex[byte >> 4]).append(kHex[byte & 0x0F]);
  }
  return QUrl::fromEncoded(address, QUrl::StrictMode);
}

}  // namespace qs
