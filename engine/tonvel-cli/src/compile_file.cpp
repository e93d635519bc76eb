#include "tonvel_cli/compile_file.hpp"

#include <fmt/format.h>

#include <map>
#include <system_error>

#include "text.hpp"
#include "tonvel_base/json_read.hpp"
#include "tonvel_cli/flags.hpp"
#include "tonvel_cli/output.hpp"
#include "tonvel_cli/read_source.hpp"
#include "tonvel_ir/overrides/overrides_json.hpp"
#include "tonvel_pkg/path_within.hpp"

namespace tonvel_cli {
namespace {

namespace fs = std::filesystem;
using tonvel_base::JsonDocument;
using tonvel_base::JsonKind;
using tonvel_base::JsonValue;

constexpr std::string_view kProjectExtension = ".tonvelproject";

// The member `key` of an object value, if any.
std::optional<JsonValue> member(JsonValue object, std::string_view key) {
  if (object.kind() != JsonKind::Object) return std::nullopt;
  for (JsonValue child : object.children()) {
    if (child.key() == key) return child;
  }
  return std::nullopt;
}

// The last component, also when the path ends in "/" (a folder completed by
// the shell).
fs::path last_component(const fs::path& path) {
  fs::path name = path.filename();
  if (name.empty() && path.has_parent_path() && path.parent_path() != path) return path.parent_path().filename();
  return name;
}

bool is_project_folder(const fs::path& path) {
  std::error_code ec;
  return last_component(path).extension() == kProjectExtension && fs::is_directory(path, ec);
}

// "main" of project.json; the default when the document is not JSON or the
// key is missing or not a text.
std::string manifest_main(std::string_view manifest) {
  auto doc = JsonDocument::parse(manifest);
  if (!doc) return std::string(kDefaultMain);
  std::optional<JsonValue> main = member(doc->root(), "main");
  if (!main || main->kind() != JsonKind::String) return std::string(kDefaultMain);
  return std::string(main->text());
}

bool leaves_project(std::string_view main) {
  if (main.starts_with('/')) return true;
  std::size_t start = 0;
  while (true) {
    std::size_t slash = main.find('/', start);
    if (main.substr(start, slash - start) == "..") return true;
    if (slash == std::string_view::npos) return false;
    start = slash + 1;
  }
}

struct Located {
  fs::path file;
  std::optional<fs::path> project_root;
};

[[nodiscard]] std::expected<Located, Failure> locate(std::string_view written) {
  const fs::path path(written);
  std::error_code ec;
  if (is_project_folder(path)) {
    const fs::path manifest_path = path / "project.json";
    auto manifest = read_source(manifest_path.string());
    if (!manifest) return std::unexpected(std::move(manifest.error()));
    std::string main = manifest_main(*manifest);
    if (leaves_project(main)) {
      return std::unexpected(Io{fmt::format("{}: the manifest's main path leaves the project", written)});
    }
    Located located{path / main, std::nullopt};
    fs::path root = fs::canonical(path, ec);
    if (!ec) located.project_root = std::move(root);
    return located;
  }
  Located located{path, std::nullopt};
  fs::path canonical = fs::canonical(path, ec);
  if (ec) return located;
  for (fs::path at = canonical;; at = at.parent_path()) {
    if (at.extension() == kProjectExtension && fs::is_directory(at, ec)) {
      located.project_root = at;
      break;
    }
    if (!at.has_relative_path()) break;
  }
  return located;
}

// The entry's name inside its project, or the path as written when it cannot
// be placed under the root.
std::string project_name(const fs::path& file, const fs::path& root) {
  std::error_code ec;
  fs::path canonical = fs::canonical(file, ec);
  if (ec || !tonvel_pkg::path_within(canonical, root)) return lossy_utf8(file.string());
  return lossy_utf8(canonical.lexically_relative(root).generic_string());
}

// Applies the project's studio.json edits to the compiled program (a copy
// of it: see edit_program); missing, unreadable or non-JSON files and a
// document without "overrides" are skipped silently.
void apply_studio_edits(const fs::path& root, tonvel_driver::Compiled& compiled) {
  auto bytes = read_source((root / "studio.json").string());
  if (!bytes) return;
  auto doc = JsonDocument::parse(*bytes);
  if (!doc) return;
  std::optional<JsonValue> value = member(doc->root(), "overrides");
  if (!value) return;
  auto overrides = tonvel_ir::overrides::read_overrides(*value);
  if (!overrides) {
    write_warning(fmt::format("studio.json could not be read and was ignored: {}", overrides.error()));
    return;
  }
  std::vector<tonvel_ir::overrides::OverrideConflict> conflicts;
  tonvel_driver::edit_program(compiled,
                              [&](tonvel_ir::music::Program& program) { conflicts = overrides->apply(program); });
  for (const tonvel_ir::overrides::OverrideConflict& conflict : conflicts) {
    write_warning(fmt::format("studio edit skipped: {}", conflict.reason));
  }
}

}  // namespace

std::expected<Unit, Failure> compile_file(std::string_view path, const std::optional<std::string>& composition) {
  auto located = locate(path);
  if (!located) return std::unexpected(std::move(located.error()));
  auto text = read_source(located->file.string());
  if (!text) return std::unexpected(std::move(text.error()));

  Unit unit;
  if (located->project_root) {
    unit.root = located->project_root;
    unit.in_project = true;
    unit.name = project_name(located->file, *unit.root);
  } else {
    fs::path folder = located->file.parent_path();
    unit.root = folder.empty() ? fs::path(".") : folder;
    fs::path file_name = located->file.filename();
    unit.name = lossy_utf8((file_name.empty() ? located->file : file_name).string());
  }

  const std::map<std::string, std::string> no_overlays;
  // Imports of src/main.tonvel are looked up under src/; a name that is an
  // absolute path (the fallback) has no module folder.
  std::string module_folder =
      unit.name.starts_with('/') ? std::string() : tonvel_driver::ModuleSource::base_folder(unit.name);
  tonvel_driver::ModuleSource modules(std::move(module_folder), no_overlays, unit.root);
  tonvel_driver::Session session;
  unit.compiled = tonvel_driver::compile(session, unit.name, *text, modules, composition);

  if (unit.in_project && !NO_STUDIO.load(std::memory_order_relaxed) && unit.compiled.program() != nullptr) {
    apply_studio_edits(*unit.root, unit.compiled);
  }
  return unit;
}

}  // namespace tonvel_cli
