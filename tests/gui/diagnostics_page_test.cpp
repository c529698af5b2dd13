// The Diagnostics page against the default simulated network, engine inline in virtual time: the
// tab and columns by diagnostics level, scanning paused while it is shown, the lists against the
// report, and the save, print, e-mail and delete actions through scripted desktop services.
#include "page_models/diagnostics_page.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QUrlQuery>
#include <QtTest>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "desktop/desktop_services/desktop_opener.h"
#include "desktop/desktop_services/file_chooser.h"
#include "desktop/desktop_services/text_printer.h"
#include "diagnostics/last_seen_text.h"
#include "diagnostics/report.h"
#include "diagnostics/report_text.h"
#include "engine/av_poll.h"
#include "engine/model/device_model.h"
#include "engine/model/records.h"
#include "sim/sim_config.h"
#include "store/av_device_entries.h"
#include "store/av_device_file.h"
#include "store/branding_profile.h"
#include "store/device_database.h"
#include "tests/gui/support/gui_fixture.h"

using qs::NoticeAnswer;
using qs::test::GuiFixture;

namespace {

// Stands in for the save dialog: it hands back the path a test put in answer and keeps the folder,
// filters and suffix it was called with. An empty answer plays the user cancelling.
class ScriptedChooser : public qs::FileChooser {
 public:
  QString SaveFileName(QWidget*, const QString& folder, const QStringList& filters,
                       const QString& suffix) override {
    seenFolder = folder;
    seenFilters = filters;
    seenSuffix = suffix;
    return answer;
  }
  QString answer;
  QString seenFolder;
  QStringList seenFilters;
  QString seenSuffix;
};

// Records the text before it answers, so a cancelled print is still counted in printed. The answer
// has three forms: std::nullopt for a cancel, an empty string for a job taken, and any other text
// for the problem to be shown.
class ScriptedPrinter : public qs::TextPrinter {
 public:
  std::optional<QString> Print(const QString& text, const QString&, QWidget*) override {
    printed << text;
    return problem;
  }
  QStringList printed;
  std::optional<QString> problem;  // std::nullopt: the user cancels
};

// The program's printer, its print dialog answered by printing into a PDF file.
class PdfDialogPrinter : public qs::DialogTextPrinter {
 public:
  // Must be set before the button is clicked, since ChoosePrinter sends the output there.
  QString pdf;
  QString offeredPrinter, offeredDocument;
  QWidget* dialogParent = nullptr;

 protected:
  // Notes the offered printer and document name first, because giving the QPrinter an output file
  // name ending in .pdf switches it to PDF output. Returning true plays the user accepting the
  // dialog.
  bool ChoosePrinter(QPrinter& printer, QWidget* parent) override {
    offeredPrinter = printer.printerName();
    offeredDocument = printer.docName();
    dialogParent = parent;
    printer.setOutputFileName(pdf);
    return true;
  }
};

// Keeps each URL in call order and answers from the front of results. With results = {false, true}
// the first Open fails, the second succeeds, and later ones succeed because the queue has run
// empty.
class RecordingOpener : public qs::DesktopOpener {
 public:
  bool Open(const QUrl& url) override {
    opened << url;
    const bool result = results.empty() || results.front();
    if (!results.empty()) results.pop_front();
    return result;
  }
  QList<QUrl> opened;
  std::deque<bool> results;  // true when empty
};

// Reads in binary so that line ends and tabs are compared byte for byte. A file that cannot be
// opened gives an empty string, not an error.
std::string ReadFile(const QString& path) {
  std::ifstream in(path.toStdString(), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The report file without its first line, which carries the time it was written.
std::string WithoutStamp(const std::string& report) {
  // Keeps the newline that ends the first line. Text without any newline makes substr throw
  // std::out_of_range, so an empty report cannot pass as equal to another empty one.
  return report.substr(report.find('\n'));
}

}  // namespace

// Each test follows the same order: init installs the simulated network and the scripted services,
// the test adjusts the configuration, OpenAtLevel opens the window and runs a cycle, entries are
// edited, ShowTab brings up the page, and Click triggers an action. Answers have to be scripted
// before Click, as the action asks for them while it runs. Checks then compare the lists, the
// notices, the files and what the scripted services recorded.
class DiagnosticsPageTest : public QObject {
  Q_OBJECT

 private:
  // Declared before window, so that on destruction the window goes first and the fixture it was
  // opened from goes last.
  GuiFixture f;
  std::unique_ptr<qs::DesktopWindow> window;
  // The three scripted services are members because init installs pointers to them; they have to
  // live until cleanup takes those pointers out again.
  ScriptedChooser chooser;
  ScriptedPrinter printer;
  RecordingOpener opener;

  // Searches below the open window, so it may be called only between OpenAtLevel and the closing
  // of the window.
  template <typename T>
  T* Find(const char* name) {
    return qs::test::Find<T>(*window, name);
  }
  QTabWidget* Tabs() { return Find<QTabWidget>("tabs"); }
  QTableView* System() { return Find<QTableView>("id1086"); }
  QTableView* History() { return Find<QTableView>("id1085"); }
  // Picks the tab by its caption, as its index shifts with the diagnostics level: About is third
  // at level 0 and fourth at level 1. With no matching caption the current tab stays. Pending
  // events are handled before returning, so that checks see the page settled.
  void ShowTab(const QString& caption) {
    for (int i = 0; i < Tabs()->count(); ++i)
      if (qs::test::ShownText(Tabs()->tabText(i)) == caption) Tabs()->setCurrentIndex(i);
    QApplication::processEvents();
  }
  // Opens the window at `level`, runs one cycle on Main and shows the Diagnostics page.
  void OpenAtLevel(int level, int autoScan = 1) {
    // The profile is filled in before the window opens, as the window is built from it. The tab is
    // not changed here; tests that need the Diagnostics page call ShowTab next.
    qs::Profile().diagnosticsLevel = static_cast<int16_t>(level);
    qs::Profile().autoScan = static_cast<int16_t>(autoScan);
    window = f.Open();
    f.RunCycles(1);
  }
  // A button of the Diagnostics page (the About page has an id1093 of its own).
  QPushButton* Button(int id) {
    // Searches only below the Diagnostics tab's widget. Without that tab, as at level 0, the
    // result is nullptr, and Click uses the pointer as it is, so Click needs level 1 or 2.
    for (int i = 0; i < Tabs()->count(); ++i)
      if (qs::test::ShownText(Tabs()->tabText(i)) == "Diagnostics")
        return Tabs()->widget(i)->findChild<QPushButton*>(QStringLiteral("id%1").arg(id));
    return nullptr;
  }
  // QPushButton::click() runs the connected slots before it returns; whatever they queue is
  // handled by processEvents.
  void Click(int id) {
    Button(id)->click();
    QApplication::processEvents();
  }
  // Finds the row by its MAC text in column 1 instead of a fixed number, since sorting can move
  // rows. A failed QVERIFY marks the test as failed but returns from this helper only.
  void SelectHistoryRowOf(const QString& mac) {
    const int row = GuiFixture::Column(History(), 1).indexOf(mac);
    QVERIFY(row >= 0);
    History()->selectRow(row);
  }
  // FindEntryByMacText counts positions from 1 and uses 0 for not found, hence the minus one. The
  // result is a reference into the database itself, so tests write to it to set up passwords,
  // names and times. An unknown MAC ends the whole run through qFatal.
  static qs::DeviceEntry& Entry(const char* mac) {
    const int position = qs::FindEntryByMacText(mac);
    if (position == 0) qFatal("no entry %s", mac);
    return qs::Database().entries[position - 1];
  }
  // Gives "(no row)" for an unknown MAC, so that a missing row is told apart from an empty cell.
  QString Cell(const QString& mac, int column) {
    const int row = GuiFixture::Column(History(), 1).indexOf(mac);
    return row < 0 ? QString("(no row)") : History()->model()->index(row, column).data().toString();
  }
  // Collects every notice in order. Comparing the full list also proves that no further message
  // was shown.
  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const auto& message : f.notice.messages) texts.push_back(message.text);
    return texts;
  }

 private slots:
  // Qt Test runs this before each data row. The scripted services are replaced by fresh ones, so
  // no answers or records carry over. A test wanting another network calls InstallSim again before
  // it opens the window.
  void init() {
    f.Reset("diagnostics-page");
    f.InstallSim();
    chooser = ScriptedChooser();
    printer = ScriptedPrinter();
    opener = RecordingOpener();
    qs::SetFileChooser(&chooser);
    qs::SetTextPrinter(&printer);
    qs::SetDesktopOpener(&opener);
  }
  // Qt Test runs this after a failed check too, so a test that returned early does not leave its
  // window to the next one. The window is closed while the simulated set-up is still in place, and
  // only then are the services taken out.
  void cleanup() {
    if (window) f.Close(window);
    qs::SetFileChooser(nullptr);
    qs::SetTextPrinter(nullptr);
    qs::SetDesktopOpener(nullptr);
    f.Restore();
  }

  void tabAndColumnsFollowTheLevel_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<int>("columns");
    QTest::newRow("0: no page") << 0 << QStringList{"Main", "Privacy", "About"} << 0;
    QTest::newRow("1: seven columns")
        << 1 << QStringList{"Main", "Privacy", "Diagnostics", "About"} << 7;
    QTest::newRow("2: thirteen columns")
        << 2 << QStringList{"Main", "Privacy", "Diagnostics", "About"} << 13;
  }
  void tabAndColumnsFollowTheLevel() {
    QFETCH(int, level);
    QFETCH(QStringList, tabs);
    QFETCH(int, columns);
    OpenAtLevel(level);
    QStringList shown;
    for (int i = 0; i < Tabs()->count(); ++i) shown << qs::test::ShownText(Tabs()->tabText(i));
    QCOMPARE(shown, tabs);
    // At level 0 the history and system tables have no page to be on, so only the tabs are
    // compared.
    if (columns == 0) return;
    ShowTab("Diagnostics");
    const QStringList all{"Device",    "MAC Address", "Password", "Rate (Mbps)", "Network",
                          "Last Seen", "Firmware",    "Sent",     "Misses",      "Drops",
                          "Fails",     "Hi Rate",     "Low Rate"};
    // The expected headers are a prefix of the full list: 7 columns end at Firmware, and 13 add
    // the statistics from Sent to Low Rate.
    QCOMPARE(GuiFixture::HeaderOrder(History()), all.mid(0, columns));
    QCOMPARE(GuiFixture::HeaderOrder(System()), QStringList{"System Information"});
    QCOMPARE(History()->model()->rowCount(), 5);
    QCOMPARE(History()->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(History()->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(System()->focusPolicy(), Qt::NoFocus);
    const QStringList buttons{"Delete...", "Email Report...", "Save Report...", "Print Report..."};
    // Matched with buttons by index, so 1094 is Delete... and 1093 is Print Report...; both lists
    // have to be changed together.
    const int ids[] = {1094, 1092, 1084, 1093};
    for (int i = 0; i < 4; ++i) QCOMPARE(qs::test::ShownText(Button(ids[i])->text()), buttons[i]);
  }

  void shownPageHoldsScanningAndLeavingRestoresIt_data() {
    QTest::addColumn<int>("autoScan");
    QTest::newRow("autoScan on") << 1;
    QTest::newRow("autoScan off") << 0;
  }
  void shownPageHoldsScanningAndLeavingRestoresIt() {
    QFETCH(int, autoScan);
    OpenAtLevel(1, autoScan);
    const int before = f.CyclesEnded();
    QCOMPARE(before, 1);  // autoScan off: the start's requested cycle
    ShowTab("Diagnostics");
    QCOMPARE(qs::Engine().scanPaused, 1);
    f.RunCycles(2, 1000);  // more than a cycle's worth of ticks: nothing runs
    QCOMPARE(f.CyclesEnded(), before);
    ShowTab("About");
    // Leaving the page does not simply resume scanning but goes back to the profile's choice:
    // autoScan 1 gives scanPaused 0, autoScan 0 leaves it at 1.
    QCOMPARE(qs::Engine().scanPaused, autoScan ? 0 : 1);
    f.RunCycles(1, 1000);
    // One cycle ended before, so the total is 2 with autoScan on and still 1 with it off.
    QCOMPARE(f.CyclesEnded(), before + autoScan);
  }

  void listsShowTheReportAndLeaveStoredTimesAlone() {
    // The Last Seen cell shows local time. Fixing the zone to UTC makes 1192026900 read as Oct 10
    // 02:35 PM on any machine; tzset makes the C library take up the change.
    setenv("TZ", "UTC", 1);
    tzset();
    OpenAtLevel(2);
    QCOMPARE(qs::Database().count, 5);
    // The entries are changed before the page is shown, so that the lists built for it already
    // hold the new values.
    qs::DeviceEntry& first = Entry("00:50:C2:4A:10:02");
    qs::DeviceEntry& second = Entry("00:50:C2:4A:10:03");
    std::strcpy(first.password, "CHECK ABCD-EFGH-IJKL-MNOP");
    std::strcpy(second.network, "QuietHouse9");
    constexpr int64_t kOct10At1435 = 1192026900;
    first.lastSeen = kOct10At1435;
    second.lastSeen = 0;  // never seen
    ShowTab("Diagnostics");

    // The system list holds the report's host section, line for line.
    const std::string report = qs::ReportFileText();
    // The host section starts after the line of 100 dashes, and 101 skips the dashes and their
    // newline. It ends at the first of the three newlines ahead of the device heading, so no empty
    // lines trail the comparison.
    const size_t start = report.find(std::string(100, '-')) + 101;
    const size_t end = report.find("\n\n\nRemote Powerline Devices:");
    const QStringList hostLines =
        QString::fromLatin1(report.substr(start, end - start).c_str()).split('\n');
    QCOMPARE(GuiFixture::Column(System(), 0), hostLines);
    QVERIFY(hostLines.contains("   HomePlug Device #1 MAC = 00:50:C2:4A:10:01"));
    QVERIFY(hostLines.contains("   Firmware: HP 1.0"));

    // One row per entry; secrets masked; stored times in the profile's clock form; the
    // statistics cells at level 2.
    QCOMPARE(History()->model()->rowCount(), 5);
    // Masking keeps the CHECK marker and gives one star per character: ABCD-EFGH-IJKL-MNOP has 16
    // letters and 3 dashes, so 19 stars. Likewise QuietHouse9 becomes 11 stars, while the network
    // name HomePlug is shown in clear.
    QCOMPARE(Cell("00:50:C2:4A:10:02", 2), "CHECK " + QString(19, '*'));
    QCOMPARE(Cell("00:50:C2:4A:10:03", 2), QString("- not entered -"));
    QCOMPARE(Cell("00:50:C2:4A:10:02", 4), QString("HomePlug"));
    QCOMPARE(Cell("00:50:C2:4A:10:03", 4), QString(11, '*'));
    QCOMPARE(Cell("00:50:C2:4A:10:02", 5), QString("Oct 10 02:35 PM"));
    QCOMPARE(Cell("00:50:C2:4A:10:03", 5), QString(qs::kNeverSeenText));
    // The statistics are compared with the engine's own record of the device, so the expected
    // numbers follow the simulation and are not written out here.
    const qs::RemoteDevice* slot = qs::FindRemoteDevice(qs::test::kSimRemoteMac);
    QCOMPARE(Cell("00:50:C2:4A:10:02", 7), QString::number(slot->sent));
    QCOMPARE(Cell("00:50:C2:4A:10:02", 11), QString::number(slot->stats.highest, 'f', 2));
    QCOMPARE(Cell("00:50:C2:4A:10:02", 12), QString::number(slot->stats.lowest, 'f', 2));

    // Coming back keeps the stored times as they were.
    ShowTab("About");
    ShowTab("Diagnostics");
    QCOMPARE(first.lastSeen, kOct10At1435);
    QCOMPARE(second.lastSeen, int64_t{0});

    // A header click sorts by that column's text; a second click turns the order round.
    QHeaderView* header = History()->horizontalHeader();
    // The middle of the Password header in viewport coordinates, which is what mouseClick on the
    // header's viewport expects; a point near an edge could start a resize instead of a sort.
    const QPoint password(header->sectionViewportPosition(2) + header->sectionSize(2) / 2,
                          header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, password);
    // A dash sorts before the letter C, so the first click, ascending, puts a row without a
    // password on top and the second brings up the CHECK row.
    QCOMPARE(GuiFixture::Column(History(), 2).first(), QString("- not entered -"));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, password);
    QCOMPARE(GuiFixture::Column(History(), 2).first(), "CHECK " + QString(19, '*'));
    unsetenv("TZ");
    tzset();
  }

  void saveWritesTheCoreReport_data() {
    QTest::addColumn<QString>("name");  // empty: cancelled
    // True only where the test itself writes an ordinary old file and expects the replace
    // question. The link and pipe rows leave it false, as those are made separately and are
    // refused without a question.
    QTest::addColumn<bool>("exists");
    QTest::addColumn<int>("replace");  // answer to the question, when asked: 1 yes, 0 no
    // "written", "kept", "nothing", "unable", "refused" (a link or a pipe under the name)
    QTest::addColumn<QString>("outcome");
    QTest::newRow("new file") << "report.TXT" << false << -1 << "written";
    QTest::newRow("cancelled") << "" << false << -1 << "nothing";
    QTest::newRow("replace: yes") << "old.TXT" << true << 1 << "written";
    QTest::newRow("replace: no") << "old.TXT" << true << 0 << "kept";
    QTest::newRow("no such folder") << "missing/report.TXT" << false << -1 << "unable";
    QTest::newRow("a link to a file") << "link.TXT" << false << -1 << "refused";
    QTest::newRow("a named pipe") << "pipe.TXT" << false << -1 << "refused";
  }
  void saveWritesTheCoreReport() {
    QFETCH(QString, name);
    QFETCH(bool, exists);
    QFETCH(int, replace);
    QFETCH(QString, outcome);
    OpenAtLevel(2);
    ShowTab("Diagnostics");
    const QString path = name.isEmpty() ? QString() : QString::fromStdString(f.folder) + "/" + name;
    if (exists) {
      QFile old(path);
      QVERIFY(old.open(QIODevice::WriteOnly));
      old.write("old contents");
    }
    // The link points at this file, so writing through the link would show up as changed contents
    // here.
    const std::string victim = f.folder + "/victim.TXT";
    if (name == "link.TXT") {
      std::ofstream(victim) << "old contents";
      std::filesystem::create_symlink(victim, path.toStdString());
    }
    // Opening a named pipe for writing normally waits for a reader, so the refusal has to come
    // before such an open or the test would hang.
    if (name == "pipe.TXT") QCOMPARE(mkfifo(path.toLocal8Bit().constData(), 0600), 0);
    // Queued before the click, because the question is asked and answered inside it.
    if (replace >= 0) f.notice.answers.push_back(replace ? NoticeAnswer::Yes : NoticeAnswer::No);
    chooser.answer = path;
    Click(1084);
    QCOMPARE(chooser.seenFilters, (QStringList{"Diagnostics (*.TXT)", "All (*.*)"}));
    QCOMPARE(chooser.seenSuffix, QString("TXT"));

    // Each row expects one message at most. A successful save and a cancelled dialog say nothing,
    // and an accepted replacement shows just the question.
    std::vector<std::string> expected;
    if (exists)
      expected.push_back(name.toStdString() + " already exists.\nDo you want to replace it?");
    if (outcome == "unable") expected.push_back("Unable to create a file.");
    if (outcome == "refused")
      expected.push_back("The file " + path.toStdString() + " cannot be written: it is " +
                         (name == "link.TXT" ? "a symbolic link" : "a named pipe") +
                         "; only a regular file is replaced.");
    QCOMPARE(MessageTexts(), expected);
    if (exists) QCOMPARE(f.notice.messages[0].caption, std::string("Attention!"));
    if (outcome == "unable")
      QCOMPARE(f.notice.messages[0].caption, std::string("Problem Occurred"));
    if (outcome == "written") {
      const std::string saved = ReadFile(path);
      QVERIFY(saved.rfind("Diagnostics Report:\t\t\t\t\t", 0) == 0);
      QCOMPARE(WithoutStamp(saved), WithoutStamp(qs::ReportFileText()));
      // Writes the report once more without the page, straight through WriteReportFile, so the
      // saved file is compared with the core's file output as well as with its text.
      std::FILE* core = std::fopen("core.txt", "w");
      qs::WriteReportFile(core);
      QCOMPARE(WithoutStamp(saved), WithoutStamp(ReadFile("core.txt")));
    }
    if (outcome == "kept") QCOMPARE(ReadFile(path), std::string("old contents"));
    // symlink_status looks at the name itself; the plain status would follow the link, find the
    // regular victim file and hide that the link is still there.
    if (outcome == "refused") {
      QVERIFY(
          !std::filesystem::is_regular_file(std::filesystem::symlink_status(path.toStdString())));
      if (name == "link.TXT")
        QCOMPARE(ReadFile(QString::fromStdString(victim)), std::string("old contents"));
    }
  }

  void printTellsSuccessOnlyWhenThePrinterTookTheJob_data() {
    QTest::addColumn<QString>("problem");
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("accepted") << "" << false;
    QTest::newRow("refused") << "The report could not be printed on Office." << false;
    QTest::newRow("cancelled in the dialog") << "" << true;
  }
  void printTellsSuccessOnlyWhenThePrinterTookTheJob() {
    QFETCH(QString, problem);
    QFETCH(bool, cancelled);
    OpenAtLevel(1);
    ShowTab("Diagnostics");
    // The cancelled row also has an empty problem, which on its own would mean success, so the
    // separate flag decides whether std::nullopt is used.
    printer.problem = cancelled ? std::nullopt : std::optional<QString>(problem);
    Click(1093);
    QCOMPARE(printer.printed.size(), 1);
    QCOMPARE(WithoutStamp(printer.printed[0].toStdString()), WithoutStamp(qs::ReportFileText()));
    // A cancel is the user's own choice and brings no notice; success and failure bring exactly
    // one each.
    QCOMPARE(f.notice.messages.size(), size_t{cancelled ? 0u : 1u});
    if (cancelled) return;
    const auto& message = f.notice.messages[0];
    if (problem.isEmpty()) {
      QCOMPARE(message.text, std::string("Printed your Diagnostics Report"));
      QCOMPARE(message.caption, std::string("Success"));
    } else {
      QCOMPARE(message.text, problem.toStdString());
      QCOMPARE(message.caption, std::string("Problem Occurred"));
    }
  }

  void printOffersTheDefaultPrinterInThePrintDialog() {
    OpenAtLevel(1);
    ShowTab("Diagnostics");
    PdfDialogPrinter dialogPrinter;
    dialogPrinter.pdf = QString::fromStdString(f.folder) + "/printed.pdf";
    // Takes the place of the scripted printer from init, so the real DialogTextPrinter code runs
    // up to and including the PDF output, with only the dialog replaced.
    qs::SetTextPrinter(&dialogPrinter);
    Click(1093);
    QCOMPARE(dialogPrinter.offeredPrinter, QPrinterInfo::defaultPrinterName());
    QCOMPARE(dialogPrinter.offeredDocument, QString("Diagnostics Report"));
    QVERIFY(dialogPrinter.dialogParent != nullptr);
    QCOMPARE(dialogPrinter.dialogParent, Button(1093)->parentWidget());
    QFile pdf(dialogPrinter.pdf);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    // Every PDF file begins with these five characters, so this shows that a document was really
    // produced and not just an empty file.
    QVERIFY(pdf.read(5) == "%PDF-");
    QCOMPARE(MessageTexts(), std::vector<std::string>{"Printed your Diagnostics Report"});
  }

  // The Save dialog opens in the Documents folder named in the user's XDG user-dirs file, or in
  // the home folder when that folder does not exist; never in the program's data folder.
  void saveStartsInTheDocumentsFolder_data() {
    QTest::addColumn<bool>("documentsExist");
    QTest::newRow("Documents folder") << true;
    QTest::newRow("none: home") << false;
  }
  void saveStartsInTheDocumentsFolder() {
    QFETCH(bool, documentsExist);
    const QString config = QString::fromStdString(f.folder) + "/xdg-config";
    const QString documents = QString::fromStdString(f.folder) + "/My Papers";
    QVERIFY(QDir().mkpath(config));
    // In the second row user-dirs.dirs still names this folder but it is not there, which is the
    // case that has to fall back to home.
    if (documentsExist) QVERIFY(QDir().mkpath(documents));
    QFile dirs(config + "/user-dirs.dirs");
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DOCUMENTS_DIR=\"" + documents.toUtf8() + "\"\n");
    dirs.close();
    const QString home = QString::fromStdString(f.folder) + "/home";
    QVERIFY(QDir().mkpath(home));
    // qgetenv gives a null array for an unset variable and an empty one for a variable set to
    // nothing; the restoring code below relies on that difference.
    const QByteArray previousConfig = qgetenv("XDG_CONFIG_HOME");
    const QByteArray previousHome = qgetenv("HOME");
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    qputenv("HOME", home.toUtf8());
    QStandardPaths::setTestModeEnabled(false);  // test mode ignores the user-dirs file
    OpenAtLevel(1);
    ShowTab("Diagnostics");
    Click(1084);
    // Test mode and the environment are put back before the comparison, since a failing QCOMPARE
    // returns at once and would leave later tests with this test's folders.
    QStandardPaths::setTestModeEnabled(true);
    qputenv("HOME", previousHome);
    if (previousConfig.isNull())
      qunsetenv("XDG_CONFIG_HOME");
    else
      qputenv("XDG_CONFIG_HOME", previousConfig);
    QCOMPARE(chooser.seenFolder, documentsExist ? documents : home);
  }

  void emailHandsTheWholeReportToTheMailProgram() {
    OpenAtLevel(1);
    // The name holds characters with a meaning of their own in a URL: & separates fields, # starts
    // a fragment and % starts an escape.
    std::strcpy(Entry("00:50:C2:4A:10:02").name, "A&B #1%");
    ShowTab("Diagnostics");
    Click(1092);
    // One call means the mail program was accepted at the first try and no report file had to be
    // opened.
    QCOMPARE(opener.opened.size(), 1);
    const QUrl url = opener.opened[0];
    const QByteArray encoded = url.toEncoded();
    QVERIFY(encoded.startsWith("mailto:?body="));
    // Nothing in the body can end it or start another field.
    const QByteArray body = encoded.mid(static_cast<int>(std::strlen("mailto:?body=")));
    // A percent sign is not in the list, because the escapes themselves use it.
    for (char c : {'&', '#', '?', '\t', '\n', ' '}) QVERIFY(!body.contains(c));
    const QString decoded = QUrl::fromPercentEncoding(body);
    QCOMPARE(WithoutStamp(decoded.toStdString()), WithoutStamp(qs::ReportFileText()));
    QVERIFY(decoded.contains("\nA&B #1%\t00:50:C2:4A:10:02\t"));
    // Parsing the URL as a query has to give the same text as decoding the raw bytes, which proves
    // the report is one whole body field.
    QCOMPARE(QUrlQuery(url).queryItemValue("body", QUrl::FullyDecoded), decoded);
    QVERIFY(f.notice.messages.empty());
  }

  void withoutMailProgramTheReportOpensFromAPrivateFileKeptUntilTheEnd() {
    OpenAtLevel(1);
    ShowTab("Diagnostics");
    // The mailto address is refused and the local file that follows is accepted.
    opener.results = {false, true};
    Click(1092);
    QCOMPARE(opener.opened.size(), 2);
    QVERIFY(opener.opened[1].isLocalFile());
    const QString path = opener.opened[1].toLocalFile();
    struct stat info {};
    QCOMPARE(stat(path.toLocal8Bit().constData(), &info), 0);
    // The mask keeps only the permission bits: the owner may read and write, and nobody else has
    // access.
    QCOMPARE(info.st_mode & 0777, 0600u);
    QCOMPARE(WithoutStamp(ReadFile(path)), WithoutStamp(qs::ReportFileText()));
    QVERIFY(f.notice.messages.empty());
    Click(1092);  // a second file, not the same name
    // Both scripted results are used up, so the next Open succeeds straight away and the count
    // rises by one, from 2 to 3. The earlier file has to survive this click.
    QCOMPARE(opener.opened.size(), 3);
    QVERIFY(QFile::exists(path));
    // Closing the window is what removes the file, so its path is checked once before and once
    // after.
    f.Close(window);
    QVERIFY(!QFile::exists(path));
  }

  void deleteRemovesTheSelectedEntryAndSaves_data() {
    QTest::addColumn<QString>("select");  // MAC text of the row, empty: none
    QTest::addColumn<bool>("password");
    QTest::addColumn<int>("answer");  // 1 yes, 0 no, -1 not asked
    QTest::addColumn<bool>("deleted");
    QTest::newRow("no selection") << "" << false << -1 << false;
    QTest::newRow("without password") << "00:50:C2:4A:10:03" << false << -1 << true;
    QTest::newRow("password, yes") << "00:50:C2:4A:10:03" << true << 1 << true;
    QTest::newRow("password, no") << "00:50:C2:4A:10:03" << true << 0 << false;
  }
  void deleteRemovesTheSelectedEntryAndSaves() {
    QFETCH(QString, select);
    QFETCH(bool, password);
    QFETCH(int, answer);
    QFETCH(bool, deleted);
    OpenAtLevel(1);
    // Only an entry with a password brings up the question, so the rows differ in this one field.
    if (password) std::strcpy(Entry("00:50:C2:4A:10:03").password, "QRST-UVWX-YZAB-CDEF");
    ShowTab("Diagnostics");
    if (!select.isEmpty()) SelectHistoryRowOf(select);
    if (answer >= 0) f.notice.answers.push_back(answer ? NoticeAnswer::Yes : NoticeAnswer::No);
    Click(1094);

    std::vector<std::string> asked;
    if (answer >= 0)
      asked.push_back(
          "A Password for this device has been entered. \nAre you sure you want to delete it?");
    QCOMPARE(MessageTexts(), asked);
    // The database, this page's list and the id1062 table have to agree after the click. The file
    // is then judged by its size, that of four entries after a deletion and of five otherwise.
    const bool gone = qs::FindEntryByMacText("00:50:C2:4A:10:03") == 0;
    QCOMPARE(gone, deleted);
    QCOMPARE(GuiFixture::Column(History(), 1).contains("00:50:C2:4A:10:03"), !deleted);
    QCOMPARE(GuiFixture::Column(Find<QTableView>("id1062"), 1).contains("00:50:C2:4A:10:03"),
             !deleted);
    // Saved at once (leaving Main saved the five).
    QCOMPARE(QFile(QString::fromStdString(qs::DatabaseFileName())).size(),
             static_cast<qint64>(qs::DatabaseFileSize(deleted ? 4 : 5)));
  }

  void theOnlyEntryIsNotDeleted() {
    qs::SimConfig config = qs::DefaultSimConfig();
    // Only the device ending in 10:02 is left. Its row is selected below, so the refusal comes
    // from its being the last entry and not from a missing selection.
    config.remotes.resize(1);
    f.InstallSim(config);
    OpenAtLevel(1);
    ShowTab("Diagnostics");
    SelectHistoryRowOf("00:50:C2:4A:10:02");
    Click(1094);
    QCOMPARE(MessageTexts(), std::vector<std::string>{qs::kOnlyEntryText});
    QCOMPARE(qs::Database().count, 1);
    QCOMPARE(History()->model()->rowCount(), 1);
  }

  // An AV device's entry goes the same way, from its own file.
  void anAvEntryIsDeletedAsA10One() {
    qs::SimConfig config = qs::DefaultSimConfig();
    qs::SimAvDeviceConfig local;
    local.mac = {0x00, 0xB0, 0x52, 0xAA, 0x00, 0x01};
    local.password = "AVLK-MNPQ-RSTU-VWXY";
    local.networkName = "HomePlugAV";
    // Copied from local to share its network name; the address, password and rates are then its
    // own.
    qs::SimAvDeviceConfig lounge = local;
    lounge.mac = {0x00, 0xB0, 0x52, 0xAA, 0x00, 0x02};
    lounge.password = "BCDF-GHJK-LMNP-QRST";
    lounge.txRateMbps = 480;
    lounge.rxRateMbps = 420;
    config.adapters[0].avLocal = local;
    config.avRemotes = {lounge};
    f.InstallSim(config);
    // Switched on before the window opens, so that the single cycle run by OpenAtLevel already
    // finds the AV device.
    qs::SetAvPolling(true);
    OpenAtLevel(1);
    ShowTab("Diagnostics");
    // Makes sure the entry exists first; otherwise the check for nullptr after the click would
    // pass without anything having been deleted.
    QVERIFY(qs::FindAvEntry(lounge.mac.data()) != nullptr);
    SelectHistoryRowOf("00:B0:52:AA:00:02");
    Click(1094);
    QVERIFY(MessageTexts().empty());
    QVERIFY(qs::FindAvEntry(lounge.mac.data()) == nullptr);
    QVERIFY(!GuiFixture::Column(History(), 1).contains("00:B0:52:AA:00:02"));
    QVERIFY(!GuiFixture::Column(Find<QTableView>("id1062"), 1).contains("00:B0:52:AA:00:02"));
    // Saved at once.
    QVERIFY(ReadFile(QString::fromStdString(qs::AvDeviceFileName())).find("00:B0:52:AA:00:02") ==
            std::string::npos);
  }
};

// Supplies main(), which runs the private slots under a QApplication. The moc include after it has
// to stay, because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(DiagnosticsPageTest)
#include "diagnostics_page_test.moc"
