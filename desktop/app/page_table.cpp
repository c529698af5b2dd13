/*
 * Holds the fixed table of pages and turns it into tabs: each entry's predicate is asked with the
 * profile, and the entries that pass are built in table order.
 */
#include "desktop/app/page_table.h"

#include "desktop/pages/about_page_widget.h"
#include "desktop/pages/diagnostics_page_widget.h"
#include "desktop/pages/main_page_widget.h"
#include "desktop/pages/privacy_page_widget.h"
#include "desktop/sheet/mnemonic.h"

namespace qs {

namespace {

bool Always(const BrandingProfile&) {
  return true;
}

bool DiagnosticsEnabled(const BrandingProfile& profile) {
  return profile.diagnosticsLevel != 0;
}

// Wraps a page's constructor in a plain function, since a constructor has no address the table
// could store.
template <typename Page>
SheetPage* Create(const PageContext& context) {
  return new Page(context);
}

}  // namespace

const std::vector<PageEntry>& PageTable() {
  static const std::vector<PageEntry> kPages = {
      {"Main", 'M', Always, Create<MainPageWidget>},
      {"Privacy", 'P', Always, Create<PrivacyPageWidget>},
      {"Diagnostics", 'D', DiagnosticsEnabled, Create<DiagnosticsPageWidget>},
      {"About", 'b', Always, Create<AboutPageWidget>},
  };
  return kPages;
}

// With a diagnosticsLevel of 0 the tabs are Main, Privacy, About; any other level puts Diagnostics
// third.
std::vector<PropertySheet::Tab> CreatePages(const PageContext& context) {
  std::vector<PropertySheet::Tab> tabs;
  for (const PageEntry& entry : PageTable())
    if (entry.present(context.profile))
      tabs.push_back({WithMnemonic(QString::fromLatin1(entry.caption), QLatin1Char(entry.mnemonic)),
                      entry.create(context)});
  return tabs;
}

}  // namespace qs
