#pragma once
// Tonvel source text from instrument drafts: the instrument definition, the
// probe composition that plays test notes on it, and the small formatting
// rules (names, numbers, values with units) shared by everything in the
// instrument lab that writes source text. Pure functions.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "tonvel_ui/core/instrument_lab/instrument_draft.hpp"
#include "tonvel_ui/core/lab_registry.hpp"

namespace tonvel_ui::core {

class InstrumentSource {
 public:
  InstrumentSource() = delete;

  // One note of a probe composition.
  struct TestNote {
    std::int64_t midi = 60;
    // Seconds from the start of the composition.
    double start = 0;
    // Sounding length in seconds.
    double length = 1;
    // 0…1.
    double velocity = 0.8;
  };

  // The graph of a new patch draft, and of a patch draft without graph text.
  static constexpr std::string_view kDefaultPatchGraph =
      "node osc = saw(freq: note.freq)\n"
      "node amp = adsr(attack: 5ms, decay: 200ms, sustain: 0.6, release: 300ms)\n"
      "node tone = lowpass(in: osc, cutoff: 1200Hz, q: 1.2)\n"
      "out tone * amp";
  // The graph text a patch draft compiles: its own, or the default graph
  // when it has none.
  static std::string_view graph_text(const InstrumentDraft& draft) {
    return draft.graph ? std::string_view(*draft.graph) : kDefaultPatchGraph;
  }

  // The title of the probe composition and the name of its one track, which
  // the live audition addresses as track 0.
  static constexpr std::string_view kProbeTitle = "Instrument Lab";
  static constexpr std::string_view kProbeTrack = "lab";

  // A name the language takes as an instrument identifier: ASCII letters,
  // digits and "_" kept; "Lab" before a name that is empty or starts with a
  // non-letter; the first letter upper-cased; then "Inst" before a name that
  // reads as a note (C, Eb, Bbb, A4). "my lute!" → "Mylute", "c" → "InstC",
  // "42" → "Lab42", "" → "Lab".
  static std::string sanitized_name(std::string_view name);

  // Whether a parameter name can be written in source: parts split at "."
  // each non-empty, starting with a letter or "_" and going on with letters,
  // numbers and "_" (of any script). "envelope.attack" is; ".x", "a..b"
  // and "2nd" are not.
  static bool is_writable(std::string_view name);

  // 440 → "440", 0.25 → "0.25", 1.2345678 → "1.234568", -0.0000001 → "0";
  // "0" for a value that is not finite.
  static std::string number(double value);

  // A value in its unit as source writes it: 0.005 seconds → "5ms", 1.5
  // seconds → "1.5s", 1200 hertz → "1200Hz", decibel "dB", semitones "st",
  // degrees "deg", a count rounded half away from zero ("0" when not
  // finite), any other unit the plain number.
  static std::string literal(double value, std::string_view unit);

  // The instrument definition of a draft on its engine: model, the preset
  // when the engine has it, every writable parameter the draft sets (values
  // clamped into the parameter's range, a choice only when offered), and for
  // the patch model the graph. Ends with a line feed.
  static std::string definition(const InstrumentDraft& draft, const LabEngine& engine);

  // The definition followed by the probe composition at 60 bpm in 4/4 whose
  // one track plays `notes` (sorted by start, stably) with the limiter off.
  static std::string composition(const InstrumentDraft& draft, const LabEngine& engine,
                                 std::span<const TestNote> notes);
};

}  // namespace tonvel_ui::core
