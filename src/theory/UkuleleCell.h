#pragma once

#include <cstddef>
#include <functional>

// One fretboard position: string 0-3 (0 = the A string) and fret 0-12.
struct UkuleleCell {
  int string = 0;
  int fret = 0;

  bool operator==(const UkuleleCell&) const = default;
};

template <> struct std::hash<UkuleleCell> {
  std::size_t operator()(const UkuleleCell& cell) const noexcept {
    return static_cast<std::size_t>(cell.string * 13 + cell.fret);
  }
};
