"""What the packaging checks ask Debian: which package owns a file, what a .deb declares, what a library needs."""

import pathlib
import re
import subprocess


def run(*command: str) -> str:
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def the_deb(folder: pathlib.Path) -> pathlib.Path:
    debs = sorted(folder.glob("*.deb"))
    if len(debs) != 1:
        raise SystemExit(f"expected one .deb in {folder}, found {[d.name for d in debs]}")
    return debs[0]


def field(deb: pathlib.Path, name: str) -> str:
    return run("dpkg-deb", "--field", str(deb), name).strip()


def package_names(relation_field: str) -> set[str]:
    """Every package a Depends-like field names, alternatives included, without versions or architectures."""
    names = set()
    for group in relation_field.split(","):
        for alternative in group.split("|"):
            name = re.split(r"[\s(:]", alternative.strip(), maxsplit=1)[0]
            if name:
                names.add(name)
    return names


def owner(path: pathlib.Path) -> str | None:
    """The installed package that holds the file (its merged-/usr twin counts), or None."""
    candidates = [path, path.resolve()]
    for candidate in list(candidates):
        text = str(candidate)
        if text.startswith("/usr/lib/"):
            candidates.append(pathlib.Path(text[len("/usr"):]))
        elif text.startswith("/lib/"):
            candidates.append(pathlib.Path("/usr" + text))
    for candidate in candidates:
        found = subprocess.run(["dpkg", "-S", str(candidate)], capture_output=True, text=True)
        if found.returncode == 0:
            return found.stdout.split(":", 1)[0].strip()
    return None


def needed_libraries(elf: pathlib.Path) -> list[str]:
    """The sonames the file's dynamic section lists (NEEDED)."""
    dynamic = run("readelf", "--dynamic", "--wide", str(elf))
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", dynamic)


def library_paths() -> dict[str, pathlib.Path]:
    """Soname to path for this machine's own architecture, as the dynamic loader finds them."""
    multiarch = run("dpkg-architecture", "--query", "DEB_HOST_MULTIARCH").strip()
    paths = {}
    for line in run("ldconfig", "--print-cache").splitlines():
        match = re.match(r"\s*(\S+) \(.*\) => (\S+)", line)
        if match and f"/{multiarch}/" in match.group(2):
            paths.setdefault(match.group(1), pathlib.Path(match.group(2)))
    return paths


def is_elf(path: pathlib.Path) -> bool:
    with path.open("rb") as file:
        return file.read(4) == b"\x7fELF"
