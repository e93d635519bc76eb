// The manual's manifest over any bytes: it is read or refused with a
// reason, never a crash, a sanitizer report or a runaway; and a manifest
// that reads writes a text that reads back to the same chapters.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tonvel_ui/core/manual/manual.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using tonvel_ui::core::ManualManifest;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto manifest = ManualManifest::decode(text);
  if (!manifest) {
    if (manifest.error().empty()) std::abort();
    return 0;
  }
  const auto again = ManualManifest::decode(manifest->encode());
  if (!again || *again != *manifest) std::abort();
  return 0;
}
