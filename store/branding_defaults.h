// The maker's own branding: what the utility calls itself and shows when no branding profile
// file is present.
#pragma once

namespace qs {

constexpr const char* kDefaultProductName = "Quillstream Utility";
constexpr const char* kDefaultWebAddress = "http://www.morvaine.com";
constexpr const char* kDefaultNoticeText =
    "Quillstream Utility, Copyright (C) Morvaine. License: GNU GPL v3.";

}  // namespace qs
