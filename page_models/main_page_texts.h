// The Main page's label texts: the connection line, the scanning state, the network type and the
// device count, as the page and the CLI show them.
#pragma once

#include <string>

namespace qs {

struct MainPageLabels {
  std::string connection = "Replace";                 // label 1012
  std::string scanState = "status";                   // label 1083
  std::string networkType = "Network Type: Private";  // label 1089
  std::string deviceCount = "Powerline Devices:";     // label 1090
};

MainPageLabels& MainPageTexts();

// "Connected on" with the kind and MAC text of the selected local device, or "HomePlug Adapter NOT
// DETECTED".
void UpdateConnectionText();
// The scanning state for `phase`, the network type and the device count of the selected table.
void UpdateStatusTexts(int phase);

}  // namespace qs
