/*
 * Places the store's folder inside the user's data home, or gives nothing without one.
 */
#include "store/StoreLocation.h"

#include "platform/runtime/UserFolders.h"

namespace zemtrio {

namespace StoreLocation {

std::optional<std::filesystem::path> defaultRoot() {
  if (auto dataHome = UserFolders::dataHome()) return *dataHome / folderName;
  return std::nullopt;
}

} // namespace StoreLocation

} // namespace zemtrio
