// The monitor on a terminal: every cycle redraws the Main page in place from the screen's top
// left corner, as `watch` does, under a line with the cycle number and its time, and with each
// device's rate change since the cycle before (empty on the first).
#pragma once

#include <map>
#include <string>

namespace qs::cli {

class MonitorScreen {
 public:
  // Whether standard output is a terminal that understands cursor controls (not TERM=dumb).
  static bool Usable();

  // Clears the screen, draws the Main page of the cycle just ended, and remembers its rates.
  void Draw(int cycle);

 private:
  std::map<std::string, double> previousRates_;  // Mbps by MAC text, from the last Draw
  bool drawn_ = false;
};

// The change column's text: "new" for a device the last cycle did not list, nothing when either
// rate is unknown (0), else the signed difference in Mbps with two decimals.
std::string RateChangeText(bool listedBefore, double before, double now);

}  // namespace qs::cli
