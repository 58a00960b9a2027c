/*
 * Turns a module name and a symbol name into an address through the dynamic loader, raising a
 * failure of either step as an exception.
 */
#include "platform/runtime/SharedModule.h"

#include "platform/runtime/ProgramFiles.h"

#include <dlfcn.h>

#include <stdexcept>

namespace zemtrio {

namespace SharedModule {

void* entry(const std::string& name, const char* entry) {
  const std::filesystem::path file = ProgramFiles::modules() / (name + ".so");
  // RTLD_NOW makes an unresolved function fail here rather than at its first call.
  void* module = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) throw std::runtime_error(::dlerror());
  void* function = ::dlsym(module, entry);
  if (function == nullptr) throw std::runtime_error(name + " has no " + entry);
  return function;
}

} // namespace SharedModule

} // namespace zemtrio
