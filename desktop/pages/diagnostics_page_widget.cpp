/*
 * Shows the system information and the device history, and saves, prints, mails or deletes from
 * them. Enter and Leave tell the engine when the page is in use; the rows come back in snapshots,
 * and ApplySnapshot refills a list when its rows differ from those last shown. Save, Print and
 * Email first ask the engine for the report text and go on in a callback once it is there. Sorting
 * is done in the window alone and is applied again after a refill.
 */
#include "desktop/pages/diagnostics_page_widget.h"

#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <optional>

#include "desktop/desktop_services/desktop_opener.h"
#include "desktop/desktop_services/file_chooser.h"
#include "desktop/desktop_services/mailto_url.h"
#include "desktop/desktop_services/private_temp_file.h"
#include "desktop/desktop_services/text_printer.h"
#include "desktop/engine_host/engine_host.h"
#include "desktop/pages/diagnostics_page_template.h"
#include "desktop/sheet/mnemonic.h"
#include "desktop/sheet/template_builder.h"
#include "desktop/text/latin1_text.h"
#include "diagnostics/report_text.h"
#include "page_models/diagnostics_page.h"
#include "platform/safe_file.h"

namespace qs {

namespace {

struct Column {
  const char* header;
  int width;  // template pixels
};

constexpr Column kSystemColumn{"System Information", 520};
// In the order of the cells in a history row, since Fill matches cells to columns by position. A
// new column needs its cell at the same place.
constexpr Column kHistoryColumns[] = {
    {"Device", 100},  {"MAC Address", 120}, {"Password", 110}, {"Rate (Mbps)", 70},
    {"Network", 70},  {"Last Seen", 120},   {"Firmware", 100}, {"Sent", 45},
    {"Misses", 45},   {"Drops", 45},        {"Fails", 45},     {"Hi Rate", 50},
    {"Low Rate", 60},
};
// The first seven columns, Device to Firmware, are shown at every level; the six from Sent on need
// a diagnosticsLevel above 1.
constexpr int kBasicHistoryColumns = 7;
// Index of "MAC Address" above. Selection and deletion identify a device by this column, so it
// must move with the table.
constexpr int kMacColumn = 1;

const char* const kUnableToCreate = "Unable to create a file.";

void SetColumns(QTableView* list, QStandardItemModel* model, const Column* columns, int count,
                const DialogUnits& units) {
  model->setColumnCount(count);
  for (int i = 0; i < count; ++i)
    model->setHorizontalHeaderItem(i, new QStandardItem(QString::fromLatin1(columns[i].header)));
  // The model goes in before the widths are set, because the header has no sections to resize
  // until then.
  list->setModel(model);
  QHeaderView* header = list->horizontalHeader();
  header->setStretchLastSection(false);
  for (int i = 0; i < count; ++i) header->resizeSection(i, units.ScaleX(columns[i].width));
}

}  // namespace

DiagnosticsPageWidget::DiagnosticsPageWidget(PageContext context, QWidget* parent)
    : SheetPage(parent), context_(std::move(context)) {
  BuildFromTemplate(DiagnosticsPageTemplate(), context_.units, this);
  system_ = findChild<QTableView*>(ControlName(1086));
  history_ = findChild<QTableView*>(ControlName(1085));
  // This list is for reading only, so it takes neither focus nor selection and its header does not
  // react to clicks.
  system_->setFocusPolicy(Qt::NoFocus);
  system_->setSelectionMode(QAbstractItemView::NoSelection);
  system_->horizontalHeader()->setSectionsClickable(false);
  system_->setAccessibleName(QString::fromLatin1(kSystemColumn.header));
  SetMnemonics(this, {{1094, 'l'}, {1092, 'E'}, {1084, 'S'}, {1093, 'r'}});
  SetGrowing({system_, history_});

  systemModel_ = new QStandardItemModel(this);
  SetColumns(system_, systemModel_, &kSystemColumn, 1, context_.units);
  historyModel_ = new QStandardItemModel(this);
  // Decided once, when the page is built: 13 columns at the higher levels, 7 otherwise.
  const int columns = context_.profile.diagnosticsLevel > 1
                          ? static_cast<int>(std::size(kHistoryColumns))
                          : kBasicHistoryColumns;
  SetColumns(history_, historyModel_, kHistoryColumns, columns, context_.units);
  history_->horizontalHeader()->setSectionsClickable(true);
  connect(history_->horizontalHeader(), &QHeaderView::sectionClicked, this,
          &DiagnosticsPageWidget::SortHistory);

  const std::pair<int, void (DiagnosticsPageWidget::*)()> buttons[] = {
      {1084, &DiagnosticsPageWidget::Save},
      {1092, &DiagnosticsPageWidget::Email},
      {1093, &DiagnosticsPageWidget::Print},
      {1094, &DiagnosticsPageWidget::Delete}};
  for (const auto& [id, action] : buttons)
    connect(findChild<QPushButton*>(ControlName(id)), &QPushButton::clicked, this, action);
}

void DiagnosticsPageWidget::Enter() {
  context_.engine.Post(EnterDiagnosticsPage);
}

void DiagnosticsPageWidget::Leave() {
  context_.engine.Post(LeaveDiagnosticsPage);
}

void DiagnosticsPageWidget::ApplySnapshot(const PageSnapshot& snapshot) {
  if (!snapshot.diagnostics) return;  // the page is not shown: the lists keep their last state
  const DiagnosticsRows& rows = *snapshot.diagnostics;
  // The lists are compared separately, so a change in one does not disturb the other. Refilling
  // rebuilds the items, which is worth avoiding when a snapshot brings the same rows again.
  if (!shown_ || shown_->systemInformation.rows != rows.systemInformation.rows)
    Fill(system_, systemModel_, rows.systemInformation);
  if (!shown_ || shown_->remoteDeviceHistory.rows != rows.remoteDeviceHistory.rows)
    Fill(history_, historyModel_, rows.remoteDeviceHistory);
  // Replaced last, as the comparisons above need the previous rows. It also survives leaving the
  // page, so coming back with the same rows refills nothing.
  shown_ = snapshot.diagnostics;
}

void DiagnosticsPageWidget::Fill(QTableView* list, QStandardItemModel* model,
                                 const ReportRows& rows) {
  // The selected device stays selected across a refill.
  const QModelIndexList selected = list->selectionModel()->selectedRows(kMacColumn);
  const QString selectedMac = selected.isEmpty() ? QString() : selected.first().data().toString();
  // Drops the rows and with them the selection, which is why the MAC was read first. The headers
  // and column widths stay.
  model->setRowCount(0);
  const int columns = model->columnCount();
  for (const std::vector<std::string>& cells : rows.rows) {
    QList<QStandardItem*> items;
    // The column count decides how much of a row is shown: of 13 cells, 7 columns take the first
    // 7. A row that is too short is filled up with empty cells.
    for (int i = 0; i < columns; ++i) {
      auto* item = new QStandardItem(static_cast<size_t>(i) < cells.size()
                                         ? FromLatin1(cells[static_cast<size_t>(i)])
                                         : QString());
      item->setEditable(false);
      items.append(item);
    }
    model->appendRow(items);
  }
  // The rest concerns sorting and selection, which the system list does not have.
  if (list != history_) return;
  // Sorted before the selected device is looked up, so that its row is the final one. A negative
  // column leaves the engine's order.
  if (sortColumn_ >= 0) model->sort(sortColumn_, sortOrder_);
  if (selectedMac.isEmpty()) return;
  // One exact match is enough. If the device is no longer in the list, nothing is selected.
  const QModelIndexList match =
      model->match(model->index(0, kMacColumn), Qt::DisplayRole, selectedMac, 1, Qt::MatchExactly);
  if (!match.isEmpty())
    list->selectionModel()->setCurrentIndex(
        match.first(), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void DiagnosticsPageWidget::SortHistory(int column) {
  // A click on the column already sorted upwards turns it downwards; any other click sorts
  // upwards. Clicking column 3 three times gives ascending, descending, ascending, and column 5
  // after that starts ascending. sortColumn_ still holds the previous column here, so it must be
  // set afterwards.
  sortOrder_ = column == sortColumn_ && sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                         : Qt::AscendingOrder;
  sortColumn_ = column;
  historyModel_->sort(sortColumn_, sortOrder_);
  history_->horizontalHeader()->setSortIndicatorShown(true);
  history_->horizontalHeader()->setSortIndicator(sortColumn_, sortOrder_);
}

void DiagnosticsPageWidget::WithReportText(std::function<void(const std::string& text)> use) {
  // The text is made by the engine and handed to `use` later, after this method has returned.
  // Callers therefore capture what they need by value.
  context_.engine.Run(ReportFileText, this, std::move(use));
}

void DiagnosticsPageWidget::Tell(const std::string& text, const char* caption, NoticeIcon icon) {
  Notice().MessageBox(this, text, caption, icon, NoticeButtons::Ok);
}

void DiagnosticsPageWidget::Save() {
  // The path is asked for first, so that cancelling does not cost a report.
  const QString path =
      ChooseFileToWrite(this, {QStringLiteral("Diagnostics (*.TXT)"), QStringLiteral("All (*.*)")},
                        QStringLiteral("TXT"));
  if (path.isEmpty()) return;  // cancelled or not to be replaced
  WithReportText([this, path](const std::string& text) { SaveTo(path, text); });
}

void DiagnosticsPageWidget::SaveTo(const QString& path, const std::string& text) {
  // Written beside the target and renamed over it, so a failed save leaves an existing file whole.
  std::string reason;
  // An empty report counts as a failure and is not written, so an existing file is not replaced by
  // an empty one. The reason is not shown; the user gets the general message.
  if (text.empty() || WriteOutputFile(QFile::encodeName(path).toStdString(), text, reason) !=
                          OutputOutcome::Written)
    Tell(kUnableToCreate, "Problem Occurred", NoticeIcon::Error);
}

void DiagnosticsPageWidget::Print() {
  WithReportText([this](const std::string& text) {
    // Three outcomes: no value means cancelled, an empty text means printed, and any other text is
    // the problem to show.
    const std::optional<QString> problem =
        Printer().Print(FromLatin1(text), QStringLiteral("Diagnostics Report"), this);
    if (!problem) return;  // cancelled in the print dialog
    if (problem->isEmpty())
      Tell("Printed your Diagnostics Report", "Success", NoticeIcon::Information);
    else
      Tell(MessageText(*problem), "Problem Occurred", NoticeIcon::Error);
  });
}

void DiagnosticsPageWidget::Email() {
  WithReportText([this](const std::string& text) {
    const QString report = FromLatin1(text);
    // The whole report travels in the mailto address. When something accepts it, nothing more is
    // reported.
    if (Opener().Open(MailtoUrl(report))) return;
    // No mail program: the report in the desktop's text viewer instead, from a private file
    // that stays until the program ends, since the viewer may read it later.
    const QString path =
        KeepPrivateTempFile(this, QStringLiteral("quillstream-report-XXXXXX.txt"), report.toUtf8());
    if (path.isEmpty()) {
      Tell(kUnableToCreate, "Problem Occurred", NoticeIcon::Error);
      return;
    }
    // The file is kept even when no viewer opens it, so the message can tell the user where to
    // find it.
    if (!Opener().Open(QUrl::fromLocalFile(path)))
      Tell("Neither a mail program nor a text viewer could be opened.\nThe report is in " +
               MessageText(path) + " until the program ends.",
           "Problem Occurred", NoticeIcon::Warning);
  });
}

void DiagnosticsPageWidget::Delete() {
  const QModelIndexList selected = history_->selectionModel()->selectedRows(kMacColumn);
  std::string macText;
  // With nothing selected the MAC stays empty and the request is still posted. The engine gets a
  // copied text rather than a model index, because the list may have been refilled or sorted by
  // the time it acts.
  if (!selected.isEmpty()) ToLatin1(selected.first().data().toString(), macText);
  // The lists are refilled in every case, from the snapshot that follows the request.
  context_.engine.Post([macText] { DeleteSelectedDevice(macText); });
}

}  // namespace qs
