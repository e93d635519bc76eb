// The exports that need no handle: the interface version, the version and
// registry documents, and the release of handed-out strings.

#include "tonvel_compiler/registry.hpp"
#include "tonvel_ffi/tonvel.h"
#include "tonvel_ffi/util/guard.hpp"

using tonvel_ffi::util::give;
using tonvel_ffi::util::guard_json;

extern "C" {

uint32_t tonvel_abi_version(void) noexcept { return 1; }

char* tonvel_version_json(void) noexcept {
  return give(R"({"build":"release","ir_version":1,"language_version":"0.1","version":"0.1.0"})");
}

char* tonvel_registry_json(void) noexcept {
  return guard_json([] { return tonvel_compiler::registry().to_json(); });
}

void tonvel_string_free(char* string) noexcept { delete[] string; }

}  // extern "C"
