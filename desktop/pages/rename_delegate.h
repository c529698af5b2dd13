// Label editing of the device list's name cells. The list never keeps its own edit: the delegate
// reports the start of an edit and its committed text, and the new name reaches the cell only
// through the engine's rename.
#pragma once

#include <QStyledItemDelegate>

namespace qs {

class RenameDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;

 signals:
  void editStarted(const QModelIndex& index) const;
  void textCommitted(const QString& text) const;
};

}  // namespace qs
