#!/usr/bin/env bash
# Renders the same progression with zemtrio-cli render and with FluidSynth's fast file rendering (reverb and
# chorus off, both 44.1 kHz 16-bit WAV) and prints the ratio of their times, each the median of several runs.
# On a machine shared with other work, the CPU times (user + system) are the steadier figures.
# The notes FluidSynth plays are the very plans Zemtrio renders: the `sequence` batch op prepares them and a
# small exporter below writes them as a Standard MIDI File. Times with and without the one-time loading (sample
# bank / SoundFont) are both given; "without" subtracts the time of a one-bar render on each side.
# Zemtrio's loading is from its decoded sample cache, which the first render anywhere fills: a first render here
# fills it (its time is printed too), as any render after the user's first finds it.
#
# Usage: bench/render-vs-fluidsynth.sh [BUILD_DIR] [RUNS]   (default: build/default, 5 runs)
# Standard work: 300 bars at 120 bpm of C G Am F, style blockArpeggio, advanced melody.
set -euo pipefail

build=${1:-build/default}
runs=${2:-5}
cli="$build/cli/zemtrio-cli"
soundfont=/usr/share/sounds/sf2/FluidR3_GM.sf2
chords=(C G Am F)
bars=300
bpm=120
style=blockArpeggio
difficulty=advanced
seed=0

[ -x "$cli" ] || { echo "no zemtrio-cli in $build (build the zemtrio-cli and samples targets)" >&2; exit 1; }
command -v fluidsynth >/dev/null || { echo "fluidsynth is not installed (scripts/setup.sh)" >&2; exit 1; }
[ -f "$soundfont" ] || { echo "no SoundFont at $soundfont (fluid-soundfont-gm)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Writes the planned notes of the first N bars as a format-0 SMF at 480 ticks per quarter note. Notes that
# overlap on one key go to different channels (never the drum channel), as the sampler plays them as
# separate voices; onsets before 0 start at 0, and notes that end by then are dropped, as the renderer does.
export_midi() {
  python3 - "$cli" "$1" "$2" "$bpm" "$style" "$difficulty" "$seed" "${chords[@]}" <<'EOF'
import json, struct, subprocess, sys

cli, count, out, bpm, style, difficulty, seed, *chords = sys.argv[1:]
count, bpm, seed = int(count), float(bpm), int(seed)

def batch(request):
    answer = json.loads(subprocess.run([cli, "batch"], input=json.dumps(request) + "\n", capture_output=True,
                                       text=True, check=True).stdout)
    if not answer["ok"]:
        sys.exit("zemtrio-cli batch: " + answer["error"])
    return answer["result"]

key = batch({"op": "bestKey", "names": chords})
steps = [{"id": "00000000-0000-4000-8000-%012d" % i, "name": name} for i, name in enumerate(chords)]
snapshot = {"steps": steps, "key": key, "bpm": bpm, "style": style, "accompaniment": True, "melody": True,
            "difficulty": difficulty, "soloLoop": "once", "seed": seed, "instrument": "piano",
            "ukuleleStyle": "island"}
bar = 240 / min(bpm, 220)
# Bars whose start lies before t (with the sequencer's 6 ms margin): exactly bars 0 .. count - 1.
bars = batch({"op": "sequence", "snapshot": snapshot, "actions": [{"prepareThrough": (count - 1) * bar}]})[0]
assert len(bars) == count, len(bars)

ticks_per_second = 480 * bpm / 60
notes = []
for delivered in bars:
    for plan in delivered["plans"]:
        start = max(delivered["at"] + plan["offset"], 0)
        end = delivered["at"] + plan["endOffset"]
        if end > start:
            notes.append((round(start * ticks_per_second), round(end * ticks_per_second), plan["midi"],
                          max(1, min(127, plan["velocity"]))))
notes.sort()

channels = [c for c in range(16) if c != 9]
busy = {}  # (channel, key) -> tick at which the note there ends
events = []
for start, end, key, velocity in notes:
    channel = next(c for c in channels if busy.get((c, key), -1) <= start)
    busy[(channel, key)] = end
    events.append((start, 1, 0x90 | channel, key, velocity))
    events.append((max(end, start + 1), 0, 0x80 | channel, key, 0))
events.sort()

def vlq(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))

track = bytearray(b"\x00\xff\x51\x03" + round(60_000_000 / bpm).to_bytes(3, "big"))
now = 0
for tick, _, status, data1, data2 in events:
    track += vlq(tick - now) + bytes([status, data1, data2])
    now = tick
track += b"\x00\xff\x2f\x00"
with open(out, "wb") as f:
    f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480) + b"MTrk" + struct.pack(">I", len(track)) + track)
print(len(notes))
EOF
}

# The two renderers' command lines, without the length (bars / MIDI file) that follows.
zemtrio=("$cli" render --bpm "$bpm" --style "$style" --melody --difficulty "$difficulty" --seed "$seed" --format 16
  --out "$work/zemtrio.wav")
fluidsynth=(fluidsynth -ni -q -R 0 -C 0 -r 44100 -O s16 -T wav -F "$work/fluidsynth.wav" "$soundfont")

# Appends "WALL CPU" in milliseconds (CPU: user + system, all threads) of one run of a command to a file.
timed() {
  local file=$1
  shift
  /usr/bin/time -f '%e %U %S' -o "$work/time" "$@" >/dev/null 2>&1
  read -r wall user system <"$work/time"
  python3 -c "print(round($wall * 1000), round(($user + $system) * 1000))" >>"$work/$file"
}

# The median of a column (1 wall, 2 CPU) of a file of timings.
median() { sort -n -k"$2" "$work/$1" | sed -n "$(((runs + 1) / 2))p" | cut -d' ' -f"$2"; }

ratio() { python3 -c "print(f'{$1 / max($2, 1):.1f}')"; }

notes=$(export_midi "$bars" "$work/full.mid")
export_midi 1 "$work/one.mid" >/dev/null
echo "work: $bars bars at $bpm bpm of ${chords[*]}, $style, $difficulty melody: $notes notes"

rm -rf "$work/cache"
export XDG_CACHE_HOME="$work/cache"
timed zemtrio_first "${zemtrio[@]}" --bars "$bars" "${chords[@]}"
echo "first render, filling the decoded sample cache: $(cut -d' ' -f1 "$work/zemtrio_first") ms wall"

# The runs take turns, so that a change in the machine's load falls on both sides alike.
for _ in $(seq "$runs"); do
  timed zemtrio_full "${zemtrio[@]}" --bars "$bars" "${chords[@]}"
  timed zemtrio_one "${zemtrio[@]}" --bars 1 "${chords[@]}"
  timed fluid_full "${fluidsynth[@]}" "$work/full.mid"
  timed fluid_one "${fluidsynth[@]}" "$work/one.mid"
done
for what in zemtrio_full zemtrio_one fluid_full fluid_one; do
  declare "$what=$(median "$what" 1)" "${what}_cpu=$(median "$what" 2)"
done

seconds() { python3 -c "import wave; w = wave.open('$1'); print(f'{w.getnframes() / w.getframerate():.1f}')"; }
"${zemtrio[@]}" --bars "$bars" "${chords[@]}"
"${fluidsynth[@]}" "$work/full.mid" >/dev/null 2>&1
echo "audio: Zemtrio $(seconds "$work/zemtrio.wav") s, FluidSynth $(seconds "$work/fluidsynth.wav") s"
echo "medians of $runs runs, ms   with loading (wall / cpu)   without: minus a one-bar render (wall / cpu)"
row() { printf '%-24s %10d / %-10d %18d / %d\n' "$1" "$2" "$3" "$(($2 - $4))" "$(($3 - $5))"; }
row Zemtrio "$zemtrio_full" "$zemtrio_full_cpu" "$zemtrio_one" "$zemtrio_one_cpu"
row FluidSynth "$fluid_full" "$fluid_full_cpu" "$fluid_one" "$fluid_one_cpu"
echo "FluidSynth / Zemtrio, wall: $(ratio "$fluid_full" "$zemtrio_full")x with loading," \
  "$(ratio "$((fluid_full - fluid_one))" "$((zemtrio_full - zemtrio_one))")x without"
echo "FluidSynth / Zemtrio, cpu:  $(ratio "$fluid_full_cpu" "$zemtrio_full_cpu")x with loading," \
  "$(ratio "$((fluid_full_cpu - fluid_one_cpu))" "$((zemtrio_full_cpu - zemtrio_one_cpu))")x without"
