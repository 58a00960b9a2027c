/*
 * Picks one of two fixed warnings by the keyboard's name; with no keyboard connected, the general
 * one is given.
 */
#include "model/LoopbackWarning.h"

#include "keyboard/DeviceName.h"
#include "keyboard/DeviceScan.h"

namespace zemtrio {

LoopbackWarning LoopbackWarning::forKeyboard(const std::optional<MIDIDevice>& keyboard) {
  if (keyboard && DeviceName::containsIgnoringCase(keyboard->name, DeviceScan::preferredModel))
    return {yamahaTitle, yamahaMessage};
  return {anyKeyboardTitle, anyKeyboardMessage};
}

} // namespace zemtrio
