#include "tonvel_driver/stem_names.hpp"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "tonvel_base/utf8.hpp"

namespace tonvel_driver {
namespace {

// Every character outside [A-Za-z0-9-] becomes "_"; an empty name "stem".
std::string stem_label(std::string_view name) {
  if (name.empty()) return "stem";
  std::string label;
  for (std::size_t i = 0; i < name.size();) {
    const tonvel_base::Decoded d = tonvel_base::decode_utf8(name, i);
    const unsigned char c = static_cast<unsigned char>(name[i]);
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    label += keep ? static_cast<char>(c) : '_';
    i += d.length;
  }
  return label;
}

}  // namespace

std::vector<std::filesystem::path> stem_paths(const std::filesystem::path& mix_path, std::string_view format,
                                              std::span<const std::string> strip_names) {
  const std::string base =
      mix_path.has_stem() ? tonvel_base::replace_invalid_utf8(mix_path.stem().string()) : std::string("render");
  const std::string extension =
      mix_path.has_extension() ? mix_path.extension().string().substr(1) : std::string(format);
  std::vector<std::filesystem::path> paths;
  paths.reserve(strip_names.size());
  std::unordered_set<std::string> used;
  // Per label, the first number not yet tried. Names only ever get taken, so
  // every number below it is still taken and the search resumes there: each
  // label's numbers are walked once in all, not once per equal name.
  std::unordered_map<std::string, std::uint64_t> next_number;
  for (const std::string& name : strip_names) {
    const std::string label = stem_label(name);
    std::string unique = label;
    if (used.contains(unique)) {
      std::uint64_t& n = next_number.try_emplace(label, 2).first->second;
      do {
        unique = fmt::format("{}-{}", label, n++);
      } while (used.contains(unique));
    }
    used.insert(unique);
    paths.push_back(mix_path.parent_path() / fmt::format("{} - {}.{}", base, unique, extension));
  }
  return paths;
}

}  // namespace tonvel_driver
