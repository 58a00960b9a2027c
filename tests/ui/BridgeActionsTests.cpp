// The views call the model's user actions by the names of its table: every invokable of the two bridges is an
// action of the table, under the same name and with as many arguments, but for the few that are the views' own.

#include "model/UserActions.h"
#include "ui/LooperBridge.h"
#include "ui/ModelBridge.h"

#include <QMetaMethod>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace zemtrio {

namespace {

// An invokable that is exempt from the check against the table. The tests read only its name; the
// reason is kept for whoever edits the lists. Both views point at string literals, which live as
// long as the program.
struct ViewOnly {
  std::string_view invokable;
  // Why it is no user action on the model.
  std::string_view reason;
};

// A new invokable of ModelBridge needs either an action of the same name and argument count or an
// entry here. An entry whose invokable is gone, or has become an action, fails the last test, so
// the list can't go stale.
const std::vector<ViewOnly> modelViewOnly = {
    {"pressComputerKey", "the computer keyboard as a piano: the view's own octave picks the note held"},
    {"releaseComputerKey", "the computer keyboard as a piano: the note its key held, whatever the octave is by now"},
    {"saveExportAs", "copies the exported file to the place a file dialog chose, outside the model"},
    {"showExportInFolder", "asks the desktop to show the exported file's folder"},
    {"perform", "a keyboard shortcut, dispatched to the invokables it stands for"},
    {"changeTempo", "steps the tempo within the range of the view's slider, through setProgressionBPM"},
    {"pickKeyboardAudio", "the n-th option of the picker as the view lists it, through selectKeyboardAudio"},
    {"setKeepLength", "the n-th length of the picker as the view lists it, through setKeepMinutes"},
};

// Each list is matched against its own bridge only, which is why perform stands in both.
const std::vector<ViewOnly> looperViewOnly = {
    {"perform", "a keyboard shortcut, dispatched to the invokables it stands for"},
    {"openQuantization", "the looper screen's quantize dialog opens"},
    {"closeQuantization", "the looper screen's quantize dialog closes"},
    {"askForName", "the looper screen's save dialog opens with the loop's name"},
    {"cancelSave", "the looper screen's save dialog closes"},
    {"pickQuantizationStrength", "the n-th strength of the quantize dialog, through previewQuantization"},
    {"exportCurrentLoop", "the loop the looper shows, saved or not, through exportLoop"},
    {"discardAndRecord", "the looper screen's new-loop dialog: drop the loop there is and record"},
    {"keepLoop", "the looper screen's new-loop dialog: keep the loop there is"},
    {"loopbackIsOff", "the looper screen's loop-back warning: the keyboard's local sound is off"},
    {"useMIDIOnly", "the looper screen's loop-back warning: record MIDI only"},
    {"cancelLoopback", "the looper screen's loop-back warning closes"},
};

// What QML can call: the invokables and slots the bridge declares itself; a default argument's shorter copies are
// the same invokable.
std::vector<QMetaMethod> invokablesOf(const QMetaObject& bridge) {
  std::vector<QMetaMethod> methods;
  // Starting at methodOffset skips what the bridge inherits, such as QObject's deleteLater.
  for (int i = bridge.methodOffset(); i < bridge.methodCount(); ++i) {
    const QMetaMethod method = bridge.method(i);
    // Signals are left out: they are methods to Qt's meta-object system too, but they announce
    // changes instead of asking for an action.
    const bool callable = method.methodType() == QMetaMethod::Method || method.methodType() == QMetaMethod::Slot;
    // For f(int a, int b = 1) moc records f(int, int) and a cloned f(int). Only the full form is
    // kept, so that its argument count can be compared with the action's.
    if (callable && (method.attributes() & QMetaMethod::Cloned) == 0) methods.push_back(method);
  }
  return methods;
}

bool isViewOnly(const std::vector<ViewOnly>& viewOnly, std::string_view name) {
  // Only names are compared, so a single entry exempts all overloads of that name.
  return std::ranges::any_of(viewOnly, [name](const ViewOnly& entry) { return entry.invokable == name; });
}

// Goes from the bridge to the table: each invokable that isn't exempt must be found there by its
// name. The checks don't stop at the first mismatch, so one run reports them all.
void expectUserActions(const QMetaObject& bridge, const std::vector<ViewOnly>& viewOnly) {
  for (const QMetaMethod& method : invokablesOf(bridge)) {
    const std::string name = method.name().toStdString();
    if (isViewOnly(viewOnly, name)) continue;
    const UserAction* action = UserActions::find(name);
    if (action == nullptr) {
      ADD_FAILURE() << bridge.className() << "::" << name << " (" << method.parameterCount()
                    << " arguments) is no user action of the table";
      // Without an action there are no parameters to compare, so the loop moves on before the
      // pointer is used.
      continue;
    }
    EXPECT_EQ(static_cast<std::size_t>(method.parameterCount()), action->parameters.size())
        << bridge.className() << "::" << name << " takes as many arguments as the action";
  }
}

// Goes the other way, from the list to the bridge and the table. A misspelt or removed name fails
// the first check; a name the table has as well fails the second, since its entry would switch off
// the argument check for a real action.
void expectInvokables(const QMetaObject& bridge, const std::vector<ViewOnly>& viewOnly) {
  const std::vector<QMetaMethod> invokables = invokablesOf(bridge);
  for (const ViewOnly& entry : viewOnly) {
    EXPECT_TRUE(std::ranges::any_of(
        invokables, [&](const QMetaMethod& method) { return method.name().toStdString() == entry.invokable; }))
        << bridge.className() << " has no invokable " << entry.invokable;
    EXPECT_EQ(UserActions::find(entry.invokable), nullptr) << entry.invokable << " is an action of the table";
  }
}

} // namespace

// The static meta-object describes the class itself, so neither a bridge nor a model has to be
// created.
TEST(BridgeActions, EveryInvokableOfTheModelIsAUserAction) {
  expectUserActions(ModelBridge::staticMetaObject, modelViewOnly);
}

TEST(BridgeActions, EveryInvokableOfTheLooperIsAUserAction) {
  expectUserActions(LooperBridge::staticMetaObject, looperViewOnly);
}

// Without this test an outdated entry would go unnoticed, as the two tests above look only at
// invokables that exist.
TEST(BridgeActions, TheViewsOwnInvokablesAreTheBridgesAndNoActions) {
  expectInvokables(ModelBridge::staticMetaObject, modelViewOnly);
  expectInvokables(LooperBridge::staticMetaObject, looperViewOnly);
}

} // namespace zemtrio
