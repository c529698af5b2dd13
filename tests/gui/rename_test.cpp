// Renaming on the Main page: F2, a click on the selected name and the Rename button open the
// editor on the name cell; scanning pauses while it is open; a commit goes through the rename
// rules, with one box for a taken, an empty or a non-Latin-1 name; Esc changes nothing.
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "engine/model/records.h"
#include "store/device_database.h"
#include "tests/gui/support/gui_fixture.h"

using qs::test::GuiFixture;

class RenameTest : public QObject {
  Q_OBJECT

 private:
  GuiFixture f;
  std::unique_ptr<qs::DesktopWindow> window;

  QTableView* Devices() { return window->Sheet().findChild<QTableView*>("id1062"); }
  QLineEdit* Editor() { return Devices()->findChild<QLineEdit*>("renameEditor"); }
  // Lets a key reach the editor, then lets the closed editor go.
  void Press(QWidget* target, Qt::Key key) {
    QTest::keyClick(target, key);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  QString NameAt(int row) { return Devices()->model()->index(row, 0).data().toString(); }
  void SelectRow(int row) {
    Devices()->selectionModel()->setCurrentIndex(
        Devices()->model()->index(row, 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  // Opens the editor with F2 on `row`, types `text` (replacing the name) and ends with `key`.
  void Rename(int row, const QString& text, Qt::Key key = Qt::Key_Return) {
    SelectRow(row);
    Devices()->setFocus();
    QTest::keyClick(Devices(), Qt::Key_F2);
    QLineEdit* editor = Editor();
    QVERIFY(editor != nullptr);
    QCOMPARE(qs::Engine().scanPaused, 1);
    editor->setText(text);
    Press(editor, key);
    QCOMPARE(qs::Engine().scanPaused, 0);
  }

 private slots:
  void init() {
    f.Reset("rename");
    f.InstallSim();
    window = f.Open();
    f.RunCycles(1);
  }
  void cleanup() {
    if (window) f.Close(window);
    f.Restore();
  }

  void committedNameIsStoredAndShown() {
    const QString mac = Devices()->model()->index(0, 1).data().toString();
    Rename(0, "Lounge");
    QVERIFY(f.notice.messages.empty());
    QCOMPARE(NameAt(0), QString("Lounge"));
    const int entry = qs::FindEntryByMacText(mac.toLatin1().constData());
    QVERIFY(entry != 0);
    QCOMPARE(QString(qs::Database().entries[entry - 1].name), QString("Lounge"));
    QVERIFY(QFile::exists(QString::fromStdString(qs::DatabaseFileName())));
    // Stored in Latin-1, one byte a character, and shown as typed.
    Rename(0, QString::fromUtf8("Café"));
    QCOMPARE(NameAt(0), QString::fromUtf8("Café"));
    QCOMPARE(std::string(qs::Database().entries[entry - 1].name), std::string("Caf\xE9"));
  }

  void takenEmptyAndForeignNamesAreRefusedWithOneBoxEach() {
    Rename(0, "Lounge");
    const QString before = NameAt(1);
    for (const QString& refused : {QString("Lounge"), QString(""), QString::fromUtf8("Łódź"),
                                   QString("Red\x1B[31m"), QString("Bell\a")}) {
      f.notice.messages.clear();
      Rename(1, refused);
      QCOMPARE(static_cast<int>(f.notice.messages.size()), 1);
      QCOMPARE(f.notice.messages[0].text, std::string("Please enter another name."));
      QCOMPARE(f.notice.messages[0].caption, std::string("Attention!"));
      QCOMPARE(NameAt(1), before);
    }
  }

  void escapeChangesNothing() {
    const QString before = NameAt(2);
    Rename(2, "Attic", Qt::Key_Escape);
    QVERIFY(f.notice.messages.empty());
    QCOMPARE(NameAt(2), before);
  }

  void renameButtonAndClickOnTheSelectedNameOpenTheEditor() {
    auto* button = window->Sheet().findChild<QPushButton*>("id1088");
    button->click();  // no row selected: nothing to edit
    QVERIFY(Editor() == nullptr);
    QCOMPARE(qs::Engine().scanPaused, 0);

    SelectRow(3);
    button->click();
    QVERIFY(Editor() != nullptr);
    QCOMPARE(qs::Engine().scanPaused, 1);
    Press(Editor(), Qt::Key_Escape);
    QCOMPARE(qs::Engine().scanPaused, 0);

    const QRect cell = Devices()->visualRect(Devices()->model()->index(3, 0));
    QTest::mouseClick(Devices()->viewport(), Qt::LeftButton, {}, cell.center());
    QTRY_VERIFY(Editor() !=
                nullptr);  // the click on a selected cell opens after a double-click delay
    Press(Editor(), Qt::Key_Escape);
  }

  void requestedCycleDuringTheEditKeepsTheEditorOnItsDevice() {
    SelectRow(0);
    Devices()->setFocus();
    QTest::keyClick(Devices(), Qt::Key_F2);
    QVERIFY(Editor() != nullptr);
    const QString mac = Devices()->model()->index(0, 1).data().toString();
    qs::Engine().scanRequested = 1;  // a cycle the user asked for runs despite the pause
    f.RunCycles(1);
    QVERIFY(Editor() != nullptr);
    QCOMPARE(Devices()->currentIndex().row(), 0);
    QCOMPARE(Devices()->model()->index(0, 1).data().toString(), mac);
    Editor()->setText("Kitchen");
    Press(Editor(), Qt::Key_Return);
    const int entry = qs::FindEntryByMacText(mac.toLatin1().constData());
    QCOMPARE(QString(qs::Database().entries[entry - 1].name), QString("Kitchen"));
  }
};

QTEST_MAIN(RenameTest)
#include "rename_test.moc"
