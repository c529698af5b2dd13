/*
 * Shows the engine's snapshots in two lists and four labels, and turns what the user does into
 * jobs for the engine thread. Operations that disable the buttons go through RunOperation,
 * selections through RunSelection; each keeps its own count of jobs still under way. Snapshots
 * come back through ApplySnapshot, which holds them while a name is being edited and otherwise
 * passes them to ApplyNow. Widgets are read and changed on the window thread, so jobs carry copies
 * of the values they need.
 */
#include "desktop/pages/main_page_widget.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <optional>
#include <utility>

#include "desktop/engine_host/engine_host.h"
#include "desktop/history/device_history_reader.h"
#include "desktop/history/rate_history_window.h"
#include "desktop/pages/add_device_dialog_widget.h"
#include "desktop/pages/device_table_model.h"
#include "desktop/pages/family_icon.h"
#include "desktop/pages/main_page_template.h"
#include "desktop/pages/password_dialog_widget.h"
#include "desktop/pages/program_icon.h"
#include "desktop/pages/rename_delegate.h"
#include "desktop/pages/view_settings.h"
#include "desktop/sheet/mnemonic.h"
#include "desktop/sheet/template_builder.h"
#include "desktop/text/latin1_text.h"
#include "desktop/theme/readable_colour.h"
#include "page_models/add_device_dialog.h"
#include "page_models/colour_code.h"
#include "page_models/device_names.h"
#include "page_models/device_rows.h"
#include "page_models/device_sort.h"
#include "page_models/local_device_rows.h"
#include "page_models/main_page.h"
#include "page_models/password_dialog.h"
#include "platform/shared_files.h"
#include "protocol/mac_text.h"
#include "store/device_database.h"

namespace qs {

namespace {

constexpr int kLocalTypeWidth = 145;  // template pixels
constexpr int kLayoutPostDelayMs = 150;
constexpr int kPictureLeft = 510;  // template pixels
constexpr int kPictureTop = 36;
constexpr int kPictureGapDlu = 4;
const QColor kLocalTextColour(0x11, 0x00, 0x88);

// Engine side: selects the device list row showing this MAC text; nothing when no row does.
void SelectRowOfMacText(const std::string& macText) {
  MacAddress mac{};
  if (!ParseMacText(macText, mac.data())) return;
  if (FindDeviceRow(mac.data()) >= 0) SelectListedDevice(mac.data());
}

template <typename T>
T* Control(QWidget* page, int id) {
  // Gives null when the page has no such control. The constructor uses the results unchecked, so
  // each number it asks for must be in the template, and BuildFromTemplate must have run.
  return page->findChild<T*>(ControlName(id));
}

}  // namespace

MainPageWidget::MainPageWidget(PageContext context, QWidget* parent)
    : SheetPage(parent), context_(std::move(context)) {
  const DialogUnits& units = context_.units;
  BuildFromTemplate(MainPageTemplate(), units, this);
  devices_ = Control<QTableView>(this, 1062);
  locals_ = Control<QTableView>(this, 1061);
  connection_ = Control<QLabel>(this, 1012);
  scanState_ = Control<QLabel>(this, 1083);
  networkType_ = Control<QLabel>(this, 1089);
  deviceCount_ = Control<QLabel>(this, 1090);
  connect_ = Control<QPushButton>(this, 1067);
  scan_ = Control<QPushButton>(this, 1068);
  rename_ = Control<QPushButton>(this, 1088);
  password_ = Control<QPushButton>(this, 1087);
  add_ = Control<QPushButton>(this, 1082);
  SetMnemonics(this, {{1067, 'o'}, {1088, 'R'}, {1087, 'E'}, {1082, 'A'}, {1068, 'S'}});
  // The lists' labels stand apart from them in the template.
  devices_->setAccessibleName(QStringLiteral("Powerline Devices"));
  deviceCount_->setBuddy(devices_);
  locals_->setAccessibleName(QStringLiteral("Local Device(s) on your computer"));
  Control<QLabel>(this, 1095)->setBuddy(locals_);
  SetGrowing({devices_});

  const BrandingProfile& profile = context_.profile;
  // A profile icon size of 0 means lists without icons; iconSide is then 0 and the row heights
  // follow the font alone.
  const int iconSide = profile.iconSize != 0 ? units.ScaleY(profile.iconSize) : 0;

  // The device list.
  deviceModel_ = new DeviceTableModel(this);
  if (profile.iconSize != 0) {
    CBmp icon;
    QIcon image = icon.Load(SharedFilePath("oemDeviceIconHS.bmp"))
                      ? QIcon(QPixmap::fromImage(icon.Scaled(iconSide)))
                      : style()->standardIcon(QStyle::SP_MessageBoxWarning);
    // The order matches the numbers FamilyImage returns: 0 and 1 share the plain picture, 2 has
    // the AV mark.
    deviceModel_->SetImages({image, image, WithAvMark(image, iconSide)});
    devices_->setIconSize(QSize(iconSide, iconSide));
  }
  devices_->setModel(deviceModel_);
  devices_->setShowGrid(profile.iconsOff != 0);
  // With a font height of 16 and icons of 32 pixels, a row is max(20, 34) = 34 pixels high.
  devices_->verticalHeader()->setDefaultSectionSize(
      std::max(devices_->fontMetrics().height() + 4, iconSide + 2));
  devices_->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
  delegate_ = new RenameDelegate(devices_);
  devices_->setItemDelegateForColumn(0, delegate_);
  QHeaderView* header = devices_->horizontalHeader();
  header->setSectionsMovable(true);
  header->setSectionsClickable(true);
  // A stretched last column would take its width from the list, not from the layout that
  // ApplyLayout sets and PostLayout reports.
  header->setStretchLastSection(false);
  header->setSortIndicatorShown(false);

  // The local-device list.
  localModel_ = new QStandardItemModel(0, 2, this);
  localModel_->setHorizontalHeaderLabels(
      {QStringLiteral("Device Type"), QStringLiteral("MAC Address")});
  locals_->setModel(localModel_);
  locals_->horizontalHeader()->setSectionsClickable(false);
  locals_->horizontalHeader()->setStretchLastSection(true);
  locals_->setColumnWidth(0, units.ScaleX(kLocalTypeWidth));
  if (iconSide != 0) {
    localIcon_ = ProgramIcon(iconSide);
    locals_->setIconSize(QSize(iconSide, iconSide));
    locals_->verticalHeader()->setDefaultSectionSize(
        std::max(locals_->fontMetrics().height() + 4, iconSide + 2));
  }

  ApplyTextColours();
  picture_.Load(SharedFilePath("cert.bmp"));
  // The scan state's text grows to the left and ends before the picture.
  const QRect picture = PictureRect();
  // Moves the label without resizing it. With the picture at 765, a gap of 6 and the label's right
  // edge at 780, the shift is -22: the label ends at 758 and the six columns 759 to 764 stay free.
  if (picture.isValid() && scanState_->geometry().intersects(picture))
    scanState_->setGeometry(scanState_->geometry().translated(
        picture.left() - units.X(kPictureGapDlu) - 1 - scanState_->geometry().right(), 0));

  connect(scan_, &QPushButton::clicked, this, &MainPageWidget::Scan);
  connect(connect_, &QPushButton::clicked, this, &MainPageWidget::Connect);
  connect(rename_, &QPushButton::clicked, this, &MainPageWidget::StartRenameByButton);
  connect(password_, &QPushButton::clicked, this, &MainPageWidget::OpenPasswordDialog);
  connect(add_, &QPushButton::clicked, this, &MainPageWidget::OpenAddDialog);
  // Only a row the user selects is posted: the list taking the focus makes a row current, and
  // that selects nothing.
  connect(devices_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    const QModelIndexList rows = devices_->selectionModel()->selectedRows();
    if (!rows.isEmpty()) PostSelection(rows.first());
  });
  connect(header, &QHeaderView::sectionClicked, this, &MainPageWidget::PostSort);
  deviceMenu_ = new QMenu(this);
  deviceMenu_->setObjectName(QStringLiteral("deviceMenu"));
  historyAction_ = deviceMenu_->addAction(QStringLiteral("Rate history…"));
  historyAction_->setObjectName(QStringLiteral("rateHistory"));
  connect(historyAction_, &QAction::triggered, this, [this] { OpenHistory(menuRow_); });
  QAction* trend = deviceMenu_->addAction(QStringLiteral("Show Rate Trend"));
  trend->setObjectName(QStringLiteral("rateTrend"));
  trend->setCheckable(true);
  trend->setChecked(RateTrendShown());
  // The stored choice is handed to the model directly, before toggled is connected, so that
  // opening the page does not write the setting back.
  deviceModel_->SetTrendShown(trend->isChecked());
  connect(trend, &QAction::toggled, this, [this](bool shown) {
    SetRateTrendShown(shown);
    deviceModel_->SetTrendShown(shown);
  });
  devices_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(devices_, &QWidget::customContextMenuRequested, this, &MainPageWidget::ShowDeviceMenu);
  connect(devices_, &QAbstractItemView::doubleClicked, this,
          [this](const QModelIndex& index) { OpenHistory(index.row()); });
  // Dragging a column edge fires many signals. The first starts the timer and the rest are
  // absorbed; PostLayout reads the header when the timer ends, so it sends the state reached by
  // then. Changes made by ApplyNow are not the user's and are not posted.
  auto layoutChanged = [this] {
    if (applying_ || layoutPending_) return;
    layoutPending_ = true;
    QTimer::singleShot(kLayoutPostDelayMs, this, [this] {
      layoutPending_ = false;
      PostLayout();
    });
  };
  connect(header, &QHeaderView::sectionMoved, this, layoutChanged);
  connect(header, &QHeaderView::sectionResized, this, layoutChanged);
  connect(delegate_, &RenameDelegate::editStarted, this, &MainPageWidget::EditStarted);
  connect(delegate_, &RenameDelegate::textCommitted, this, [this](const QString& text) {
    std::string bytes;
    // A name Latin-1 cannot hold is refused like an empty one: "Please enter another name."
    committed_ = ToLatin1(text, bytes) ? bytes : std::string();
  });
  // EditClosed takes an unset committed_ for a cancelled edit, so the text has to be stored by
  // textCommitted before closeEditor arrives.
  connect(delegate_, &QAbstractItemDelegate::closeEditor, this,
          [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) { EditClosed(hint); });
}

// Runs `job` on the engine thread with the page busy, then `done` with its result, if it has one,
// on the window thread. The busy state ends before `done` runs, so a dialog that `done` opens
// finds the buttons enabled and the focus already back on the pressed one.
template <typename Job, typename Done>
void MainPageWidget::RunOperation(Job job, Done done) {
  operationsRunning_ += 1;
  SetBusy(true);
  context_.engine.Run(std::move(job), this, [this, done = std::move(done)](const auto&... result) {
    EndOperation();
    done(result...);
  });
}

void MainPageWidget::EndOperation() {
  // Operations can overlap, for example Enter's activation with a later one; only the last to end
  // frees the buttons.
  if (--operationsRunning_ == 0) SetBusy(false);
}

void MainPageWidget::Enter() {
  RunOperation(ActivateMainPage, [] {});
}

void MainPageWidget::Leave() {
  context_.engine.Post(LeaveMainPage);
}

void MainPageWidget::DefaultAction() {
  // The button is disabled while an operation runs, so the default action cannot start a scan then
  // either.
  if (scan_->isEnabled()) Scan();
}

void MainPageWidget::Scan() {
  RunOperation([] { StartScan(); }, [] {});
}

void MainPageWidget::Connect() {
  const QModelIndexList selected = locals_->selectionModel()->selectedRows();
  // The row is read here because the job runs on the engine thread, where widgets must not be
  // touched; -1 stands for no selection.
  const int row = selected.isEmpty() ? -1 : selected.first().row();
  RunOperation(
      [row] {
        SelectLocalAdapter(row);
        StartScan();
      },
      [] {});
}

void MainPageWidget::StartRenameByButton() {
  const QModelIndexList selected = devices_->selectionModel()->selectedRows();
  devices_->setFocus();
  if (selected.isEmpty()) {
    context_.engine.Post([this] { AskToSelectDevice(this); });
    return;
  }
  // Column 0 is the logical column that carries the rename delegate, wherever the user has moved
  // it. The delegate reports editStarted, so this way and a click on the selected name both go on
  // in EditStarted.
  devices_->edit(deviceModel_->index(selected.first().row(), 0));
}

// The page stands for its dialogs on the engine thread, as the owner of their messages and as the
// progress window; ShowProgress hands the progress texts on to the open dialog.
void MainPageWidget::OpenPasswordDialog() {
  // Shared by the job, its completion and the dialog, so it lives until the last of them lets go.
  // The label and password are converted inside the job, and the window thread gets its own
  // copies; an empty result means that no dialog opens.
  auto state = std::make_shared<PasswordDialogState>();
  using Shown = std::optional<std::pair<QString, QString>>;  // the device's label, its password
  RunOperation(
      [this, state]() -> Shown {
        if (!OpenSetDevicePassword(this, *state)) return std::nullopt;
        return std::pair{FromLatin1(state->deviceLabel), FromLatin1(state->password)};
      },
      [this, state](const Shown& shown) {
        if (shown) ShowPasswordDialog(state, shown->first, shown->second);
      });
}

void MainPageWidget::ShowPasswordDialog(const std::shared_ptr<PasswordDialogState>& state,
                                        const QString& label, const QString& password) {
  auto* dialog =
      new PasswordDialogWidget(context_.units, context_.engine, state, label, password, this);
  // open() returns at once, so the dialog cannot be a local object; it deletes itself when it
  // closes.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog_ = dialog;
  dialog->open();
}

void MainPageWidget::OpenAddDialog() {
  // Unlike the password dialog, this one needs no answer from the engine before it can open.
  auto state = std::make_shared<AddDialogState>();
  auto* dialog = new AddDeviceDialogWidget(context_.units, context_.engine, state, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // Set before open(), so that progress texts find the dialog as soon as it is up.
  dialog_ = dialog;
  dialog->open();
}

void MainPageWidget::ShowDeviceMenu(const QPoint& position) {
  const QModelIndex index = devices_->indexAt(position);
  // popup() returns before the user chooses, so the row is kept for the action's handler; -1 is a
  // click beside the rows, for which the history action is disabled.
  menuRow_ = index.isValid() ? index.row() : -1;
  historyAction_->setEnabled(index.isValid());
  deviceMenu_->popup(devices_->viewport()->mapToGlobal(position));
}

// The device's history window, read on the engine thread where the history store lives; a
// second request for the same device raises the window already open.
void MainPageWidget::OpenHistory(int row) {
  if (row < 0 || row >= deviceModel_->rowCount()) return;
  const DeviceRowSnapshot& shown = deviceModel_->Row(row);
  // Windows are kept by MAC text, not by row, because rows move. The QPointer turns null when a
  // closed window deletes itself, and the next request then opens a new one.
  QPointer<RateHistoryWindow>& open = historyWindows_[shown.macText];
  if (open) {
    open->raise();
    open->activateWindow();
    return;
  }
  MacAddress mac{};
  if (!ParseMacText(shown.macText, mac.data())) return;
  EngineHost& engine = context_.engine;
  // The window reads its data through these functions, later and perhaps more than once, so the
  // reader holds its own copy of the address.
  RateHistoryWindow::Source source{
      [mac](int64_t sinceMs, int64_t untilMs) { return ReadDeviceHistory(mac, sinceMs, untilMs); },
      [&engine](auto job, const QObject* context, auto done) {
        engine.Run(std::move(job), context, std::move(done));
      },
      {}};
  const QString name = shown.cells.empty() ? QString() : FromLatin1(shown.cells[0]);
  open = new RateHistoryWindow(name, FromLatin1(shown.macText), std::move(source), this);
  open->setAttribute(Qt::WA_DeleteOnClose);
  open->show();
}

void MainPageWidget::ShowProgress(const QString& text) {
  if (dialog_) dialog_->ShowProgress(text);
}

void MainPageWidget::PostSelection(const QModelIndex& current) {
  if (applying_ || !current.isValid()) return;
  const std::string macText = deviceModel_->Row(current.row()).macText;
  // The job carries the MAC text instead of the row number: the engine's list may be in another
  // order by the time it runs, and SelectRowOfMacText looks the row up again.
  RunSelection([macText] { SelectRowOfMacText(macText); });
}

// While the count is above zero, ApplySelection leaves the list's selection alone. The count falls
// on the window thread once the job has ended, so both ends of it stay on one thread.
void MainPageWidget::RunSelection(std::function<void()> job) {
  selectionsRunning_ += 1;
  context_.engine.Run(std::move(job), this, [this] { selectionsRunning_ -= 1; });
}

// Nothing is sorted here: the engine switches the sort, and the table shows rows in the order the
// snapshots give them.
void MainPageWidget::PostSort(int logicalIndex) {
  context_.engine.Post([logicalIndex] { SortToggle(logicalIndex); });
}

void MainPageWidget::PostLayout() {
  const QHeaderView* header = devices_->horizontalHeader();
  const int columns = deviceModel_->columnCount();
  int32_t order[5] = {0, 1, 2, 3, 4};
  int32_t widths[5] = {-2, -2, -2, -2, -2};
  // The two arrays are indexed differently: order by position on screen, widths by logical column.
  // Dragging column 2 to the front gives an order of 2, 0, 1, while its width stays in widths[2].
  // Widths go out in template pixels, so they do not depend on the display's scale. Entries past
  // the last column keep their defaults.
  for (int i = 0; i < columns && i < 5; ++i) {
    order[i] = header->logicalIndex(i);
    widths[i] = context_.units.UnscaleX(header->sectionSize(i));
  }
  EngineHost& engine = context_.engine;
  engine.Post([&engine, order = std::to_array(order), widths = std::to_array(widths)] {
    engine.ListView().TakeWindowLayout(order.data(), widths.data());
  });
}

void MainPageWidget::EditStarted(const QModelIndex& index) {
  editing_ = true;
  committed_.reset();
  const std::string macText = deviceModel_->Row(index.row()).macText;
  // Both steps share one job, so no other job comes between selecting the edited row and
  // BeginRename. RunSelection counts it, which lets ApplySnapshot tell whether a snapshot may be
  // older than this selection.
  RunSelection([macText] {
    SelectRowOfMacText(macText);
    BeginRename();
  });
}

void MainPageWidget::EditClosed(QAbstractItemDelegate::EndEditHint hint) {
  editing_ = false;
  // Esc closes the editor with RevertModelCache; closing without a commit counts as cancelled too.
  // An empty committed text does not: it reaches EndRename as a name.
  const bool cancelled = hint == QAbstractItemDelegate::RevertModelCache || !committed_;
  const std::string text = committed_.value_or(std::string());
  committed_.reset();
  // What arrived during the edit first, then the rename's own outcome.
  if (held_) {
    const std::shared_ptr<const PageSnapshot> held = std::move(held_);
    held_.reset();
    ApplyNow(*held, !heldWhileSelecting_);
  }
  context_.engine.Post([text, cancelled] { EndRename(text, cancelled); });
}

void MainPageWidget::ApplySnapshot(const PageSnapshot& snapshot) {
  if (editing_) {
    // Rows are neither rebuilt nor reordered under an open editor; the newest state follows.
    held_ = std::make_shared<const PageSnapshot>(snapshot);
    // One that comes while the edited row's selection is on its way may have been taken before:
    // its selection is not shown.
    heldWhileSelecting_ = selectionsRunning_ > 0;
    return;
  }
  ApplyNow(snapshot);
}

void MainPageWidget::ApplyNow(const PageSnapshot& snapshot, bool selection) {
  // The selection and header signals fire during these calls, not after them. The flag makes
  // PostSelection and the layout handler ignore them; otherwise each snapshot would be sent back
  // to the engine as if the user had acted.
  applying_ = true;
  const std::pair<QLabel*, const std::string*> labels[] = {
      {connection_, &snapshot.labels.connection},
      {scanState_, &snapshot.labels.scanState},
      {networkType_, &snapshot.labels.networkType},
      {deviceCount_, &snapshot.labels.deviceCount}};
  for (const auto& [label, text] : labels) {
    const QString shown = FromLatin1(*text);
    if (label->text() == shown) continue;
    label->setText(shown);
    WidenToFit(label);
  }
  ApplyLocalRows(snapshot);
  const int columnsBefore = deviceModel_->columnCount();
  deviceModel_->Apply(snapshot.columnHeaders, snapshot.rows, snapshot.rateColumn);
  // The layout is applied only when the engine has a new one or the number of columns changed.
  // Applying it with every snapshot would undo a column the user has just moved, whose new place
  // waits for the layout timer.
  if (snapshot.layout.generation != layoutGeneration_ ||
      columnsBefore != deviceModel_->columnCount()) {
    layoutGeneration_ = snapshot.layout.generation;
    ApplyLayout(snapshot.layout, deviceModel_->columnCount());
  }
  if (selection) ApplySelection(snapshot);
  applying_ = false;
}

void MainPageWidget::ApplyLocalRows(const PageSnapshot& snapshot) {
  const bool sameRows = snapshot.localRows.size() == shownLocalRows_.size() &&
                        std::equal(snapshot.localRows.begin(), snapshot.localRows.end(),
                                   shownLocalRows_.begin(), [](const auto& a, const auto& b) {
                                     return a.position == b.position && a.kindText == b.kindText &&
                                            a.macText == b.macText;
                                   });
  // Rebuilding the list drops its selection, and a row picked here is not posted until Connect
  // reads it. Leaving an unchanged list alone keeps that choice through the snapshots that arrive
  // meanwhile.
  if (sameRows && snapshot.localSelectedRow == shownLocalSelection_) return;
  shownLocalRows_ = snapshot.localRows;
  shownLocalSelection_ = snapshot.localSelectedRow;
  localModel_->removeRows(0, localModel_->rowCount());
  for (const LocalDeviceRow& row : snapshot.localRows) {
    auto* kind = new QStandardItem(FromLatin1(row.kindText));
    auto* mac = new QStandardItem(FromLatin1(row.macText));
    for (QStandardItem* item : {kind, mac}) {
      // Each item carries its own colour, so ApplyTextColours has to go over the items again when
      // the palette changes.
      item->setForeground(ReadableOn(kLocalTextColour, locals_->palette().color(QPalette::Base)));
      item->setEditable(false);
    }
    if (!localIcon_.isNull()) kind->setIcon(localIcon_);
    localModel_->appendRow({kind, mac});
  }
  // A row number outside the list, such as -1, leaves nothing selected after the rebuild.
  if (snapshot.localSelectedRow >= 0 && snapshot.localSelectedRow < localModel_->rowCount()) {
    const QModelIndex index = localModel_->index(snapshot.localSelectedRow, 0);
    locals_->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
}

void MainPageWidget::ApplySelection(const PageSnapshot& snapshot) {
  // A selection the user made stays as it is until the engine has carried it out: a snapshot
  // that comes meanwhile may have been taken before.
  if (selectionsRunning_ > 0) return;
  QItemSelectionModel* selection = devices_->selectionModel();
  for (size_t i = 0; i < snapshot.rows.size(); ++i) {
    if (!snapshot.rows[i].selected) continue;
    const QModelIndex index = deviceModel_->index(static_cast<int>(i), 0);
    // Both tests are needed: a row can be current without being selected, as when the list takes
    // the focus. The first row marked as selected decides, and the rest are not looked at.
    if (!selection->isRowSelected(index.row()) || selection->currentIndex().row() != index.row())
      selection->setCurrentIndex(index,
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return;
  }
  // Reached when the snapshot marks no row, so the list must not show one either.
  if (selection->hasSelection()) selection->clear();
}

void MainPageWidget::ApplyLayout(const ColumnLayoutSnapshot& layout, int columns) {
  QHeaderView* header = devices_->horizontalHeader();
  // Positions are settled from left to right, and a move from further right does not disturb those
  // already done. For the order 2, 0, 1, moving column 2 to the front puts the other two in place
  // as well. A column number out of range is skipped.
  for (int position = 0; position < columns && position < 5; ++position) {
    const int logical = layout.order[position];
    if (logical < 0 || logical >= columns) continue;
    const int from = header->visualIndex(logical);
    if (from != position) header->moveSection(from, position);
  }
  for (int column = 0; column < columns && column < 5; ++column) {
    const int32_t width = layout.widths[column];
    // -1 fits the column to its contents and -2 to its heading plus the header margins and 8
    // pixels; other values are template pixels, the reverse of what PostLayout sends.
    if (width == -1) {
      devices_->resizeColumnToContents(column);
    } else if (width == -2) {
      const QString text =
          deviceModel_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
      header->resizeSection(column, header->fontMetrics().horizontalAdvance(text) +
                                        2 * style()->pixelMetric(QStyle::PM_HeaderMargin) + 8);
    } else {
      header->resizeSection(column, context_.units.ScaleX(width));
    }
  }
}

void MainPageWidget::SetBusy(bool busy) {
  // RunOperation asks for busy each time. Without this return, a second operation would overwrite
  // pressed_ after the focus had already left the button.
  if (busy == busy_) return;
  busy_ = busy;
  // Disabling the focused button moves the focus on; when the operation ends, it goes back to
  // the button, unless the user has put it somewhere else meanwhile.
  QWidget* focused = QApplication::focusWidget();
  if (busy) pressed_ = isAncestorOf(focused) ? focused : nullptr;
  connect_->setEnabled(!busy);
  scan_->setEnabled(!busy);
  rename_->setEnabled(!busy);
  password_->setEnabled(!busy);
  add_->setEnabled(!busy);
  if (busy) {
    // Must be read after the buttons are disabled: this is where Qt moved the focus by itself. If
    // the focus is still there when the operation ends, the user has not chosen another place.
    movedTo_ = QApplication::focusWidget();
  } else if (pressed_ && pressed_->isEnabled() && (focused == nullptr || focused == movedTo_)) {
    pressed_->setFocus(Qt::OtherFocusReason);
  }
  if (busy)
    window()->setCursor(Qt::WaitCursor);
  else
    window()->unsetCursor();
}

void MainPageWidget::ApplyTextColours() {
  const int32_t code = context_.profile.listTextColor;
  // Code 0 and below is the profile's black, the colour the list had on a white background: the
  // palette's text colour stands for it.
  if (code > 0) {
    const Rgb colour = ColourFromCode(code);
    deviceModel_->SetTextColour(ReadableOn(QColor(colour.red, colour.green, colour.blue),
                                           devices_->palette().color(QPalette::Base)));
  } else {
    deviceModel_->SetTextColour(QColor());
  }
  // The device model takes one colour for its text, but the local items are coloured one by one,
  // so those already in the list are done again here.
  const QColor local = ReadableOn(kLocalTextColour, locals_->palette().color(QPalette::Base));
  for (int row = 0; row < localModel_->rowCount(); ++row)
    for (int column = 0; column < localModel_->columnCount(); ++column)
      if (QStandardItem* item = localModel_->item(row, column)) item->setForeground(local);
  devices_->viewport()->update();
}

void MainPageWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A palette change can arrive before the constructor has made the device model. The queued call
  // runs from the event loop, when the local model exists too.
  if ((event->type() == QEvent::PaletteChange ||
       event->type() == QEvent::ApplicationPaletteChange) &&
      deviceModel_ != nullptr)
    // Children take the new palette after this widget: colour them once they have.
    QMetaObject::invokeMethod(this, &MainPageWidget::ApplyTextColours, Qt::QueuedConnection);
}

QRect MainPageWidget::PictureRect() const {
  // The empty rectangle is not valid, which tells the constructor to leave the scan state label
  // where the template put it.
  if (!picture_.IsLoaded()) return {};
  const DialogUnits& units = context_.units;
  // Scaling 1000 and dividing by 1000.0 recovers the factor with its fraction: if ScaleX(1000) is
  // 1250, the factor is 1.25 and a picture of 200 by 80 takes up 250 by 100.
  return {QPoint(units.ScaleX(kPictureLeft), units.ScaleY(kPictureTop)),
          picture_.Size() * (units.ScaleX(1000) / 1000.0)};
}

void MainPageWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The factor must be the one PictureRect uses, or the picture would not fill the room the scan
  // state label was moved out of.
  picture_.Paint(painter, PictureRect().topLeft(), context_.units.ScaleX(1000) / 1000.0);
}

}  // namespace qs
