// The child program of the fresh-process load benchmark: reads each source
// file named on the command line into memory, lexes and parses it, and
// keeps every tree until all are done, as a compiler holding a project does.
// Prints its peak resident memory in bytes when done. Exit code 0 when
// every file parsed without errors, 1 otherwise, 2 when a file could not be
// read.

#include <string>
#include <vector>

#include "common/peak_memory.hpp"
#include "common/read_whole_file.hpp"
#include "tonvel_parser/parser.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> texts(static_cast<size_t>(argc > 1 ? argc - 1 : 0));
  std::vector<tonvel_parser::parser::Parsed> trees;
  trees.reserve(texts.size());
  bool clean = true;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (!tonvel_bench::read_whole_file(argv[i + 1], texts[i])) return 2;
    trees.push_back(tonvel_parser::parser::parse(texts[i], static_cast<uint32_t>(i)));
    clean = clean && !trees.back().has_errors();
  }
  tonvel_bench::print_own_peak_rss();
  return clean ? 0 : 1;
}
