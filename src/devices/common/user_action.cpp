// The replay-script forms of the user's actions, and an action written back as a script line.
#include "devices/common/user_action.h"

#include <algorithm>
#include <iterator>

namespace twosets {
namespace {

using F = ActionField;

// The one table that parsing by word, lookup by verb and FormatAction's output can share. Unlisted
// places in fields are zero, which is kX, so only fieldCount tells where a form's fields end:
// rclick has 0, not three X's. kRightHold and kFailRead have no row.
constexpr ScriptForm kForms[] = {
    {"click", UserVerb::kClick, {F::kX, F::kY}, 2},
    {"hold", UserVerb::kHold, {F::kX, F::kY, F::kMs}, 3},
    {"both", UserVerb::kBoth, {F::kX, F::kY}, 2},
    {"rclick", UserVerb::kRightClick, {}, 0},
    {"move", UserVerb::kMove, {F::kX, F::kY}, 2},
    {"type", UserVerb::kType, {F::kText}, 1},
    {"enter", UserVerb::kEnter, {}, 0},
    {"backspace", UserVerb::kBackspace, {}, 0},
    {"esc", UserVerb::kEscape, {}, 0},
    {"break", UserVerb::kBreak, {}, 0},
    {"close", UserVerb::kClose, {}, 0},
    {"wait", UserVerb::kWait, {F::kMs}, 1},
    {"buttons", UserVerb::kButtons, {F::kButtons, F::kX, F::kY}, 3},
    {"interrupt", UserVerb::kInterrupt, {}, 0},
    {"disconnect", UserVerb::kDisconnect, {}, 0},
};

std::string FieldText(const UserAction& action, ActionField field) {
  switch (field) {
    case ActionField::kX:
      return std::to_string(action.x);
    case ActionField::kY:
      return std::to_string(action.y);
    case ActionField::kMs:
      return std::to_string(action.ms);
    case ActionField::kText:
      return action.text;
    case ActionField::kButtons:
      return std::to_string(action.buttons);
  }
  // Reached only by a value outside the enumerators, since each case returns.
  return "";
}

}  // namespace

std::span<const ScriptForm> ScriptForms() { return kForms; }

const ScriptForm* ScriptFormOf(UserVerb verb) {
  const auto form = std::find_if(std::begin(kForms), std::end(kForms),
                                 [verb](const ScriptForm& f) { return f.verb == verb; });
  // The pointer is into the static table, so it stays valid and the caller frees nothing.
  return form == std::end(kForms) ? nullptr : &*form;
}

std::string_view FieldName(ActionField field) {
  switch (field) {
    case ActionField::kX:
      return "X";
    case ActionField::kY:
      return "Y";
    case ActionField::kMs:
      return "MS";
    case ActionField::kText:
      return "TEXT";
    case ActionField::kButtons:
      return "B";
  }
  return "";
}

std::string RecordingFirstLine() {
  return std::string(kRecordingTag) + " " + std::to_string(kRecordingVersion);
}

std::string FormatAction(const UserAction& action) {
  // Actions with no script line leave here as comment lines, before the table is asked.
  switch (action.verb) {
    case UserVerb::kRightHold:
      return "# right button held " + std::to_string(action.ms) + " ms where the pointer is";
    case UserVerb::kFailRead:
      return "# the keyboard read fails (the display is lost)";
    case UserVerb::kType:
      // A script's type line needs a text; typing nothing is no input at all.
      if (action.text.empty()) return "# nothing typed";
      break;
    default:
      break;
  }
  const ScriptForm* form = ScriptFormOf(action.verb);
  // Both verbs without a row have returned above, so this catches a verb added to the enum but not
  // to kForms.
  if (form == nullptr) return "# an action that scripts cannot say";
  std::string line = action.at >= 0 ? "at " + std::to_string(action.at) + " " : "";
  // A call number is written only after a time: at 1520 with call 8812 gives "at 1520 call 8812 ",
  // while at -1 gives no prefix, whatever call holds.
  if (action.at >= 0 && action.call >= 0) line += "call " + std::to_string(action.call) + " ";
  line += form->word;
  // The inner += yields line itself, so each field follows its own space: buttons 0 at (100, 120)
  // becomes "buttons 0 100 120".
  for (size_t i = 0; i < form->fieldCount; ++i) (line += ' ') += FieldText(action, form->fields[i]);
  return line;
}

}  // namespace twosets
