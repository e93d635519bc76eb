#pragma once
// The example pieces that ship with the application: their catalogue (or,
// without a usable one, the header comments of the sources), the menu order
// and grouping by category, and the copy of an example that the user opens,
// so that the shipped file is never changed.
//
// The application's resource folder is "share/zuph-tonvel" beside the
// program's "bin" folder, both in the build tree and in an installed tree;
// the examples lie in its "Examples" folder.

#include <array>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "tonvel_project/project_error.hpp"

namespace tonvel_ui::core {

struct BundledExample {
  std::string file;  // file name inside the examples folder; the id
  std::string title;
  std::string category;
  std::string description;
  std::vector<std::string> teaches;
  double duration_sec = 0.0;
  long long tracks = 0;
  long long notes = 0;

  const std::string& id() const { return file; }
  friend bool operator==(const BundledExample&, const BundledExample&) = default;
};

void to_json(nlohmann::json& out, const BundledExample& example);

struct ExampleGroup {
  std::string category;
  std::vector<BundledExample> examples;
  friend bool operator==(const ExampleGroup&, const ExampleGroup&) = default;
};

struct BundledExamples {
  // The known categories in menu order; any other comes after them.
  static constexpr std::array<std::string_view, 9> category_order = {
      "Getting started", "Rhythm", "Harmony", "Algorithmic", "Instruments",
      "Effects and mixing", "Pieces", "Studies", "Language"};

  // The resource folder for a program whose file lies in `program_folder`
  // (its "bin" folder), or none when there is no such folder.
  static std::optional<std::filesystem::path> resources_for(const std::filesystem::path& program_folder);
  // The resource folder of this running program.
  static std::optional<std::filesystem::path> resources();
  // The examples folder for a program whose file lies in `program_folder`
  // (its "bin" folder), or none when there is no such folder.
  static std::optional<std::filesystem::path> directory_for(const std::filesystem::path& program_folder);
  // The examples folder of this running program.
  static std::optional<std::filesystem::path> directory();
  // "Opened Examples" in the application's support folder; not created.
  static std::filesystem::path copies_directory();

  // The shipped examples, loaded once per process on first use; empty
  // without an examples folder.
  static const std::vector<BundledExample>& all();

  // The examples in `folder`, in menu order. Never fails: a missing or
  // broken catalogue falls back to the sources' header comments, and every
  // other problem leaves fewer examples.
  static std::vector<BundledExample> load(const std::filesystem::path& folder);
  // A record from a source's header comments ("// title: …", "// category:
  // …", "// Description: …", "// teaches: a, b").
  static BundledExample from_header(std::string_view file, std::string_view text);

  static std::vector<BundledExample> sorted(std::vector<BundledExample> examples);
  static std::vector<ExampleGroup> grouped(std::vector<BundledExample> examples);

  // Not empty, no slash or backslash, no leading full stop, ends in ".tonvel".
  static bool is_plain_file_name(std::string_view name);

  // Copies `name` from `source` into `destination` and gives the copy's
  // path. An identical copy already there is reused; a different one is
  // never replaced (the copy becomes "Name 2.tonvel", "Name 3.tonvel", …).
  // The modules of the source's "lib" folder are copied into the
  // destination's "lib" where no file of that name exists yet.
  [[nodiscard]] static std::expected<std::filesystem::path, tonvel_project::FileSystemError> copy(
      std::string_view name, const std::filesystem::path& source, const std::filesystem::path& destination);
};

}  // namespace tonvel_ui::core
