/*
 * Converts between Qt strings and Latin-1 bytes, with different treatments of characters that do
 * not fit.
 */
#include "desktop/text/latin1_text.h"

#include <QList>
#include <string_view>

#include "protocol/stored_text.h"

namespace qs {

QString FromLatin1(const std::string& text) {
  // The explicit length keeps zero bytes inside the text.
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

bool ToLatin1(const QString& text, std::string& bytes) {
  const QByteArray utf8 = text.toUtf8();
  return StoredFromUtf8(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())),
                        bytes) == TextRefusal::None;
}

std::string ToLatin1Marked(const QString& text, char mark) {
  std::string bytes;
  // Going through UCS-4 makes a character outside the basic plane count once, giving one mark
  // instead of two for its surrogate pair.
  for (char32_t c : text.toUcs4()) bytes.push_back(c <= 0xFF ? static_cast<char>(c) : mark);
  return bytes;
}

std::string MessageText(const QString& text) {
  return text.toLatin1().toStdString();
}

}  // namespace qs
