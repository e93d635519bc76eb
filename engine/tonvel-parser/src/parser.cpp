/*
 * Runs the parser over one source text, lays out frames on the finished tree, and moves out the
 * lexer diagnostics followed by the parser diagnostics, plus the comments. The timed form also
 * splits the elapsed time into lexing and parsing.
 */
#include <chrono>

#include "parser/parser_impl.hpp"
#include "tonvel_parser/frame_slots.hpp"
#include "tonvel_parser/parser.hpp"

namespace tonvel_parser::parser {

bool Parsed::has_errors() const { return tonvel_ir::diag::has_errors(diagnostics); }

TimedParse parse_timed(std::string_view text, uint32_t file) {
  using Clock = std::chrono::steady_clock;
  const auto t0 = Clock::now();
  Parser parser(text, file);
  TimedParse out;
  out.parsed.file = parser.parse_file();
  ast::lay_out_frames(out.parsed.file);
  out.parsed.diagnostics = parser.take_lexer_diagnostics();
  for (auto& d : parser.take_diagnostics()) out.parsed.diagnostics.push_back(std::move(d));
  out.parsed.comments = parser.take_comments();
  const auto t1 = Clock::now();
  // Lexing runs in batches inside parsing; its time is the batches' sum.
  out.lex_time = parser.lex_time();
  // Parse time is the whole span minus the summed lexer batches. The frame layout and the moving
  // of results count as parsing.
  out.parse_time = std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0) - out.lex_time;
  return out;
}

Parsed parse(std::string_view text, uint32_t file) {
  // The timings are dropped and only the parsed result is moved out of the temporary.
  return std::move(parse_timed(text, file).parsed);
}

}  // namespace tonvel_parser::parser
