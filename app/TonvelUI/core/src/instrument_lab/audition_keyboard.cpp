/*
 * Models the on-screen audition keyboard: it maps computer letter keys to semitones, converts a
 * pointer position into a MIDI note, draws the keys as a display list and gives an accessible
 * description. The key layout comes from kWhites, kBlacks, kWhiteKeys, kBlackWidth and
 * kBlackHeight. hit_test and display compute black-key centres with the same formula, so the black
 * key drawn at a point is the one a click there returns. Notes of the upper octave are those of
 * the lower one plus 12.
 */
#include "tonvel_ui/core/instrument_lab/audition_keyboard.hpp"

#include <algorithm>
#include <cmath>

#include "tonvel_base/saturate.hpp"
#include "tonvel_base/utf8.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_ui/core/design_names.hpp"
#include "tonvel_ui/core/text_case.hpp"

namespace tonvel_ui::core {

namespace {

// A letter key of the computer keyboard and the semitone it plays.
struct ComputerKey {
  char32_t letter;
  int semitone;
};
// The home row a s d f g h j k plays the white keys and the row above (w e t y u) plays the black
// ones, from C (0) to the next C (12).
constexpr std::array<ComputerKey, 13> kComputerKeys = {{{U'a', 0},
                                                        {U'w', 1},
                                                        {U's', 2},
                                                        {U'e', 3},
                                                        {U'd', 4},
                                                        {U'f', 5},
                                                        {U't', 6},
                                                        {U'g', 7},
                                                        {U'y', 8},
                                                        {U'h', 9},
                                                        {U'u', 10},
                                                        {U'j', 11},
                                                        {U'k', 12}}};

constexpr double kKeyCorner = 2;
constexpr double kFocusCorner = 3;
constexpr double kFocusWidth = 2;
// Grey levels of the unlit keys and of the C labels (sRGB, opaque).
constexpr td::Rgba kWhiteKeyGrey{240, 240, 240, 1};
constexpr td::Rgba kBlackKeyGrey{31, 31, 31, 1};
constexpr td::Rgba kLabelGrey{89, 89, 89, 1};
// The C labels sit this far above the keys' bottom edge.
constexpr double kLabelLift = 8;

// Linear membership test in the list of sounding notes.
bool is_lit(std::span<const std::int64_t> lit, std::int64_t note) {
  return std::find(lit.begin(), lit.end(), note) != lit.end();
}

// Gives the note of the i-th white key from the left. Indices 7 and up reuse kWhites one octave
// higher, e.g. i = 9 reads kWhites[2] plus 12 above base_note(octave).
std::int64_t white_note(int octave, int i) {
  return AuditionKeyboard::base_note(octave) + (i >= 7 ? 12 : 0) +
         AuditionKeyboard::kWhites[static_cast<std::size_t>(i % 7)];
}

}  // namespace

// Only the first character of the lower-cased text counts, so a longer key text maps by its first
// letter. A character not in the table gives no note.
std::optional<int> AuditionKeyboard::key_semitone(std::string_view key_text) {
  if (key_text.empty()) return std::nullopt;
  const std::string lowered = lower_case(key_text);
  // Checked again after lower-casing, before the first scalar is read at offset 0.
  if (lowered.empty()) return std::nullopt;
  const char32_t first = tonvel_base::decode_utf8(lowered, 0).cp;
  for (const ComputerKey& key : kComputerKeys)
    if (key.letter == first) return key.semitone;
  return std::nullopt;
}

// Black keys are tried first, but only in the top kBlackHeight fraction of the height. Below that,
// or between black keys, the white key under x is returned. A zero, negative or NaN width gives
// the first white key.
std::int64_t AuditionKeyboard::hit_test(double x, double y, double width, double height, int octave) {
  if (!(width > 0)) return white_note(octave, 0);
  const double w = width / kWhiteKeys;
  if (y < kBlackHeight * height) {
    for (int k = 0; k < 2; ++k) {
      for (const BlackKey& black : kBlacks) {
        // A black key is centred on the right edge of its white key. For example, black.white = 0
        // in the upper octave (k = 1) sits at w·8.
        const double centre = w * (black.white + 1 + 7 * k);
        if (std::fabs(x - centre) < kBlackWidth / 2 * w) return base_note(octave) + 12 * k + black.semitone;
      }
    }
  }
  // The index is clamped into the key range, so an x left of 0 or past the width still hits the
  // first or last white key.
  const auto i = std::clamp<std::int64_t>(tonvel_base::saturating_cast<std::int64_t>(x / w), 0, kWhiteKeys - 1);
  return white_note(octave, static_cast<int>(i));
}

// Paints in this order: white keys with a hairline outline, the two C labels, black keys on top,
// and finally a focus ring around the whole area. Any key whose note is in lit is filled with the
// accent colour.
td::DisplayList AuditionKeyboard::display(int octave, std::span<const std::int64_t> lit, bool focused, double width,
                                          double height, td::Appearance appearance) {
  td::DisplayList list;
  const double w = width / kWhiteKeys;
  const td::Rgba accent = td::color(td::ColorToken::accent, appearance);
  for (int i = 0; i < kWhiteKeys; ++i) {
    // Each white key is inset half a point and made one point narrower, which leaves a gap between
    // neighbours.
    const td::Shape key{{w * i + 0.5, 0, w - 1, height}, td::ShapeKind::rounded, kKeyCorner};
    list.push_back(td::FillOp{key, is_lit(lit, white_note(octave, i)) ? accent : kWhiteKeyGrey});
    // On a light page the white keys are about as light as the well behind
    // them; a hairline keeps each one apart.
    list.push_back(td::StrokeOp{key, td::color(td::ColorToken::hairline, appearance), 1});
  }
  // Labels sit on the first white key of each octave and read C<octave> and C<octave+1>.
  for (int i : {0, 7}) {
    list.push_back(td::AnchoredTextOp{{w * i + w / 2, height - kLabelLift},
                                      td::TextAnchor::centre,
                                      "C" + std::to_string(octave + i / 7),
                                      td::fonts::micro,
                                      kLabelGrey});
  }
  for (int k = 0; k < 2; ++k) {
    for (const BlackKey& black : kBlacks) {
      const double centre = w * (black.white + 1 + 7 * k);
      const td::Shape key{{centre - kBlackWidth / 2 * w, 0, kBlackWidth * w, kBlackHeight * height},
                          td::ShapeKind::rounded,
                          kKeyCorner};
      const std::int64_t note = base_note(octave) + 12 * k + black.semitone;
      list.push_back(td::FillOp{key, is_lit(lit, note) ? accent : kBlackKeyGrey});
    }
  }
  // The focus ring uses the accent colour, the same as the lit keys.
  if (focused)
    list.push_back(td::StrokeOp{{{0, 0, width, height}, td::ShapeKind::rounded, kFocusCorner}, accent, kFocusWidth});
  return list;
}

// Screen-reader text naming the octave and the letter keys in kComputerKeys order.
std::string AuditionKeyboard::accessible_value(int octave) {
  return "octave " + std::to_string(octave) + "; keys A W S E D F T G Y H U J K play C to C";
}

}  // namespace tonvel_ui::core
