#pragma once

namespace zemtrio {

// What the audio backend tells the engine about: the output or input ports changed, the audio server went
// away or came back, or the whole audio system was reset and the graph must be rebuilt.
enum class AudioNotification { routeChange, interruptionBegan, interruptionEnded, reset };

} // namespace zemtrio
