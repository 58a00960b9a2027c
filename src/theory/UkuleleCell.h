#pragma once

#include <cstddef>
#include <functional>

namespace zemtrio {

// One fretboard position: string 0-3 (0 = the A string) and fret 0-12.
struct UkuleleCell {
  int string = 0;
  int fret = 0;

  bool operator==(const UkuleleCell&) const = default;
};

} // namespace zemtrio

template <> struct std::hash<zemtrio::UkuleleCell> {
  std::size_t operator()(const zemtrio::UkuleleCell& cell) const noexcept {
    return static_cast<std::size_t>(cell.string * 13 + cell.fret);
  }
};
