// A page of the property sheet. The sheet calls Leave on the page being left before Enter on the
// page being shown, hands every snapshot of the engine to every page, and hands a page the progress
// texts of the operations it started. A page larger than its template gives the extra room to its
// growing lists: each takes the extra width, they share the extra height, and the controls below
// a list move down with its bottom.
#pragma once

#include <QSize>
#include <QWidget>
#include <vector>

#include "desktop/engine_host/page_snapshot.h"

namespace qs {

class SheetPage : public QWidget {
 public:
  explicit SheetPage(QWidget* parent = nullptr) : QWidget(parent) {}

  // The page becomes the shown one (set-active); the first time, it is initialised.
  virtual void Enter() {}
  // The page stops being the shown one (kill-active), also when the sheet closes.
  virtual void Leave() {}
  // What the engine published last; a page that shows none of it leaves it.
  virtual void ApplySnapshot(const PageSnapshot&) {}
  // Enter was pressed and no control took it.
  virtual void DefaultAction() {}
  // A running operation started from this page reports its progress.
  virtual void ShowProgress(const QString&) {}

 protected:
  // The controls that take the room beyond the template size, which is the page's size now.
  void SetGrowing(std::vector<QWidget*> lists);
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Growing {
    QWidget* list;
    QSize grown;  // beyond its template size
  };
  std::vector<Growing> growing_;
  QSize templateSize_;
};

}  // namespace qs
