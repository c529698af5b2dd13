// The sheet's pages in sheet order: caption, when the page is present, and how it is built. The
// Diagnostics page takes its place here.
#pragma once

#include <vector>

#include "desktop/sheet/page_context.h"
#include "desktop/sheet/property_sheet.h"

namespace qs {

struct PageEntry {
  const char* caption;
  char mnemonic;  // the tab's Alt+letter
  bool (*present)(const BrandingProfile& profile);
  SheetPage* (*create)(const PageContext& context);
};

const std::vector<PageEntry>& PageTable();

// The pages the profile asks for, built in sheet order.
std::vector<PropertySheet::Tab> CreatePages(const PageContext& context);

}  // namespace qs
