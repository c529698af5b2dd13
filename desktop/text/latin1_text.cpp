#include "desktop/text/latin1_text.h"

#include <QList>

namespace qs {

QString FromLatin1(const std::string& text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

bool ToLatin1(const QString& text, std::string& bytes) {
  for (QChar c : text)
    if (c.unicode() > 0xFF) return false;
  const QByteArray latin1 = text.toLatin1();
  bytes.assign(latin1.constData(), static_cast<size_t>(latin1.size()));
  return true;
}

std::string ToLatin1Marked(const QString& text, char mark) {
  std::string bytes;
  for (char32_t c : text.toUcs4()) bytes.push_back(c <= 0xFF ? static_cast<char>(c) : mark);
  return bytes;
}

std::string MessageText(const QString& text) {
  return text.toLatin1().toStdString();
}

}  // namespace qs
