#pragma once
// A project held by a window: the package bundle with its source and
// instrument texts shared and immutable. Copying it copies the file maps'
// pointers, never the texts, so the copy a window hands its content box
// after every keystroke costs the same whatever the size of the project.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "tonvel_project/bundle.hpp"

namespace tonvel_ui::models {

using SharedText = std::shared_ptr<const std::string>;
using SharedTexts = std::map<std::string, SharedText>;

inline SharedText share_text(std::string text) { return std::make_shared<const std::string>(std::move(text)); }

struct SharedBundle {
  tonvel_project::ProjectManifest manifest;
  tonvel_project::StudioState studio;
  SharedTexts sources;
  SharedTexts instruments;
  std::optional<std::int64_t> migrated_from_format;
  std::set<std::string> keys_as_read;

  SharedBundle() = default;
  // Takes the texts of a bundle read or made by the package model; its read
  // warnings are not carried (the document keeps them).
  explicit SharedBundle(tonvel_project::TonvelProjectBundle bundle);

  // The package bundle for a save (the texts copied once, here).
  tonvel_project::TonvelProjectBundle bundle() const;

  // The text at a path, or none.
  const std::string* source(const std::string& path) const;
  // The main source's text, empty when it is missing.
  std::string main_source() const;
};

// What a save takes from a window: its project, and whether it came from a
// project package (or a new window) rather than a single source file.
struct DocumentContent {
  SharedBundle bundle;
  bool is_project = true;
};

}  // namespace tonvel_ui::models
