// The monitor on a terminal: every cycle redraws the Main page in place from the screen's top
// left corner, as `watch` does, under a line with the cycle number and its time, and with each
// device's rate change since the cycle before (empty on the first).
#pragma once

#include <map>
#include <string>

#include "protocol/mac_address.h"

namespace qs::cli {

class MonitorScreen {
 public:
  // Whether standard output is a terminal that understands cursor controls (not TERM=dumb).
  static bool Usable();

  // Says at once that the first cycle is running: it takes a few seconds, and the screen would
  // stay blank until it ends.
  static void ShowStarting();
  // Clears the screen, draws the Main page of the cycle just ended, and remembers its rates.
  void Draw(int cycle);

 private:
  std::map<MacAddress, double> previousRates_;  // Mbps by MAC, from the last Draw
  bool drawn_ = false;
};

// The monitor's output when it is piped or logged: the Main page of the cycle just ended, every
// line led by the cycle's end as UTC time and the cycle's number ("2026-12-16T10:02:03Z cycle 3 "),
// so that a line picked out of a long log tells when it was true.
void PrintLoggedPage(int cycle);

// The change column's text: "new" for a device the last cycle did not list, nothing when either
// rate is unknown (0), else the signed difference in Mbps with two decimals.
std::string RateChangeText(bool listedBefore, double before, double now);

}  // namespace qs::cli
