/*
 * Leaves the editor to the base class but reports its opening and its committed text as signals.
 */
#include "desktop/pages/rename_delegate.h"

#include <QLineEdit>

namespace qs {

QWidget* RenameDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
  QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
  if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setObjectName("renameEditor");
  emit editStarted(index);
  return editor;
}

// The base version is deliberately not called: it would write the text into the model.
void RenameDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const {
  if (auto* line = qobject_cast<QLineEdit*>(editor)) emit textCommitted(line->text());
}

}  // namespace qs
