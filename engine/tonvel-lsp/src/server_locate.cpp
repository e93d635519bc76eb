// Where a document sits in its project: the root its imports are found
// under and its module path, and the unsaved texts of the other open
// documents of that project.

#include "tonvel_base/utf8.hpp"
#include "tonvel_lsp/server.hpp"
#include "tonvel_lsp/uri.hpp"

namespace tonvel_lsp {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kProjectExtension = ".tonvelproject";
constexpr std::string_view kDefaultModule = "main.tonvel";

// `path` relative to `root` with "/" separators, compared component by
// component (/work/ab is not under /work/a); nothing when it is not under.
std::optional<std::string> relative_under(const fs::path& path, const fs::path& root) {
  auto p = path.begin();
  for (const fs::path& component : root) {
    if (component.empty()) continue;  // a trailing separator
    if (p == path.end() || *p != component) return std::nullopt;
    ++p;
  }
  std::string relative;
  for (; p != path.end(); ++p) {
    if (p->empty()) continue;
    if (!relative.empty()) relative += '/';
    relative += p->string();
  }
  return tonvel_base::replace_invalid_utf8(relative);
}

std::optional<fs::path> project_folder(const fs::path& path) {
  for (fs::path at = path;; at = at.parent_path()) {
    // extension() gives none for ".tonvelproject" and "..", as wanted.
    if (at.extension() == kProjectExtension) return at;
    if (!at.has_relative_path()) return std::nullopt;
    if (at.parent_path() == at) return std::nullopt;
  }
}

std::string last_component(const fs::path& path) {
  std::string last;
  for (const fs::path& component : path.relative_path()) {
    if (!component.empty()) last = component.string();
  }
  if (last.empty() || last == "..") return std::string(kDefaultModule);
  return tonvel_base::replace_invalid_utf8(last);
}

}  // namespace

Located Server::locate(std::string_view uri) const {
  const std::optional<std::string> text = uri_to_path(uri);
  if (!text) return Located{std::nullopt, std::string(kDefaultModule)};
  const fs::path path(*text);

  std::optional<fs::path> root = project_folder(path);
  if (!root && root_ && relative_under(path, *root_)) root = root_;
  // The file-system root itself (and the empty path) has no parent.
  if (!root && path.has_relative_path()) root = path.parent_path();

  if (root) {
    if (std::optional<std::string> relative = relative_under(path, *root)) return Located{root, std::move(*relative)};
  }
  return Located{root, last_component(path)};
}

std::map<std::string, std::string> Server::overlays(const std::optional<fs::path>& root) const {
  std::map<std::string, std::string> out;
  if (!root) return out;
  for (const auto& [uri, document] : documents_) {
    const std::optional<std::string> path = uri_to_path(uri);
    if (!path) continue;
    if (std::optional<std::string> relative = relative_under(fs::path(*path), *root)) {
      out.insert_or_assign(std::move(*relative), document.text);
    }
  }
  return out;
}

}  // namespace tonvel_lsp
