/*
 * Builds the page from its template, adds the alert rate box and keeps the AutoScan box in step
 * with the engine. The constructor wires the controls, and the first Enter fills in the profile's
 * texts and loads the picture. AutoScan has two sources, the user's clicks and the engine's
 * snapshots; togglesRunning_ decides which of them the box shows. The notification settings bypass
 * the engine and are stored as soon as they change.
 */
#include "desktop/pages/about_page_widget.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>

#include "desktop/engine_host/engine_host.h"
#include "desktop/pages/about_page_template.h"
#include "desktop/pages/view_settings.h"
#include "desktop/sheet/mnemonic.h"
#include "desktop/sheet/template_builder.h"
#include "desktop/text/latin1_text.h"
#include "page_models/about_page.h"
#include "platform/program_version.h"
#include "platform/shared_files.h"
#include "protocol/field_text.h"

namespace qs {

AboutPageWidget::AboutPageWidget(PageContext context, QWidget* parent)
    : SheetPage(parent), context_(std::move(context)) {
  BuildFromTemplate(AboutPageTemplate(), context_.units, this);
  SetMnemonics(this, {{1010, 'A'}, {1011, 'I'}, {1012, 'T'}});
  autoScan_ = findChild<QCheckBox*>(ControlName(1010));
  ticked_ = context_.profile.autoScan != 0;
  // Connected to clicked, which setChecked does not emit; with toggled, showing the engine's state
  // would itself post another toggle.
  connect(autoScan_, &QCheckBox::clicked, this, [this] {
    // Two quick clicks raise the count to 2. The first answer lowers it to 1 and leaves the box
    // alone; the second lowers it to 0 and sets the box.
    ++togglesRunning_;
    context_.engine.Run(
        [] {
          ToggleAutoScan();
          return AutoScanTicked();
        },
        this,
        [this](bool ticked) {
          // After the last click the box shows what the engine made of it; before, the user's.
          if (--togglesRunning_ == 0) autoScan_->setChecked(ticked);
        });
  });

  notifications_ = findChild<QCheckBox*>(ControlName(1012));
  notifications_->setChecked(NotificationsOn());
  alertRate_ = new QSpinBox(this);
  alertRate_->setObjectName(QStringLiteral("alertRate"));
  alertRate_->setGeometry(context_.units.Rect(214, 135, 80, 13));
  alertRate_->setRange(0, 200);
  alertRate_->setPrefix(QStringLiteral("Tell under "));
  alertRate_->setSuffix(QStringLiteral(" Mbps"));
  // Qt shows this text in place of prefix, number and suffix when the value is the minimum, so 0
  // reads "No rate alert" and 50 reads "Tell under 50 Mbps".
  alertRate_->setSpecialValueText(QStringLiteral("No rate alert"));
  alertRate_->setAccessibleName(QStringLiteral("Notify when a device's rate falls under"));
  alertRate_->setValue(AlertRateMbps());
  alertRate_->setEnabled(notifications_->isChecked());
  // Connected after the stored values have been put in, so that opening the page does not write
  // them back.
  connect(notifications_, &QCheckBox::toggled, this, [this](bool on) {
    SetNotificationsOn(on);
    alertRate_->setEnabled(on);
  });
  connect(alertRate_, &QSpinBox::valueChanged, this, [](int mbps) { SetAlertRateMbps(mbps); });
}

void AboutPageWidget::Enter() {
  // The texts and the picture are set up once; later visits to the page keep them.
  if (initialised_) return;
  initialised_ = true;
  const BrandingProfile& profile = context_.profile;
  findChild<QLabel*>(ControlName(1096))->setText(FromLatin1(FieldText(profile.productName)));
  auto* web = findChild<QPushButton*>(ControlName(1093));
  const QString address = FromLatin1(FieldText(profile.webAddress));
  web->setText(WithMnemonic(address, UnusedMnemonic(window(), address)));
  findChild<QLabel*>(ControlName(1094))->setText(FromLatin1(FieldText(profile.noticeText)));
  findChild<QLabel*>(ControlName(1097))->setText(QStringLiteral("Released: " QS_RELEASE_DATE_TEXT));
  findChild<QLabel*>(ControlName(1098))->setText(QStringLiteral(QS_VERSION));
  for (int id : {1096, 1094, 1097, 1098}) WidenToFit(findChild<QLabel*>(ControlName(id)));
  autoScan_->setChecked(ticked_);
  picture_.Load(SharedFilePath("cert.bmp"));
  update();
}

void AboutPageWidget::ApplySnapshot(const PageSnapshot& snapshot) {
  // Remembered even before the first Enter, which then shows it.
  ticked_ = snapshot.autoScanTicked;
  // The box keeps the user's clicks until the engine has answered them: a snapshot taken before
  // would undo them.
  if (initialised_ && togglesRunning_ == 0) autoScan_->setChecked(ticked_);
}

void AboutPageWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const DialogUnits& units = context_.units;
  // The position is scaled from template pixels. Scaling 1000 and dividing by 1000.0 gives the
  // picture's zoom with its fraction: if 1000 becomes 1500, the zoom is 1.5.
  picture_.Paint(painter, QPoint(units.ScaleX(500), units.ScaleY(10)), units.ScaleX(1000) / 1000.0);
}

}  // namespace qs
