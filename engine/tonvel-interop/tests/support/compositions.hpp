#pragma once
// Small compositions whose engraving the score and MusicXML tests check:
// each shows one notation behaviour (dotted values, ties over bar lines,
// tuplets, rests, voices, accidentals, keys, beams, stems, metre changes).

#include <string>
#include <vector>

namespace tonvel_interop::testing {

struct Composition {
  // Also the golden file's name.
  std::string name;
  std::string source;
};

const std::vector<Composition>& compositions();

// The source of the composition of that name; throws when there is none.
const std::string& composition_source(const std::string& name);

}  // namespace tonvel_interop::testing
