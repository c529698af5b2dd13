// A dialog template as a table: the controls in template order (which is the tab order) with
// their kind, number, text, position and size in dialog units and flags.
#pragma once

#include <vector>

namespace qs {

enum class ControlKind {
  PushButton,
  DefaultPushButton,
  Label,
  RightLabel,
  ListView,
  CheckBox,
  GroupBox,
  EditBox,
};

enum ControlFlag : unsigned {
  kNoFlags = 0,
  kHidden = 1u << 0,
  kFlat = 1u << 1,
  kWrap = 1u << 2,  // a label whose text breaks into lines within its width
};

struct ControlSpec {
  ControlKind kind;
  int id;  // 0 (or below) for a control without a number
  const char* text;
  int x, y, width, height;
  unsigned flags = kNoFlags;
};

struct PageTemplate {
  int id;
  const char* caption;
  int width, height;
  std::vector<ControlSpec> controls;
};

}  // namespace qs
