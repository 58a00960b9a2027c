#!/usr/bin/env python3
"""The one map of the layers of src/ (LAYERS below), and the checks that hold the code to it: no layer of src/
includes a higher one (every #include "folder/..." of a file in src/ names its own folder or one the folder may
depend on, read transitively), nothing outside ui/ and app/ includes Qt, each folder's library links exactly the
layers the map lets it use (src/<folder>/CMakeLists.txt), and the table of CONTRIBUTING.md's Layout says what the
map says. Prints each violation and exits 1 when there is one."""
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
    "codec": ["loops"],
    "sampler": ["progression", "platform/audiofile"],
    "store": ["codec", "platform/runtime"],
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


LIBRARY = re.compile(r"zemtrio_library\((\w+)(.*?)\)", re.S)


def linked_layers(root):
    """Each folder's library and the folders of the libraries of ours it links, from its CMakeLists.txt."""
    libraries, links = {}, {}
    for folder in LAYERS:
        with open(os.path.join(root, folder, "CMakeLists.txt"), encoding="utf-8") as cmake:
            match = LIBRARY.search(cmake.read())
        libraries["zemtrio_" + match.group(1)] = folder
        depends = match.group(2).split("DEPENDS", 1)[1].split() if "DEPENDS" in match.group(2) else []
        links[folder] = [name for name in depends if name.startswith("zemtrio_")]
    return {folder: [libraries.get(name, name) for name in names] for folder, names in links.items()}


def link_problems(root):
    links = linked_layers(root)

    def reached(folder):
        seen = {folder}
        for below in links[folder]:
            if below in links and below not in seen:
                seen |= reached(below)
        return seen

    problems = []
    for folder, linked in links.items():
        for name in linked:
            if name not in allowed(folder) or name == folder:
                problems.append("src/%s/CMakeLists.txt links %s, which the layer map does not let it use" % (folder, name))
        for missing in sorted(allowed(folder) - reached(folder)):
            problems.append("src/%s/CMakeLists.txt does not link %s, which the layer map lets it use" % (folder, missing))
    return problems


def contributing_rows(path):
    """Folder -> the folders its row of the Layout table names as "May include"."""
    rows = {}
    row = re.compile(r"^\| `([\w/]+)/` \|.*\| ([^|]+) \|$")
    for line in open(path, encoding="utf-8"):
        match = row.match(line.strip())
        if match:
            named = match.group(2).strip()
            rows[match.group(1)] = [] if named == "-" else [name.strip() for name in named.split(",")]
    return rows


def table_problems(path):
    def means(name, folder):
        return name == folder or name == folder.split("/")[-1]

    problems = []
    rows = contributing_rows(path)
    for folder, below in LAYERS.items():
        if folder not in rows:
            problems.append("CONTRIBUTING.md: the Layout table has no row for `%s/`" % folder)
            continue
        named = rows[folder]
        if len(named) != len(below) or not all(any(means(n, b) for n in named) for b in below):
            problems.append("CONTRIBUTING.md: the row of `%s/` may include %s; the map says %s" %
                            (folder, ", ".join(named) or "-", ", ".join(below) or "-"))
    for folder in sorted(set(rows) - set(LAYERS)):
        problems.append("CONTRIBUTING.md: the Layout table names `%s/`, which the map does not hold" % folder)
    return problems


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    problems = link_problems(root) + table_problems(os.path.join(root, "..", "CONTRIBUTING.md"))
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
    print("layers: %s" % ("%d problems" % len(problems) if problems else
                          "every include points downwards, and the libraries and CONTRIBUTING.md follow the map"))
    return 1 if problems else 0


sys.exit(main())
