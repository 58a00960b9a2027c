// Linked into every test program: the decoded samples the tests make are kept in the build folder's own cache
// (and any zemtrio-cli a test runs inherits it), never in the user's.

#include <cstdlib>

namespace {

[[maybe_unused]] const bool cacheInTheBuildFolder = setenv("XDG_CACHE_HOME", ZEMTRIO_TEST_CACHE_HOME, 1) == 0;

} // namespace
