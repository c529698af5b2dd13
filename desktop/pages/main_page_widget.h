// The Main page: the local-device list and the device list, the connection, scanning, network
// type and device count labels, and the buttons. It shows the engine's snapshots and posts the
// user's actions (connect, scan, rename, sort, column moves) to the engine thread, and opens the
// Set Device Password and Add Device to Network dialogs and a device's rate history.
#pragma once

#include <QPointer>
#include <QStandardItemModel>
#include <QTableView>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "desktop/sheet/page_context.h"
#include "desktop/sheet/sheet_page.h"
#include "picture/cbmp.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;

namespace qs {

class DeviceTableModel;
class EngineDialog;
class RateHistoryWindow;
class RenameDelegate;
struct PasswordDialogState;

class MainPageWidget : public SheetPage {
  Q_OBJECT

 public:
  explicit MainPageWidget(PageContext context, QWidget* parent = nullptr);

  void Enter() override;
  void Leave() override;
  void ApplySnapshot(const PageSnapshot& snapshot) override;
  void DefaultAction() override;
  // The progress of a check run from this page's dialogs: shown in the open dialog.
  void ShowProgress(const QString& text) override;
  // Where the certificate picture is drawn; empty without the picture.
  QRect PictureRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // The lists' text colours for the current palette: the device list's from the profile when it
  // sets one (kept readable on the list's background), else the palette's; the local list's dark
  // blue, kept readable.
  void ApplyTextColours();
  void Scan();
  // An operation: the page is busy until it has ended, then `done` takes its result on the
  // window thread.
  template <typename Job, typename Done>
  void RunOperation(Job job, Done done);
  void EndOperation();
  void Connect();
  void StartRenameByButton();
  void OpenPasswordDialog();
  void ShowPasswordDialog(const std::shared_ptr<PasswordDialogState>& state, const QString& label,
                          const QString& password);
  void OpenAddDialog();
  void ShowDeviceMenu(const QPoint& position);
  void OpenHistory(int row);
  void PostSelection(const QModelIndex& current);
  // Runs `job`, which selects the row the user chose (and may go on from there).
  void RunSelection(std::function<void()> job);
  void PostSort(int logicalIndex);
  void PostLayout();
  void EditStarted(const QModelIndex& index);
  void EditClosed(QAbstractItemDelegate::EndEditHint hint);
  // `selection` false leaves the list's selection as it is.
  void ApplyNow(const PageSnapshot& snapshot, bool selection = true);
  void ApplyLocalRows(const PageSnapshot& snapshot);
  void ApplySelection(const PageSnapshot& snapshot);
  void ApplyLayout(const ColumnLayoutSnapshot& layout, int columns);
  void SetBusy(bool busy);

  PageContext context_;
  QTableView* devices_ = nullptr;
  QTableView* locals_ = nullptr;
  DeviceTableModel* deviceModel_ = nullptr;
  QStandardItemModel* localModel_ = nullptr;
  RenameDelegate* delegate_ = nullptr;
  QLabel* connection_ = nullptr;
  QLabel* scanState_ = nullptr;
  QLabel* networkType_ = nullptr;
  QLabel* deviceCount_ = nullptr;
  QPushButton* connect_ = nullptr;
  QPushButton* scan_ = nullptr;
  QPushButton* rename_ = nullptr;
  QPushButton* password_ = nullptr;
  QPushButton* add_ = nullptr;
  QPointer<EngineDialog> dialog_;  // the open password or add-device dialog
  QMenu* deviceMenu_ = nullptr;
  QAction* historyAction_ = nullptr;
  int menuRow_ = -1;  // the row the device menu was opened on
  std::map<std::string, QPointer<RateHistoryWindow>> historyWindows_;  // by MAC text
  CBmp picture_;
  QIcon localIcon_;

  bool editing_ = false;
  std::optional<std::string> committed_;
  std::shared_ptr<const PageSnapshot> held_;  // the newest snapshot while an editor is open
  bool heldWhileSelecting_ = false;           // held_ came while a selection was on its way
  std::vector<LocalDeviceRow> shownLocalRows_;
  int shownLocalSelection_ = -2;
  uint64_t layoutGeneration_ = 0;
  bool applying_ = false;  // changes made from a snapshot are not posted back
  bool layoutPending_ = false;
  int operationsRunning_ = 0;  // operations started here that have not ended yet
  int selectionsRunning_ = 0;  // selections the engine has not carried out yet
  bool busy_ = false;
  QPointer<QWidget> pressed_;  // what had the focus when the operation began
  QPointer<QWidget> movedTo_;  // where the focus went when the buttons were disabled
};

}  // namespace qs
