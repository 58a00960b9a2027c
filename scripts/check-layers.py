#!/usr/bin/env python3
"""Checks that no layer of src/ includes a higher one: every #include "folder/..." of a file in src/ must name
its own folder or one the folder may depend on (LAYERS below, read transitively), and nothing outside ui/ and
app/ includes Qt. Prints each violation and exits 1 when there is one."""
import os
import re
import sys

# Each folder of src/ and the folders it may include directly; the list is ordered from the bottom up.
LAYERS = {
    "core": [],
    "theory": ["core"],
    "midi": ["core"],
    "platform/runtime": [],
    "platform/audio": ["platform/runtime"],
    "platform/audiofile": ["platform/audio"],
    "platform/audiofile/ffmpeg": ["platform/audiofile"],
    "platform/midi": ["platform/runtime", "midi"],
    "platform/backend": ["platform/audio", "platform/midi"],
    "platform/jack": ["platform/backend"],
    "platform/pipewire": ["platform/backend"],
    "platform/sim": ["platform/backend"],
    # The server backends are modules that host/ loads; it never includes them.
    "platform/host": ["platform/sim"],
    "progression": ["theory"],
    "loops": ["progression", "midi"],
    "sampler": ["progression", "platform/audiofile"],
    "store": ["loops", "platform/runtime"],
    "keyboard": ["platform/midi", "theory"],
    "playback": ["sampler", "platform/backend", "loops"],
    "looper": ["loops", "keyboard"],
    "model": ["store", "playback", "looper"],
    "headless": ["model", "platform/sim"],
}
QT_FOLDERS = ("ui", "app")
INCLUDE = re.compile(r'^\s*#\s*include\s+([<"])([^">]+)[">]')


def allowed(folder, seen=None):
    seen = set() if seen is None else seen
    for below in LAYERS[folder]:
        if below not in seen:
            seen.add(below)
            allowed(below, seen)
    return seen | {folder}


def folder_of(path):
    """The deepest folder of LAYERS that holds `path` (relative to src/)."""
    parts = os.path.dirname(path).split("/")
    for depth in range(len(parts), 0, -1):
        candidate = "/".join(parts[:depth])
        if candidate in LAYERS or candidate in QT_FOLDERS:
            return candidate
    return None


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    problems = []
    for directory, _, files in os.walk(root):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.relpath(os.path.join(directory, name), root)
            folder = folder_of(path)
            if folder is None:
                problems.append("%s: its folder is not a known layer (add it to scripts/check-layers.py)" % path)
                continue
            for number, line in enumerate(open(os.path.join(root, path), encoding="utf-8"), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                bracket, included = match.groups()
                if bracket == "<" and included.startswith("Q") and folder not in QT_FOLDERS:
                    problems.append("%s:%d: %s includes Qt (%s)" % (path, number, folder, included))
                if bracket != '"' or folder in QT_FOLDERS:
                    continue
                target = folder_of(included)
                if target is not None and target not in allowed(folder):
                    problems.append("%s:%d: %s includes %s, a layer above it or beside it" %
                                    (path, number, folder, included))
    for problem in problems:
        print(problem)
    print("layers: %s" % ("%d problems" % len(problems) if problems else "every include points downwards"))
    return 1 if problems else 0


sys.exit(main())
