"""Reads files written by zemtrio-cli's midiFile operation with mido, an independent Standard MIDI File reader,
and compares notes, other messages, tempo, time signature, track names and track lengths with the loops sent.
Then reads a progression written by export-midi: conductor markers and key, and whole notes in every part; and
analyses an exported two-chord loop with the analyze command.

Usage: check_exported_midi.py PATH/TO/zemtrio-cli
"""
import io
import json
import math
import os
import subprocess
import sys
import tempfile
import uuid

import mido

TICKS = 480


def ticks(seconds, bpm):
    exact = seconds * bpm / 60 * TICKS
    return 0 if exact <= 0 else int(math.floor(exact + 0.5))


def event(time, status, data1, data2=0):
    return {"id": str(uuid.uuid4()).upper(), "time": time, "status": status, "data1": data1, "data2": data2}


def layer(name, events, muted=False):
    return {"id": str(uuid.uuid4()).upper(), "name": name, "events": events, "muted": muted, "isBase": name == "Base"}


def loop(name, bpm, meter, duration, layers):
    return {"schemaVersion": 2, "id": str(uuid.uuid4()).upper(), "name": name,
            "createdAt": {"referenceSeconds": 0}, "updatedAt": {"referenceSeconds": 0},
            "bpm": bpm, "meter": meter, "duration": duration, "layers": layers, "chordSegments": []}


LOOPS = [
    loop("Groove", 120, "4/4", 2.0, [layer("Base", [event(0.0, 0x90, 60, 100), event(0.5, 0x80, 60, 0)])]),
    loop("Wälzer 6/8", 90, "6/8", 4.0, [
        layer("Base", [event(0.0, 0x90, 60, 100), event(0.0, 0x90, 64, 90), event(0.25, 0xC1, 5),
                       event(0.7, 0xB0, 64, 127), event(1.0, 0x80, 60, 0), event(1.0, 0x90, 64, 0),
                       event(1.5, 0xE2, 0, 64), event(2.0, 0xD3, 40), event(3.99, 0xB0, 64, 0)]),
        layer("Overdub 1", [event(2.0, 0x91, 67, 80), event(3.0, 0x81, 67, 64)], muted=True),
        layer("Overdub 2", []),
    ]),
    loop("Waltz", 137.5, "3/4", 1.7454, [layer("Base", [event(0.3333, 0x9F, 48, 1), event(1.7454, 0x8F, 48, 0)])]),
]

METERS = {"4/4": (4, 4), "6/8": (6, 8), "3/4": (3, 4)}


def export(cli, loops):
    requests = "".join(json.dumps({"op": "midiFile", "loop": l}) + "\n" for l in loops)
    output = subprocess.run([cli, "batch"], input=requests, capture_output=True, text=True, check=True).stdout
    answers = [json.loads(line) for line in output.splitlines()]
    for answer in answers:
        assert answer["ok"], answer
    return [bytes.fromhex(answer["result"]) for answer in answers]


def expected_messages(source, bpm):
    rows = []
    for e in sorted(source["events"], key=lambda e: e["time"]):  # sorted() is stable, as the exporter's sort
        status, channel = e["status"] & 0xF0, e["status"] & 0x0F
        tick = ticks(e["time"], bpm)
        if status == 0x90 and e["data2"] > 0:
            rows.append((tick, "note_on", channel, e["data1"], e["data2"]))
        elif status == 0x90:
            rows.append((tick, "note_on", channel, e["data1"], 0))
        elif status == 0x80:
            rows.append((tick, "note_off", channel, e["data1"], e["data2"]))
        elif status == 0xB0:
            rows.append((tick, "control_change", channel, e["data1"], e["data2"]))
        elif status == 0xC0:
            rows.append((tick, "program_change", channel, e["data1"], None))
        elif status == 0xD0:
            rows.append((tick, "aftertouch", channel, e["data1"], None))
        elif status == 0xE0:
            rows.append((tick, "pitchwheel", channel, (e["data2"] << 7 | e["data1"]) - 8192, None))
    return rows


def actual_messages(track):
    rows, now = [], 0
    for message in track:
        now += message.time
        if message.is_meta:
            continue
        if message.type in ("note_on", "note_off"):
            rows.append((now, message.type, message.channel, message.note, message.velocity))
        elif message.type == "control_change":
            rows.append((now, message.type, message.channel, message.control, message.value))
        elif message.type == "program_change":
            rows.append((now, message.type, message.channel, message.program, None))
        elif message.type == "aftertouch":
            rows.append((now, message.type, message.channel, message.value, None))
        elif message.type == "pitchwheel":
            rows.append((now, message.type, message.channel, message.pitch, None))
    return rows


def meta(track, kind):
    return [m for m in track if m.is_meta and m.type == kind]


def track_length(track):
    return sum(message.time for message in track)


def check(source, data):
    midi = mido.MidiFile(file=io.BytesIO(data), charset="utf-8")
    bpm, length = source["bpm"], ticks(source["duration"], source["bpm"])
    assert midi.type == 1 and midi.ticks_per_beat == TICKS
    assert len(midi.tracks) == len(source["layers"]) + 1
    conductor = midi.tracks[0]
    assert conductor.name == source["name"], conductor.name
    [tempo] = meta(conductor, "set_tempo")
    assert tempo.tempo == int(math.floor(60_000_000 / max(bpm, 20) + 0.5)), tempo.tempo
    [signature] = meta(conductor, "time_signature")
    assert (signature.numerator, signature.denominator) == METERS[source["meter"]]
    assert (signature.clocks_per_click, signature.notated_32nd_notes_per_beat) == (24, 8)
    for layer_source, track in zip(source["layers"], midi.tracks[1:]):
        assert track.name == layer_source["name"], track.name
        expected, actual = expected_messages(layer_source, bpm), actual_messages(track)
        assert actual == expected, (layer_source["name"], actual, expected)
    for track in midi.tracks:
        assert track_length(track) == max(length, max([row[0] for row in actual_messages(track)], default=0))
        assert track[-1].type == "end_of_track"


def check_progression(cli):
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "song.mid")
        subprocess.run([cli, "export-midi", "--bpm", "90", "--bars", "6", "--melody", "--key", "Bb", "--mode", "major",
                        "--out", path, "Bb", "Gm", "Eb", "F7"], check=True, capture_output=True)
        midi = mido.MidiFile(path)
    assert midi.type == 1 and midi.ticks_per_beat == TICKS and len(midi.tracks) == 3
    conductor, piano, melody = midi.tracks
    assert meta(conductor, "set_tempo")[0].tempo == 666667
    assert meta(conductor, "key_signature")[0].key == "Bb"
    markers, now = [], 0
    for message in conductor:
        now += message.time
        if message.type == "marker":
            markers.append((now, message.text))
    assert markers == [(bar * 4 * TICKS, name) for bar, name in enumerate(["Bb", "Gm", "Eb", "F7", "Bb", "Gm"])]
    for track, channel in ((piano, 0), (melody, 1)):
        notes = [m for m in track if m.type in ("note_on", "note_off")]
        assert notes and all(m.channel == channel for m in notes)
        starts = sum(1 for m in notes if m.type == "note_on" and m.velocity > 0)
        assert starts * 2 == len(notes), track.name


def check_analysis(cli):
    events = []
    for root, start, end in ((60, 0.0, 1.0), (67, 1.0, 2.0)):
        for interval in (0, 4, 7):
            events += [event(start, 0x90, root + interval, 90), event(end, 0x80, root + interval)]
    [data] = export(cli, [loop("Two chords", 120, "4/4", 2.0, [layer("Base", events)])])
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "two.mid")
        with open(path, "wb") as file:
            file.write(data)
        output = subprocess.run([cli, "analyze", path, "--json"], check=True, capture_output=True, text=True).stdout
    analysis = json.loads(output)
    assert analysis["key"] == {"tonic": "C", "mode": "major", "locked": False}, analysis
    segments = [(s["name"], s["start"], s["end"], s["roman"]) for s in analysis["chordSegments"]]
    assert segments == [("C", 0.0, 1.0, "I"), ("G", 1.0, 2.0, "V")], segments


def main():
    for source, data in zip(LOOPS, export(sys.argv[1], LOOPS)):
        check(source, data)
        print("ok:", source["name"])
    check_progression(sys.argv[1])
    print("ok: export-midi")
    check_analysis(sys.argv[1])
    print("ok: analyze")


if __name__ == "__main__":
    main()
