// The child program of the fresh-process lexing benchmark: reads each source
// file named on the command line into memory and lexes it, keeping every
// token list until all are done, as the editor services keep a file's
// tokens. Prints its peak resident memory in bytes when done. Exit code 0
// when every file lexed without errors, 1 otherwise, 2 when a file could not
// be read.

#include <string>
#include <vector>

#include "common/peak_memory.hpp"
#include "common/read_whole_file.hpp"
#include "tonvel_lexer/lexer.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> texts(static_cast<size_t>(argc > 1 ? argc - 1 : 0));
  std::vector<tonvel_lexer::Lexed> lexed;
  lexed.reserve(texts.size());
  bool clean = true;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (!tonvel_bench::read_whole_file(argv[i + 1], texts[i])) return 2;
    lexed.push_back(tonvel_lexer::lex(texts[i], static_cast<uint32_t>(i)));
    clean = clean && lexed.back().diagnostics.empty();
  }
  tonvel_bench::print_own_peak_rss();
  return clean ? 0 : 1;
}
