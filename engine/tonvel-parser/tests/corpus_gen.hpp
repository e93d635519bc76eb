/*
 * Builds random Tonvel source text for property tests from a single Mersenne Twister engine seeded
 * in the constructor. Every choice goes through chance, range or pick_of, which all draw from that
 * engine. So a seed reproduces the same source only while the order of draws stays the same.
 * file() emits items, and item() sends block bodies to body(). body() calls statement(), whose
 * sub_block() calls body() again with depth minus one. Expressions come from expr(), whose depth
 * argument bounds the recursion. Indentation is two spaces per level, and every line the generator
 * writes ends in a newline it adds itself.
 */
#pragma once
// A seeded generator of Tonvel sources for property tests: every item,
// statement, member and expression form, with irregular spacing, `;`
// separators, blank lines and comments in all the places they can stand.
// The sources are meant to parse without errors.

#include <cstdint>
#include <random>
#include <string>

namespace tonvel_parser::testing {

class SourceGen {
 public:
  // The seed fully determines the output of every later call sequence, so a failing property test
  // can be replayed from its seed alone.
  explicit SourceGen(uint32_t seed) : rng_(seed) {}

  // The version header appears with probability 0.3, followed by one to six items, since range is
  // inclusive at both ends. Comment and blank lines may come before each item, and a comment line
  // may follow the last one. All of these stand at column 0.
  std::string file() {
    std::string out;
    if (chance(0.3)) out += "tonvel 0.1\n";
    const int items = range(1, 6);
    for (int i = 0; i < items; ++i) {
      maybe_comment_line(out, 0);
      maybe_blank(out);
      item(out);
    }
    maybe_comment_line(out, 0);
    return out;
  }

  // At depth 0 or below, only the leaf forms 0–7 are drawn, so the recursion stops there. Above 0,
  // forms 8–15 recurse with depth - 1. Both 16 and 17 fall to the default `if` form, which doubles
  // its weight. The `if` form makes three recursive calls, so the output can grow roughly as
  // 3^depth. Example: expr(3) nests at most three operators deep.
  std::string expr(int depth) {
    const int pick = depth <= 0 ? range(0, 7) : range(0, 17);
    switch (pick) {
      // Integer literals come from the range 0 to 20 inclusive.
      case 0: return std::to_string(range(0, 20));
      case 1: return pick_of({"0.5", "1.25", "2.0", "0.001", "1_000"});
      // A digit from 1 to 9 is glued to a unit suffix with no space, such as `7ms`.
      case 2: return std::to_string(range(1, 9)) + pick_of({"bpm", "Hz", "kHz", "dB", "ms", "s", "st", "cents", "%", "bars", "bar", "beats", "beat", "deg"});
      case 3: return pick_of({"C4", "D#3", "Eb5", "F##2", "Gbb-1", "A0", "B9"});
      case 4: return pick_of({"C", "F#", "Bb", "E"});
      case 5: return pick_of({"x", "step", "notes", "root", "true", "false", "value_2"});
      case 6: return pick_of({"\"s\"", "\"a\\\"b\"", "\"tab\\there\"", "\"\\u{1F3B5}\"", "\"é\""});
      // This is a fraction literal whose denominator runs from 1 to 16.
      case 7: return "1/" + std::to_string(range(1, 16));
      // One space always precedes the operator, and sp() may add up to two more. This tests
      // irregular spacing without ever gluing a word operator such as `and` to its operand.
      case 8: return expr(depth - 1) + " " + sp() + pick_of({"+", "-", "*", "/", "%", "==", "!=", "<", "<=", ">", ">=", "and", "or"}) + " " + expr(depth - 1);
      // `not ` carries its own space because it is a word. `-` and `+` are glued to the operand
      // they prefix.
      case 9: return pick_of({"-", "not ", "+"}) + expr(depth - 1);
      case 10: return "(" + sp() + expr(depth - 1) + sp() + ")";
      // list() may yield zero elements, which gives `[]`.
      case 11: return "[" + list(depth - 1) + "]";
      case 12: return pick_of({"f", "scale", "euclid", "clip", "chord", "transpose"}) + "(" + args(depth - 1) + ")";
      // Range operators are written without surrounding spaces.
      case 13: return expr(depth - 1) + pick_of({"..", "..="}) + expr(depth - 1);
      case 14: return pick_of({"x", "note", "arr"}) + "." + pick_of({"freq", "y", "then"});
      case 15: return pick_of({"x", "arr"}) + "[" + expr(depth - 1) + "]";
      default:
        return "if " + expr(depth - 1) + " then " + expr(depth - 1) + " else " + expr(depth - 1);
    }
  }

 private:
  // This returns true with probability p. Each call consumes one draw from rng_, whether or not
  // its result is used.
  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
  // Both bounds are inclusive, as with std::uniform_int_distribution. The options passed to
  // pick_of must therefore be non-empty so that lo <= hi.
  int range(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  std::string pick_of(std::initializer_list<const char*> options) {
    auto it = options.begin();
    std::advance(it, range(0, static_cast<int>(options.size()) - 1));
    return *it;
  }
  // The result is two spaces with probability 0.2, one space with 0.8 × 0.3 = 0.24, and nothing
  // with 0.56.
  std::string sp() { return chance(0.2) ? "  " : (chance(0.3) ? " " : ""); }
  static std::string ind(int level) { return std::string(static_cast<size_t>(level) * 2, ' '); }

  // With probability 0.2, this inserts one to three newlines, which gives runs of blank lines for
  // the formatter to collapse.
  void maybe_blank(std::string& out) {
    if (chance(0.2)) out += std::string(static_cast<size_t>(range(1, 3)), '\n');
  }
  // The two-line block comment's second line is indented by a fixed three spaces, whatever the
  // level, so continuation lines do not follow the block's indentation.
  void maybe_comment_line(std::string& out, int level) {
    if (chance(0.15)) out += ind(level) + pick_of({"// note", "/* block */", "/* two\n   lines */", "//x   "}) + "\n";
  }
  // Returns a comment preceded by two spaces, or an empty string, and never a newline. Callers
  // append the line end.
  std::string trailing() {
    return chance(0.15) ? std::string("  ") + pick_of({"// trailing", "/* t */"}) : "";
  }

  // Zero to three comma-separated expressions, with a trailing comma added only to a non-empty
  // list, in 20% of cases.
  std::string list(int depth) {
    std::string s;
    const int n = range(0, 3);
    for (int i = 0; i < n; ++i) {
      if (i) s += "," + sp();
      s += expr(depth);
    }
    if (n > 0 && chance(0.2)) s += ",";
    return s;
  }
  // Zero to three arguments. Each may be named (40%) and may have a block comment before its value
  // (10%).
  std::string args(int depth) {
    std::string s;
    const int n = range(0, 3);
    for (int i = 0; i < n; ++i) {
      if (i) s += ", ";
      if (chance(0.4)) s += pick_of({"mix", "time", "low", "freq"}) + std::string(": ");
      if (chance(0.1)) s += "/* in */ ";
      s += expr(depth);
    }
    return s;
  }
  std::string ty() {
    return pick_of({"Number", "List<Pitch>", "Duration", "Map<String, List<Number>>"});
  }
  // The loop index is appended to each name, which keeps names within one parameter list distinct,
  // e.g. `a0, step1`. Defaults are shallow expressions from expr(1).
  std::string params() {
    std::string s;
    const int n = range(0, 3);
    for (int i = 0; i < n; ++i) {
      if (i) s += ", ";
      s += pick_of({"a", "b", "step", "vel"}) + std::to_string(i);
      if (chance(0.5)) s += ": " + ty();
      if (chance(0.4)) s += " = " + expr(1);
    }
    return s;
  }

  // range(0, 6) has seven outcomes, and both 5 and 6 fall to the default. Compositions are
  // therefore twice as likely as each other item kind. Every block body starts at level 1 with
  // depth 3.
  void item(std::string& out) {
    switch (range(0, 6)) {
      case 0: out += "import std." + pick_of({"music", "effects", "instruments"}) + trailing() + "\n"; break;
      // Bindings are named v0 to v99, so two items in one file may share a name.
      case 1: out += pick_of({"let", "const"}) + " v" + std::to_string(range(0, 99)) + (chance(0.3) ? ": " + ty() : "") + " = " + expr(3) + trailing() + "\n"; break;
      case 2:
        out += "fn f" + std::to_string(range(0, 9)) + "(" + params() + ")" + (chance(0.5) ? " -> " + ty() : "") + " {" + trailing() + "\n";
        body(out, 1, 3);
        out += "}\n";
        break;
      case 3:
        out += "pattern p" + std::to_string(range(0, 9)) + (chance(0.5) ? "(" + params() + ")" : "") + " {\n";
        body(out, 1, 3);
        out += "}\n";
        break;
      case 4: instrument(out); break;
      default:
        out += "composition \"Piece " + std::to_string(range(0, 9)) + "\" {" + trailing() + "\n";
        body(out, 1, 3);
        out += "}" + trailing() + "\n";
        break;
    }
  }

  // Zero to five members. The graph case writes one to four lines, or none at all, and has_out
  // allows at most one `out` line among them. Node names take the line index, e.g. n0 and n2, so
  // they are unique within a graph.
  void instrument(std::string& out) {
    out += "instrument I" + std::to_string(range(0, 9)) + (chance(0.4) ? ": Base" : "") + " {\n";
    const int n = range(0, 5);
    for (int i = 0; i < n; ++i) {
      maybe_comment_line(out, 1);
      maybe_blank(out);
      switch (range(0, 4)) {
        case 0: out += "  model " + pick_of({"piano", "synth", "out"}) + trailing() + "\n"; break;
        case 1: out += "  preset " + pick_of({"warm", "grand"}) + "\n"; break;
        case 2: out += "  " + pick_of({"cutoff", "filter.cutoff", "amp.env.attack"}) + " " + expr(2) + trailing() + "\n"; break;
        case 3: out += "  " + pick_of({"osc", "osc2"}) + " " + pick_of({"saw", "sine"}) + "(" + args(1) + ")\n"; break;
        default: {
          out += "  graph {\n";
          const int lines = range(0, 4);
          bool has_out = false;
          for (int l = 0; l < lines; ++l) {
            maybe_comment_line(out, 2);
            if (!has_out && chance(0.3)) {
              has_out = true;
              out += "    out " + expr(2) + trailing() + "\n";
            } else {
              out += "    node n" + std::to_string(l) + " = " + expr(2) + "\n";
            }
          }
          out += "  }\n";
          break;
        }
      }
    }
    maybe_comment_line(out, 1);
    out += "}\n";
  }

  // Zero to five lines. In 10% of cases a second statement shares the line after `; `. Each line
  // ends with an optional trailing comment and a newline.
  void body(std::string& out, int level, int depth) {
    const int n = range(0, 5);
    for (int i = 0; i < n; ++i) {
      maybe_comment_line(out, level);
      maybe_blank(out);
      out += ind(level);
      statement(out, level, depth);
      if (chance(0.1)) {
        out += "; ";
        statement(out, level, depth);
      }
      out += trailing() + "\n";
    }
    maybe_comment_line(out, level);
  }

  // Closes at once as ` { }` when depth is spent or in 30% of cases. Otherwise it opens a nested
  // body one level deeper with depth - 1. The closing `}` gets no newline, so the caller can
  // continue the line, as `else` does. Example: item bodies start at depth 3, so blocks nest at
  // most to level 4.
  void sub_block(std::string& out, int level, int depth) {
    out += " {";
    if (depth <= 0 || chance(0.3)) {
      out += " }";
      return;
    }
    out += trailing() + "\n";
    body(out, level + 1, depth - 1);
    out += ind(level) + "}";
  }

  // Zero to three modifiers drawn independently, so the same modifier can repeat on one note.
  std::string modifiers() {
    std::string s;
    const int n = range(0, 3);
    for (int i = 0; i < n; ++i) {
      switch (range(0, 4)) {
        case 0: s += " duration " + expr(1); break;
        case 1: s += " velocity " + expr(1); break;
        case 2: s += " tie"; break;
        case 3: s += " bend { 0ms: 0st, 200ms: " + expr(1) + " linear }"; break;
        default: s += " " + pick_of({"staccato", "legato", "tenuto", "accent"}); break;
      }
    }
    return s;
  }

  // range(0, 26) has 27 outcomes, and only 26 reaches the default. Cases that take sub_block leave
  // the line open after `}` for body() to finish.
  void statement(std::string& out, int level, int depth) {
    switch (range(0, 26)) {
      case 0: out += "let l = " + expr(2); break;
      case 1: out += "x = " + expr(2); break;
      case 2: out += "tempo " + expr(1) + (chance(0.3) ? " ramp 4bars" : ""); break;
      case 3: out += "key " + pick_of({"D", "Bb", "F#"}) + (chance(0.5) ? " minor" : ""); break;
      case 4: out += "signature " + std::to_string(range(1, 12)) + "/" + std::to_string(range(1, 16)); break;
      case 5: out += "seed " + expr(1); break;
      case 6: out += "tuning 442Hz"; break;
      case 7:
        out += "swing " + expr(1) + (chance(0.5) ? " of 1/8" : "");
        if (chance(0.5)) sub_block(out, level, depth);
        break;
      case 8: out += "instrument t: Piano"; sub_block(out, level, depth); break;
      case 9: out += "audio a"; sub_block(out, level, depth); break;
      case 10: out += "clip \"loop.wav\"" + std::string(chance(0.5) ? " at 4bars gain -6dB" : ""); break;
      case 11: out += pick_of({"bus b", "master", "sequence", "voice", "parallel"}); sub_block(out, level, depth); break;
      case 12: out += "marker \"M\"" + std::string(chance(0.5) ? " at 2bars" : ""); break;
      case 13: out += pick_of({"play ", "chord "}) + expr(2) + modifiers(); break;
      case 14: out += "rest " + expr(1); break;
      case 15: out += "at " + expr(1); sub_block(out, level, depth); break;
      case 16: out += "repeat " + expr(1); sub_block(out, level, depth); break;
      case 17: out += "for p in " + expr(1); sub_block(out, level, depth); break;
      // Each `else if` and the final `else` are appended on the same line as the preceding `}`.
      // This works because sub_block leaves the line open.
      case 18: {
        out += "if " + expr(1);
        sub_block(out, level, depth);
        const int elifs = range(0, 2);
        for (int e = 0; e < elifs; ++e) {
          out += " else if " + expr(1);
          sub_block(out, level, depth);
        }
        if (chance(0.5)) {
          out += " else";
          sub_block(out, level, depth);
        }
        break;
      }
      case 19: out += "tuplet 3 in 2"; sub_block(out, level, depth); break;
      case 20:
        out += "transpose " + expr(1);
        if (chance(0.5)) sub_block(out, level, depth);
        break;
      case 21: out += "return" + std::string(chance(0.5) ? " " + expr(1) : ""); break;
      case 22:
        out += "effects { " + pick_of({"reverb hall(mix: 0.2)", "eq()", "bypass delay", "bypass"}) +
               (chance(0.5) ? ", comp(ratio: 4)" : "") + " }";
        break;
      case 23:
        // The point list is written on its own line at level + 1. The closing brace is indented at
        // level and left without a newline, like sub_block's.
        out += "automate " + pick_of({"gain", "reverb.mix", "eq[1].gain", "synth.filter.cutoff"}) +
               " {\n" + ind(level + 1) + "0: 1, 2bars: 0dB linear\n" + ind(level) + "}";
        break;
      case 24: out += "send verb" + pick_of({"", " pre", " -6dB", " -6dB pre"}); break;
      case 25: out += "default velocity " + expr(1); break;
      default: out += pick_of({"gain -3dB", "legato", "riff(2)", "volume 0.8"}); break;
    }
  }

  // The only state the generator holds. All randomness above draws from this engine in call order.
  std::mt19937 rng_;
};

}  // namespace tonvel_parser::testing
