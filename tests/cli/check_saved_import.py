"""Imports MIDI files that other people made (Debian's planetblupi-music-midi and openttd-openmsx: type 1,
multi-track, running status, many tempo changes, up to half an hour long) with `zemtrio-cli saved import`, and
type 0 files made from them with mido, and compares every stored event with what mido, an independent reader,
finds in the file: one layer per track that plays notes, every channel message at its time in seconds.

Usage: check_saved_import.py PATH/TO/zemtrio-cli
"""
import glob
import json
import os
import subprocess
import sys
import tempfile

import mido

SOURCES = ["/usr/share/planetblupi/music/music000.mid", "/usr/share/planetblupi/music/music004.mid"] + sorted(
    glob.glob("/usr/share/games/openttd/baseset/openmsx/*.mid"))
CHANNEL_TYPES = {"note_on", "note_off", "control_change", "program_change", "pitchwheel", "aftertouch", "polytouch"}


class TempoMap:
    """Seconds of a tick through every tempo change of the file, the last of several at one tick holding."""

    def __init__(self, midi):
        changes = {}
        for track in midi.tracks:
            tick = 0
            for message in track:
                tick += message.time
                if message.type == "set_tempo":
                    changes[tick] = message.tempo
        self.segments = [(0, 0.0, 500000)]
        for tick in sorted(changes):
            start, seconds, tempo = self.segments[-1]
            at = seconds + (tick - start) * tempo / 1e6 / midi.ticks_per_beat
            if tick == start:
                self.segments.pop()
            self.segments.append((tick, at, changes[tick]))
        self.ticks_per_beat = midi.ticks_per_beat

    def seconds(self, tick):
        start, seconds, tempo = [s for s in self.segments if s[0] <= tick][-1]
        return seconds + (tick - start) * tempo / 1e6 / self.ticks_per_beat


def expected_layers(path):
    midi = mido.MidiFile(path)
    tempo_map = TempoMap(midi)
    layers, end = [], 0
    for track in midi.tracks:
        tick, events = 0, []
        for message in track:
            tick += message.time
            if message.type in CHANNEL_TYPES:
                events.append((tempo_map.seconds(tick), message.bytes()))
        end = max(end, tick)
        if any(m.type == "note_on" and m.velocity > 0 for m in track):
            layers.append(events)
    return layers, tempo_map.seconds(end)


def imported_loop(cli, path, store):
    environment = dict(os.environ, XDG_DATA_HOME=store)
    result = subprocess.run([cli, "saved", "import", path], env=environment, capture_output=True, text=True, check=True)
    with open(os.path.join(store, "Zemtrio", "loops.json")) as stored:
        loops = json.load(stored)["values"]
    assert loops[0]["id"] == result.stdout.strip(), result.stdout
    return loops[0]


def compare(cli, path, store):
    layers, duration = expected_layers(path)
    loop = imported_loop(cli, path, store)
    name = os.path.basename(path)
    assert len(loop["layers"]) == len(layers), (name, len(loop["layers"]), len(layers))
    assert abs(loop["duration"] - duration) < 1e-6, (name, loop["duration"], duration)
    assert [layer["isBase"] for layer in loop["layers"]] == [True] + [False] * (len(layers) - 1), name
    for number, (stored, expected) in enumerate(zip(loop["layers"], layers)):
        assert len(stored["events"]) == len(expected), (name, number, len(stored["events"]), len(expected))
        for event, (seconds, data) in zip(stored["events"], expected):
            got = [event["status"], event["data1"]] + ([event["data2"]] if len(data) == 3 else [])
            assert got == data, (name, number, got, data)
            assert abs(event["time"] - seconds) < 1e-6, (name, number, event["time"], seconds)
    # Analysed like a recording: a key exactly when chords were found (drum tracks hide the chords of some files).
    assert bool(loop["chordSegments"]) == ("key" in loop), name
    return sum(len(layer) for layer in layers), bool(loop["chordSegments"])


def type_zero_copy(path, folder):
    midi = mido.MidiFile(path)
    merged = mido.MidiFile(type=0, ticks_per_beat=midi.ticks_per_beat)
    merged.tracks.append(mido.merge_tracks(midi.tracks))
    copy = os.path.join(folder, "type0-" + os.path.basename(path))
    merged.save(copy)
    return copy


def main():
    cli = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        sources = SOURCES + [type_zero_copy(SOURCES[0], folder), type_zero_copy(SOURCES[-1], folder)]
        assert len(sources) > 30, "install the test files with scripts/setup.sh"
        events, analysed = 0, 0
        for number, path in enumerate(sources):
            count, chords = compare(cli, path, os.path.join(folder, "store%d" % number))
            events, analysed = events + count, analysed + chords
        assert analysed > len(sources) // 2, analysed
        print("imported %d files, %d events, all as mido reads them; chords found in %d" %
              (len(sources), events, analysed))


main()
