#include "tonvel_interop/midi/import.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <set>

#include "midi/voices.hpp"
#include "tonvel_base/fault.hpp"
#include "tonvel_ir/time/rational.hpp"
#include "tonvel_parser/expr_text.hpp"

namespace tonvel_interop::midi {
namespace {

using tonvel_ir::time::Rational;

constexpr std::string_view kDefaultTitle = "Imported MIDI";
// The tempo and metre of a file whose first events come later than tick 0.
constexpr double kDefaultBpm = 120.0;
constexpr double kMicrosPerMinute = 60'000'000.0;
// The language's ranges of what a file may carry beyond them: a tempo in
// bpm (a MIDI tempo reaches 60,000,000 bpm) and a metre's numerator (up to
// 255 in a file). The importer clamps into them with a warning, so that
// every import compiles.
constexpr double kMinBpm = 1.0;
constexpr double kMaxBpm = 1000.0;
constexpr unsigned kMinNumerator = 1;
constexpr unsigned kMaxNumerator = 64;

// ticks / (division × 4) whole notes, always "n/d"; "1/4" when the fraction
// cannot be formed.
std::string fraction(std::uint64_t ticks, std::uint16_t division) {
  if (ticks > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return "1/4";
  const std::optional<Rational> r =
      Rational::make(static_cast<std::int64_t>(ticks), std::int64_t{division} * 4);
  if (!r) return "1/4";
  return fmt::format("{}/{}", r->num, r->den);
}

// C4 is key 60; sharps only for C# and F#.
std::string note_name(std::uint8_t key) {
  static constexpr std::string_view kNames[12] = {"C",  "C#", "D",  "Eb", "E",  "F",
                                                  "F#", "G",  "Ab", "A",  "Bb", "B"};
  return fmt::format("{}{}", kNames[key % 12], key / 12 - 1);
}

// The title as a string literal, in the formatter's spelling. Line feeds
// and the other control characters are escaped too: a raw line feed would
// end the literal and leave the source uncompilable, and a title is text
// from outside, which must not carry terminal commands (or a NUL) into a
// source that is printed or opened in an editor. The title's value is kept.
std::string quoted_title(const MidiFile& file) {
  const std::string_view title =
      file.title && !file.title->empty() ? std::string_view(*file.title) : kDefaultTitle;
  return tonvel_parser::format::string_text(title);
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// The identifiers given so far, and per base the next number to try: the
// numbers below it are all taken, so a file of thousands of tracks of one
// name does not try them all again for each track.
struct UsedIds {
  std::set<std::string> ids;
  std::map<std::string, std::size_t, std::less<>> next_number;
};

// "t_" and the track name in lower case with every other character as "_",
// runs of "_" made one and none at either end; "track<number>" when that
// leaves nothing that starts with a letter; "_2", "_3"… when already taken.
// Mapping each byte of a non-ASCII character to "_" gives the same result,
// since the run collapses.
std::string instrument_id(const std::string& name, std::size_t number, UsedIds& used) {
  std::string base;
  for (const char c : name) {
    const char mapped = is_ascii_letter(c) ? static_cast<char>(c | 0x20)
                        : is_ascii_digit(c) ? c
                                            : '_';
    if (mapped == '_' && (base.empty() || base.back() == '_')) continue;
    base += mapped;
  }
  while (!base.empty() && base.back() == '_') base.pop_back();
  if (base.empty() || !is_ascii_letter(base.front())) base = fmt::format("track{}", number);
  std::string id = "t_" + base;
  if (used.ids.contains(id)) {
    std::size_t& n = used.next_number.try_emplace(base, 2).first->second;
    do {
      id = fmt::format("t_{}_{}", base, n++);
    } while (used.ids.contains(id));
  }
  used.ids.insert(id);
  return id;
}

struct SourceWriter {
  const MidiFile& file;
  std::vector<std::string>& warnings;
  std::string out;

  // The bpm text of a MIDI tempo, clamped into the language's range with a
  // warning naming where it stood.
  std::string bpm_text(std::uint32_t micros_per_quarter, std::uint64_t tick) {
    const double bpm = kMicrosPerMinute / micros_per_quarter;
    if (bpm >= kMinBpm && bpm <= kMaxBpm) return trim_float(bpm);
    const std::string clamped = trim_float(bpm < kMinBpm ? kMinBpm : kMaxBpm);
    warnings.push_back(fmt::format("tempo {} bpm at tick {} is outside [1, 1000] bpm; written as {}bpm",
                                   trim_float(bpm), tick, clamped));
    return clamped;
  }

  // The opening metre, its numerator clamped like the tempo.
  std::string signature_text(const MidiSignature& sig) {
    const unsigned numerator = tonvel_base::clamp<unsigned>(sig.numerator, kMinNumerator, kMaxNumerator);
    if (numerator != sig.numerator) {
      warnings.push_back(fmt::format("signature {}/{} has a numerator outside 1-64; written as {}/{}",
                                     sig.numerator, sig.denominator, numerator, sig.denominator));
    }
    return fmt::format("{}/{}", numerator, sig.denominator);
  }

  template <typename... Args>
  void line(fmt::format_string<Args...> f, Args&&... args) {
    fmt::format_to(std::back_inserter(out), f, std::forward<Args>(args)...);
    out += '\n';
  }

  void group(std::string_view indent, const std::vector<MidiNote>& notes, const Group& g) {
    const MidiNote& head = notes[g.first];
    const std::string length = fraction(head.duration, file.division);
    const std::string velocity = trim_float(std::round(head.velocity / 127.0 * 1000.0) / 1000.0);
    if (g.count == 1) {
      line("{}play {} duration {} velocity {}", indent, note_name(head.key), length, velocity);
      return;
    }
    std::string names;
    for (std::size_t i = g.first; i < g.first + g.count; ++i) {
      if (i > g.first) names += ", ";
      names += note_name(notes[i].key);
    }
    line("{}chord [{}] duration {} velocity {}", indent, names, length, velocity);
  }

  void voice(std::string_view indent, const std::vector<MidiNote>& notes,
             const std::vector<Group>& groups) {
    std::uint64_t cursor = 0;
    for (const Group& g : groups) {
      const MidiNote& head = notes[g.first];
      if (head.start > cursor) line("{}rest {}", indent, fraction(head.start - cursor, file.division));
      group(indent, notes, g);
      cursor = head.start + head.duration;
    }
  }

  // The tempo changes after tick 0, carried by the first instrument written.
  void tempo_changes() {
    for (const MidiTempo& t : file.tempos) {
      if (t.tick == 0) continue;
      line("        at {} {{ tempo {}bpm }}", fraction(t.tick, file.division),
           bpm_text(t.micros_per_quarter, t.tick));
    }
  }

  void track(const MidiTrack& t, std::size_t number, UsedIds& used, std::string_view instrument) {
    const bool first = used.ids.empty();
    line("");
    line("    instrument {}: {} {{", instrument_id(t.name, number, used), instrument);
    if (first) tempo_changes();
    const std::vector<std::vector<Group>> voices = assign_voices(t.notes, group_notes(t.notes));
    if (voices.size() == 1) {
      voice("        ", t.notes, voices.front());
    } else {
      for (const std::vector<Group>& v : voices) {
        line("        voice {{");
        voice("            ", t.notes, v);
        line("        }}");
      }
    }
    line("    }}");
  }
};

}  // namespace

std::string trim_float(double value) {
  // Enough for any double in fixed notation with three decimals.
  char buf[std::numeric_limits<double>::max_exponent10 + 32];
  const std::to_chars_result res =
      std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 3);
  std::string text(buf, res.ptr);
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  if (text.empty()) return "0";
  return text;
}

std::string midi_to_tonvel(const MidiFile& file, std::string_view instrument) {
  std::vector<std::string> warnings;
  return midi_to_tonvel(file, instrument, warnings);
}

std::string midi_to_tonvel(const MidiFile& file, std::string_view instrument, std::vector<std::string>& warnings) {
  SourceWriter w{file, warnings, {}};
  w.line("import std.music");
  w.line("import std.instruments");
  w.line("");
  w.line("composition {} {{", quoted_title(file));
  const bool tempo_at_zero = !file.tempos.empty() && file.tempos.front().tick == 0;
  w.line("    tempo {}bpm", tempo_at_zero ? w.bpm_text(file.tempos.front().micros_per_quarter, 0)
                                         : trim_float(kDefaultBpm));
  if (!file.signatures.empty() && file.signatures.front().tick == 0) {
    w.line("    signature {}", w.signature_text(file.signatures.front()));
  } else {
    w.line("    signature 4/4");
  }
  UsedIds used;
  for (std::size_t i = 0; i < file.tracks.size(); ++i) {
    if (file.tracks[i].notes.empty()) continue;
    w.track(file.tracks[i], i + 1, used, instrument);
  }
  w.line("}}");
  return std::move(w.out);
}

}  // namespace tonvel_interop::midi
