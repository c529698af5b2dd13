// A page of the property sheet. The sheet calls Leave on the page being left before Enter on the
// page being shown, hands every snapshot of the engine to every page, and hands a page the progress
// texts of the operations it started.
#pragma once

#include <QWidget>

#include "desktop/engine_host/page_snapshot.h"

namespace qs {

class SheetPage : public QWidget {
 public:
  explicit SheetPage(QWidget* parent = nullptr) : QWidget(parent) {}

  // The page becomes the shown one (set-active); the first time, it is initialised.
  virtual void Enter() {}
  // The page stops being the shown one (kill-active), also when the sheet closes.
  virtual void Leave() {}
  // What the engine published last.
  virtual void ApplySnapshot(const PageSnapshot& snapshot) = 0;
  // Enter was pressed and no control took it.
  virtual void DefaultAction() {}
  // A running operation started from this page reports its progress.
  virtual void ShowProgress(const QString&) {}
};

}  // namespace qs
