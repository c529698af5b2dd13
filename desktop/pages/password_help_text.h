// The help text beside the password box of both device dialogs: how a device password looks, with
// an example of that form, and where to find it.
#pragma once

namespace qs {

constexpr const char* kPasswordHelpText =
    "The Password typically appears as a number and letter code, in groups of four, separated by "
    "dashes.\n\n(ie 7KQ2-MX4P-R9DL-3HWT)\nIt is found on the device or packaging.";

}  // namespace qs
