/*
 * Turns a data rate into a quality text in the style last selected. Styles 1 to 5 pick a word or
 * mark from a table, style 6 gives a percentage, and any other style draws a bar of dashes.
 */
#include "ui/model/quality_grade.h"

#include <cmath>
#include <vector>

namespace qs {

namespace {

int g_style = 0;
std::vector<std::string> g_table;  // index 0 is the text for no rate

// The entry for no rate is not counted, so grades run from 1 to this number and index the table
// directly.
int Count() {
  return g_table.empty() ? 0 : static_cast<int>(g_table.size()) - 1;
}

}  // namespace

void SelectQualityTable(int style) {
  g_style = style;
  switch (style) {
    case 1:
      g_table = {"-offline -", "Fair", "Good", "Very Good", "Excellent"};
      break;
    case 2:
      g_table = {"-", "Bad", "Good"};
      break;
    case 3:
      g_table = {"-", "o", "oo", "ooo", "oooo", "ooooo"};
      break;
    case 4:
      g_table = {"-"};
      for (int stops : {3, 9, 12, 15, 18}) g_table.push_back(std::string(stops, '.'));
      break;
    case 5:
      g_table = {"-", "0-20%", "20-40%", "40-60%", "60-80%", "80-100%"};
      break;
    default:
      g_table.clear();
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
    // With 5 grades and a scale of 14, a rate of 7 gives 4 * (2.8 + 7) / 14 = 2.8, cut to 2, so
    // grade 3.
    double x = (count - 1) * (scale / count + rateMbps) / scale;
    // Rates far beyond the scale wrap like any other; fmod keeps the index in range for them.
    return static_cast<int>(std::fmod(std::trunc(x), static_cast<double>(count))) + 1;
  }
  if (g_style == 6) {
    double percent = std::trunc(rateMbps / scale * 100.0);
    // Keeps NaN and huge values out of the conversion to int, where they would be undefined.
    if (!(percent > -1e9 && percent < 1e9)) percent = percent > 0 ? 1e9 : -1e9;
    return static_cast<int>(percent);
  }
  // Half a dash per unit: 10 gives 5, and 20 gives 9.5, rounded up to 10. The bar ends at 89.
  double length = rateMbps > 15.0 ? (rateMbps - 15.0) * 0.5 + 7.0 : rateMbps * 0.5;
  if (length >= 90.0) length = 89.0;
  if (!(length > 0.0)) return 0;
  return static_cast<int>(std::ceil(length));
}

std::string QualityGrade(double rateMbps, int kind) {
  const int grade = QualityGradeNumber(rateMbps, kind);
  if (Count() > 0) return g_table[static_cast<size_t>(grade)];
  if (g_style == 6) return std::to_string(grade) + "%";
  return std::string(static_cast<size_t>(grade), '-');
}

}  // namespace qs
