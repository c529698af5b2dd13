// The program's window: a property sheet with one tab per page, a "Close" button and a disabled
// "Cancel", and the product name as title. It hands the engine's snapshots to the pages, tells a
// page when it is left and entered, presses the page's default action on Enter that no control
// took (never closing), and on every way of closing leaves the shown page and reports
// closeRequested. The sheet is resizable: the template size is its smallest (or the screen less
// the window's frame, when that is smaller, with the page scrolling and opening scrolled to its
// default button), and the pages' lists take the room beyond it.
#pragma once

#include <QSize>
#include <QString>
#include <QWidget>
#include <vector>

#include "desktop/engine_host/page_snapshot.h"

class QScrollArea;
class QTabWidget;

namespace qs {

class SheetPage;

class PropertySheet : public QWidget {
  Q_OBJECT

 public:
  struct Tab {
    QString caption;  // with its Alt+letter marked
    SheetPage* page;
  };

  PropertySheet(const QString& title, const std::vector<Tab>& tabs, QWidget* parent = nullptr);

  SheetPage* CurrentPage() const;

  // Sizes the sheet as the user left it: `size` within the smallest size and the screen (an empty
  // `size` gives the smallest).
  void RestoreSize(QSize size);

 public slots:
  void ApplySnapshot(const qs::SnapshotPtr& snapshot);
  // The progress line of `owner`, when it is one of the pages, is now `text`.
  void ShowProgress(const void* owner, const QString& text);

 signals:
  // The sheet was closed (the shown page has been left); the program saves and ends.
  void closeRequested();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  void PageChanged(int index);
  // The smallest size shows each page whole, unless the screen is smaller.
  void FitMinimumToScreen();
  // Once the window manager has framed the sheet, its size and place are fitted again with the
  // real frame in place of the style's guess, so that the whole frame is on the screen.
  void FitToFrame();
  // The shown page scrolled so that its default button is whole in view.
  void ShowDefaultButton();
  void RefreshLayout();

  QTabWidget* tabs_ = nullptr;
  std::vector<SheetPage*> pages_;
  std::vector<QScrollArea*> scrolls_;
  int current_ = -1;
  bool closing_ = false;
  bool framed_ = false;
  QSize wanted_;  // the size asked for by RestoreSize
};

}  // namespace qs
