/*
 * Reads a package into a TonvelProjectBundle, either from a FileNode snapshot (read) or straight
 * from its folder on disk (read_from). Both decode the manifest first through start_bundle, which
 * also refuses a main path outside src/. They then gather *.tonvel files under src/ and
 * *.tonvelinstrument files under instruments/, fail when the main source was not among them, apply
 * studio.json if present, and warn about manifest assets that are missing. Finally they record the
 * keys read, so a later save deletes only files that were read. Problems with individual files
 * become read_warnings; only a non-folder package, the manifest and the main source fail the read.
 */
#include <sys/stat.h>

#include <system_error>

#include "package_paths.hpp"
#include "tonvel_base/read_file.hpp"
#include "tonvel_base/utf8.hpp"
#include "tonvel_project/bundle.hpp"

namespace tonvel_project {

namespace fs = std::filesystem;
using namespace package_paths;

namespace {

// Files directly in src/ are met at depth 0; a 16th nested folder is left out.
constexpr int kMaxWalkDepth = 15;

// The limit is shown in whole MiB: 4'194'304 / 1'048'576 gives "larger than 4 MiB.".
std::string larger_than_warning(const std::string& path) {
  return "Skipped " + path + ": larger than " + std::to_string(TonvelProjectBundle::kMaxSourceBytes / 1'048'576) +
         " MiB.";
}
std::string not_utf8_warning(const std::string& path) { return "Skipped " + path + ": not valid UTF-8."; }
std::string outside_warning(const std::string& path) { return "Skipped " + path + ": it points outside the project."; }

// A found file may sit under any of the three package folders, but it needs at least one component
// below that folder.
bool is_found_file_path_safe(std::string_view path) {
  return TonvelProjectBundle::is_safe_relative_path(path, {kSourcesFolder, kInstrumentsFolder, kAssetsFolder});
}

// Stores a candidate's text, or warns why it cannot be used.
void take_text(std::map<std::string, std::string>& into, std::vector<std::string>& warnings, const std::string& path,
               std::string bytes) {
  // Size is tested before validity, so an oversized file is never scanned; a path already stored
  // is overwritten.
  if (bytes.size() > TonvelProjectBundle::kMaxSourceBytes) {
    warnings.push_back(larger_than_warning(path));
  } else if (!is_valid_utf8(bytes)) {
    warnings.push_back(not_utf8_warning(path));
  } else {
    into[path] = std::move(bytes);
  }
}

// The sorted, depth-first walk of one folder of a package snapshot.
void walk(const FileNode& folder, const std::string& prefix, std::string_view ext,
          std::map<std::string, std::string>& into, std::vector<std::string>& warnings, int depth) {
  // Also returns when the node is not a folder, so an src that is a plain file contributes
  // nothing.
  if (depth > kMaxWalkDepth || !folder.is_folder()) return;
  for (const auto& [name, child] : folder.children()) {  // sorted by name
    // A hidden folder is skipped before recursion, so nothing beneath it is read.
    if (is_hidden(name)) continue;
    const std::string path = prefix + "/" + name;
    switch (child->kind()) {
      case FileNode::Kind::SymbolicLink:
        // Only links bearing the wanted extension are warned about; other links, including links
        // to folders, are passed over without a word and never entered.
        if (extension_of(name) == ext) warnings.push_back(outside_warning(path));
        break;
      case FileNode::Kind::Folder:
        walk(*child, path, ext, into, warnings, depth + 1);
        break;
      case FileNode::Kind::RegularFile: {
        // An unsafe path is dropped silently here, whereas load warns about it.
        if (extension_of(name) != ext || !is_found_file_path_safe(path)) break;
        // A size known from the snapshot spares reading a huge file.
        if (auto size = child->size(); size && *size > TonvelProjectBundle::kMaxSourceBytes) {
          warnings.push_back(larger_than_warning(path));
          break;
        }
        auto bytes = child->contents();
        // A file whose contents cannot be read, for example one that vanished after the snapshot,
        // is skipped without a warning.
        if (bytes) take_text(into, warnings, path, std::move(*bytes));
        break;
      }
      case FileNode::Kind::Other:
        break;
    }
  }
}

// The deep gathering of one folder of a package on disk, in the order the
// file system lists it. Links are never followed; a path that is unsafe or
// leads out of the package is warned and skipped.
void load(const fs::path& package, std::string_view folder_name, std::string_view ext,
          std::map<std::string, std::string>& into, std::vector<std::string>& warnings) {
  const fs::path folder = package / folder_name;
  std::error_code ec;
  // Without follow_directory_symlink a linked folder is listed but never entered; when src/ is
  // missing ec is set and the loop body never runs.
  fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec);
  // The first iteration error ends the walk, so the remaining entries are left unread.
  for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
    const fs::path relative = it->path().lexically_relative(folder);
    const std::string rel = relative.generic_string();
    // An entry whose name is not valid UTF-8 is skipped without a warning.
    if (!is_valid_utf8(rel)) continue;
    bool hidden = false;
    // Any hidden component counts, so "a/.b/c.tonvel" is treated as hidden.
    for (const auto& part : relative) hidden = hidden || is_hidden(part.string());
    if (hidden) {
      // Stops the iterator from descending into a hidden folder; ec is cleared so a failed
      // is_directory or is_symlink query does not end the loop.
      if (it->is_directory(ec) && !it->is_symlink(ec)) it.disable_recursion_pending();
      ec.clear();
      continue;
    }
    // A folder whose name ends in the extension gets past this test but is dropped by the lstat
    // check below.
    if (extension_of(it->path().filename().string()) != ext) continue;
    const std::string package_path = std::string(folder_name) + "/" + rel;
    // is_inside resolves links, so a link leading out of the package is warned about here; a link
    // that stays inside passes, but lstat then sees a non-regular file and skips it silently.
    if (!is_found_file_path_safe(package_path) || !TonvelProjectBundle::is_inside(it->path(), package)) {
      warnings.push_back(outside_warning(package_path));
      continue;
    }
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (static_cast<std::uint64_t>(st.st_size) > TonvelProjectBundle::kMaxSourceBytes) {
      warnings.push_back(larger_than_warning(package_path));
      continue;
    }
    // Bounded again while reading: a file that grew since lstat is still
    // held to the limit.
    auto bytes = tonvel_base::read_whole_file(it->path(), TonvelProjectBundle::kMaxSourceBytes,
                                              tonvel_base::Links::Refuse);
    // Only TooLarge gets the size warning; every other read failure is reported as not valid
    // UTF-8.
    if (!bytes) {
      warnings.push_back(bytes.error().step == tonvel_base::ReadStep::TooLarge ? larger_than_warning(package_path)
                                                                                : not_utf8_warning(package_path));
      continue;
    }
    take_text(into, warnings, package_path, std::move(*bytes));
  }
}

// Steps shared by both readers once the manifest bytes are in hand.
std::expected<TonvelProjectBundle, ProjectError> start_bundle(std::string_view manifest_bytes) {
  // Decode failures such as ManifestUnreadable or NewerFormat are passed on unchanged.
  auto decoded = ManifestMigration::decode(manifest_bytes);
  if (!decoded) return std::unexpected(decoded.error());
  // The main path must lie below src/: "src/main.tonvel" passes, while "main.tonvel" or
  // "instruments/a.tonvel" fail with UnsafePath.
  if (!TonvelProjectBundle::is_safe_relative_path(decoded->manifest.main, {kSourcesFolder})) {
    return std::unexpected(ProjectError::unsafe_path(decoded->manifest.main));
  }
  TonvelProjectBundle bundle;
  bundle.manifest = std::move(decoded->manifest);
  bundle.migrated_from_format = decoded->migrated_from;
  return bundle;
}

// A studio.json that does not decode leaves the default studio state and adds reset_warning;
// per-edit warnings are appended after those from the file walk.
void read_studio(TonvelProjectBundle& bundle, std::string_view bytes, std::string reset_warning) {
  auto studio = decode_studio_state(bytes);
  if (!studio) {
    bundle.read_warnings.push_back(std::move(reset_warning));
    return;
  }
  bundle.studio = std::move(studio->state);
  for (auto& w : studio->warnings) bundle.read_warnings.push_back(std::move(w));
}

// Runs after the walks, so a file skipped with a warning is not a key and a later save never
// deletes it.
void remember_keys(TonvelProjectBundle& bundle) {
  for (const auto& [key, text] : bundle.sources) bundle.keys_as_read.insert(key);
  for (const auto& [key, text] : bundle.instruments) bundle.keys_as_read.insert(key);
}

const FileNode* child_named(const FileNode& folder, std::string_view name) {
  auto it = folder.children().find(std::string(name));
  return it == folder.children().end() ? nullptr : it->second.get();
}

}  // namespace

// Decodes code point by code point and stops at the first invalid sequence; an empty text is
// valid.
bool package_paths::is_valid_utf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const auto d = tonvel_base::decode_utf8(text, pos);
    if (!d.valid) return false;
    pos += d.length;
  }
  return true;
}

// Cheap tests come first, then a scan of every code point, then the split into components.
bool TonvelProjectBundle::is_safe_relative_path(std::string_view path, std::initializer_list<std::string_view> roots) {
  if (path.empty() || path.front() == '/' || path.front() == '~') return false;
  if (path.find('\\') != std::string_view::npos) return false;
  if (path.size() > 512) return false;
  for (std::size_t pos = 0; pos < path.size();) {
    const auto d = tonvel_base::decode_utf8(path, pos);
    // Refuses control characters below 0x20 and DEL, as well as any invalid UTF-8 anywhere in the
    // path.
    if (!d.valid || d.cp < 0x20 || d.cp == 0x7F) return false;
    pos += d.length;
  }
  std::vector<std::string_view> components;
  for (std::size_t start = 0;;) {
    const auto slash = path.find('/', start);
    // Empty pieces are kept on purpose, so "src//a" gives ["src", "", "a"] and "src/" gives
    // ["src", ""], and both fail below.
    components.push_back(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  // A bare root such as "src" has one component and is refused.
  if (components.size() < 2) return false;
  for (auto c : components) {
    if (c.empty() || c == "." || c == "..") return false;
  }
  // The first component must equal a root exactly; an empty roots list refuses every path.
  for (auto root : roots) {
    if (components.front() == root) return true;
  }
  return false;
}

bool TonvelProjectBundle::is_inside(const fs::path& file, const fs::path& root) {
  std::error_code ec;
  // weakly_canonical resolves links along the part of the path that exists, so a link leading out
  // of root is caught; any error counts as outside.
  const std::string f = fs::weakly_canonical(file, ec).string();
  if (ec) return false;
  std::string r = fs::weakly_canonical(root, ec).string();
  if (ec) return false;
  if (f == r) return true;
  // The trailing slash stops "/p/pkg2/x" from matching root "/p/pkg"; root itself counts as
  // inside.
  if (r.empty() || r.back() != '/') r.push_back('/');
  return f.starts_with(r);
}

TonvelProjectBundle::TonvelProjectBundle(std::string name, std::string main_source, std::string written_by) {
  const Instant now = std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
  manifest = ProjectManifest::make(std::move(name), Uuid::random(), now, std::move(written_by));
  // make sets manifest.main, so the text lands under "src/main.tonvel".
  sources[manifest.main] = std::move(main_source);
}

std::string TonvelProjectBundle::main_source() const {
  auto it = sources.find(manifest.main);
  // Returns a copy, so changing the result leaves the bundle unchanged.
  return it == sources.end() ? std::string{} : it->second;
}

void TonvelProjectBundle::set_main_source(std::string text) { sources[manifest.main] = std::move(text); }

std::expected<TonvelProjectBundle, ProjectError> TonvelProjectBundle::read(const FileNode::Ptr& wrapper) {
  if (!wrapper || !wrapper->is_folder()) {
    // A null node, or one without a preferred name, is reported as "document".
    const std::string name = wrapper && !wrapper->preferred_name().empty() ? wrapper->preferred_name() : "document";
    return std::unexpected(ProjectError::not_a_bundle(name));
  }
  const FileNode* manifest_node = child_named(*wrapper, kManifestName);
  if (!manifest_node) return std::unexpected(ProjectError::manifest_missing());
  auto manifest_bytes = manifest_node->contents();
  // A manifest that cannot be read is reported as missing, the same as an absent one.
  if (!manifest_bytes) return std::unexpected(ProjectError::manifest_missing());

  auto started = start_bundle(*manifest_bytes);
  if (!started) return started;
  TonvelProjectBundle bundle = std::move(*started);

  // child_named finds a node of any kind; walk ignores one that is not a folder.
  if (const FileNode* src = child_named(*wrapper, kSourcesFolder)) {
    walk(*src, std::string(kSourcesFolder), kSourceExtension, bundle.sources, bundle.read_warnings, 0);
  }
  if (const FileNode* instruments = child_named(*wrapper, kInstrumentsFolder)) {
    walk(*instruments, std::string(kInstrumentsFolder), kInstrumentExtension, bundle.instruments,
         bundle.read_warnings, 0);
  }
  // Checked after the walk, so a main source that was skipped with a warning (too large, not
  // UTF-8) also fails the read.
  if (!bundle.sources.contains(bundle.manifest.main)) {
    return std::unexpected(ProjectError::main_source_missing(bundle.manifest.main));
  }
  if (const FileNode* studio = child_named(*wrapper, kStudioName)) {
    // studio.json contents that cannot be read are ignored silently, and the default studio state
    // stays.
    if (auto bytes = studio->contents()) {
      read_studio(bundle, *bytes, "studio.json could not be read; the studio state was reset.");
    }
  }
  const FileNode* assets = child_named(*wrapper, kAssetsFolder);
  for (const auto& asset : bundle.manifest.assets) {
    // Only the presence of the name is checked, not its kind; when assets/ is absent or not a
    // folder, every listed asset gets a warning.
    if (!assets || !assets->is_folder() || !child_named(*assets, asset.file)) {
      bundle.read_warnings.push_back("Asset " + asset.original_name + " is missing (assets/" + asset.file + ").");
    }
  }
  remember_keys(bundle);
  return bundle;
}

std::expected<TonvelProjectBundle, ProjectError> TonvelProjectBundle::read_from(const fs::path& folder) {
  std::error_code ec;
  // is_directory follows links, so a link to a folder is read as the package.
  if (!fs::is_directory(folder, ec)) {
    return std::unexpected(ProjectError::not_a_bundle(folder.filename().string()));
  }
  // Neither the manifest nor the studio state is read through a link: the
  // reader never reads anything outside the package.
  auto manifest_bytes = read_regular_file(folder / kManifestName);
  // Any read failure, including a link or an oversized file, is reported as a missing manifest.
  if (!manifest_bytes) return std::unexpected(ProjectError::manifest_missing());

  auto started = start_bundle(*manifest_bytes);
  if (!started) return started;
  TonvelProjectBundle bundle = std::move(*started);

  load(folder, kSourcesFolder, kSourceExtension, bundle.sources, bundle.read_warnings);
  load(folder, kInstrumentsFolder, kInstrumentExtension, bundle.instruments, bundle.read_warnings);
  if (!bundle.sources.contains(bundle.manifest.main)) {
    return std::unexpected(ProjectError::main_source_missing(bundle.manifest.main));
  }
  // An absent or unreadable studio.json leaves the default state without a warning; only a file
  // that fails to decode warns.
  if (auto bytes = read_regular_file(folder / kStudioName)) {
    read_studio(bundle, *bytes,
                "studio.json could not be read; the studio state was reset (the file is kept until the next save).");
  }
  for (const auto& asset : bundle.manifest.assets) {
    const std::string relative = std::string(kAssetsFolder) + "/" + asset.file;
    const fs::path location = folder / relative;
    // An asset name from the manifest such as "../x" gives "assets/../x", which the path rule
    // refuses.
    if (!is_safe_relative_path(relative, {kAssetsFolder}) || !is_inside(location, folder)) {
      bundle.read_warnings.push_back("Asset " + asset.original_name + " points outside the project and is ignored.");
      continue;
    }
    struct stat st {};
    // lstat does not follow links, so a link at the asset's name counts as present.
    if (::lstat(location.c_str(), &st) != 0) {
      bundle.read_warnings.push_back("Asset " + asset.original_name + " is missing (" + relative + ").");
    }
  }
  remember_keys(bundle);
  return bundle;
}

}  // namespace tonvel_project
