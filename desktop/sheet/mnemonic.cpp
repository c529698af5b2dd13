/*
 * Writes '&' marks into button texts and looks for letters still free as Alt keys in a window.
 */
#include "desktop/sheet/mnemonic.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QSet>
#include <QTabBar>
#include <QWidget>

#include "desktop/sheet/template_builder.h"

namespace qs {

namespace {

// Dropping the Alt modifier and upper-casing the key lets the result be compared with plain
// letters; a text without a mark gives a null QChar.
QChar MnemonicOf(const QString& text) {
  const QKeySequence key = QKeySequence::mnemonic(text);
  if (key.isEmpty()) return {};
  return QChar(key[0].key()).toUpper();
}

}  // namespace

QString WithMnemonic(const QString& text, QChar letter) {
  QString marked = text;
  // Escaping comes before the mark is inserted, otherwise the mark itself would be doubled. "R&D"
  // with 'D' becomes "R&&D" and then "R&&&D".
  marked.replace(QLatin1Char('&'), QStringLiteral("&&"));
  if (letter.isNull()) return marked;
  const qsizetype at = marked.indexOf(letter, 0, Qt::CaseInsensitive);
  if (at >= 0) marked.insert(at, QLatin1Char('&'));
  return marked;
}

// The buttons' texts must still be unmarked, because an '&' already there is escaped as text.
void SetMnemonics(QWidget* parent, const std::vector<std::pair<int, char>>& letters) {
  for (const auto& [id, letter] : letters)
    if (auto* button = parent->findChild<QAbstractButton*>(ControlName(id)))
      button->setText(WithMnemonic(button->text(), QLatin1Char(letter)));
}

QChar UnusedMnemonic(const QWidget* window, const QString& text) {
  QSet<QChar> used;
  for (const QAbstractButton* button : window->findChildren<QAbstractButton*>())
    used.insert(MnemonicOf(button->text()));
  for (const QTabBar* bar : window->findChildren<QTabBar*>())
    for (int i = 0; i < bar->count(); ++i) used.insert(MnemonicOf(bar->tabText(i)));
  for (const QChar c : text)
    if (c.isLetter() && !used.contains(c.toUpper())) return c;
  return {};
}

}  // namespace qs
