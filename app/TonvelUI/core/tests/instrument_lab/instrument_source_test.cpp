/*
 * Tests how InstrumentSource turns a lab draft into source text. It cleans names into identifiers
 * and decides which parameter names can be written. It formats numbers and unit literals, and
 * writes an instrument definition checked against the engine's parameters, presets and ranges. It
 * also writes patch graph lines, builds fresh drafts, and wraps a definition and test notes into
 * the composition used for auditioning. The expected strings are compared byte for byte, so
 * spacing and line order are part of each contract.
 */
#include "tonvel_ui/core/instrument_lab/instrument_source.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "lab_fixtures.hpp"

namespace tonvel_ui::core {
namespace {

namespace labfx = lab_fixtures;

// Non-finite inputs used to check that number formatting and notes never emit NaN or infinity.
constexpr double kSourceNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kSourceInf = std::numeric_limits<double>::infinity();

TEST(InstrumentSourceNames, SanitizedNames) {
  // Characters that cannot form a name are dropped and the first letter is upper-cased. A result
  // that does not start with a letter gets "Lab" in front, and one that reads as a note name gets
  // "Inst". "EB", "H" and "Cb5x" are not note names, and "Étude" loses its É and becomes "Tude".
  const std::pair<const char*, const char*> cases[] = {
      {"my lute!", "Mylute"},
      {"42", "Lab42"},
      {"Eb4", "InstEb4"},
      {"Bbb", "InstBbb"},
      {"C", "InstC"},
      // The note test runs after the first letter is upper-cased.
      {"c", "InstC"},
      {"b", "InstB"},
      {"eb", "InstEb"},
      {"EB", "EB"},
      {"H", "H"},
      {"Cb5x", "Cb5x"},
      {"", "Lab"},
      {"_x", "Lab_x"},
      {"\u00C9tude", "Tude"},
      {"G-1", "InstG1"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(InstrumentSource::sanitized_name(in), out) << in;
}

TEST(InstrumentSourceNames, WritableParameterNames) {
  // Names are dot-separated parts, each starting with a letter (accented ones included) or an
  // underscore. Empty parts, a hyphen, or a part starting with a digit such as "body.2" make the
  // name unwritable.
  const std::pair<const char*, bool> cases[] = {
      {"cutoff", true},   {"envelope.attack", true},
      {"_private", true}, {"\u00E9clat.d\u00E9but", true},
      {"a2.b_3", true},   {"envelope..attack", false},
      {".x", false},      {"x.", false},
      {"2nd", false},     {"", false},
      {"a-b", false},     {"body.2", false},
  };
  for (const auto& [name, writable] : cases) EXPECT_EQ(InstrumentSource::is_writable(name), writable) << name;
}

TEST(InstrumentSourceNumbers, Number) {
  // At most six decimals, with trailing zeros trimmed. Anything that rounds to zero, including
  // -0.0000001, and any value that is not finite is written "0", and large values are written out
  // in full with no exponent.
  const std::pair<double, const char*> cases[] = {
      {440, "440"}, {0.25, "0.25"},    {1.2345678, "1.234568"}, {-0.0000001, "0"},
      {-0.0, "0"},  {-3, "-3"},        {1e12, "1000000000000"}, {2.5e12 + 0.5, "2500000000000.5"},
      {0.1, "0.1"}, {kSourceNaN, "0"}, {kSourceInf, "0"},       {-kSourceInf, "0"},
      {1e-7, "0"},  {-1.5, "-1.5"},
  };
  for (const auto& [v, text] : cases) EXPECT_EQ(InstrumentSource::number(v), text) << v;
}

TEST(InstrumentSourceNumbers, Literal) {
  struct Case {
    double value;
    const char* unit;
    const char* text;
  };
  // Seconds under one are written in milliseconds (0.005 becomes 5ms, -0.5 becomes -500ms). Counts
  // round half away from zero (2.5 becomes 3, -2.5 becomes -3), and scalar and ratio values carry
  // no suffix.
  const Case cases[] = {
      {0.005, "seconds", "5ms"}, {1.5, "seconds", "1.5s"}, {1, "seconds", "1s"},    {-0.5, "seconds", "-500ms"},
      {1200, "hertz", "1200Hz"}, {-6, "decibel", "-6dB"},  {7, "semitones", "7st"}, {90, "degrees", "90deg"},
      {2.6, "count", "3"},       {2.5, "count", "3"},      {-2.5, "count", "-3"},   {kSourceNaN, "count", "0"},
      {0.6, "scalar", "0.6"},    {0.6, "ratio", "0.6"},
  };
  for (const Case& c : cases) EXPECT_EQ(InstrumentSource::literal(c.value, c.unit), c.text) << c.value << c.unit;
}

// An engine with one parameter of every kind the definition writes.
LabEngine every_unit_engine() {
  // "ratios" has min equal to max, so it has no real range to clamp to, and "2nd" has a name that
  // cannot be written. The presets are Warm and Bright.
  return labfx::engine("lute",
                    {
                        labfx::param("attack", "seconds", 0.001, 2),
                        labfx::param("cutoff", "hertz", 20, 20000),
                        labfx::param("gain", "decibel", -60, 12),
                        labfx::param("detune", "semitones", -12, 12),
                        labfx::param("angle", "degrees", -90, 90),
                        labfx::param("voices", "count", 1, 8),
                        labfx::param("mix", "scalar", 0, 1),
                        labfx::choice_param("body", {"guitar", "lute"}, "guitar"),
                        labfx::param("partials", "hertz_list", 20, 2000),
                        labfx::param("ratios", "scalar_list", 0, 0),
                        labfx::param("2nd", "scalar", 0, 1),
                        labfx::param("envelope.release", "seconds", 0, 10),
                    },
                    {"Warm", "Bright"});
}

TEST(InstrumentSourceDefinition, EveryUnitWrittenInRegistryOrder) {
  InstrumentDraft draft;
  draft.name = "my lute";
  draft.model = "lute";
  draft.preset = "Warm";
  draft.values = {{"attack", 0.005}, {"cutoff", 1200}, {"gain", -6}, {"detune", 0.5},           {"angle", 45},
                  {"voices", 2.6},   {"mix", 0.25},    {"2nd", 0.5}, {"envelope.release", 1.5}, {"unknown", 3}};
  draft.choices = {{"body", "lute"}};
  draft.lists = {{"partials", {440, 880.5}}, {"ratios", {1, 2.76}}};
  // Lines follow the engine's parameter order, not the draft's. "2nd" and "unknown" are left out,
  // 2.6 voices rounds to 3, and the preset line comes right after the model.
  EXPECT_EQ(InstrumentSource::definition(draft, every_unit_engine()),
            "instrument Mylute {\n"
            "    model lute\n"
            "    preset Warm\n"
            "    attack 5ms\n"
            "    cutoff 1200Hz\n"
            "    gain -6dB\n"
            "    detune 0.5st\n"
            "    angle 45deg\n"
            "    voices 3\n"
            "    mix 0.25\n"
            "    body lute\n"
            "    partials [440Hz, 880.5Hz]\n"
            "    ratios [1, 2.76]\n"
            "    envelope.release 1.5s\n"
            "}\n");
}

TEST(InstrumentSourceDefinition, ClampsAndLeavesOutWhatTheEngineCannotTake) {
  InstrumentDraft draft;
  draft.name = "Lute";
  draft.model = "lute";
  // A preset the engine lacks and a choice it does not offer are not written.
  draft.preset = "Missing";
  draft.choices = {{"body", "banjo"}};
  // cutoff 99999 is clamped to its maximum of 20000, and gain -100 to its minimum of -60.
  draft.values = {{"cutoff", 99999}, {"gain", -100}};
  // Items are clamped only where the range is a real one (min below max).
  draft.lists = {{"partials", {5, 3000}}, {"ratios", {-1, 50}}};
  // Each list item is clamped: 5 becomes 20 and 3000 becomes 2000, while ratios keep -1 and 50.
  EXPECT_EQ(InstrumentSource::definition(draft, every_unit_engine()),
            "instrument Lute {\n"
            "    model lute\n"
            "    cutoff 20000Hz\n"
            "    gain -60dB\n"
            "    partials [20Hz, 2000Hz]\n"
            "    ratios [-1, 50]\n"
            "}\n");
}

TEST(InstrumentSourceDefinition, EmptyListIsNotWritten) {
  // Fields in order are name, model, preset, values, choices, lists and graph.
  InstrumentDraft draft{"Lute", "lute", std::nullopt, {}, {}, {{"partials", {}}}, std::nullopt};
  EXPECT_EQ(InstrumentSource::definition(draft, every_unit_engine()), "instrument Lute {\n    model lute\n}\n");
}

TEST(InstrumentSourceDefinition, PatchGraphLines) {
  const LabEngine patch = labfx::engine("patch", {});
  InstrumentDraft draft = fresh_draft(1, "patch");
  // With the graph reset, the default patch graph is still written for the patch model.
  draft.graph.reset();
  EXPECT_EQ(InstrumentSource::definition(draft, patch),
            "instrument LabInstrumentB {\n"
            "    model patch\n"
            "    graph {\n"
            "        node osc = saw(freq: note.freq)\n"
            "        node amp = adsr(attack: 5ms, decay: 200ms, sustain: 0.6, release: 300ms)\n"
            "        node tone = lowpass(in: osc, cutoff: 1200Hz, q: 1.2)\n"
            "        out tone * amp\n"
            "    }\n"
            "}\n");
  // Lines are trimmed of spaces, tabs and other spaces; blank ones dropped.
  draft.graph = "\n  node a = saw()\t\n \t \n\u00A0out a\n\n";
  EXPECT_EQ(InstrumentSource::definition(draft, patch),
            "instrument LabInstrumentB {\n"
            "    model patch\n"
            "    graph {\n"
            "        node a = saw()\n"
            "        out a\n"
            "    }\n"
            "}\n");
}

TEST(InstrumentSourceDefinition, FreshDrafts) {
  // Index 0 gives the plain name and index 1 the B name, and only the patch model gets a starting
  // graph.
  EXPECT_EQ(fresh_draft(0, "plucked_string"),
            (InstrumentDraft{"LabInstrument", "plucked_string", std::nullopt, {}, {}, {}, std::nullopt}));
  const InstrumentDraft patch = fresh_draft(1, "patch");
  EXPECT_EQ(patch.name, "LabInstrumentB");
  EXPECT_EQ(patch.graph, std::string(InstrumentSource::kDefaultPatchGraph));
}

TEST(InstrumentSourceComposition, TheRefreshProbeByteForByte) {
  const LabEngine engine = labfx::engine("plucked_string", {labfx::param("brightness", "scalar", 0, 1)});
  InstrumentDraft draft = fresh_draft(0, "plucked_string");
  draft.values = {{"brightness", 0.7}};
  // A note at MIDI 60 that starts at 0 s, lasts 1 s and has velocity 0.8.
  const InstrumentSource::TestNote note{60, 0, 1.0, 0.8};
  // At 60 bpm in 4/4 a whole note is 4 s, so n/4000 counts milliseconds: 1 s becomes 1000/4000,
  // and MIDI 60 is C4.
  EXPECT_EQ(InstrumentSource::composition(draft, engine, {&note, 1}),
            "instrument LabInstrument {\n"
            "    model plucked_string\n"
            "    brightness 0.7\n"
            "}\n"
            "\n"
            "composition \"Instrument Lab\" {\n"
            "    tempo 60bpm\n"
            "    signature 4/4\n"
            "\n"
            "    instrument lab: LabInstrument {\n"
            "        at 0/4000 { play C4 duration 1000/4000 velocity 0.8 }\n"
            "    }\n"
            "\n"
            "    master {\n"
            "        peak_limit off\n"
            "    }\n"
            "}\n");
}

TEST(InstrumentSourceComposition, NoNotesAndEdgeNotes) {
  const LabEngine engine = labfx::engine("e", {});
  // The name "c" is sanitized to InstC.
  const InstrumentDraft draft{"c", "e", std::nullopt, {}, {}, {}, std::nullopt};
  // With no notes, the track is written with nothing inside it.
  const std::string empty = InstrumentSource::composition(draft, engine, {});
  EXPECT_NE(empty.find("    instrument lab: InstC {\n    }\n"), std::string::npos) << empty;

  // Sorted by start, equal starts keeping their order; MIDI clamped before
  // naming; velocity at least 0.01; length at least 1 ms; a start or length
  // that is not finite written as 0 and 1.
  const InstrumentSource::TestNote notes[] = {
      {130, 0.5, 0.0004, 0},
      {0, 0.25, 2, 1.5},
      {-4, 0.25, 0.5, 0.5},
      {61, kSourceNaN, kSourceInf, kSourceNaN},
      {127, 0.0015, 0.001, 0.333333333},
  };
  // 130 clamps to 127 (G9) and -4 to 0 (C-1), and a 0.4 ms length rises to 1/4000. A start of 1.5
  // ms rounds to 2/4000, velocity 1.5 is capped at 1, and the NaN-start note sorts first at 0.
  const std::string text = InstrumentSource::composition(draft, engine, notes);
  EXPECT_NE(text.find("    instrument lab: InstC {\n"
                      "        at 0/4000 { play C#4 duration 1/4000 velocity 0.01 }\n"
                      "        at 2/4000 { play G9 duration 1/4000 velocity 0.333333 }\n"
                      "        at 250/4000 { play C-1 duration 2000/4000 velocity 1 }\n"
                      "        at 250/4000 { play C-1 duration 500/4000 velocity 0.5 }\n"
                      "        at 500/4000 { play G9 duration 1/4000 velocity 0.01 }\n"
                      "    }\n"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace tonvel_ui::core
