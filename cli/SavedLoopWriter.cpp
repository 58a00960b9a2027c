/*
 * Saves one loop by reading the whole list, changing it and writing it back, with the store's lock
 * held until add() returns.
 */
#include "SavedLoopWriter.h"

#include "store/StoreError.h"
#include "store/StoreFiles.h"
#include "store/StoreLock.h"

#include <iostream>
#include <optional>
#include <stdexcept>

namespace zemtrio {

namespace SavedLoopWriter {

void add(const SavedLoop& loop) {
  const StoreFiles store;
  const std::optional<StoreLock> lock = StoreLock::tryAcquire(store.directory());
  if (!lock) throw std::runtime_error(StoreError::storeInUse().what());
  store.removeWriteLeftovers();
  // Read only once the lock is held: a list read earlier could miss a loop saved meanwhile, and
  // writing it back would drop that loop.
  StoreLoad<std::vector<SavedLoop>> loaded = store.loadLoops();
  loaded.value.insert(loaded.value.begin(), loop);
  const KeptAside keptAside = store.saveLoops(loaded.value);
  if (keptAside)
    std::cerr << "zemtrio-cli: " << StoreFiles::loopsFile << " could not be read whole (" << loaded.damage.value_or("")
              << "); it is kept as " << keptAside->string() << '\n';
}

} // namespace SavedLoopWriter

} // namespace zemtrio
