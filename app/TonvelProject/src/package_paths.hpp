#pragma once
// Small path rules shared by the package's readers and writers.

#include <string>
#include <string_view>

namespace tonvel_project::package_paths {

inline constexpr std::string_view kManifestName = "project.json";
inline constexpr std::string_view kStudioName = "studio.json";
inline constexpr std::string_view kSourcesFolder = "src";
inline constexpr std::string_view kInstrumentsFolder = "instruments";
inline constexpr std::string_view kAssetsFolder = "assets";
inline constexpr std::string_view kSourceExtension = "tonvel";
inline constexpr std::string_view kInstrumentExtension = "tonvelinstrument";

// The text after the last "." of a file name; empty when it has none.
inline std::string_view extension_of(std::string_view name) {
  const auto dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
}

inline bool is_hidden(std::string_view name) { return !name.empty() && name.front() == '.'; }

// Strict UTF-8 (no overlong forms, surrogates or values above U+10FFFF).
bool is_valid_utf8(std::string_view text);

}  // namespace tonvel_project::package_paths
