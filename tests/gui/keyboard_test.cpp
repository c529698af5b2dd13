// The window by keyboard: Enter and Space press the focused button of every page and dialog and
// nothing else, Enter elsewhere is the page's default action, Esc cancels a dialog, the device
// list taking the focus selects nothing, the focus returns to Scan after a scan, and every
// button, check box and tab has an Alt+letter of its own.
#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>
#include <memory>
#include <vector>

#include "desktop/engine_host/engine_host.h"
#include "desktop/pages/engine_dialog.h"
#include "page_models/device_rows.h"
#include "store/branding_profile.h"
#include "tests/gui/support/dialog_test_base.h"

namespace {

// Every enabled button `window` shows, with the receivers of its click removed: what the buttons
// do (dialogs, files, the network) is not at stake here, only which one a key pressed.
std::vector<QPushButton*> QuietButtons(QWidget* window) {
  std::vector<QPushButton*> buttons;
  for (QPushButton* button : window->findChildren<QPushButton*>()) {
    if (!button->isVisible() || !button->isEnabled() || button->window() != window) continue;
    QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
    buttons.push_back(button);
  }
  return buttons;
}

// Presses `key` on each button in turn, with the focus on it, and checks that exactly that button
// was clicked and that `posted()` (the requests the page made) did not change.
template <typename Posted>
void PressEach(const std::vector<QPushButton*>& buttons, Qt::Key key, Posted posted) {
  std::vector<std::unique_ptr<QSignalSpy>> spies;
  for (QPushButton* button : buttons)
    spies.push_back(std::make_unique<QSignalSpy>(button, &QAbstractButton::clicked));
  for (size_t i = 0; i < buttons.size(); ++i) {
    buttons[i]->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), buttons[i]);
    const auto before = posted();
    QTest::keyClick(static_cast<QWidget*>(nullptr), key);
    for (size_t j = 0; j < buttons.size(); ++j) {
      QVERIFY2(spies[j]->count() == (i == j ? 1 : 0),
               qPrintable(QStringLiteral("key %1 on %2 pressed %3")
                              .arg(key)
                              .arg(buttons[i]->objectName(), buttons[j]->objectName())));
      spies[j]->clear();
    }
    QCOMPARE(posted(), before);
  }
}

// The Alt+letters of `texts`; fails on a text without one and on a letter used twice.
void ExpectOwnLetters(const QStringList& texts, const QString& where) {
  QStringList letters;
  for (const QString& text : texts) {
    const QKeySequence key = QKeySequence::mnemonic(text);
    QVERIFY2(!key.isEmpty(), qPrintable(where + ": no Alt+letter on " + text));
    const QString letter = key.toString();
    QVERIFY2(!letters.contains(letter),
             qPrintable(where + ": " + letter + " twice, on " + text + " and another"));
    letters << letter;
  }
}

QStringList ButtonTexts(QWidget* parent) {
  QStringList texts;
  for (const QAbstractButton* button : parent->findChildren<QAbstractButton*>())
    if (!button->text().isEmpty()) texts << button->text();
  return texts;
}

}  // namespace

class KeyboardTest : public qs::test::DialogTestBase {
  Q_OBJECT

 private:
  int published_ = 0;

  QTabWidget* Tabs() { return qs::test::Find<QTabWidget>(*window, "tabs"); }
  QPushButton* Button(const char* name) { return qs::test::Find<QPushButton>(*window, name); }
  // The snapshots published so far: with the engine inline, every request the window posts
  // publishes one before the post returns.
  int Posted() const { return published_; }
  void OpenWithDiagnostics() {
    OpenWindow("keyboard", qs::DefaultSimConfig(), [] { qs::Profile().diagnosticsLevel = 2; });
    connect(&window->Host(), &qs::EngineHost::snapshotReady, this, [this] { published_ += 1; });
    window->Sheet().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window->Sheet()));
  }
  // Opens the dialog of page button `id` (the password dialog on the first device).
  qs::EngineDialog* OpenDialog(int id) {
    if (id == 1087)
      Devices()->selectionModel()->select(
          Devices()->model()->index(0, 0),
          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    Settle();
    qs::EngineDialog* dialog = Press(id);
    if (dialog != nullptr && !QTest::qWaitForWindowActive(dialog)) return nullptr;
    return dialog;
  }

 private slots:
  void init() { OpenWithDiagnostics(); }
  void cleanup() { CloseWindow(); }

  void enterAndSpacePressTheFocusedButtonOfEveryPage() {
    for (int tab = 0; tab < Tabs()->count(); ++tab) {
      Tabs()->setCurrentIndex(tab);
      Settle();
      const std::vector<QPushButton*> buttons = QuietButtons(&window->Sheet());
      QVERIFY(!buttons.empty());
      for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
        PressEach(buttons, key, [this] { return Posted(); });
    }
  }

  void enterElsewhereIsThePagesDefaultAction() {
    const std::vector<QPushButton*> buttons = QuietButtons(&window->Sheet());
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (QPushButton* button : buttons)
      spies.push_back(std::make_unique<QSignalSpy>(button, &QAbstractButton::clicked));
    Devices()->setFocus(Qt::TabFocusReason);
    const int before = Posted();
    QTest::keyClick(Devices(), Qt::Key_Return);
    QVERIFY(Posted() > before);  // the Scan
    for (const auto& spy : spies) QCOMPARE(spy->count(), 0);
  }

  void focusingTheDeviceListSelectsNothingAndRenameAsksForADevice() {
    Devices()->setFocus(Qt::TabFocusReason);
    Settle();
    QVERIFY(!Devices()->selectionModel()->hasSelection());
    QCOMPARE(qs::FirstSelectedRow(), -1);
    QTest::keyClick(Button("id1088"), Qt::Key_Return);
    Settle();
    QCOMPARE(notice.messages.size(), size_t{1});
    QCOMPARE(notice.messages[0].text,
             std::string("Please select a device first by clicking on it."));
    QCOMPARE(notice.messages[0].caption, std::string("Attention!"));
  }

  void afterAScanTheFocusIsBackOnScan() {
    QPushButton* scan = Button("id1068");
    scan->setFocus(Qt::TabFocusReason);
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
    f.RunCycles(1);
    Settle();
    QVERIFY(scan->isEnabled());
    QCOMPARE(QApplication::focusWidget(), scan);
    QVERIFY(!Devices()->selectionModel()->hasSelection());
  }

  void dialogsPressTheFocusedButtonAndCancelOnEsc_data() {
    QTest::addColumn<int>("page");
    QTest::newRow("password") << 1087;
    QTest::newRow("add") << 1082;
  }
  void dialogsPressTheFocusedButtonAndCancelOnEsc() {
    QFETCH(int, page);
    // Enter on the focused Cancel cancels: the typed text is neither checked nor stored.
    qs::EngineDialog* dialog = OpenDialog(page);
    QVERIFY(dialog != nullptr);
    dialog->findChild<QLineEdit*>("id1013")->setText("ZZZZ-ZZZZ");
    dialog->findChild<QPushButton*>("id2")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
    Settle();
    QVERIFY(Dialog() == nullptr);
    QVERIFY(notice.messages.empty());
    // Esc in the password box cancels too.
    dialog = OpenDialog(page);
    QVERIFY(dialog != nullptr);
    QTest::keyClick(dialog->findChild<QLineEdit*>("id1013"), Qt::Key_Escape);
    Settle();
    QVERIFY(Dialog() == nullptr);
    QVERIFY(notice.messages.empty());
    // Each button pressed by Enter or Space is that button; Enter in a box is OK.
    dialog = OpenDialog(page);
    QVERIFY(dialog != nullptr);
    const std::vector<QPushButton*> buttons = QuietButtons(dialog);
    QCOMPARE(buttons.size(), size_t{2});
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space})
      PressEach(buttons, key, [this] { return Posted(); });
    QSignalSpy ok(dialog->findChild<QPushButton*>("id1"), &QAbstractButton::clicked);
    dialog->findChild<QLineEdit*>("id1013")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
    QCOMPARE(ok.count(), 1);
    dialog->reject();
    Settle();
  }

  void everyButtonCheckBoxAndTabHasAnAltLetterOfItsOwn() {
    QStringList sheetTexts;
    for (int tab = 0; tab < Tabs()->count(); ++tab) sheetTexts << Tabs()->tabText(tab);
    sheetTexts << Button("id1")->text() << Button("id2")->text();
    for (int tab = 0; tab < Tabs()->count(); ++tab) {
      Tabs()->setCurrentIndex(tab);
      Settle();  // the About page sets its texts when first shown
      QWidget* page = qs::test::GuiFixture::TabPage(Tabs(), tab);
      ExpectOwnLetters(sheetTexts + ButtonTexts(page), qs::test::ShownText(Tabs()->tabText(tab)));
    }
    for (int page : {1087, 1082}) {
      Tabs()->setCurrentIndex(0);
      qs::EngineDialog* dialog = OpenDialog(page);
      QVERIFY(dialog != nullptr);
      ExpectOwnLetters(ButtonTexts(dialog), dialog->windowTitle());
      dialog->reject();
      Settle();
    }
  }

  void altLetterPressesItsButtonAndShowsItsTab() {
    QuietButtons(&window->Sheet());
    QSignalSpy rename(Button("id1088"), &QAbstractButton::clicked);
    QTest::keyClick(&window->Sheet(), Qt::Key_R, Qt::AltModifier);
    QTRY_COMPARE(rename.count(), 1);  // a mnemonic clicks after a short animation
    QTest::keyClick(&window->Sheet(), Qt::Key_P, Qt::AltModifier);
    QCOMPARE(qs::test::ShownText(Tabs()->tabText(Tabs()->currentIndex())), QString("Privacy"));
  }
};

QTEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
