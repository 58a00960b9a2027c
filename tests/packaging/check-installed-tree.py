#!/usr/bin/env python3
"""Installs the build folder into a temporary prefix and checks it as a desktop and a software centre read it:
one desktop entry that passes desktop-file-validate and starts an installed program, its icon as SVG and at
every PNG size, and metainfo that passes appstreamcli, names the desktop entry and lists this version.

Usage: check-installed-tree.py CMAKE BUILD_DIR VERSION
"""

import configparser
import pathlib
import re
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

PNG_SIZES = (16, 24, 32, 48, 64, 128, 256, 512)


def validator_complaints(command: list[str]) -> list[str]:
    """The errors and warnings a validator printed (desktop-file-validate's "error:", appstreamcli's "E:"), not
    its hints or pedantic notes; a failing exit status counts too."""
    result = subprocess.run(command, capture_output=True, text=True)
    lines = [line for line in (result.stdout + result.stderr).splitlines() if line.strip()]
    complaints = [line for line in lines if re.search(r"(^[EW]: )|(: (error|warning): )", line)]
    if result.returncode != 0:
        complaints.append(f"{' '.join(command)} exited {result.returncode}: {lines}")
    return complaints


def png_size(path: pathlib.Path) -> tuple[int, int]:
    header = path.read_bytes()[:24]
    if header[:8] != b"\x89PNG\r\n\x1a\n" or header[12:16] != b"IHDR":
        return (0, 0)
    return struct.unpack(">II", header[16:24])


def check_desktop_entry(prefix: pathlib.Path, app_id: str, entry: pathlib.Path) -> list[str]:
    problems = validator_complaints(["desktop-file-validate", str(entry)])
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    parser.read(entry, encoding="utf-8")
    fields = parser["Desktop Entry"]
    program = prefix / "bin" / fields.get("Exec", "").split(" ")[0]
    if not program.is_file():
        problems.append(f"Exec={fields.get('Exec')} names no installed program ({program})")
    if fields.get("Icon") != app_id:
        problems.append(f"Icon={fields.get('Icon')}, not the app's id {app_id}")
    return problems


def check_icons(prefix: pathlib.Path, app_id: str) -> list[str]:
    theme = prefix / "share/icons/hicolor"
    problems = []
    if not (theme / "scalable/apps" / f"{app_id}.svg").is_file():
        problems.append(f"no scalable icon {app_id}.svg")
    for size in PNG_SIZES:
        png = theme / f"{size}x{size}/apps/{app_id}.png"
        if not png.is_file():
            problems.append(f"no {size}x{size} icon")
        elif png_size(png) != (size, size):
            problems.append(f"{png.relative_to(prefix)} is {png_size(png)}, not {size}x{size}")
    return problems


def check_metainfo(prefix: pathlib.Path, app_id: str, version: str) -> list[str]:
    metainfo = prefix / "share/metainfo" / f"{app_id}.metainfo.xml"
    if not metainfo.is_file():
        return [f"no metainfo {metainfo.relative_to(prefix)}"]
    problems = validator_complaints(["appstreamcli", "validate", "--no-net", str(metainfo)])
    problems += validator_complaints(["appstreamcli", "validate-tree", "--no-net", str(prefix)])
    component = ElementTree.parse(metainfo).getroot()
    if component.findtext("id") != app_id:
        problems.append(f"metainfo id {component.findtext('id')}, not {app_id}")
    launchable = component.find("launchable[@type='desktop-id']")
    if launchable is None or launchable.text != f"{app_id}.desktop":
        problems.append(f"metainfo launches no {app_id}.desktop")
    releases = [release.get("version") for release in component.iterfind("releases/release")]
    if not releases or releases[0] != version:
        problems.append(f"the newest release in the metainfo is {releases[:1]}, not this version {version}")
    for required in ("summary", "description", "project_license", "metadata_license", "content_rating"):
        if component.find(required) is None:
            problems.append(f"metainfo has no <{required}>")
    return problems


def main() -> int:
    cmake, build, version = sys.argv[1], pathlib.Path(sys.argv[2]), sys.argv[3]
    with tempfile.TemporaryDirectory(prefix="zemtrio-install-") as folder:
        prefix = pathlib.Path(folder)
        subprocess.run([cmake, "--install", str(build), "--prefix", str(prefix)], check=True,
                       stdout=subprocess.DEVNULL)
        entries = sorted((prefix / "share/applications").glob("*.desktop"))
        if len(entries) != 1:
            print(f"expected one desktop entry, found {[entry.name for entry in entries]}")
            return 1
        app_id = entries[0].name.removesuffix(".desktop")
        problems = check_desktop_entry(prefix, app_id, entries[0])
        problems += check_icons(prefix, app_id)
        problems += check_metainfo(prefix, app_id, version)
    for problem in problems:
        print(problem)
    print(f"{app_id}: {'ok' if not problems else f'{len(problems)} problems'}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
