#pragma once
// Tonvel sources generated for the end-to-end benchmarks: a composition that
// places about a million notes, a ten-minute piece of eight tracks with
// standard instruments and effects, and a project of about a thousand lines
// spread over an entry file and imported modules.

#include <fmt/format.h>

#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "tonvel_semantics/modules.hpp"

namespace tonvel_bench {

// Serves the imported modules of a generated project from memory.
class MapLoader : public tonvel_semantics::modules::SourceLoader {
 public:
  std::map<std::string, std::string, std::less<>> modules;
  std::optional<std::string> load(std::string_view name) override {
    if (auto it = modules.find(name); it != modules.end()) return it->second;
    return std::nullopt;
  }
};

// 16 tracks, each repeating a pattern of four single notes and a
// four-note chord (eight notes) `turns` times: 16 × 8 × turns notes. The
// default of 7812 turns gives 999,936 notes, just under the note limit,
// in well under the step limit.
inline std::string million_note_composition(std::uint32_t turns = 7812) {
  std::string s =
      "pattern figure(root, step) {\n"
      "    play root duration 1/16\n"
      "    play root + step duration 1/16\n"
      "    play root + 7st duration 1/16\n"
      "    rest 1/16\n"
      "    play root + step + 12st velocity 0.7 duration 1/16\n"
      "    play [root, root + 4st, root + 7st, root + 11st] duration 1/4\n"
      "}\n"
      "composition \"Million\" {\n"
      "    tempo 132bpm\n";
  const char* roots[] = {"C3", "D3", "E3", "F3", "G3", "A3", "B3", "C4"};
  for (int t = 0; t < 16; ++t) {
    fmt::format_to(std::back_inserter(s),
                   "    instrument part{}: synth {{\n"
                   "        repeat {} {{\n"
                   "            figure({}, {}st)\n"
                   "        }}\n"
                   "    }}\n",
                   t, turns, roots[t % 8], 1 + t % 5);
  }
  s += "}\n";
  return s;
}

// Lines in a generated module: constants, functions and patterns.
inline std::string project_module(int m, int groups) {
  std::string s;
  for (int g = 0; g < groups; ++g) {
    fmt::format_to(std::back_inserter(s),
                   "// group {1}\n"
                   "const m{0}_base{1} = {2}\n"
                   "fn m{0}_shift{1}(x) {{\n"
                   "    let y = x + m{0}_base{1}\n"
                   "    return y % 12\n"
                   "}}\n"
                   "pattern m{0}_motif{1}(root) {{\n"
                   "    play root + m{0}_shift{1}({1}) * 1st duration 1/8\n"
                   "    play root duration 1/8\n"
                   "}}\n",
                   m, g, g % 12);
  }
  return s;
}

// An entry file importing `modules` generated modules of `groups` groups of
// ten lines each, with one track per module calling every motif of it.
// The defaults make 1,027 lines: 4 modules of 230 and an entry of 107.
struct Project {
  std::string entry;
  MapLoader loader;
  std::uint32_t lines = 0;
};

inline Project thousand_line_project(int modules = 4, int groups = 23) {
  Project project;
  std::string& e = project.entry;
  auto out = std::back_inserter(e);
  for (int m = 0; m < modules; ++m) fmt::format_to(out, "import lib{}\n", m);
  e += "composition \"Project\" {\n";
  e += "    tempo 110bpm\n";
  for (int m = 0; m < modules; ++m) {
    project.loader.modules[fmt::format("lib{}", m)] = project_module(m, groups);
    fmt::format_to(out, "    instrument voice{}: synth {{\n", m);
    for (int g = 0; g < groups; ++g) fmt::format_to(out, "        m{}_motif{}(C4)\n", m, g);
    e += "    }\n";
  }
  e += "}\n";
  auto count = [](const std::string& text) {
    std::uint32_t n = 0;
    for (char c : text) n += c == '\n';
    return n;
  };
  project.lines = count(e);
  for (const auto& [name, text] : project.loader.modules) project.lines += count(text);
  return project;
}

// The melodic tracks of the benchmark pieces, and the patterns they and the
// pads play.
struct BenchPart {
  const char* name;
  const char* instrument;
  const char* effects;
  const char* bus;
  const char* root;
};

inline constexpr BenchPart kMelodicParts[] = {
    {"piano", "GrandPiano", "eq, compressor", "room", "C4"},
    {"bass", "FingerBass", "filter(cutoff: 900Hz), compressor", "", "C2"},
    {"lead", "SynthLead", "delay(time: 150ms, mix: 0.25), chorus", "hall", "C5"},
    {"violin", "Violin", "eq", "hall", "G4"},
    {"flute", "Flute", "eq, delay(time: 300ms, mix: 0.2)", "hall", "E5"},
    {"epiano", "ElectricPiano", "chorus, eq", "room", "E4"},
};

inline constexpr const char* kBenchPatterns =
    "pattern run(root) {\n"
    "    play root duration 1/8\n"
    "    play root + 2st duration 1/8\n"
    "    play root + 4st duration 1/8\n"
    "    play root + 7st duration 1/8\n"
    "    play root + 9st duration 1/8\n"
    "    play root + 7st duration 1/8\n"
    "    play root + 4st duration 1/8\n"
    "    play root + 2st duration 1/8\n"
    "}\n"
    "pattern pads(root) {\n"
    "    play [root, root + 4st, root + 7st] duration 1/4\n"
    "    play [root + 2st, root + 5st, root + 9st] duration 1/4\n"
    "    play [root, root + 4st, root + 7st] duration 1/4\n"
    "    play [root - 1st, root + 2st, root + 7st] duration 1/4\n"
    "}\n";

// Each melodic track repeating its run `bars` times, with its send to its
// bus when `sends`.
inline void append_melodic_tracks(std::string& s, int bars, bool sends) {
  auto out = std::back_inserter(s);
  for (const BenchPart& p : kMelodicParts) {
    fmt::format_to(out, "    instrument {}: {} {{\n        effects {{ {} }}\n", p.name, p.instrument,
                   p.effects);
    if (sends && *p.bus != '\0') fmt::format_to(out, "        send {} -9dB\n", p.bus);
    fmt::format_to(out, "        repeat {} {{\n            run({})\n        }}\n    }}\n", bars, p.root);
  }
}

// The 8-track benchmark piece: 300 bars of 4/4 at 120 bpm (ten minutes).
// Six melodic tracks of eighth notes (2,400 each) and two of quarter-note
// triads (3,600 each): 21,600 notes. Effects on every track, two send buses
// and the master limiter.
inline std::string ten_minute_composition(int bars = 300) {
  std::string s = kBenchPatterns;
  s +=
      "composition \"Ten minutes\" {\n"
      "    tempo 120bpm\n"
      "    bus room {\n        effects { reverb }\n        gain -6dB\n    }\n"
      "    bus hall {\n        effects { reverb, eq }\n        gain -8dB\n    }\n";
  append_melodic_tracks(s, bars, true);
  fmt::format_to(std::back_inserter(s),
                 "    instrument pad: SynthPad {{\n        effects {{ chorus, eq }}\n"
                 "        send hall -6dB\n        automate gain {{ 0: -12dB, 16: 0dB, 280: -3dB }}\n"
                 "        repeat {} {{\n            pads(C4)\n        }}\n    }}\n"
                 "    instrument strings: ConcertStrings {{\n        effects {{ filter(cutoff: 3000Hz) }}\n"
                 "        automate filter.cutoff {{ 0: 800Hz, 150: 6000Hz exp, 300: 1200Hz }}\n"
                 "        repeat {} {{\n            pads(G3)\n        }}\n    }}\n",
                 bars, bars);
  s += "}\n";
  return s;
}

// The preview's piece: the six melodic tracks alone, without buses, for
// `bars` bars of 4/4 at 120 bpm (90: three minutes), so that a render
// writes six stems beside the mix.
inline std::string six_stem_composition(int bars = 90) {
  std::string s = kBenchPatterns;
  s += "composition \"Six stems\" {\n    tempo 120bpm\n";
  append_melodic_tracks(s, bars, false);
  s += "}\n";
  return s;
}

}  // namespace tonvel_bench
