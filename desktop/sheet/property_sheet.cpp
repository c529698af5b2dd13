#include "desktop/sheet/property_sheet.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "desktop/sheet/sheet_page.h"

namespace qs {

PropertySheet::PropertySheet(const QString& title, const std::vector<Tab>& tabs, QWidget* parent)
    : QWidget(parent) {
  setWindowTitle(title);
  setObjectName("sheet");
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName("tabs");
  for (const Tab& tab : tabs) {
    tabs_->addTab(tab.page, tab.caption);
    pages_.push_back(tab.page);
  }
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* close = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::AcceptRole);
  close->setObjectName("id1");
  close->setAutoDefault(false);
  QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  cancel->setObjectName("id2");
  cancel->setAutoDefault(false);
  cancel->setEnabled(false);
  connect(close, &QPushButton::clicked, this, &QWidget::close);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  connect(tabs_, &QTabWidget::currentChanged, this, &PropertySheet::PageChanged);
}

SheetPage* PropertySheet::CurrentPage() const {
  return current_ >= 0 ? pages_[static_cast<size_t>(current_)] : nullptr;
}

void PropertySheet::ApplySnapshot(const SnapshotPtr& snapshot) {
  for (SheetPage* page : pages_) page->ApplySnapshot(*snapshot);
}

void PropertySheet::ShowProgress(const void* owner, const QString& text) {
  for (SheetPage* page : pages_)
    if (static_cast<const void*>(page) == owner) page->ShowProgress(text);
}

void PropertySheet::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (current_ >= 0 || pages_.empty()) return;
  current_ = tabs_->currentIndex();
  CurrentPage()->Enter();
}

void PropertySheet::PageChanged(int index) {
  if (current_ < 0 || index == current_ || closing_) return;
  // The page being left hears it before the new page is entered.
  CurrentPage()->Leave();
  current_ = index;
  CurrentPage()->Enter();
}

void PropertySheet::closeEvent(QCloseEvent* event) {
  if (!closing_) {
    closing_ = true;
    if (SheetPage* page = CurrentPage()) page->Leave();
    emit closeRequested();
  }
  event->accept();
}

void PropertySheet::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (SheetPage* page = CurrentPage()) page->DefaultAction();
      return;
    case Qt::Key_Escape:
      return;  // Cancel is disabled: Esc does not close the sheet
    default:
      QWidget::keyPressEvent(event);
  }
}

}  // namespace qs
