#include "desktop/sheet/property_sheet.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "desktop/sheet/mnemonic.h"
#include "desktop/sheet/screen_room.h"
#include "desktop/sheet/sheet_page.h"

namespace qs {

PropertySheet::PropertySheet(const QString& title, const std::vector<Tab>& tabs, QWidget* parent)
    : QWidget(parent) {
  setWindowTitle(title);
  setObjectName("sheet");
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName("tabs");
  for (const Tab& tab : tabs) {
    // A page is at least its template size and grows with the sheet; where the screen is smaller
    // than that, it scrolls.
    tab.page->setMinimumSize(tab.page->size());
    tab.page->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    auto* scroll = new QScrollArea(tabs_);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setWidget(tab.page);
    tabs_->addTab(scroll, tab.caption);
    pages_.push_back(tab.page);
    scrolls_.push_back(scroll);
  }
  auto* buttons = new QDialogButtonBox(this);
  // Enter presses the focused button; Enter anywhere else is the shown page's default action.
  QPushButton* close = buttons->addButton(WithMnemonic(QStringLiteral("Close"), QLatin1Char('C')),
                                          QDialogButtonBox::AcceptRole);
  close->setObjectName("id1");
  close->setAutoDefault(true);
  QPushButton* cancel = buttons->addButton(WithMnemonic(QStringLiteral("Cancel"), QLatin1Char('n')),
                                           QDialogButtonBox::RejectRole);
  cancel->setObjectName("id2");
  cancel->setAutoDefault(true);
  cancel->setEnabled(false);
  connect(close, &QPushButton::clicked, this, &QWidget::close);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addWidget(buttons);
  connect(tabs_, &QTabWidget::currentChanged, this, &PropertySheet::PageChanged);
  // On a page that scrolls, the control with the focus is scrolled into view.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    for (QScrollArea* scroll : scrolls_)
      if (now != nullptr && scroll->widget()->isAncestorOf(now)) scroll->ensureWidgetVisible(now);
  });
  FitMinimumToScreen();
  resize(minimumSize());
}

// The pages' new smallest sizes reach the sheet's layout now, not when the posted layout request
// is handled.
void PropertySheet::RefreshLayout() {
  tabs_->updateGeometry();
  layout()->invalidate();
}

void PropertySheet::FitMinimumToScreen() {
  for (size_t i = 0; i < pages_.size(); ++i) scrolls_[i]->setMinimumSize(pages_[i]->minimumSize());
  RefreshLayout();
  const QSize whole = minimumSizeHint();
  const QSize room = ScreenRoom(*this);
  // A page cut in one direction shows a scroll bar across the other, which takes room of its own.
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  QSize bars;
  QSize cut;
  for (int pass = 0; pass < 2; ++pass) {
    cut = (whole + bars - room).expandedTo(QSize(0, 0));
    bars = QSize(cut.height() > 0 ? bar : 0, cut.width() > 0 ? bar : 0);
  }
  for (size_t i = 0; i < pages_.size(); ++i)
    scrolls_[i]->setMinimumSize((pages_[i]->minimumSize() + bars - cut).expandedTo(QSize(0, 0)));
  RefreshLayout();
  setMinimumSize(minimumSizeHint());
}

void PropertySheet::RestoreSize(QSize size) {
  wanted_ = size;
  resize(size.expandedTo(minimumSize()).boundedTo(ScreenRoom(*this).expandedTo(minimumSize())));
}

void PropertySheet::FitToFrame() {
  const QWindow* window = windowHandle();
  if (framed_ || window == nullptr || window->frameMargins().isNull()) return;
  framed_ = true;
  FitMinimumToScreen();
  RestoreSize(wanted_);
  // The whole frame on the screen, where the window manager placed it partly off.
  const QRect screen = this->screen()->availableGeometry();
  const QRect frame = frameGeometry();
  const QPoint topLeft(std::clamp(frame.left(), screen.left(),
                                  std::max(screen.left(), screen.right() + 1 - frame.width())),
                       std::clamp(frame.top(), screen.top(),
                                  std::max(screen.top(), screen.bottom() + 1 - frame.height())));
  if (topLeft != frame.topLeft()) move(topLeft);
  ShowDefaultButton();
}

void PropertySheet::ShowDefaultButton() {
  if (current_ < 0) return;
  layout()->activate();
  const size_t index = static_cast<size_t>(current_);
  // From the page's start, so that no more of it is scrolled away than the button needs.
  scrolls_[index]->ensureVisible(0, 0, 0, 0);
  for (QPushButton* button : pages_[index]->findChildren<QPushButton*>())
    if (button->isDefault() && button->isVisibleTo(pages_[index]))
      scrolls_[index]->ensureWidgetVisible(button, 0, 0);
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
  // Where the page is wider or taller than the screen allows, it opens scrolled to its default
  // button, so the page's main action is in view from the start.
  ShowDefaultButton();
  FitToFrame();
}

void PropertySheet::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  FitToFrame();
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
