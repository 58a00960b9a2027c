#!/usr/bin/env python3
"""Checks the Debian package made from the build folder: it holds the programs, every module of the build
folder, the samples and the desktop files, and its Depends name the package of every shared library that a
program or a module needs (the modules are loaded with dlopen, so nothing else would pull JACK, PipeWire or
FFmpeg in).

Usage: check-deb-depends.py DEB_DIR BUILD_DIR
"""

import pathlib
import subprocess
import sys
import tempfile

import debian_package


def missing_contents(deb: pathlib.Path, build: pathlib.Path) -> list[str]:
    # Each line: mode, owner, size, date, time, then the path (and " -> target" for a link).
    lines = debian_package.run("dpkg-deb", "--contents", str(deb)).splitlines()
    listed = {line.split(maxsplit=5)[5].split(" -> ")[0].removeprefix(".") for line in lines}
    expected = ["/usr/bin/zemtrio", "/usr/bin/zemtrio-cli"]
    expected += [f"/usr/lib/zemtrio/{module.name}" for module in sorted((build / "lib/zemtrio").glob("*.so"))]
    problems = [f"the package has no {path}" for path in expected if path not in listed]
    for folder in ("/usr/share/zemtrio/Samples/", "/usr/share/applications/", "/usr/share/metainfo/",
                   "/usr/share/icons/hicolor/scalable/apps/"):
        if not any(path.startswith(folder) and path != folder for path in listed):
            problems.append(f"the package has nothing in {folder}")
    return problems


def undeclared_libraries(deb: pathlib.Path, depends: set[str]) -> list[str]:
    """Each library a packaged program or module needs whose package the Depends leave out."""
    paths = debian_package.library_paths()
    problems = []
    with tempfile.TemporaryDirectory(prefix="zemtrio-deb-") as folder:
        root = pathlib.Path(folder)
        subprocess.run(["dpkg-deb", "--extract", str(deb), str(root)], check=True)
        elves = [path for path in sorted(root.rglob("*")) if path.is_file() and debian_package.is_elf(path)]
        if not elves:
            return ["the package holds no program or module"]
        for elf in elves:
            for soname in debian_package.needed_libraries(elf):
                path = paths.get(soname)
                package = debian_package.owner(path) if path else None
                if package is None:
                    problems.append(f"/{elf.relative_to(root)} needs {soname}, which no installed package holds")
                elif package not in depends:
                    problems.append(f"/{elf.relative_to(root)} needs {soname} from {package}, not in Depends")
    return problems


def main() -> int:
    deb = debian_package.the_deb(pathlib.Path(sys.argv[1]))
    build = pathlib.Path(sys.argv[2])
    depends_field = debian_package.field(deb, "Depends")
    print(f"{deb.name} Depends: {depends_field}")
    problems = missing_contents(deb, build)
    problems += undeclared_libraries(deb, debian_package.package_names(depends_field))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
