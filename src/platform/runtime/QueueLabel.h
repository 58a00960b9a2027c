#pragma once

#include <string>

namespace zemtrio {

// Serial queue labels: the application's reverse-domain identifier followed by the queue's own suffix.
namespace QueueLabel {

inline const std::string applicationIdentifier = "app.zemtrio";

inline const std::string progression = applicationIdentifier + ".progression";
inline const std::string progressionMIDI = applicationIdentifier + ".progression-midi";
inline const std::string loopMIDI = applicationIdentifier + ".loop-midi";
inline const std::string midiState = applicationIdentifier + ".midi-state";
inline const std::string ukulelePreview = applicationIdentifier + ".ukulele-preview";
inline const std::string loopAudio = applicationIdentifier + ".loop-audio";

} // namespace QueueLabel

} // namespace zemtrio
