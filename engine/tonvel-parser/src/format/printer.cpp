/*
 * Reprints a parsed file in canonical layout: four spaces of indentation per block level, one
 * element per line, and at most one blank line where the source had one or more. Printer walks
 * items, instrument members and statements in order. Each emitted line first flushes the source
 * comments that start before it, so comments come out in source order between the code lines.
 * Three fields connect the steps. last_end_ is the source offset of what was last written, used
 * for counting blank lines. at_block_start_ keeps a blank line from following an opening brace.
 * last_line_has_code_ says whether a trailing comment may join the previous line.
 */
#include "format/printer.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "tonvel_base/utf8.hpp"
#include "tonvel_parser/expr_text.hpp"

namespace tonvel_parser::format {

namespace {

using tonvel_lexer::Comment;

// Spaces per block level.
constexpr size_t kIndentWidth = 4;

// Removes trailing Unicode white space.
std::string_view trim_end(std::string_view s) {
  // The scan moves backwards one code point at a time. start backs up over continuation bytes to a
  // lead byte, and the trim stops at a sequence that is malformed, does not end exactly at end, or
  // is not white space. For example, a trailing no-break space (two bytes) is removed whole.
  size_t end = s.size();
  while (end > 0) {
    size_t start = end - 1;
    while (start > 0 && tonvel_base::is_continuation_byte(static_cast<unsigned char>(s[start]))) {
      --start;
    }
    const auto d = tonvel_base::decode_utf8(s, start);
    if (start + d.length != end || !d.valid || !tonvel_base::is_unicode_white_space(d.cp)) {
      break;
    }
    end = start;
  }
  return s.substr(0, end);
}

class Printer {
 public:
  Printer(std::string_view source, const std::vector<Comment>& comments)
      : source_(source), comments_(comments) {}

  std::string run(const ast::File& file) {
    // The version header, when present, is always the first line, written as "tonvel major.minor".
    if (file.version) {
      line(fmt::format("tonvel {}.{}", file.version->major, file.version->minor),
           file.version->span);
    }
    for (const auto& item : file.items) {
      print_item(item);
      // Recording each item's end lets the next item count the source blank lines in between.
      last_end_ = ast::item_span(item).end;
      at_block_start_ = false;
    }
    // The largest uint32_t as the limit lets the comments after the last item through.
    comments_before(0xFFFFFFFFu);
    return std::move(out_);
  }

 private:
  // ---- layout primitives ----

  void indentation() { out_.append(kIndentWidth * indent_, ' '); }

  void blank_line_rule(uint32_t start) {
    if (at_block_start_) return;
    // The end offset is clamped to the source size. Nothing is added when last_end_ has already
    // reached it, for example after a comment that extended past this start.
    const size_t to = std::min<size_t>(start, source_.size());
    if (last_end_ >= to) return;
    // Counts newlines in the source gap. Two or more mean at least one blank line, which is output
    // as exactly one: "a\n\n\nb" keeps a single blank line.
    const auto lfs = std::count(source_.begin() + last_end_, source_.begin() + to, '\n');
    if (lfs >= 2) out_ += '\n';
  }

  void line(std::string_view text, ast::Span span) {
    // Comments go first so they sit above the line, and the blank-line gap is then measured from
    // the end of the last comment.
    comments_before(span.start);
    blank_line_rule(span.start);
    indentation();
    out_ += text;
    out_ += '\n';
    last_line_has_code_ = true;
    last_end_ = span.end;
    at_block_start_ = false;
  }

  bool ends_with_empty_line() const {
    // A trailing comment must not attach to a blank line or to the very start of the output.
    return out_ == "\n" || (out_.size() >= 2 && out_.compare(out_.size() - 2, 2, "\n\n") == 0);
  }

  void comments_before(uint32_t limit) {
    // Comments are consumed in vector order through next_comment_, so the loop relies on the list
    // being sorted by start offset.
    while (next_comment_ < comments_.size() && comments_[next_comment_].span.start < limit) {
      const Comment& c = comments_[next_comment_++];
      const std::string_view text = trim_end(c.text);
      const bool multi_line = text.find('\n') != std::string_view::npos;
      // A comment that shared its line with code ends the line printed just
      // before. Only a line that holds code takes it: after an own-line or
      // multi-line comment the next format would see it as own-line, so it
      // goes on a line of its own at once. A line comment runs to the end of
      // its line, so nothing may follow it there: a second comment moved to
      // the same line (each element of a list ended by its own) would become
      // part of the first.
      if (!c.own_line && !out_.empty() && out_.back() == '\n' && !ends_with_empty_line() &&
          last_line_has_code_) {
        // The newline is removed and the comment joined with two spaces: "x = 1  // note\n".
        out_.pop_back();
        out_ += "  ";
        out_ += text;
        out_ += '\n';
        // After a line comment or a multi-line comment nothing more may join. A single-line block
        // comment keeps the line open for another trailing comment.
        if (multi_line || !c.block) last_line_has_code_ = false;
      } else {
        // An own-line comment follows the blank-line rule and takes the current block's
        // indentation.
        blank_line_rule(c.span.start);
        indentation();
        out_ += text;
        out_ += '\n';
        last_line_has_code_ = false;
      }
      // A comment moved out of the element it sat in must not pull the
      // blank-line rule back inside that element: blank lines are counted
      // from the end of whatever was written last in source order.
      last_end_ = std::max(last_end_, c.span.end);
      at_block_start_ = false;
    }
  }

  void open(std::string_view header, uint32_t start) {
    comments_before(start);
    blank_line_rule(start);
    indentation();
    out_ += header;
    out_ += " {\n";
    // The header line counts as code, so a comment that shared its line can follow the brace.
    last_line_has_code_ = true;
    ++indent_;
    at_block_start_ = true;
    // The header text is rebuilt, so the gap is measured from its start, and at_block_start_ keeps
    // the first inner element directly under the brace.
    last_end_ = start;
  }

  void close(uint32_t end) {
    // Comments starting before the block's last byte are printed inside it at the inner
    // indentation. The zero check keeps end - 1 from wrapping around.
    comments_before(end == 0 ? 0 : end - 1);
    --indent_;
    indentation();
    out_ += "}\n";
    last_line_has_code_ = true;
    last_end_ = end;
    at_block_start_ = false;
  }

  // Unlike line(), this flushes no comments and leaves last_end_ and at_block_start_ alone;
  // if_chain manages them itself.
  void push_line(std::string_view text) {
    indentation();
    out_ += text;
    out_ += '\n';
    last_line_has_code_ = true;
  }

  void block(std::string_view header, uint32_t start, const ast::Block& b) {
    open(header, start);
    for (const auto& s : b.stmts) stmt(s);
    close(b.span.end);
  }

  void after(ast::Span span) {
    // Resetting last_end_ to the whole element's end means blank lines are counted after a nested
    // block's closing brace, not after its last inner line.
    last_end_ = span.end;
    at_block_start_ = false;
  }

  // ---- items and members ----

  void print_item(const ast::Item& item) {
    ast::visit(
        [&](const auto& it) {
          using K = std::decay_t<decltype(it)>;
          if constexpr (std::is_same_v<K, ast::Import>) {
            line("import " + it.dotted(), it.span);
          } else if constexpr (std::is_same_v<K, ast::LetDecl>) {
            line(let_text(it), it.span);
          } else if constexpr (std::is_same_v<K, ast::FnItem>) {
            // For example "fn f(a: Int, b = 2) -> Int" followed by the body block.
            std::string header = fmt::format("fn {}({})", it.name.name, params_text(it.params));
            if (it.ret) header += " -> " + type_text(*it.ret);
            block(header, it.span.start, it.body);
          } else if constexpr (std::is_same_v<K, ast::PatternItem>) {
            block(fmt::format("pattern {}({})", it.name.name, params_text(it.params)),
                  it.span.start, it.body);
          } else if constexpr (std::is_same_v<K, ast::CompositionItem>) {
            block("composition " + string_text(it.title.value), it.span.start, it.body);
          } else {
            // A new item kind fails to compile until it gets a branch here.
            static_assert(std::is_same_v<K, ast::InstrumentItem>);
            std::string header = "instrument " + std::string(it.name.name);
            if (it.base) header += ": " + std::string(it.base->name);
            open(header, it.span.start);
            // Members are printed in tree order, each one followed by after() inside member().
            for (const auto& m : it.members) member(m);
            close(it.span.end);
          }
        },
        item);
  }

  void member(const ast::InstrMember& m) {
    ast::visit(
        [&](const auto& k) {
          using K = std::decay_t<decltype(k)>;
          if constexpr (std::is_same_v<K, ast::ModelMember>) {
            line("model " + std::string(k.name.name), m.span);
          } else if constexpr (std::is_same_v<K, ast::PresetMember>) {
            line("preset " + std::string(k.name.name), m.span);
          } else if constexpr (std::is_same_v<K, ast::ParamMember>) {
            // ParamMember uses CallExpr as the clashing kind, because in an instrument a name
            // followed by a call would parse as a slot.
            line(std::string(k.name.name) + " " + value_after_name<ast::CallExpr>(k.value), m.span);
          } else if constexpr (std::is_same_v<K, ast::SlotMember>) {
            line(fmt::format("{} {}({})", k.slot.name, k.kind.name, args_text(k.args)), m.span);
          } else {
            // Graph members open their own block instead of being a single line.
            static_assert(std::is_same_v<K, ast::GraphMember>);
            graph(k, m.span);
          }
        },
        m.kind);
    // Applied to every member kind, including graph, so the next member's blank-line gap starts at
    // this member's end.
    after(m.span);
  }

  void graph(const ast::GraphMember& g, ast::Span member_span) {
    open("graph", member_span.start);
    // The tree keeps `out` apart from the nodes; sorting by position puts it
    // back where it was written.
    struct Line {
      std::string text;
      ast::Span span;
    };
    std::vector<Line> lines;
    for (const auto& n : g.nodes) {
      lines.push_back({fmt::format("node {} = {}", n.name.name, expr_text(n.value)), n.span});
    }
    // out is added last and then moved to its source position by the sort.
    if (g.out) lines.push_back({"out " + expr_text(*g.out), g.out->span});
    // A stable sort keeps insertion order for equal starts.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Line& a, const Line& b) { return a.span.start < b.span.start; });
    for (const auto& l : lines) line(l.text, l.span);
    close(g.span.end);
  }

  // ---- statements ----

  static std::string modifier_text(const ast::Modifier& m) {
    return ast::visit(
        [](const auto& k) -> std::string {
          using K = std::decay_t<decltype(k)>;
          if constexpr (std::is_same_v<K, ast::DurationMod>) {
            return "duration " + expr_text(k.value);
          } else if constexpr (std::is_same_v<K, ast::VelocityMod>) {
            return "velocity " + expr_text(k.value);
          } else if constexpr (std::is_same_v<K, ast::ArticulationMod>) {
            return std::string(k.name.name);
          } else if constexpr (std::is_same_v<K, ast::TieMod>) {
            return "tie";
          } else {
            static_assert(std::is_same_v<K, ast::BendMod>);
            std::string pts;
            for (size_t i = 0; i < k.points.size(); ++i) {
              if (i > 0) pts += ", ";
              pts += point_text(k.points[i]);
            }
            // For example "bend { 0: 0, 1: 2 }", with points separated by commas on one line.
            return "bend { " + pts + " }";
          }
        },
        m.kind);
  }

  void stmt(const ast::Stmt& s) {
    const ast::Span span = s.span;
    const uint32_t start = span.start;
    ast::visit(
        [&](const auto& k) {
          using K = std::decay_t<decltype(k)>;
          if constexpr (std::is_same_v<K, ast::LetDecl>) {
            line(let_text(k), span);
          } else if constexpr (std::is_same_v<K, ast::AssignStmt>) {
            line(fmt::format("{} = {}", k.target.name, expr_text(k.value)), span);
          } else if constexpr (std::is_same_v<K, ast::TempoStmt>) {
            std::string t = "tempo " + expr_text(k.value);
            if (k.ramp) t += " ramp " + expr_text(*k.ramp);
            line(t, span);
          } else if constexpr (std::is_same_v<K, ast::KeyStmt>) {
            line(fmt::format("key {} {}", pitch_class_text(k.tonic.letter, k.tonic.accidental),
                             k.mode.name),
                 span);
          } else if constexpr (std::is_same_v<K, ast::SignatureStmt>) {
            // For example "signature 3/4", printed from the stored integers.
            line(fmt::format("signature {}/{}", k.numerator, k.denominator), span);
          } else if constexpr (std::is_same_v<K, ast::SeedStmt>) {
            line("seed " + expr_text(k.value), span);
          } else if constexpr (std::is_same_v<K, ast::TuningStmt>) {
            line("tuning " + expr_text(k.value), span);
          } else if constexpr (std::is_same_v<K, ast::SwingStmt>) {
            std::string head = "swing " + expr_text(k.ratio);
            if (k.unit) head += " of " + expr_text(*k.unit);
            // Swing and transpose print as a block when they have a body and as a single line
            // otherwise.
            if (k.body) {
              block(head, start, *k.body);
            } else {
              line(head, span);
            }
          } else if constexpr (std::is_same_v<K, ast::TrackStmt>) {
            block(fmt::format("instrument {}: {}", k.name.name, k.ty.name), start, k.body);
          } else if constexpr (std::is_same_v<K, ast::AudioTrackStmt>) {
            block("audio " + std::string(k.name.name), start, k.body);
          } else if constexpr (std::is_same_v<K, ast::ClipStmt>) {
            std::string t = "clip " + string_text(k.asset.value);
            // Each option appends " name value" in stored order.
            for (const auto& o : k.options) t += " " + std::string(o.name.name) + " " + expr_text(o.value);
            line(t, span);
          } else if constexpr (std::is_same_v<K, ast::BusStmt>) {
            block("bus " + std::string(k.name.name), start, k.body);
          } else if constexpr (std::is_same_v<K, ast::MasterStmt>) {
            block("master", start, k.body);
          } else if constexpr (std::is_same_v<K, ast::MarkerStmt>) {
            std::string t = "marker " + expr_text(k.name);
            if (k.at) t += " at " + expr_text(*k.at);
            line(t, span);
          } else if constexpr (std::is_same_v<K, ast::PlayStmt>) {
            // The same statement kind prints as "chord" or "play", followed by its modifiers
            // separated by spaces.
            std::string t = (k.is_chord ? "chord " : "play ") + expr_text(k.what);
            for (const auto& m : k.modifiers) {
              t += ' ';
              t += modifier_text(m);
            }
            line(t, span);
          } else if constexpr (std::is_same_v<K, ast::RestStmt>) {
            line("rest " + expr_text(k.duration), span);
          } else if constexpr (std::is_same_v<K, ast::SequenceStmt>) {
            block("sequence", start, k.body);
          } else if constexpr (std::is_same_v<K, ast::VoiceStmt>) {
            block("voice", start, k.body);
          } else if constexpr (std::is_same_v<K, ast::ParallelStmt>) {
            block("parallel", start, k.body);
          } else if constexpr (std::is_same_v<K, ast::AtStmt>) {
            block("at " + expr_text(k.position), start, k.body);
          } else if constexpr (std::is_same_v<K, ast::RepeatStmt>) {
            block("repeat " + expr_text(k.count), start, k.body);
          } else if constexpr (std::is_same_v<K, ast::ForStmt>) {
            block(fmt::format("for {} in {}", k.var.name, expr_text(k.iter)), start, k.body);
          } else if constexpr (std::is_same_v<K, ast::IfStmt>) {
            // If statements go to if_chain so that else and else-if can share the closing brace's
            // line.
            if_chain(s, "if");
          } else if constexpr (std::is_same_v<K, ast::TupletStmt>) {
            block(fmt::format("tuplet {} in {}", expr_text(k.n), expr_text(k.m)), start, k.body);
          } else if constexpr (std::is_same_v<K, ast::TransposeStmt>) {
            const std::string head = "transpose " + expr_text(k.interval);
            if (k.body) {
              block(head, start, *k.body);
            } else {
              line(head, span);
            }
          } else if constexpr (std::is_same_v<K, ast::ReturnStmt>) {
            line(k.value ? "return " + expr_text(*k.value) : std::string("return"), span);
          } else if constexpr (std::is_same_v<K, ast::EffectsStmt>) {
            open("effects", start);
            for (const auto& e : k.items) {
              // Each effect prints as "[bypass ]kind[ preset][(args)]"; the parentheses appear
              // only when there are arguments.
              std::string t = e.bypass ? "bypass " : "";
              t += e.kind.name;
              if (e.preset) t += " " + std::string(e.preset->name);
              if (!e.args.empty()) {
                t += '(';
                t += args_text(e.args);
                t += ')';
              }
              line(t, e.span);
            }
            close(span.end);
          } else if constexpr (std::is_same_v<K, ast::AutomateStmt>) {
            std::string head = "automate " + std::string(k.target.head.name);
            // The target prints as "automate head[index].param", with the index and parameter each
            // optional.
            if (k.target.index) head += fmt::format("[{}]", *k.target.index);
            if (k.target.param) head += "." + std::string(k.target.param->name);
            open(head, start);
            for (const auto& p : k.points) line(point_text(p), p.span);
            close(span.end);
          } else if constexpr (std::is_same_v<K, ast::SendStmt>) {
            std::string t = "send " + std::string(k.bus.name);
            if (k.gain) t += " " + expr_text(*k.gain);
            if (k.pre_fader) t += " pre";
            line(t, span);
          } else if constexpr (std::is_same_v<K, ast::DefaultStmt>) {
            line(fmt::format("default {} {}", k.what.name, expr_text(k.value)), span);
          } else if constexpr (std::is_same_v<K, ast::SettingStmt>) {
            // A block setting guards against a parenthesized first token, since "gain (1)" would
            // read as a call and is printed as "gain +(1)".
            line(k.value ? std::string(k.name.name) + " " + value_after_name<ast::ParenExpr>(*k.value)
                        : k.name.name,
                 span);
          } else {
            static_assert(std::is_same_v<K, ast::ExprStmt>);
            line(expr_text(k.expr), span);
          }
        },
        s.kind);
    // The whole statement's end becomes the reference for the next blank-line count.
    after(span);
  }

  // The expression a value's text starts with.
  static const ast::Expr& leftmost(const ast::Expr& e) {
    const ast::Expr* leaf = &e;
    while (const ast::Expr* left = ast::left_spine_child(*leaf)) leaf = left;
    return *leaf;
  }

  // The value after a name, with a unary plus before it where the name and
  // the value's first token would otherwise read as something else; the plus
  // builds no node, so the tree is unchanged. In a block, a name followed by
  // `(` is a call (`gain +(1)`); in an instrument, a name followed by a call
  // is a slot (`osc +saw()`).
  template <typename Kind>
  static std::string value_after_name(const ast::Expr& value) {
    std::string text = expr_text(value);
    // The plus is added whenever the leftmost subexpression has the clashing kind, so "(1) * 2"
    // after a setting name also gets one.
    if (ast::holds<Kind>(leftmost(value).kind)) text.insert(0, 1, '+');
    return text;
  }

  // True when `b` is the stored form of an `else if`: one `if` statement
  // whose span is the block's own.
  static const ast::Stmt* else_if_of(const ast::Block& b) {
    if (b.stmts.size() != 1) return nullptr;
    const ast::Stmt& only = b.stmts[0];
    // The span check tells an else-if apart from an explicit else block whose only statement
    // happens to be an if.
    if (!ast::holds<ast::IfStmt>(only.kind) || only.span != b.span) return nullptr;
    return &only;
  }

  void if_chain(const ast::Stmt& s, std::string_view keyword) {
    const auto* ifs = ast::get_if<ast::IfStmt>(&s.kind);
    if (ifs == nullptr) return;
    // Only the first link opens a block. For an else-if, the caller has already pushed "} else if
    // cond {" and raised the indentation.
    if (keyword == "if") open("if " + expr_text(ifs->cond), s.span.start);
    for (const auto& t : ifs->then.stmts) stmt(t);
    // The then-block is closed by hand instead of with close(), because its closing brace may
    // share a line with else.
    comments_before(ifs->then.span.end == 0 ? 0 : ifs->then.span.end - 1);
    --indent_;
    last_end_ = ifs->then.span.end;
    at_block_start_ = false;
    if (!ifs->otherwise) {
      // Without an else, the brace stands alone.
      push_line("}");
    } else if (const ast::Stmt* nested = else_if_of(*ifs->otherwise)) {
      // The nested condition goes on the brace's line, and the recursion prints the nested
      // then-block and its own else. Each else-if link adds one level of recursion.
      push_line("} else if " + expr_text(ast::get<ast::IfStmt>(nested->kind).cond) + " {");
      ++indent_;
      at_block_start_ = true;
      if_chain(*nested, "else if");
    } else {
      push_line("} else {");
      ++indent_;
      at_block_start_ = true;
      for (const auto& t : ifs->otherwise->stmts) stmt(t);
      // close() writes the final else block's brace and flushes its inner comments.
      close(ifs->otherwise->span.end);
    }
    // The whole chain's end becomes the reference for blank lines after it.
    last_end_ = s.span.end;
    at_block_start_ = false;
  }

  // The formatted text is built here and moved out by run().
  std::string out_;
  // Not owned; the source text must outlive the Printer.
  std::string_view source_;
  const std::vector<Comment>& comments_;
  // Index of the first comment not yet printed.
  size_t next_comment_ = 0;
  size_t indent_ = 0;
  uint32_t last_end_ = 0;
  // Starts true so no blank line is written at the top of the file.
  bool at_block_start_ = true;
  // Whether a comment may still end the last line of `out_`: it holds code
  // and no line comment yet (see comments_before).
  bool last_line_has_code_ = false;
};

}  // namespace

std::string print_file(std::string_view source, const parser::Parsed& parsed) {
  // The Printer is a temporary that references the source and parsed.comments only for the
  // duration of run().
  return Printer(source, parsed.comments).run(parsed.file);
}

}  // namespace tonvel_parser::format
