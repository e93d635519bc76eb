/*
 * Parses and compares semantic versions and version requirements. Version::parse reads
 * MAJOR.MINOR.PATCH with an optional pre-release tag after the first '-'. compare orders versions
 * by their numbers, puts a pre-release below its release, and compares tags identifier by
 * identifier. Requirement::parse accepts '*', an exact version with an optional '=', or one of
 * '^', '~' and '>=' followed by a version; matches tests a version against that form, and text
 * prints a requirement back.
 */
#include "tonvel_pkg/semver.hpp"

#include <charconv>
#include <vector>

#include <fmt/format.h>

#include "tonvel_base/utf8.hpp"

namespace tonvel_pkg {
namespace {

using tonvel_base::decode_utf8;
using tonvel_base::is_unicode_white_space;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Always returns at least one part: empty text gives one empty part, and 'a..b' gives 'a', '' and
// 'b'.
std::vector<std::string_view> split(std::string_view text, char sep) {
  std::vector<std::string_view> parts;
  std::size_t from = 0;
  for (;;) {
    std::size_t at = text.find(sep, from);
    parts.push_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) return parts;
    from = at + 1;
  }
}

// A run of ASCII digits as a 64-bit value; nothing when it is empty, holds
// anything else or does not fit.
std::optional<std::uint64_t> digits_value(std::string_view s) {
  if (s.empty()) return std::nullopt;
  for (char c : s) {
    if (!is_digit(c)) return std::nullopt;
  }
  std::uint64_t v = 0;
  // from_chars fails on a value above the uint64 maximum, which becomes nothing.
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// Drops leading and trailing Unicode white space; bytes that are not valid UTF-8 are kept as
// content. Empty or all-white-space text gives an empty view.
std::string_view trim_white_space(std::string_view text) {
  std::size_t first = text.size();
  std::size_t last = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    tonvel_base::Decoded d = decode_utf8(text, pos);
    if (!(d.valid && is_unicode_white_space(d.cp))) {
      if (first == text.size()) first = pos;
      last = pos + d.length;
    }
    pos += d.length;
  }
  if (first == text.size()) return text.substr(0, 0);
  return text.substr(first, last - first);
}

// Numeric identifiers compare by value and sort below alphanumeric ones, which compare bytewise:
// '2' < '11' < 'alpha' < 'beta'.
std::strong_ordering compare_identifiers(std::string_view a, std::string_view b) {
  std::optional<std::uint64_t> na = digits_value(a);
  std::optional<std::uint64_t> nb = digits_value(b);
  if (na && nb) return *na <=> *nb;
  if (na) return std::strong_ordering::less;
  if (nb) return std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

}  // namespace

std::expected<Version, std::string> Version::parse(std::string_view text) {
  std::size_t dash = text.find('-');
  // With no dash, substr takes the whole text as the core.
  std::string_view core = text.substr(0, dash);
  std::vector<std::string_view> parts = split(core, '.');
  if (parts.size() != 3) {
    return std::unexpected(fmt::format("'{}' is not a version (expected MAJOR.MINOR.PATCH)", text));
  }
  Version v;
  if (dash != std::string_view::npos) {
    std::string_view tag = text.substr(dash + 1);
    bool ok = !tag.empty();
    // The tag may use letters, digits, '.' and '-'; '1.0.0-rc.1' and '1.0.0-rc-1' both give a tag.
    for (char c : tag) ok = ok && (is_letter(c) || is_digit(c) || c == '.' || c == '-');
    if (!ok) return std::unexpected(fmt::format("'{}' has an invalid pre-release tag", text));
    v.pre = std::string(tag);
  }
  std::uint64_t* fields[3] = {&v.major, &v.minor, &v.patch};
  for (std::size_t i = 0; i < 3; ++i) {
    std::string_view part = parts[i];
    bool all_digits = !part.empty();
    for (char c : part) all_digits = all_digits && is_digit(c);
    // Leading zeros are refused: '1.02.0' fails, while '1.0.0' passes.
    if (!all_digits || (part.size() > 1 && part[0] == '0')) {
      return std::unexpected(fmt::format("'{}' is not a version (bad number '{}')", text, part));
    }
    std::optional<std::uint64_t> value = digits_value(part);
    // Reached only for digit runs that overflow 64 bits.
    if (!value) return std::unexpected(fmt::format("'{}' is not a version (number too large)", text));
    *fields[i] = *value;
  }
  return v;
}

std::string Version::text() const {
  std::string out = fmt::format("{}.{}.{}", major, minor, patch);
  if (pre) out += "-" + *pre;
  return out;
}

std::strong_ordering compare(const Version& a, const Version& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  // Unless both sides have tags, the one with a pre-release is lower: 1.0.0-rc.1 < 1.0.0.
  if (!a.pre || !b.pre) {
    if (!a.pre && !b.pre) return std::strong_ordering::equal;
    return a.pre ? std::strong_ordering::less : std::strong_ordering::greater;
  }
  std::vector<std::string_view> ia = split(*a.pre, '.');
  std::vector<std::string_view> ib = split(*b.pre, '.');
  for (std::size_t i = 0; i < ia.size() && i < ib.size(); ++i) {
    if (auto c = compare_identifiers(ia[i], ib[i]); c != 0) return c;
  }
  // When all shared identifiers are equal, the longer tag is higher: alpha < alpha.1.
  return ia.size() <=> ib.size();
}

std::expected<Requirement, std::string> Requirement::parse(std::string_view text) {
  std::string_view t = trim_white_space(text);
  // Only a bare '*' left after trimming means any version.
  if (t == "*") return Requirement();
  Form form = Form::Exact;
  std::string_view rest = t;
  if (t.starts_with(">=")) {
    form = Form::AtLeast;
    // Only '>=' allows white space between the operator and the version; '^ 1.2.0' fails in
    // Version::parse.
    rest = trim_white_space(t.substr(2));
  } else if (t.starts_with("^")) {
    form = Form::Caret;
    rest = t.substr(1);
  } else if (t.starts_with("~")) {
    form = Form::Tilde;
    rest = t.substr(1);
  } else if (t.starts_with("=")) {
    // A leading '=' is the same as no operator: '=1.2.0' and '1.2.0' both need exactly 1.2.0.
    rest = t.substr(1);
  }
  std::expected<Version, std::string> v = Version::parse(rest);
  if (!v) return std::unexpected(std::move(v.error()));
  return Requirement(form, std::move(*v));
}

bool Requirement::matches(const Version& v) const {
  // The any form rejects every pre-release.
  if (form_ == Form::Any) return !v.pre;
  const Version& r = version_;
  // A pre-release version matches only when the requirement has a pre-release on the same
  // MAJOR.MINOR.PATCH: '>=1.0.0-beta.1' accepts 1.0.0-beta.2 but not 1.1.0-alpha.
  if (v.pre && !(r.pre && r.major == v.major && r.minor == v.minor && r.patch == v.patch)) {
    return false;
  }
  bool at_least = compare(v, r) >= 0;
  switch (form_) {
    case Form::Exact:
      return r.major == v.major && r.minor == v.minor && r.patch == v.patch && r.pre == v.pre;
    // Caret allows changes to the right of the first non-zero number: ^1.2.3 takes 1.9.0 but not
    // 2.0.0, ^0.2.3 takes 0.2.9 but not 0.3.0, and ^0.0.3 takes only 0.0.3.
    case Form::Caret:
      if (!at_least || v.major != r.major) return false;
      if (r.major > 0) return true;
      if (v.minor != r.minor) return false;
      return r.minor > 0 || v.patch == r.patch;
    case Form::Tilde:
      // Tilde fixes MAJOR.MINOR: ~1.2.3 takes 1.2.9 but not 1.3.0.
      return at_least && v.major == r.major && v.minor == r.minor;
    case Form::AtLeast:
      return at_least;
    case Form::Any:
      break;
  }
  return false;
}

namespace {

// The operator before the version. Appending to the operator's own string
// (rather than `"^" + text`) also keeps g++ 12's -Wrestrict false positive
// on `const char* + std::string&&` out of release builds.
std::string prefixed(std::string_view op, const std::string& version) {
  std::string out(op);
  out += version;
  return out;
}

}  // namespace

// An exact requirement prints without '='.
std::string Requirement::text() const {
  switch (form_) {
    case Form::Any: return "*";
    case Form::Exact: return version_.text();
    case Form::Caret: return prefixed("^", version_.text());
    case Form::Tilde: return prefixed("~", version_.text());
    case Form::AtLeast: return prefixed(">=", version_.text());
  }
  return "*";
}

}  // namespace tonvel_pkg
