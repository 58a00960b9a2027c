#pragma once

#include <algorithm>
#include <iterator>
#include <vector>

namespace zemtrio {

// Sorting by time where times a hair apart count as one moment. A comparison that calls two times equal within
// a tolerance is no strict weak ordering (a ~ b and b ~ c without a ~ c), which std::sort must never be given;
// this reaches the order such a comparison means: items sorted by time, then cut into moments, each the run of
// items that `sameMoment(first, later)` joins to the moment's first item (so no moment spans more than the
// tolerance, however densely items follow one another), and ordered within a moment by `before` (a strict
// weak order).
template <typename Item, typename TimeOf, typename SameMoment, typename Before>
void sortBySimultaneity(std::vector<Item>& items, TimeOf timeOf, SameMoment sameMoment, Before before) {
  std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) { return timeOf(a) < timeOf(b); });
  for (auto moment = items.begin(); moment != items.end();) {
    auto end = std::next(moment);
    while (end != items.end() && sameMoment(timeOf(*moment), timeOf(*end))) ++end;
    std::stable_sort(moment, end, before);
    moment = end;
  }
}

} // namespace zemtrio
