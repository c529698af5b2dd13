/*
 * Turns a template table into child widgets of a page. BuildFromTemplate walks the table once, has
 * CreateControl make each widget, then names, places, widens and hides it as its entry asks. Two
 * things carry over from one entry to the next: the caption that may name the following box or
 * list, and the last focusable control, to which the next one is chained for the tab order.
 */
#include "desktop/sheet/template_builder.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "desktop/text/latin1_text.h"

namespace qs {

namespace {

QWidget* CreateControl(const ControlSpec& spec, QWidget* page) {
  const QString text = FromLatin1(spec.text);
  switch (spec.kind) {
    case ControlKind::PushButton:
    case ControlKind::DefaultPushButton: {
      auto* button = new QPushButton(text, page);
      button->setFlat((spec.flags & kFlat) != 0);
      // Enter presses the focused button (in a dialog it is then the default one).
      button->setAutoDefault(true);
      button->setDefault(spec.kind == ControlKind::DefaultPushButton);
      return button;
    }
    case ControlKind::Label:
    case ControlKind::RightLabel: {
      auto* label = new QLabel(text, page);
      // Plain text keeps characters such as '<' in a template text from being read as markup.
      label->setTextFormat(Qt::PlainText);
      label->setAlignment((spec.kind == ControlKind::RightLabel ? Qt::AlignRight : Qt::AlignLeft) |
                          Qt::AlignTop);
      label->setWordWrap((spec.flags & kWrap) != 0);
      return label;
    }
    case ControlKind::ListView: {
      auto* list = new QTableView(page);
      list->verticalHeader()->hide();
      list->setSelectionBehavior(QAbstractItemView::SelectRows);
      list->setSelectionMode(QAbstractItemView::SingleSelection);
      list->setShowGrid(false);
      list->setSortingEnabled(false);
      list->setWordWrap(false);
      list->setEditTriggers(QAbstractItemView::NoEditTriggers);
      list->setTabKeyNavigation(false);  // Tab and Ctrl+Tab leave the list, as in a list view
      list->horizontalHeader()->setHighlightSections(false);
      list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
      // The row height follows the list's own font plus 4 pixels; with the Fixed mode above, users
      // cannot drag it.
      list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 4);
      return list;
    }
    case ControlKind::CheckBox:
      return new QCheckBox(text, page);
    case ControlKind::GroupBox:
      return new QGroupBox(text, page);
    case ControlKind::EditBox:
      return new QLineEdit(text, page);
  }
  // A new ControlKind needs its own case above, because BuildFromTemplate uses the result without
  // a null test.
  return nullptr;
}

// A caption as a name: its first line, without the closing colon and spaces.
QString AccessibleCaption(const QString& text) {
  // The second trim removes a space that stood before the colon: "Name :\nmore" gives "Name :",
  // then "Name ", then "Name".
  QString name = text.section(QLatin1Char('\n'), 0, 0).trimmed();
  if (name.endsWith(QLatin1Char(':'))) name.chop(1);
  return name.trimmed();
}

}  // namespace

// Only ever widens. For a right-aligned label the right edge stays put: left 10 and width 20 end
// at pixel 29, so a needed width of 30 moves left to 0.
void WidenToFit(QWidget* control) {
  const int needed = control->sizeHint().width();
  QRect rect = control->geometry();
  if (needed <= rect.width()) return;
  const auto* label = qobject_cast<const QLabel*>(control);
  if (label != nullptr && (label->alignment() & Qt::AlignRight) != 0)
    rect.setLeft(rect.right() + 1 - needed);
  else
    rect.setWidth(needed);
  control->setGeometry(rect);
}

// SetMnemonics finds buttons by this same name, so the naming here and the lookup there must stay
// in step.
QString ControlName(int id) {
  return QStringLiteral("id%1").arg(id);
}

void BuildFromTemplate(const PageTemplate& pageTemplate, const DialogUnits& units, QWidget* page) {
  // The fixed size also resizes the page at once, so size() is the template size as soon as the
  // build returns.
  page->setFixedSize(units.X(pageTemplate.width), units.Y(pageTemplate.height));
  QWidget* previous = nullptr;
  QLabel* caption = nullptr;  // an unnumbered label or group box just before, in template order
  QString captionText;
  for (const ControlSpec& spec : pageTemplate.controls) {
    QWidget* control = CreateControl(spec, page);
    if (spec.kind == ControlKind::EditBox || spec.kind == ControlKind::ListView) {
      // What a screen reader calls the box or list: the text that names it in the template.
      if (caption != nullptr) caption->setBuddy(control);
      // A group box cannot have a buddy, so this name is the one link between it and the box or
      // list that follows.
      if (!captionText.isEmpty()) control->setAccessibleName(captionText);
    }
    // Numbered labels, hidden ones and right-aligned ones do not count as captions. Any control
    // that is no caption clears the stored one, so a caption reaches only the entry directly after
    // it.
    const bool captions = spec.id <= 0 && (spec.flags & kHidden) == 0 &&
                          (spec.kind == ControlKind::Label || spec.kind == ControlKind::GroupBox);
    caption = captions ? qobject_cast<QLabel*>(control) : nullptr;
    captionText = captions ? AccessibleCaption(FromLatin1(spec.text)) : QString();
    if (spec.id > 0) control->setObjectName(ControlName(spec.id));
    // The geometry must be set before WidenToFit, which compares the needed width with the current
    // one.
    control->setGeometry(units.Rect(spec.x, spec.y, spec.width, spec.height));
    // These keep their template width: wrapped labels break into lines instead, and widening a box
    // or list could push it over its neighbours.
    const bool fixedWidth = spec.kind == ControlKind::ListView ||
                            spec.kind == ControlKind::GroupBox ||
                            spec.kind == ControlKind::EditBox || (spec.flags & kWrap) != 0;
    if (!fixedWidth) WidenToFit(control);
    // Controls inside a group box are its siblings, not its children, so it goes to the bottom of
    // the stack to avoid covering them and taking their clicks.
    if (spec.kind == ControlKind::GroupBox) control->lower();
    if ((spec.flags & kHidden) != 0) control->hide();
    // Labels and plain group boxes stay out of the tab chain, and previous keeps pointing at the
    // last focusable control. Hidden focusable controls are still chained, so they have their
    // place if shown later.
    if (control->focusPolicy() == Qt::NoFocus) continue;
    if (previous != nullptr) QWidget::setTabOrder(previous, control);
    previous = control;
  }
}

}  // namespace qs
