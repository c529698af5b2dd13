/*
 * Grades a rate in one of three ways, chosen by the style that SelectQualityTable stores: an index
 * into a text table, a percentage, or a number of dashes. QualityGradeNumber does the arithmetic
 * and QualityGrade turns its result into text by testing the same conditions, so the two must
 * change together.
 */
#include "page_models/quality_grade.h"

#include <cmath>
#include <vector>

#include "page_models/page_models.h"

namespace qs {

namespace {

// Entry 0 is the text for no rate and is not counted: the five texts of style 1 make four grades.
int Count() {
  const std::vector<std::string>& table = Pages().main.qualityTable;
  return table.empty() ? 0 : static_cast<int>(table.size()) - 1;
}

}  // namespace

void SelectQualityTable(int style) {
  std::vector<std::string>& table = Pages().main.qualityTable;
  // Kept besides the table because style 6 and the dash bar both have an empty one and differ only
  // by this number.
  Pages().main.qualityStyle = style;
  switch (style) {
    case 1:
      table = {"-offline -", "Fair", "Good", "Very Good", "Excellent"};
      break;
    case 2:
      table = {"-", "Bad", "Good"};
      break;
    case 3:
      table = {"-", "o", "oo", "ooo", "oooo", "ooooo"};
      break;
    case 4:
      table = {"-"};
      for (int stops : {3, 9, 12, 15, 18}) table.push_back(std::string(stops, '.'));
      break;
    case 5:
      table = {"-", "0-20%", "20-40%", "40-60%", "60-80%", "80-100%"};
      break;
    default:
      table.clear();
      break;
  }
}

int QualityGradeCount() {
  return Count();
}

int QualityGradeNumber(double rateMbps, int kind) {
  const double scale = kind == 1 ? 14.0 : 85.0;
  const int count = Count();
  if (count > 0) {
    if (!(rateMbps > 0.0)) return 0;
    // Style 1 at 7 Mbps on the 14 scale: 3 * (3.5 + 7) / 14 = 2.25, cut to 2, plus 1 gives index
    // 3, "Very Good".
    double x = (count - 1) * (scale / count + rateMbps) / scale;
    // Rates far beyond the scale wrap like any other; fmod keeps the index in range for them.
    return static_cast<int>(std::fmod(std::trunc(x), static_cast<double>(count))) + 1;
  }
  if (Pages().main.qualityStyle == 6) {
    double percent = std::trunc(rateMbps / scale * 100.0);
    // Keeps the value within int before the cast; the negated test also catches a NaN.
    if (!(percent > -1e9 && percent < 1e9)) percent = percent > 0 ? 1e9 : -1e9;
    return static_cast<int>(percent);
  }
  // Half a dash per Mbps, with a step down by half a dash just above 15: 10 Mbps gives 5, 25 gives
  // 12.
  double length = rateMbps > 15.0 ? (rateMbps - 15.0) * 0.5 + 7.0 : rateMbps * 0.5;
  if (length >= 90.0) length = 89.0;
  if (!(length > 0.0)) return 0;
  return static_cast<int>(std::ceil(length));
}

std::string QualityGrade(double rateMbps, int kind) {
  const int grade = QualityGradeNumber(rateMbps, kind);
  if (Count() > 0) return Pages().main.qualityTable[static_cast<size_t>(grade)];
  if (Pages().main.qualityStyle == 6) return std::to_string(grade) + "%";
  return std::string(static_cast<size_t>(grade), '-');
}

}  // namespace qs
