#pragma once

#include "CommandLine.h"
#include "UsageError.h"

#include "core/EnumTable.h"
#include "keyboard/MIDIDevice.h"
#include "platform/backend/BackendOptions.h"
#include "platform/backend/CaptureSource.h"

#include "progression/ProgressionPlaybackSnapshot.h"
#include "theory/KeyMode.h"
#include "theory/KeyState.h"
#include "theory/TheoryRules.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zemtrio {

// Readers of the arguments several people commands share; each throws UsageError naming what was expected.

// A key tonic: one of the readable note names (C, F#, Bb, ...).
std::string readTonic(const std::string& text);
// One of the enumeration's raw texts as the value of `flag`; the refusal lists them.
template <typename Enum, std::size_t Count>
Enum readChoice(const std::string& flag, const std::string& text, const EnumTable<Enum, Count>& table) {
  if (const auto value = table.parse(text)) return *value;
  throw UsageError(flag + " must be " + table.listing() + ", not '" + text + "'");
}
// "major" or "minor".
KeyMode readMode(const std::string& text);
// A chord name in the system's grammar: a note name, one of the 18 suffixes, optionally "/" and a bass note name.
std::string readChordName(const std::string& text);
// The positional arguments as chord names; at least one.
std::vector<std::string> readChordNames(const CommandLine& line);
// --strict: the strict theory (key-signature spelling, numerals by the chord's quality, templates as labelled).
TheoryRules readTheoryRules(const CommandLine& line);
// The key of --key and --mode (which go together), or, without them, the key that best fits the chords (as the
// key command finds it, by the rules). `fitted` says which.
struct ChordsKey {
  KeyState key;
  bool fitted = false;
};
ChordsKey readChordsKey(const CommandLine& line, const std::vector<std::string>& names,
                        TheoryRules rules = TheoryRules::standard);
// Says which key a command chose when the line named none: a first line of readable output, or a note on stderr
// beside JSON output.
void announceFittedKey(const ChordsKey& chosen, bool json);
// A random seed, 0 to 2^64-1.
std::uint64_t readSeed(const std::string& text);
// A tempo in beats per minute, above 0 and at most 1000.
double readTempo(const std::string& text);
// A length of time in seconds, above 0 and at most a million.
double readSeconds(const std::string& text);
// The first device (in display order) whose name holds the text regardless of case, or whose id it is.
std::optional<MIDIDevice> findDevice(const std::vector<MIDIDevice>& devices, const std::string& text);
// The capture source named exactly so, else the first (in the server's order) whose name holds the text
// regardless of case.
std::optional<CaptureSource> findCaptureSource(const std::vector<CaptureSource>& sources, const std::string& text);
// --server jack|pipewire: the audio server a live command opens; without it, a running jackd, else PipeWire.
AudioServer readServer(const CommandLine& line);
// The playback of a progression as the app configures it, with the settings' defaults: the positional chord
// names, --key/--mode (or the key the app finds while the chords are added), --bpm, --instrument, --style,
// --ukulele-style, --difficulty, --solo-loop, --melody, --no-accompaniment and --seed.
ProgressionPlaybackSnapshot readPlaybackSnapshot(const CommandLine& line);

} // namespace zemtrio
