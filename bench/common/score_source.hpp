#pragma once
// A generated score of a given size built from ordinary musical material:
// patterns, instruments and a long composition, repeated with fresh names.
// Shared by the parser benchmarks and the fresh-process load benchmarks
// (the peer benchmarks build a Lua source of the same shape with the same
// section loop).

#include <cstddef>
#include <string>
#include <utility>

namespace tonvel_bench {

// A header followed by as many numbered sections as fit within
// `target_bytes`: `section(out, number)` appends one section, at most
// kMaxSectionBytes long, naming its definitions after the number.
inline constexpr std::size_t kMaxSectionBytes = 1200;

template <class Section>
std::string repeated_sections(std::size_t target_bytes, std::string header, Section&& section) {
  std::string out = std::move(header);
  std::size_t n = 0;
  while (out.size() + kMaxSectionBytes < target_bytes) section(out, std::to_string(n++));
  return out;
}

inline std::string score_source(std::size_t target_bytes) {
  return repeated_sections(
      target_bytes, "tonvel 0.1\nimport std.music\n\n", [](std::string& out, const std::string& i) {
        out += "// section " + i + "\n";
        out += "pattern arp" + i + "(notes: List<Pitch>, step: Duration = 1/8, vel: Velocity = 0.8) {\n";
        out += "    for p in notes {\n        play p duration step velocity vel staccato\n    }\n}\n\n";
        out += "instrument Lead" + i + ": Base {\n    model synth\n    filter.cutoff 1200Hz\n";
        out += "    osc2 saw(detune: 0.1)\n    graph {\n        node osc = saw(freq: note.freq)\n";
        out += "        out osc * 0.5\n    }\n}\n\n";
        out += "composition \"Part " + i + "\" {\n    tempo 96bpm\n    key D minor\n";
        out += "    instrument piano: GrandPiano {\n        gain -3dB  // a little quieter\n";
        out += "        effects { reverb hall(mix: 0.2), bypass delay }\n";
        out += "        repeat 4 {\n            arp" + i + "([D4, F4, A4, C5], 1/16)\n";
        out += "            chord [D3, A3, D4] duration 1/2 velocity 0.7 + 0.1 * (" + i + " % 3)\n";
        out += "            if x > 2 { rest 1/4 } else if x < 0 { rest 1/8 } else { play E4 tie }\n";
        out += "        }\n        automate gain { 0: -12dB, 2bars: 0dB linear }\n    }\n}\n\n";
      });
}

}  // namespace tonvel_bench
