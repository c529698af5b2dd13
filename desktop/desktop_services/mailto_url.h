// A mailto: address that opens a new message without recipient or subject with a given body.
#pragma once

#include <QString>
#include <QUrl>

namespace qs {

// "mailto:?body=" and the body's UTF-8 bytes, every byte percent-encoded, so that no character of
// the body (tab, line feed, "&", "#", "%", "?") can cut or change the address.
QUrl MailtoUrl(const QString& body);

}  // namespace qs
