/*
 * Translates between a lab's audio source and its text form. source_raw writes a source as text
 * such as "track:3". wanted_source reads text back against the timeline and a stem lookup, falling
 * back to master or preview when the target is missing, and source_to_apply decides whether that
 * result replaces the current source. source_title gives the heading for a source, and tap_strip
 * maps the three engine kinds to the strip a tap reads, leaving preview, stem and file without
 * one.
 */
#include "tonvel_ui/core/wavelab/lab_source.hpp"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <limits>

namespace tonvel_ui::core {

namespace {

// An optional sign and at least one digit, nothing else; none when the
// value does not fit.
std::optional<std::int64_t> stored_integer(std::string_view text) {
  // Examples: "-12" gives -12 and "+7" gives 7, while "", "-", "1.5" and " 3" give none, and a
  // value past the int64 range makes from_chars fail.
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  // Read with the sign so that the most negative value still fits.
  const std::string signed_text = (negative ? "-" : "") + std::string(digits);
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(signed_text.data(), signed_text.data() + signed_text.size(), value);
  if (ec != std::errc{} || end != signed_text.data() + signed_text.size()) return std::nullopt;
  return value;
}

template <typename Strip>
bool has_id(const std::vector<Strip>& strips, std::int64_t id) {
  return std::any_of(strips.begin(), strips.end(), [&](const Strip& s) { return s.id == id; });
}

// Falls back to the decimal id when there is no list or no strip with that id, so a title still
// shows for an id missing from the timeline.
template <typename Strip>
std::string name_of(const std::vector<Strip>* strips, std::int64_t id) {
  if (strips != nullptr) {
    for (const Strip& s : *strips)
      if (s.id == id) return s.name;
  }
  return std::to_string(id);
}

}  // namespace

// Only master, track and bus count as live engine sources; preview, stem and file do not.
bool LabSource::is_engine() const {
  return kind == LabSourceKind::master || kind == LabSourceKind::track || kind == LabSourceKind::bus;
}

// Writes the form wanted_source parses back: a track with id 3 becomes "track:3", and a stem named
// "a:b" becomes "stem:a:b".
std::string source_raw(const LabSource& source) {
  switch (source.kind) {
    case LabSourceKind::master:
      return "master";
    case LabSourceKind::track:
      return "track:" + std::to_string(source.id);
    case LabSourceKind::bus:
      return "bus:" + std::to_string(source.id);
    case LabSourceKind::preview:
      return "preview";
    case LabSourceKind::stem:
      return "stem:" + source.stem_name;
    case LabSourceKind::file:
      return "file";
  }
  // Reached only for a kind value outside the listed enumerators.
  return "master";
}

LabSource wanted_source(std::string_view text, const SourceChoices& choices) {
  // At most two parts: leading colons are skipped, the first part runs to
  // the next colon, and everything after that colon, when not empty, is
  // the second part, colons and all ("stem:a:b" names the stem "a:b").
  const std::size_t begin = std::min(text.find_first_not_of(':'), text.size());
  // Empty text, or text of only colons, picks master.
  if (begin == text.size()) return LabSource::master();
  const std::size_t colon = text.find(':', begin);
  const std::string_view first = text.substr(begin, colon == std::string_view::npos ? colon : colon - begin);
  std::optional<std::string_view> second;
  if (colon != std::string_view::npos && colon + 1 < text.size()) second = text.substr(colon + 1);
  // With no second part the first doubles as the value, so "track" alone tries to read "track" as
  // an id and fails to master.
  const std::string_view last = second.value_or(first);

  if (first == "preview") return LabSource::preview();
  if (first == "track" || first == "bus") {
    const std::optional<std::int64_t> id = stored_integer(last);
    // An unreadable id, or no timeline to check it against, falls back to master; so does an id
    // not found among the tracks or buses below.
    if (!id || choices.timeline == nullptr) return LabSource::master();
    if (first == "track") return has_id(choices.timeline->tracks, *id) ? LabSource::track(*id) : LabSource::master();
    return has_id(choices.timeline->buses, *id) ? LabSource::bus(*id) : LabSource::master();
  }
  if (first == "stem") {
    // A stem needs a name and a lookup that confirms it; otherwise the rendered master (preview)
    // is chosen rather than the engine master.
    const bool exists = second && choices.has_stem && choices.has_stem(std::string(*second));
    return exists ? LabSource::stem(std::string(*second)) : LabSource::preview();
  }
  // A file can only be chosen while one is held.
  if (first == "file") return choices.file_held ? LabSource::file() : LabSource::master();
  return LabSource::master();
}

std::optional<LabSource> source_to_apply(std::string_view text, const LabSource& current,
                                         const SourceChoices& choices) {
  LabSource wanted = wanted_source(text, choices);
  // Nothing to apply when the choice is unchanged, and the exact text "file" never yields a change
  // here, even when a file is held.
  if (wanted == current || text == "file") return std::nullopt;
  return wanted;
}

std::string source_title(const LabSource& source, const tonvel_bridge::Timeline* timeline,
                         const std::optional<std::string>& file_path) {
  switch (source.kind) {
    case LabSourceKind::master:
      return "Engine: master (live)";
    case LabSourceKind::track:
      return "Engine: track " + name_of(timeline ? &timeline->tracks : nullptr, source.id) + " (live)";
    case LabSourceKind::bus:
      return "Engine: bus " + name_of(timeline ? &timeline->buses : nullptr, source.id) + " (live)";
    case LabSourceKind::preview:
      return "Rendered master";
    case LabSourceKind::stem:
      return "Rendered stem: " + source.stem_name;
    case LabSourceKind::file:
      // Only the last path component is shown: "/a/b/take.wav" gives "File: take.wav".
      if (file_path) return "File: " + std::filesystem::path(*file_path).filename().string();
      return "Imported file";
  }
  return {};
}

std::optional<tonvel_bridge::StripID> tap_strip(const LabSource& source) {
  using tonvel_bridge::StripKind;
  const auto strip = [&](StripKind kind) -> std::optional<tonvel_bridge::StripID> {
    // StripID holds a 32-bit index, so a negative id or one above the uint32 range gets no strip
    // rather than wrapping.
    if (source.id < 0 || source.id > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return tonvel_bridge::StripID{kind, static_cast<std::uint32_t>(source.id)};
  };
  switch (source.kind) {
    case LabSourceKind::master:
      return tonvel_bridge::StripID::master();
    case LabSourceKind::track:
      return strip(StripKind::track);
    case LabSourceKind::bus:
      return strip(StripKind::bus);
    default:
      return std::nullopt;
  }
}

}  // namespace tonvel_ui::core
