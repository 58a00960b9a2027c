/*
 * Finds the samples folder by asking ProgramFiles anew on each call.
 */
#include "sampler/SampleResources.h"

#include "platform/runtime/ProgramFiles.h"

namespace zemtrio {

namespace SampleResources {

std::filesystem::path directory() { return ProgramFiles::samples(); }

} // namespace SampleResources

} // namespace zemtrio
