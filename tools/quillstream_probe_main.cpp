// quillstream-probe: loads the branding profile, opens the host's adapters through quillstream-link
// and lists them (position, name, MAC) and the interfaces it left out, or says why none could be
// opened. A quick check that raw frame access works on this machine.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "adapter/adapter_link.h"
#include "adapter/interface_survey.h"
#include "adapter/link_backend.h"
#include "engine/model/records.h"
#include "platform/program_version.h"
#include "protocol/mac_text.h"
#include "store/branding_profile.h"

int main(int argc, char** argv) {
  std::vector<std::string> interfaces;
  std::string dataDir;
  CLI::App app{"Lists the network adapters Quillstream can open for HomePlug frames."};
  app.set_version_flag("--version", "quillstream-probe " QS_VERSION);
  app.add_option(
      "--interface", interfaces,
      "Use this Ethernet interface (repeatable); default: every physical wired one that is up");
  app.add_option("--data-dir", dataDir, "Change into this folder first");
  // Returns from main at once on --help, --version or a bad option, so no adapter has been touched
  // by then.
  CLI11_PARSE(app, argc, argv);

  // Comes before the profile is loaded and the adapters are opened, so that relative paths used
  // from here on resolve in the chosen folder.
  if (!dataDir.empty() && chdir(dataDir.c_str()) != 0) {
    std::fprintf(stderr, "Cannot change into %s: %s\n", dataDir.c_str(), std::strerror(errno));
    return 2;
  }
  qs::LoadBrandingProfile();
  std::printf("Product name: \"%s\"\n", qs::Profile().productName);

  auto owned = std::make_unique<qs::LinkBackend>(interfaces);
  // The installed backend is owned elsewhere once it is moved; this plain pointer stays behind to
  // ask it for its errors.
  qs::LinkBackend* backend = owned.get();
  qs::SetAdapterBackend(std::move(owned));
  if (!qs::OpenAllAdapters()) {
    std::fprintf(stderr, "Cannot list the network adapters: %s\n", backend->LastError().c_str());
    return 1;
  }
  const qs::EngineState& engine = qs::Engine();
  for (int i = 0; i < engine.adapterCount; ++i) {
    const qs::LocalAdapter& adapter = engine.adapters[i];
    std::printf("%d  %s  %s\n", i, adapter.name, qs::MacText(adapter.mac).c_str());
  }
  // With interfaces named on the command line the survey would only list what the user did not ask
  // for, so it is skipped.
  if (interfaces.empty()) {
    for (const qs::InterfaceVerdict& verdict : qs::SurveyInterfaces())
      if (verdict.use != qs::InterfaceUse::Used)
        std::printf("-  %s  left out: %s\n", verdict.name.c_str(),
                    qs::InterfaceUseText(verdict.use));
  }
  // An access problem is reported first and alone. The partial failure text needs at least one
  // opened adapter; with none, the block below reports the error instead.
  if (!backend->AccessProblem().empty()) {
    std::fprintf(stderr, "%s\n", backend->AccessProblem().c_str());
  } else if (engine.adapterCount > 0 && !backend->LastError().empty()) {
    std::fprintf(stderr, "Not every interface could be opened: %s\n", backend->LastError().c_str());
  }
  // Two interfaces opened and a third refused still exit with 0, since only an empty adapter list
  // counts as failure.
  int result = 0;
  if (engine.adapterCount == 0) {
    // An access problem has already been printed above, so it is not followed by a second message.
    if (backend->AccessProblem().empty()) {
      std::fprintf(stderr, "No network adapter could be opened%s%s\n",
                   backend->LastError().empty() ? "." : ": ", backend->LastError().c_str());
    }
    result = 1;
  }
  qs::CloseAllAdapters();
  return result;
}
