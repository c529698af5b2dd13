// quillstream: the desktop utility. A property sheet with the Main, Privacy and About pages over
// the engine, which runs on a thread of its own; on real adapters through libpcap or on the
// simulated powerline network. Ends with code 0, also when another copy is running (after saying
// so); 2 for a usage error, or a data folder, single-instance lock or backend that cannot be used.
#include <CLI/CLI.hpp>
#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <string>
#include <string_view>

#include "desktop/app/desktop_window.h"
#include "desktop/app/program_end.h"
#include "desktop/app/raise_requests.h"
#include "desktop/notice/notice_presenter.h"
#include "desktop/notice/qt_notice.h"
#include "diagnostics/trace_logs.h"
#include "frontend/simulate_option.h"
#include "frontend/startup.h"
#include "frontend/user_paths.h"
#include "platform/program_version.h"
#include "platform/user_notice.h"

namespace {

constexpr int kExitUsage = 2;

int Refuse(const std::string& problem) {
  std::fprintf(stderr, "quillstream: %s\n", problem.c_str());
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Quillstream"),
                  QString::fromLocal8Bit(problem.c_str()), QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.exec();
  return kExitUsage;
}

// The program's options, described for CLI11.
class CommandLine {
 public:
  explicit CommandLine(qs::StartupOptions& options) : options_(options) {
    cli_.set_version_flag("--version", "quillstream " QS_VERSION);
    simulate_ = qs::AddSimulateOption(cli_, options.simulateArgument);
    cli_.add_option("--interface", options.interfaces,
                    "Use this Ethernet interface (repeatable); default: every physical wired one "
                    "that is up")
        ->type_name("IF")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    cli_.add_option("--data-dir", options.dataDir,
                    "Keep the database and read the profile files in DIR (created when missing); "
                    "default: $QS_DATA_DIR, else $XDG_DATA_HOME/quillstream "
                    "(~/.local/share/quillstream), with simulated/ below it for --simulate")
        ->type_name("DIR");
  }

  // -1 when the program goes on; else its exit code after --help, --version or a usage error.
  int Parse(int argc, char** argv) {
    try {
      cli_.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
      const int code = cli_.exit(e);
      return code == 0 ? 0 : kExitUsage;
    }
    options_.simulate = simulate_->count() > 0;
    return -1;
  }

 private:
  qs::StartupOptions& options_;
  CLI::App cli_{"Quillstream: monitors a HomePlug 1.0 powerline network and makes it private."};
  CLI::Option* simulate_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  // --help and --version answer on the terminal, also where no display can be opened.
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h" || argument == "--version") {
      qs::StartupOptions unused;
      const int code = CommandLine(unused).Parse(argc, argv);
      return code < 0 ? 0 : code;
    }
  }

  QApplication app(argc, argv);  // takes Qt's own options (-platform, ...) out of argv
  QApplication::setQuitOnLastWindowClosed(false);  // the engine saves after the window went

  qs::StartupOptions options;
  const int parsed = CommandLine(options).Parse(argc, argv);
  if (parsed >= 0) return parsed;

  qs::AnchorUserPaths(options);
  const std::string folderProblem = qs::PrepareDataFolder(options, true);
  if (!folderProblem.empty()) return Refuse(folderProblem);
  qs::LoadProfile(options);

  qs::NoticePresenter presenter;
  qs::QtNotice notice(presenter);
  qs::SetUserNotice(&notice);
  // A running window is raised instead of refusing this copy with a box.
  const qs::LockOutcome lock = qs::TakeSingleInstanceLock(options.dataFolder, true);
  if (lock.state == qs::LockState::Unavailable) return Refuse(lock.detail);
  if (lock.state == qs::LockState::HeldElsewhere) {
    if (!lock.detail.empty()) std::fprintf(stderr, "(%s)\n", lock.detail.c_str());
    return 0;
  }
  const std::string backendProblem = qs::InstallBackend(options);
  if (!backendProblem.empty()) return Refuse(backendProblem);

  qs::ConnectTraceLogs();
  qs::DesktopWindow window(qs::EngineHost::Mode::Threaded);
  presenter.SetWindow(&window.Sheet());
  QObject::connect(&presenter, &qs::NoticePresenter::progressText, &window.Sheet(),
                   &qs::PropertySheet::ShowProgress);
  qs::ProgramEnd end(window, notice);
  QObject::connect(&window, &qs::DesktopWindow::finished, &app, &QApplication::quit);
  qs::RaiseRequests raiseRequests(window.Sheet());
  if (std::string error; !raiseRequests.Listen(options.dataFolder, error))
    std::fprintf(stderr, "quillstream: a second launch cannot raise this window: %s\n",
                 error.c_str());
  window.Sheet().show();
  QApplication::exec();
  return 0;
}
