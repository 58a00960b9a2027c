#pragma once

namespace zemtrio {

// Where a capture's loop time zero lies: a base recording starts with its first note, whose attack is found in
// the audio; an overdub starts at the loop's boundary, where nothing need be played.
enum class CaptureStart { firstNote, loopBoundary };

} // namespace zemtrio
