#pragma once
// Where the wave lab's one signal source takes its samples from: the live
// engine tapped at the master, a track strip or a bus strip, or offline
// audio (the preview render, one of its stems, an imported file). Besides
// the value: its caption, the short text the workspace stores it under, the
// reading of that text back against what exists now, and the engine strip
// a live source taps.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "tonvel_bridge/engine_records.hpp"
#include "tonvel_bridge/timeline.hpp"

namespace tonvel_ui::core {

enum class LabSourceKind { master, track, bus, preview, stem, file };

struct LabSource {
  LabSourceKind kind = LabSourceKind::master;
  // The timeline id of a track or bus; 0 otherwise.
  std::int64_t id = 0;
  // The stem's name; empty otherwise.
  std::string stem_name;

  static LabSource master() { return {}; }
  static LabSource track(std::int64_t id) { return {LabSourceKind::track, id, {}}; }
  static LabSource bus(std::int64_t id) { return {LabSourceKind::bus, id, {}}; }
  static LabSource preview() { return {LabSourceKind::preview, 0, {}}; }
  static LabSource stem(std::string name) { return {LabSourceKind::stem, 0, std::move(name)}; }
  static LabSource file() { return {LabSourceKind::file, 0, {}}; }

  // The live engine (master, track, bus) rather than offline audio.
  bool is_engine() const;

  bool operator==(const LabSource&) const = default;
};

// "master", "track:7", "bus:-2", "stem:a:b" (the name unchanged), "preview",
// "file". The text names no file: an import is never restored.
std::string source_raw(const LabSource& source);

// What exists when a stored text is read back.
struct SourceChoices {
  // The latest compile's timeline; none before the first.
  const tonvel_bridge::Timeline* timeline = nullptr;
  // Whether the current preview has a stem of that name.
  std::function<bool(const std::string&)> has_stem;
  // Whether an imported file is held.
  bool file_held = false;
};

// The source a stored text names, falling back to what exists: a track or
// bus id that is no integer or not in the timeline gives master, a missing
// stem gives preview, "file" without a held file gives master, and any
// other text (other spellings and cases included) master.
LabSource wanted_source(std::string_view text, const SourceChoices& choices);

// The source to set when the stored text is applied to a signal now on
// `current`: none when it is already that source, and none while the
// stored text is exactly "file" (an import is never switched to, nor away
// from, by the stored text).
std::optional<LabSource> source_to_apply(std::string_view text, const LabSource& current, const SourceChoices& choices);

// "Engine: master (live)", "Engine: track Lead (live)" (the id when the
// timeline names no such track), "Rendered master", "Rendered stem: drums",
// "File: take.wav" or "Imported file" without a file. `file_path` is the
// held file's path, when one is held.
std::string source_title(const LabSource& source, const tonvel_bridge::Timeline* timeline,
                         const std::optional<std::string>& file_path);

// The engine strip a live source taps: none for offline sources, and none
// for a track or bus id that is no unsigned 32-bit strip number (such an id
// is never sent to the engine).
std::optional<tonvel_bridge::StripID> tap_strip(const LabSource& source);

}  // namespace tonvel_ui::core
