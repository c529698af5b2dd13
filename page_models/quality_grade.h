// The link-quality grade of the device list: a text per rate, in the style the branding profile
// chooses (word grades, bars of "o" or full stops, percentage bands, a percentage, or a bar of
// dashes).
#pragma once

#include <string>

namespace qs {

// Chooses the grade table of a style (1 to 5); any other style has no table (count 0).
void SelectQualityTable(int style);
// Number of grades of the chosen table, 0 when there is none.
int QualityGradeCount();
// The grade text of a rate in Mbps for a device of `kind` (1: HomePlug 1.0, full scale 14 Mbps;
// any other kind: full scale 85 Mbps).
std::string QualityGrade(double rateMbps, int kind);
// The same grade as a number: with a grade table its index (0 for no rate, up to the count);
// in the percentage style the percentage; in the bar style the number of dashes.
int QualityGradeNumber(double rateMbps, int kind);

}  // namespace qs
