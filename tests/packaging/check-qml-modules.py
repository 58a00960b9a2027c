#!/usr/bin/env python3
"""Every QML module the app loads comes from a Debian package that scripts/setup.sh installs and the app's
.deb depends on.

The modules: each `import` of the app's QML and the Controls style its C++ sets, then, in turn, what Qt's
modules load: the imports their qmldir declares, and those of the QML compiled into their plugins and the Qt
libraries the plugins link (the file dialog of QtQuick.Dialogs is QML inside libQt6QuickDialogs2QuickImpl
that imports Qt.labs.folderlistmodel, which no qmldir mentions). Each module's package is the one that holds
its qmldir.

Usage: check-qml-modules.py --qml-dir DIR --app-module URI --sources DIR... --setup setup.sh --deb-dir DIR
"""

import argparse
import collections
import pathlib
import re
import sys

import debian_package

URI = r"[A-Za-z_]\w*(?:\.\w+)*"
QML_IMPORT = re.compile(rf"^\s*import\s+({URI})", re.MULTILINE)
STYLE = re.compile(r'QQuickStyle::setStyle\(\s*"(\w+)"\s*\)')
# Compiled QML keeps its source text: an import line starts the file or a line and ends in a space or ";".
EMBEDDED_IMPORT = re.compile(rb"(?:^|[\n\0])[ \t]*import[ \t]+(" + URI.encode() + rb")(?=[ \t\r\n;])")
QMLDIR_IMPORT = re.compile(rf"^(?:depends|import|default import)\s+({URI})", re.MULTILINE)
QMLDIR_PLUGIN = re.compile(r"^(?:optional\s+)?plugin\s+(\w+)", re.MULTILINE)


class ModuleClosure:
    """The modules reached from the app's imports, each with the nearest module or file that asks for it."""

    def __init__(self, qml_dir: pathlib.Path):
        self.qml_dir = qml_dir
        self.library_paths = debian_package.library_paths()
        self.asked_by: dict[str, str] = {}
        self.waiting: collections.deque[str] = collections.deque()
        self.scanned_libraries: dict[pathlib.Path, set[str]] = {}

    def qmldir(self, uri: str) -> pathlib.Path:
        return self.qml_dir.joinpath(*uri.split(".")) / "qmldir"

    def ask(self, uri: str, asked_by: str) -> None:
        if uri not in self.asked_by:
            self.asked_by[uri] = asked_by
            self.waiting.append(uri)

    def follow(self) -> None:
        """Breadth first, so that each module is told with the shortest way to it."""
        while self.waiting:
            uri = self.waiting.popleft()
            qmldir = self.qmldir(uri)
            if not qmldir.is_file():
                continue
            text = qmldir.read_text()
            for imported in QMLDIR_IMPORT.findall(text):
                self.ask(imported, f"{uri} (its qmldir)")
            for plugin in QMLDIR_PLUGIN.findall(text):
                library = qmldir.parent / f"lib{plugin}.so"
                if library.is_file():
                    self.ask_embedded_imports(library, uri, set())

    def ask_embedded_imports(self, library: pathlib.Path, uri: str, seen: set[pathlib.Path]) -> None:
        """The imports of the QML compiled into the library and into the Qt libraries it needs, transitively."""
        if library in seen:
            return
        seen.add(library)
        for imported in sorted(self.embedded_imports(library)):
            self.ask(imported, f"{uri} (QML in {library.name})")
        for soname in debian_package.needed_libraries(library):
            path = self.library_paths.get(soname)
            if soname.startswith("libQt6") and path is not None:
                self.ask_embedded_imports(path, uri, seen)

    def embedded_imports(self, library: pathlib.Path) -> set[str]:
        if library not in self.scanned_libraries:
            found = EMBEDDED_IMPORT.findall(library.read_bytes())
            self.scanned_libraries[library] = {uri.decode() for uri in found}
        return self.scanned_libraries[library]


def app_imports(sources: list[pathlib.Path], app_module: str) -> dict[str, str]:
    """The modules the app's QML imports, and the style its C++ asks for, each with the first file that does."""
    imports: dict[str, str] = {}
    for folder in sources:
        for qml in sorted(folder.glob("*.qml")):
            for uri in QML_IMPORT.findall(qml.read_text()):
                if uri != app_module and not uri.startswith(app_module + "."):
                    imports.setdefault(uri, qml.name)
        for source in sorted(folder.glob("*.cpp")):
            for style in STYLE.findall(source.read_text()):
                imports.setdefault(f"QtQuick.Controls.{style}", f"{source.name} (its style)")
    return imports


def setup_packages(setup: pathlib.Path) -> set[str]:
    """The names in setup.sh's packages=( ... ) list."""
    match = re.search(r"^packages=\((.*?)^\)", setup.read_text(), re.MULTILINE | re.DOTALL)
    if match is None:
        raise SystemExit(f"{setup} has no packages=( ... ) list")
    lines = (line.split("#", 1)[0] for line in match.group(1).splitlines())
    return {name for line in lines for name in line.split()}


def main() -> int:
    arguments = argparse.ArgumentParser()
    arguments.add_argument("--qml-dir", type=pathlib.Path, required=True)
    arguments.add_argument("--app-module", required=True)
    arguments.add_argument("--sources", type=pathlib.Path, nargs="+", required=True)
    arguments.add_argument("--setup", type=pathlib.Path, required=True)
    arguments.add_argument("--deb-dir", type=pathlib.Path, required=True)
    options = arguments.parse_args()

    closure = ModuleClosure(options.qml_dir)
    for uri, asked_by in app_imports(options.sources, options.app_module).items():
        closure.ask(uri, asked_by)
    closure.follow()
    in_setup = setup_packages(options.setup)
    deb = debian_package.the_deb(options.deb_dir)
    in_depends = debian_package.package_names(debian_package.field(deb, "Depends"))

    problems = []
    for uri, asked_by in sorted(closure.asked_by.items()):
        qmldir = closure.qmldir(uri)
        package = debian_package.owner(qmldir) if qmldir.is_file() else None
        print(f"{uri:40} {package or '-':40} asked for by {asked_by}")
        if package is None:
            problems.append(f"{uri} (asked for by {asked_by}) is not installed here: no package holds {qmldir}; "
                            "install the one that has it, and add it to setup.sh and the package's Depends")
            continue
        if package not in in_setup:
            problems.append(f"{package} ({uri}, asked for by {asked_by}) is missing from {options.setup.name}")
        if package not in in_depends:
            problems.append(f"{package} ({uri}, asked for by {asked_by}) is missing from {deb.name}'s Depends")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
