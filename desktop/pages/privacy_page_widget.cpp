/*
 * Connects the Privacy page's controls to jobs on the engine thread and takes their results back
 * in callbacks. Entering the page or pressing the default button fetches a name for the edit box
 * through Fill; the two placing buttons send the typed name through Place. Two separate guards
 * keep this in order: fillsRunning_ drops outdated names, and busy_ admits one placement at a
 * time.
 */
#include "desktop/pages/privacy_page_widget.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "desktop/engine_host/engine_host.h"
#include "desktop/pages/privacy_page_template.h"
#include "desktop/sheet/control_focus.h"
#include "desktop/sheet/mnemonic.h"
#include "desktop/sheet/template_builder.h"
#include "desktop/text/latin1_text.h"

namespace qs {

namespace {

// Stands for a typed character Latin-1 cannot carry; the network-name rule refuses it.
constexpr char kUnrepresentable = '\x80';

// Null when the page has no control of type T under that id.
template <typename T>
T* Control(QWidget* page, int id) {
  return page->findChild<T*>(ControlName(id));
}

}  // namespace

PrivacyPageWidget::PrivacyPageWidget(PageContext context, QWidget* parent)
    : SheetPage(parent), context_(std::move(context)) {
  BuildFromTemplate(PrivacyPageTemplate(), context_.units, this);
  SetMnemonics(this, {{1062, 'U'}, {1080, 'L'}, {1081, 'A'}});
  name_ = Control<QLineEdit>(this, 1028);
  useDefault_ = Control<QPushButton>(this, 1062);
  setLocal_ = Control<QPushButton>(this, 1080);
  setAll_ = Control<QPushButton>(this, 1081);
  progress_ = Control<QLabel>(this, 1099);
  connect(useDefault_, &QPushButton::clicked, this, &PrivacyPageWidget::UseDefault);
  connect(setLocal_, &QPushButton::clicked, this,
          [this] { Place(PrivacyTarget::LocalDeviceOnly); });
  connect(setAll_, &QPushButton::clicked, this, [this] { Place(PrivacyTarget::AllDevices); });
}

void PrivacyPageWidget::Enter() {
  FocusControl(this, 1028);
  Fill(NetworkNameForEdit, false);
}

void PrivacyPageWidget::UseDefault() {
  Fill(UseDefaultNetworkName, true);
  FocusControl(this, 1028);
}

void PrivacyPageWidget::Fill(std::string (*job)(), bool selected) {
  // If the default button is pressed while Enter's fill is still running, the count is 2: the
  // first reply lowers it to 1 and is dropped, the second reaches 0 and is shown.
  ++fillsRunning_;
  context_.engine.Run(job, this, [this, selected](const std::string& stored) {
    // Only the last fill asked for shows its name: the ones before it are out of date.
    if (--fillsRunning_ != 0) return;
    const QString name = FromLatin1(stored);
    if (selected)
      SetControlTextSelected(this, 1028, name);
    else
      name_->setText(name);
  });
}

void PrivacyPageWidget::Place(PrivacyTarget target) {
  if (busy_) return;
  // The text is taken before the job starts, so the engine thread works on its own copy and never
  // reads the edit box.
  const std::string typed = ToLatin1Marked(name_->text(), kUnrepresentable);
  const NoticeOwner page = static_cast<const SheetPage*>(this);
  // Set before the job is handed over, so that a second click finds the page busy; the callback
  // ends it.
  SetBusy(true);
  context_.engine.Run([page, typed, target] { PlaceOnNetwork(page, typed, target); }, this,
                      [this] { SetBusy(false); });
}

void PrivacyPageWidget::ShowProgress(const QString& text) {
  // A text that arrives after the operation has ended is dropped, or it would stay on the cleared
  // line.
  if (busy_) progress_->setText(text);
}

void PrivacyPageWidget::SetBusy(bool busy) {
  busy_ = busy;
  for (QPushButton* button : {useDefault_, setLocal_, setAll_}) button->setEnabled(!busy);
  name_->setReadOnly(busy);
  if (busy) {
    setCursor(Qt::WaitCursor);
  } else {
    unsetCursor();
    progress_->clear();
    // Only a visible page takes the focus back, so an operation ending behind another page leaves
    // the focus there.
    if (isVisible()) FocusControl(this, 1028);
  }
}

}  // namespace qs
