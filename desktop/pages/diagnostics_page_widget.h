// The Diagnostics page: the system information list and the remote device history list, filled
// from the report's list mode while the page is shown (scanning paused meanwhile), and the save,
// print, e-mail and delete actions. The report itself is built on the engine thread; the file
// chooser, the printer and the mail program are reached through the desktop services.
#pragma once

#include <QStandardItemModel>
#include <functional>
#include <memory>
#include <string>

#include "desktop/sheet/page_context.h"
#include "desktop/sheet/sheet_page.h"
#include "platform/user_notice.h"

class QTableView;

namespace qs {

class DiagnosticsPageWidget : public SheetPage {
  Q_OBJECT

 public:
  explicit DiagnosticsPageWidget(PageContext context, QWidget* parent = nullptr);

  void Enter() override;
  void Leave() override;
  void ApplySnapshot(const PageSnapshot& snapshot) override;

 private:
  void Fill(QTableView* list, QStandardItemModel* model, const ReportRows& rows);
  void SortHistory(int column);
  // Builds the report file's text on the engine thread and hands it to `use` on this page's.
  void WithReportText(std::function<void(const std::string& text)> use);
  void Save();
  void SaveTo(const QString& path, const std::string& text);
  void Print();
  void Email();
  void Delete();
  void Tell(const std::string& text, const char* caption, NoticeIcon icon);

  PageContext context_;
  QTableView* system_ = nullptr;
  QTableView* history_ = nullptr;
  QStandardItemModel* systemModel_ = nullptr;
  QStandardItemModel* historyModel_ = nullptr;
  std::shared_ptr<const DiagnosticsRows> shown_;  // what the lists show now
  int sortColumn_ = -1;                           // -1: slot order, as the report lists them
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

}  // namespace qs
