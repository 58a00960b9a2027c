#pragma once

namespace zemtrio {

// What the audio backend tells the engine about: what we play on or record was lost (routeChange), other
// programs joined or left our ports (connectionsChanged: nothing of ours is lost), the audio server went away or
// came back, or the whole audio system was reset and the graph must be rebuilt.
enum class AudioNotification { routeChange, connectionsChanged, interruptionBegan, interruptionEnded, reset };

} // namespace zemtrio
