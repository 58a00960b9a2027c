#include "sound/SampleResources.h"

#include <string>

namespace SampleResources {

std::filesystem::path directory() { return ZEMTRIO_SAMPLES_DIR; }

} // namespace SampleResources
