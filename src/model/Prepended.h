#pragma once

#include <vector>

namespace zemtrio {

// `list` with `item` in front: new entries of the saved lists go first. Built front to back (GCC warns falsely
// about a null pointer inside vector::insert at the front).
template <typename Item> std::vector<Item> prepended(Item item, const std::vector<Item>& list) {
  std::vector<Item> result;
  result.reserve(list.size() + 1);
  result.push_back(std::move(item));
  result.insert(result.end(), list.begin(), list.end());
  return result;
}

} // namespace zemtrio
