#include "sound/SampleResources.h"

#include <string>

namespace zemtrio {

namespace SampleResources {

std::filesystem::path directory() { return ZEMTRIO_SAMPLES_DIR; }

} // namespace SampleResources

} // namespace zemtrio
