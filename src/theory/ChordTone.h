#pragma once

#include <string>

struct ChordTone {
  std::string note;
  std::string role;

  bool operator==(const ChordTone&) const = default;
};
