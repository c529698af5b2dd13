// What a screen reader finds: every control a user can reach by keyboard on every page and in
// both device dialogs has a name, found by walking the accessibility tree from the window.
#include <QAccessible>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

#include "desktop/pages/engine_dialog.h"
#include "store/branding_profile.h"
#include "tests/gui/support/dialog_test_base.h"

namespace {

// The reachable controls below `node` without a name, as "class objectName". A control that hands
// its focus on (a tab widget to its tab bar) is not where the focus rests.
void CollectNameless(QAccessibleInterface* node, QStringList& nameless) {
  auto* widget = qobject_cast<QWidget*>(node->object());
  const QAccessible::State state = node->state();
  if (widget != nullptr && widget->focusProxy() == nullptr && state.focusable && !state.invisible &&
      !state.disabled && node->text(QAccessible::Name).trimmed().isEmpty())
    nameless << QString::fromLatin1(widget->metaObject()->className()) + " " + widget->objectName();
  for (int i = 0; i < node->childCount(); ++i)
    if (QAccessibleInterface* child = node->child(i)) CollectNameless(child, nameless);
}

QStringList Nameless(QWidget* window) {
  QStringList nameless;
  CollectNameless(QAccessible::queryAccessibleInterface(window), nameless);
  return nameless;
}

}  // namespace

class AccessibilityTest : public qs::test::DialogTestBase {
  Q_OBJECT

 private slots:
  void init() {
    OpenWindow("accessibility", qs::DefaultSimConfig(), [] { qs::Profile().diagnosticsLevel = 2; });
  }
  void cleanup() { CloseWindow(); }

  void everyReachableControlOfEveryPageHasAName() {
    auto* tabs = qs::test::Find<QTabWidget>(*window, "tabs");
    for (int tab = 0; tab < tabs->count(); ++tab) {
      tabs->setCurrentIndex(tab);
      Settle();
      const QStringList nameless = Nameless(&window->Sheet());
      QVERIFY2(nameless.isEmpty(), qPrintable(tabs->tabText(tab) + ": " + nameless.join(", ")));
    }
  }

  void everyReachableControlOfBothDialogsHasAName_data() {
    QTest::addColumn<int>("page");
    QTest::newRow("password") << 1087;
    QTest::newRow("add") << 1082;
  }
  void everyReachableControlOfBothDialogsHasAName() {
    QFETCH(int, page);
    Devices()->selectionModel()->select(
        Devices()->model()->index(0, 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    qs::EngineDialog* dialog = Press(page);
    QVERIFY(dialog != nullptr);
    const QStringList nameless = Nameless(dialog);
    QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(", ")));
    // The password box is named by its label.
    QCOMPARE(QAccessible::queryAccessibleInterface(dialog->findChild<QLineEdit*>("id1013"))
                 ->text(QAccessible::Name),
             QString("Password"));
    dialog->reject();
    Settle();
  }
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
