// The program's window: a property sheet with one tab per page, a "Close" button and a disabled
// "Cancel", and the product name as title. It hands the engine's snapshots to the pages, tells a
// page when it is left and entered, presses the page's default action on Enter (never closing),
// and on every way of closing leaves the shown page and reports closeRequested.
#pragma once

#include <QString>
#include <QWidget>
#include <vector>

#include "desktop/engine_host/page_snapshot.h"

class QTabWidget;

namespace qs {

class SheetPage;

class PropertySheet : public QWidget {
  Q_OBJECT

 public:
  struct Tab {
    QString caption;
    SheetPage* page;
  };

  PropertySheet(const QString& title, const std::vector<Tab>& tabs, QWidget* parent = nullptr);

  SheetPage* CurrentPage() const;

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

 private:
  void PageChanged(int index);

  QTabWidget* tabs_ = nullptr;
  std::vector<SheetPage*> pages_;
  int current_ = -1;
  bool closing_ = false;
};

}  // namespace qs
