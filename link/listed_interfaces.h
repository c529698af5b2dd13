// The interfaces quillstream-link lists for the program: every interface of the kernel's
// interface directory with its index, verdict and address, at most kMaxListedInterfaces of them.
#pragma once

#include <filesystem>
#include <vector>

#include "adapter/interface_survey.h"
#include "adapter/link_protocol.h"

namespace qs {

// False when the directory cannot be read.
bool ListInterfaces(std::vector<LinkInterface>& interfaces,
                    const std::filesystem::path& root = kInterfaceDirectory);

}  // namespace qs
