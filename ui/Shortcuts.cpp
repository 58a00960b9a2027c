/*
 * Keeps the table of keyboard shortcuts and runs the actions it names. entries() is the source,
 * rows() copies it into rows for the views, and perform() takes an action's name back and calls
 * the matching method of the bridge. The name is the only link between the two tables, so a
 * spelling changed in one has to change in the other.
 */
#include "ui/Shortcuts.h"

#include "ui/ModelBridge.h"

#include <functional>
#include <map>

namespace zemtrio::Shortcuts {

// Built once on the first call and kept for the life of the program, so the returned reference
// stays valid. Each entry gives the key sequence, the keys as displayed, the title and the action.
// The last four have no sequence and no action: they only describe keys in the help.
const std::vector<Entry>& entries() {
  static const std::vector<Entry> table{
      {"Space", "Space", "Play or stop the progression (in the looper: play or pause the loop)", "toggleProgressionPlayback"},
      {"Return", "Return", "Confirm the chord", "confirmChord"},
      {"Backspace", "Backspace", "Clear or reset what you tapped", "resetInput"},
      {"Ctrl+Z", "Ctrl+Z", "Undo the last step", "deleteLastStep"},
      {"Ctrl+Backspace", "Ctrl+Backspace", "Clear the progression", "clearProgression"},
      {"Ctrl+T", "Ctrl+T", "Next accompaniment style", "nextStyle"},
      {"Up", "↑", "Tempo up", "tempoUp"},
      {"Down", "↓", "Tempo down", "tempoDown"},
      {"Shift+Up", "Shift+↑", "Tempo up by 10", "tempoUpMore"},
      {"Shift+Down", "Shift+↓", "Tempo down by 10", "tempoDownMore"},
      {"Ctrl+Up", "Ctrl+↑", "Transpose up a semitone", "transposeUp"},
      {"Ctrl+Down", "Ctrl+↓", "Transpose down a semitone", "transposeDown"},
      {"Ctrl+M", "Ctrl+M", "Identify or progression", "toggleChordModeSelector"},
      {"Ctrl+I", "Ctrl+I", "Switch piano and ukulele", "toggleInstrument"},
      {"Ctrl+R", "Ctrl+R", "Open or leave the looper", "toggleLooper"},
      {"Ctrl+K", "Ctrl+K", "Keep that: what you just played, as a loop", "keepThat"},
      {"Ctrl+L", "Ctrl+L", "Library", "library"},
      {"Ctrl+O", "Ctrl+O", "Saved", "saved"},
      {"Ctrl+,", "Ctrl+,", "Settings", "settings"},
      {"Alt+R", "Alt+R", "Looper: record, or stop", "looperRecord"},
      {"Alt+O", "Alt+O", "Looper: overdub, or cancel it", "looperOverdub"},
      {"Alt+U", "Alt+U", "Looper: undo the last overdub", "looperUndoOverdub"},
      {"Alt+Q", "Alt+Q", "Looper: quantize", "looperQuantize"},
      {"Alt+T", "Alt+T", "Looper: tap tempo", "looperTapTempo"},
      {"", "Z S X D C V G B H N J M", "Play the piano from C (bottom letter row)", ""},
      {"", "Q 2 W 3 E R 5 T 6 Y 7 U", "Play the octave above (top letter row)", ""},
      {"", "← →", "Move both rows an octave", ""},
      {"", "?", "Show or hide this help", ""},
  };
  return table;
}

// Rows follow the table's order, including the entries that are there only to be read.
std::vector<ShortcutRow> rows() {
  std::vector<ShortcutRow> rows;
  for (const Entry& entry : entries())
    rows.push_back({.keySequence = entry.sequence, .keys = entry.keys, .title = entry.title, .action = entry.action});
  return rows;
}

// Returns whether the name was found here, not whether the model changed. An empty name or one
// missing from the map, such as "looperRecord", gives false and leaves the bridge untouched.
bool perform(ModelBridge& bridge, const QString& action) {
  // The functions capture nothing and get the bridge as an argument, so one static map serves any
  // bridge. Paired actions share a method and differ in the step: "tempoUp" calls changeTempo(1)
  // and "tempoDownMore" calls changeTempo(-10).
  static const std::map<QString, std::function<void(ModelBridge&)>> actions{
      {"toggleProgressionPlayback", [](ModelBridge& b) { b.toggleProgressionPlayback(); }},
      {"confirmChord", [](ModelBridge& b) { b.confirmChord(); }},
      {"resetInput", [](ModelBridge& b) { b.resetInput(); }},
      {"deleteLastStep", [](ModelBridge& b) { b.deleteLastStep(); }},
      {"clearProgression", [](ModelBridge& b) { b.clearProgression(); }},
      {"nextStyle", [](ModelBridge& b) { b.nextStyle(); }},
      {"tempoUp", [](ModelBridge& b) { b.changeTempo(1); }},
      {"tempoDown", [](ModelBridge& b) { b.changeTempo(-1); }},
      {"tempoUpMore", [](ModelBridge& b) { b.changeTempo(10); }},
      {"tempoDownMore", [](ModelBridge& b) { b.changeTempo(-10); }},
      {"transposeUp", [](ModelBridge& b) { b.transposeProgression(1); }},
      {"transposeDown", [](ModelBridge& b) { b.transposeProgression(-1); }},
      {"toggleChordModeSelector", [](ModelBridge& b) { b.toggleChordModeSelector(); }},
      {"toggleInstrument", [](ModelBridge& b) { b.toggleInstrument(); }},
      {"toggleLooper", [](ModelBridge& b) { b.toggleLooper(); }},
      {"keepThat", [](ModelBridge& b) { b.keepThat(0); }},
      {"library", [](ModelBridge& b) { b.setPresentedSheet("library"); }},
      {"saved", [](ModelBridge& b) { b.openSavedSheet(); }},
      {"settings", [](ModelBridge& b) { b.setPresentedSheet("settings"); }},
  };
  // Uses find rather than the index operator, which would insert an empty function for an unknown
  // name, and calling that would throw.
  const auto found = actions.find(action);
  if (found == actions.end()) return false;
  found->second(bridge);
  return true;
}

} // namespace zemtrio::Shortcuts
