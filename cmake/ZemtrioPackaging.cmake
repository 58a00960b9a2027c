# The Debian package, made with `cpack -G DEB` in a build folder: everything `cmake --install` puts in place,
# under /usr. dpkg-shlibdeps finds the shared libraries of the programs and of the modules in lib/zemtrio (which
# load JACK, PipeWire and FFmpeg on demand); what Qt loads by name at run time is listed here, as no linker
# records it.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zemtrio)
set(CPACK_PACKAGE_VENDOR "The Zemtrio developers")
set(CPACK_PACKAGE_CONTACT "The Zemtrio developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "music-theory companion for digital pianists")
# Debian shows the description as written: lines under 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
  "Zemtrio names the chord you play on a USB MIDI keyboard, with its inversion,
tones, key and roman numeral. It builds chord progressions with ranked
next-chord suggestions, plays them back in piano and ukulele styles with a
generated solo, and loops what you play in layers, with chord analysis,
recorded audio and MIDI file export. It plays through PipeWire or JACK.
zemtrio-cli puts the same engine in a terminal and in scripts.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(ZEMTRIO_BUILD_APP)
  # Every QML module the app imports, and those Qt's own components import in turn (the file dialog's
  # Qt.labs.folderlistmodel); tests/packaging checks this list against the QML. The X11 window comes with
  # libqt6gui6; the Wayland one is recommended, as Qt falls back to X11 (XWayland) without it.
  set(zemtrio_qt_runtime_packages
    qml6-module-qtqml
    qml6-module-qtqml-models
    qml6-module-qtqml-workerscript
    qml6-module-qtquick
    qml6-module-qtquick-controls
    qml6-module-qtquick-dialogs
    qml6-module-qtquick-layouts
    qml6-module-qtquick-shapes
    qml6-module-qtquick-templates
    qml6-module-qtquick-window
    qml6-module-qt-labs-folderlistmodel
    qt6-qpa-plugins)
  list(JOIN zemtrio_qt_runtime_packages ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)
endif()

include(CPack)

if(ZEMTRIO_BUILD_APP)
  add_subdirectory(tests/packaging)
endif()
