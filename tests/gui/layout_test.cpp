// The window's size and what stays readable in it: the sheet is resizable down to its template
// size, the device and Diagnostics lists take the room it gains, its size is kept between runs;
// the scan state ends before the certificate picture, the password example never breaks inside
// the password, and a long device name is cut rather than widening the password dialog.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTableView>
#include <QTextLayout>
#include <QtTest>
#include <algorithm>

#include "desktop/pages/engine_dialog.h"
#include "desktop/pages/main_page_widget.h"
#include "desktop/sheet/template_builder.h"
#include "page_models/device_names.h"
#include "page_models/device_rows.h"
#include "protocol/mac_text.h"
#include "store/branding_profile.h"
#include "store/device_database.h"
#include "tests/gui/support/dialog_test_base.h"

using qs::test::GuiFixture;

namespace {

// Added to the sheet's minimum size in theListsTakeTheRoomTheSheetGains; the two numbers differ so
// that a mix-up of width and height shows.
const QSize kGain(160, 120);

// The lines `label` breaks its text into at its width.
QStringList Lines(const QLabel* label) {
  QStringList lines;
  // The layout wraps one paragraph at a time, so the text is split at its newlines first.
  for (const QString& paragraph : label->text().split(QLatin1Char('\n'))) {
    QTextLayout layout(paragraph, label->font());
    QTextOption option;
    // Breaks fall between words; a word too long for the line stays in one piece.
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    // Each line needs its width before the next is created, since the width decides where the next
    // one starts. An invalid line means the paragraph is used up.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(label->contentsRect().width());
      lines << paragraph.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
  }
  return lines;
}

}  // namespace

class LayoutTest : public qs::test::DialogTestBase {
  Q_OBJECT

 private:
  template <typename T>
  T* Find(const char* name) {
    return qs::test::Find<T>(*window, name);
  }
  QTabWidget* Tabs() { return Find<QTabWidget>("tabs"); }
  void ShowDiagnostics() {
    // The tab is found by the list it holds rather than by a fixed index, so reordering the tabs
    // does no harm.
    for (int tab = 0; tab < Tabs()->count(); ++tab)
      if (GuiFixture::TabPage(Tabs(), tab)->findChild<QTableView*>("id1085"))
        Tabs()->setCurrentIndex(tab);
    Settle();
  }
  qs::EngineDialog* OpenPasswordDialog() {
    // The password dialog is for the selected device. ClearAndSelect drops an earlier selection,
    // so row 0 alone is selected.
    Devices()->selectionModel()->select(
        Devices()->model()->index(0, 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return Press(1087);
  }

 private slots:
  void init() {
    OpenWindow("layout", qs::DefaultSimConfig(), [] {
      // A size stored by an earlier test would open the sheet larger than its minimum and fail the
      // first check of theListsTakeTheRoomTheSheetGains.
      QSettings(QStringLiteral("quillstream"), QStringLiteral("quillstream")).clear();
      qs::Profile().diagnosticsLevel = 2;
      // The certificate picture, in the size of the one installed.
      QImage picture(56, 72, QImage::Format_RGB888);
      picture.fill(Qt::darkBlue);
      picture.save(QStringLiteral("cert.bmp"), "BMP");
    });
  }
  void cleanup() { CloseWindow(); }

  void theListsTakeTheRoomTheSheetGains() {
    QWidget& sheet = window->Sheet();
    QCOMPARE(sheet.size(), sheet.minimumSize());  // the template size, nothing stored yet
    QVERIFY(sheet.maximumWidth() > sheet.width() && sheet.maximumHeight() > sheet.height());
    auto* devices = Find<QTableView>("id1062");
    auto* scan = Find<QPushButton>("id1068");
    auto* system = Find<QTableView>("id1086");
    auto* history = Find<QTableView>("id1085");
    auto* save = Find<QPushButton>("id1084");
    // The lists are measured while their page is the current one, because a hidden page may not
    // have been laid out yet.
    ShowDiagnostics();
    const QSize systemBefore = system->size();
    const QSize historyBefore = history->size();
    // bottom() is the last row inside the list: a list at y 10 with height 100 ends at 109, and a
    // button at 115 gives 6. The same formula is used after the resize, so the extra one cancels
    // out.
    const int saveGap = save->y() - history->geometry().bottom();
    Tabs()->setCurrentIndex(0);
    const QSize devicesBefore = devices->size();
    const int scanGap = scan->y() - devices->geometry().bottom();

    sheet.resize(sheet.size() + kGain);
    Settle();
    QCOMPARE(devices->size(), devicesBefore + kGain);
    QCOMPARE(scan->y() - devices->geometry().bottom(), scanGap);
    ShowDiagnostics();
    QCOMPARE(system->width(), systemBefore.width() + kGain.width());
    QCOMPARE(history->width(), historyBefore.width() + kGain.width());
    // The lists are stacked, so each gains the full 160 in width but they share the 120 in height.
    // The split is left open: 60 and 60 passes, as does 40 and 80.
    QCOMPARE(system->height() + history->height(),
             systemBefore.height() + historyBefore.height() + kGain.height());
    QVERIFY(history->y() > system->geometry().bottom());
    QCOMPARE(save->y() - history->geometry().bottom(), saveGap);

    // Back to the smallest size, the lists are as the template has them.
    sheet.resize(sheet.minimumSize());
    Settle();
    QCOMPARE(history->size(), historyBefore);
  }

  void theSizeIsKeptBetweenRuns() {
    // Larger than the minimum, so the size is neither clamped nor mistaken for the one a first run
    // opens with.
    const QSize chosen = window->Sheet().minimumSize() + QSize(30, 20);
    window->Sheet().resize(chosen);
    f.Close(window);
    // init()'s setup is not run again here, as it would clear the settings that hold the size.
    f.Reset("layout", true);
    window = f.Open();
    QCOMPARE(window->Sheet().size(), chosen);
  }

  void theScanStateEndsBeforeTheCertificatePicture() {
    auto* page = window->Sheet().findChild<qs::MainPageWidget*>();
    const QRect picture = page->PictureRect();
    // Without a picture the overlap check below would prove nothing.
    QVERIFY(picture.isValid());
    auto* state = Find<QLabel>("id1083");
    for (const char* text : {" Autoscan Off ", " Scanning..."}) {
      state->setText(QString::fromLatin1(text));
      qs::WidenToFit(state);
      QVERIFY2(!state->geometry().intersects(picture), text);
      // A label merely cut short at the picture would pass the check above; this one asks that the
      // text fits too.
      QVERIFY(state->width() >= state->sizeHint().width());
    }
  }

  void thePasswordExampleStaysWhole() {
    qs::EngineDialog* dialog = OpenPasswordDialog();
    QVERIFY(dialog != nullptr);
    const QLabel* help = nullptr;
    for (const QLabel* label : dialog->findChildren<QLabel*>())
      if (label->text().contains(QStringLiteral("(ie "))) help = label;
    QVERIFY(help != nullptr);
    const QStringList lines = Lines(help);
    // U+2011 is the hyphen that forbids a line break, so the four groups count as one word. A
    // plain hyphen in the label would not match.
    const QString example = QStringLiteral("7KQ2\u2011MX4P\u2011R9DL\u20113HWT");
    // Each line is searched by itself, so an example split over two lines is not found.
    QVERIFY2(std::any_of(lines.begin(), lines.end(),
                         [&](const QString& line) { return line.contains(example); }),
             qPrintable(lines.join(" | ")));
    QVERIFY(help->geometry().left() >= 0 && help->geometry().right() < dialog->width());
    dialog->reject();
  }

  // In a font whose lines take more room than the template allows for the help text, the text
  // still ends above the buttons below it, and the dialog holds them all.
  void theHelpTextEndsAboveTheButtonsInAnyFont_data() {
    QTest::addColumn<int>("points");
    for (const int points : {9, 10, 11, 12, 13, 14}) QTest::addRow("%d pt", points) << points;
  }
  void theHelpTextEndsAboveTheButtonsInAnyFont() {
    QFETCH(int, points);
    const QFont usual = QApplication::font();
    // init() has already opened a window in the usual font; it is replaced by one built in the
    // test's font.
    CloseWindow();
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), points));
    OpenWindow("layout");
    for (const int id : {1087, 1082}) {
      if (id == 1087)
        Devices()->selectionModel()->select(
            Devices()->model()->index(0, 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      qs::EngineDialog* dialog = Press(id);
      QVERIFY(dialog != nullptr);
      const QLabel* help = nullptr;
      for (const QLabel* label : dialog->findChildren<QLabel*>())
        if (label->text().contains(QStringLiteral("(ie "))) help = label;
      QVERIFY(help != nullptr);
      for (const char* name : {"id1", "id2"}) {
        const QWidget* button = dialog->findChild<QWidget*>(name);
        // A label at y 100 with height 40 has its bottom at 139, so a button at 140, directly
        // below it, passes.
        QVERIFY2(help->geometry().bottom() < button->y(), name);
        // Moving the buttons down is not enough: the dialog must have grown to hold them whole.
        QVERIFY2(dialog->rect().contains(button->geometry()), name);
      }
      dialog->reject();
      Settle();
    }
    // The font belongs to the whole application and would change the widths in the tests that
    // follow.
    QApplication::setFont(usual);
  }

  void aLongDeviceNameIsCutNotWideningTheDialog() {
    qs::EngineDialog* dialog = OpenPasswordDialog();
    QVERIFY(dialog != nullptr);
    const int usual = dialog->width();
    dialog->reject();
    Settle();
    // Column 1 of the first row, the row OpenPasswordDialog() selects, so the renamed device is
    // the one the dialog shows.
    const std::string mac = GuiFixture::Column(Devices(), 1)[0].toStdString();
    const QString name(31, QLatin1Char('W'));
    qs::MacAddress device{};
    QVERIFY(qs::ParseMacText(mac, device.data()));
    QVERIFY(qs::RenameDevice(device.data(), name.toStdString()));  // the selected row shows it
    f.RunCycles(1);
    dialog = OpenPasswordDialog();
    QVERIFY(dialog != nullptr);
    QCOMPARE(dialog->width(), usual);
    auto* label = dialog->findChild<QLabel*>("id1088");
    QVERIFY(label->geometry().right() < dialog->width());
    QVERIFY(label->text().endsWith(QString::fromStdString("  (" + mac + ")")));
    // The ellipsis must fall within the name, because the check above requires the address whole
    // at the end; the tooltip carries the uncut text.
    QVERIFY(label->text().contains(QChar(0x2026)));
    QCOMPARE(label->toolTip(), name + QString::fromStdString("  (" + mac + ")"));
    QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
    dialog->reject();
  }
};

// Each test slot, and each data row of one, runs between its own init() and cleanup().
QTEST_MAIN(LayoutTest)
#include "layout_test.moc"
