#pragma once
// The files a render writes for its stems, beside the mix: "{base} -
// {label}.{extension}", where the base is the mix file's stem and the label
// the strip's name made safe for a file name. Labels that come out equal get
// "-2", "-3"… in strip order, so that no stem file replaces another of the
// same render. The render adapter names its files with this, and callers
// that look for a stem by its strip's name ask the library for the same
// names instead of spelling the rule again.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tonvel_driver {

// One path per strip name, in the given order, in the folder of `mix_path`
// (relative when it has none). The extension is that of `mix_path`, or
// `format` when it has none; the base is "render" when it has no stem.
std::vector<std::filesystem::path> stem_paths(const std::filesystem::path& mix_path, std::string_view format,
                                              std::span<const std::string> strip_names);

}  // namespace tonvel_driver
