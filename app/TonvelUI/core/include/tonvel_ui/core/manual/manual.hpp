#pragma once
// The built-in manual: a folder of Markdown chapters described by the JSON
// file "manifest.json" in it. `Manual` is its loaded form, an immutable
// value safe to copy to a background task: the usable chapters in display
// order, their sidebar sections, and the chapter a link inside a chapter
// leads to.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tonvel_ui::core {

// One entry of the manifest; every member is required, with its exact type.
struct ManualChapter {
  std::string id;
  std::string title;
  std::string file;      // relative to the manual folder, "/" between folders
  std::string section;   // the sidebar group
  std::string language;  // as written; nothing here reads it
  std::int64_t order = 0;

  bool operator==(const ManualChapter&) const = default;
};

struct ManualManifest {
  std::vector<ManualChapter> chapters;
  bool operator==(const ManualManifest&) const = default;

  // The manifest's JSON text: an object whose member "chapters" is an array
  // of chapter objects. A missing member, a null or a value of another type
  // (an "order" of 2.5) fails the whole manifest; other members are ignored.
  // The error is a sentence that names what is wrong.
  [[nodiscard]] static std::expected<ManualManifest, std::string> decode(std::string_view json);
  std::string encode() const;
};

struct ManualGroup {
  std::string name;
  std::vector<ManualChapter> chapters;
  bool operator==(const ManualGroup&) const = default;
};

// Why a chapter's text cannot be shown.
enum class ChapterTextError {
  unreadable,  // the file cannot be read (gone, no permission, not a file)
  too_large,   // more than Manual::kMaxChapterBytes bytes
  not_utf8,    // bytes that are not UTF-8 text
};

struct ManualLinkTarget {
  ManualChapter chapter;
  std::optional<std::string> anchor;  // as written, neither decoded nor checked
  bool operator==(const ManualLinkTarget&) const = default;
};

class Manual {
 public:
  // The file name of the manifest inside the manual folder, and the name of
  // the manual folder among the application's resources.
  static constexpr std::string_view kManifestName = "manifest.json";
  static constexpr std::string_view kResourceName = "manual";
  // The largest chapter read. Chapters are prose of some tens of kilobytes
  // (the bundled manual's largest is under 40 KiB); a chapter is read and
  // laid out on the main thread when it is opened, and a file many times
  // the size of any chapter is not one.
  static constexpr std::size_t kMaxChapterBytes = 1u << 20;

  // Loads the manual in `root`: the manifest's chapters sorted by order
  // (stable), keeping those whose file is relative, has no ".." component
  // and exists. The error is a sentence that says why the manifest could
  // not be read or decoded.
  [[nodiscard]] static std::expected<Manual, std::string> load(const std::filesystem::path& root);

  // The manual in the folder `root`: none when there is no such folder (a
  // build without the manual), else load(root), whose error is kept: a
  // manual that is there but broken is not a missing one.
  [[nodiscard]] static std::expected<std::optional<Manual>, std::string> open(const std::filesystem::path& root);

  // The manual among the application's resources: open() on the folder
  // "manual" in `resources`.
  [[nodiscard]] static std::expected<std::optional<Manual>, std::string> bundled(
      const std::filesystem::path& resources);

  const std::filesystem::path& root() const { return root_; }
  const std::vector<ManualChapter>& chapters() const { return chapters_; }

  // The chapter's Markdown, or why it cannot be shown.
  [[nodiscard]] std::expected<std::string, ChapterTextError> text(const ManualChapter& chapter) const;

  // The first chapter with this id.
  std::optional<ManualChapter> chapter(std::string_view id) const;

  // The chapters grouped by section name, groups in the order of their
  // first chapter, chapters in display order inside each group.
  std::vector<ManualGroup> sections() const;

  // The chapter and anchor a link written in chapter `from` leads to; none
  // for web and mail addresses, and for paths that climb out of the manual
  // or name no chapter. Nothing is percent-decoded.
  std::optional<ManualLinkTarget> resolve(std::string_view link, const ManualChapter& from) const;

 private:
  Manual(std::filesystem::path root, std::vector<ManualChapter> chapters)
      : root_(std::move(root)), chapters_(std::move(chapters)) {}

  std::filesystem::path root_;
  std::vector<ManualChapter> chapters_;
};

}  // namespace tonvel_ui::core
