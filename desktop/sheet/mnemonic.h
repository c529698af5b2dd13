// Alt+letter keys of buttons, check boxes and tabs: the letter is marked with '&' in the text
// Qt shows (the mark itself is not shown; a '&' of the text is kept as "&&").
#pragma once

#include <QChar>
#include <QString>
#include <utility>
#include <vector>

class QWidget;

namespace qs {

// `text` with its first `letter` (in either case) marked; only escaped when it has none.
QString WithMnemonic(const QString& text, QChar letter);

// Marks the letter of each numbered button or check box of `parent`: pairs of number and letter.
void SetMnemonics(QWidget* parent, const std::vector<std::pair<int, char>>& letters);

// The first letter of `text` that no button, check box or tab of `window` has as its key yet; a
// null QChar when every letter is taken.
QChar UnusedMnemonic(const QWidget* window, const QString& text);

}  // namespace qs
