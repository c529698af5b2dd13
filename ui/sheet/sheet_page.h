// A page of the property sheet. The sheet calls Leave on the page being left before Enter on the
// page being shown, and hands every snapshot of the engine to every page.
#pragma once

#include <QWidget>

#include "ui/engine_host/page_snapshot.h"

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
};

}  // namespace qs
