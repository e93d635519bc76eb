#pragma once
// Package versions (MAJOR.MINOR.PATCH with an optional pre-release tag) and
// the five requirement forms a dependency may state. Pure values: parsing
// answers the first problem as a text the callers embed in their messages.

#include <compare>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace tonvel_pkg {

struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  // The pre-release tag without its "-"; never empty when present.
  std::optional<std::string> pre;

  // No trimming; the messages quote the whole input.
  [[nodiscard]] static std::expected<Version, std::string> parse(std::string_view text);

  // "1.2.3" or "1.0.0-rc.1"; parses back to the same version.
  std::string text() const;

  // Field-wise equality, the tag compared byte for byte: stricter than the
  // order, where "01" and "1" are the same numeric identifier.
  friend bool operator==(const Version&, const Version&) = default;
};

// The total order of versions: numbers, then a version without a tag above
// one with a tag, then the tags identifier by identifier.
std::strong_ordering compare(const Version& a, const Version& b);

class Requirement {
 public:
  enum class Form : std::uint8_t { Any, Exact, Caret, Tilde, AtLeast };

  Requirement() = default;
  Requirement(Form form, Version version) : form_(form), version_(std::move(version)) {}

  [[nodiscard]] static std::expected<Requirement, std::string> parse(std::string_view text);

  bool matches(const Version& v) const;
  // "*", "1.2.3" (an exact requirement is written without "="), "^1.2.3",
  // "~1.2.3" or ">=1.2.3".
  std::string text() const;

  Form form() const { return form_; }
  // Meaningless for Any.
  const Version& version() const { return version_; }

  friend bool operator==(const Requirement& a, const Requirement& b) {
    return a.form_ == b.form_ && (a.form_ == Form::Any || a.version_ == b.version_);
  }

 private:
  Form form_ = Form::Any;
  Version version_;
};

}  // namespace tonvel_pkg
