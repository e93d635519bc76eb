#pragma once
// The evaluation limits of one compile. They bound the work and the memory of
// a composition, so that a runaway program (an endless loop, unbounded
// recursion, a huge range) ends with a message instead of hanging or
// exhausting the machine. The defaults are the values every front end passes.

#include <cstdint>

namespace tonvel_semantics {

struct Limits {
  uint64_t max_notes = 1000000;     // notes a composition produces
  uint64_t max_steps = 10000000;    // evaluation steps: calls, statements, loop turns
  uint64_t max_list_len = 100000;   // elements of one list
  uint64_t max_graph_nodes = 4096;  // nodes of one instrument graph
  uint64_t max_diagnostics = 200;   // diagnostics kept before the analysis stops
  uint32_t max_call_depth = 64;     // nested calls of functions and patterns
  uint32_t max_import_depth = 16;   // import nesting (module loading only)
  uint32_t max_tracks = 256;        // tracks of one composition
  // Bytes of one text value: the size of the largest source file, so that
  // any text a source spells out fits, while doubling a text in a loop
  // stops long before it exhausts memory.
  uint64_t max_text_len = 4194304;

  bool operator==(const Limits&) const = default;
};

}  // namespace tonvel_semantics
