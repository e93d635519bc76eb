#pragma once
// A generated Lua source of a given size shaped like the generated score
// (common/score_source.hpp), section for section: the pattern as a function
// with a loop, the instrument as a table constructor holding a function,
// the composition as nested calls of functions, with the same comments,
// numbers, strings, calls and if-chains. It is only compiled, never run, so
// the names it uses need not exist.

#include <cstddef>
#include <string>

#include "common/score_source.hpp"

namespace tonvel_bench {

inline std::string lua_score_source(std::size_t target_bytes) {
  return repeated_sections(
      target_bytes, "-- tonvel 0.1\nlocal music = require(\"std.music\")\n\n",
      [](std::string& out, const std::string& i) {
        out += "-- section " + i + "\n";
        out += "function arp" + i + "(notes, step, vel)\n    step = step or 1/8\n    vel = vel or 0.8\n";
        out += "    for _, p in ipairs(notes) do\n";
        out += "        play(p, { duration = step, velocity = vel, staccato = true })\n    end\nend\n\n";
        out += "Lead" + i +
               " = instrument(\"Base\", {\n    model = \"synth\",\n    filter = { cutoff = hz(1200) },\n";
        out += "    osc2 = saw({ detune = 0.1 }),\n    graph = function(note)\n";
        out += "        local osc = saw({ freq = note.freq })\n        return osc * 0.5\n    end,\n})\n\n";
        out += "composition(\"Part " + i +
               "\", function(c)\n    c.tempo(bpm(96))\n    c.key(\"D\", \"minor\")\n";
        out +=
            "    c.instrument(\"piano\", \"GrandPiano\", function(t)\n        t.gain(db(-3))  -- a little "
            "quieter\n";
        out += "        t.effects({ reverb.hall({ mix = 0.2 }), bypass(delay) })\n";
        out += "        for _ = 1, 4 do\n            arp" + i + "({ D4, F4, A4, C5 }, 1/16)\n";
        out +=
            "            chord({ D3, A3, D4 }, { duration = 1/2, velocity = 0.7 + 0.1 * (" + i + " % 3) })\n";
        out +=
            "            if x > 2 then rest(1/4) elseif x < 0 then rest(1/8) else play(E4, { tie = true }) "
            "end\n";
        out +=
            "        end\n        t.automate(\"gain\", { { 0, db(-12) }, { bars(2), db(0), \"linear\" } })\n";
        out += "    end)\nend)\n\n";
      });
}

}  // namespace tonvel_bench
