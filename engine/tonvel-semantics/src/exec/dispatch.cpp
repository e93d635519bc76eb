// The statement dispatcher: one row per statement kind (where it may
// stand, the word naming it, the help given elsewhere, its handler), one step
// per statement, blocks and voice groups.

#include <fmt/format.h>

#include <array>
#include <cstddef>
#include <string_view>
#include <variant>

#include "eval/guards.hpp"
#include "exec/internal.hpp"

namespace tonvel_semantics::exec {

namespace {

using C = ExecContext;
using Kinds = ast::StmtKind;

// One bit per context, at the position of the context's enum value. kEvery sets the five low bits,
// so a row that carries it passes the context check for any context whose value is 0 through 4.
constexpr uint8_t bit(C c) { return static_cast<uint8_t>(1u << static_cast<uint8_t>(c)); }
constexpr uint8_t kEvery = 0x1F;

// The contexts of the places a statement word may stand in.
constexpr uint8_t contexts_of(std::string_view keyword) {
  // The allowed contexts come from the parser's place set for the keyword. Each context is tested
  // with place_bit_of, so where the dispatcher accepts a statement follows where the parser says
  // its word may stand.
  const tonvel_parser::Places places = tonvel_parser::places_of(keyword);
  uint8_t out = 0;
  // Only context values from 0 up to Master are tested; a context valued above Master never gets a
  // bit here.
  for (uint8_t c = 0; c <= static_cast<uint8_t>(C::Master); ++c) {
    if ((places & place_bit_of(static_cast<C>(c))) != 0) out |= bit(static_cast<C>(c));
  }
  return out;
}

// The position of a statement kind in the syntax tree's variant.
template <typename K, size_t I = 0>
constexpr size_t kind_index() {
  // Reaching the end of the variant without a match fails the build, so a row for a type that is
  // not a statement kind cannot compile.
  static_assert(I < std::variant_size_v<Kinds>, "not a statement kind");
  // The alternatives hold NodePtr<K>, not K. For a variant of NodePtr<A> and NodePtr<B>,
  // kind_index<B>() recurses once and returns 1.
  if constexpr (std::is_same_v<std::variant_alternative_t<I, Kinds>, ast::NodePtr<K>>) {
    return I;
  } else {
    return kind_index<K, I + 1>();
  }
}

using Run = void (*)(Builder&, const ast::Stmt&, C, Cursor&);

// One row of the dispatch table. `kind` is the variant index that places the row in kRules and
// that every_kind_once counts.
struct Rule {
  size_t kind = 0;
  // The contexts it may stand in (bits of ExecContext); the word naming it and
  // the suggestion given when it stands elsewhere.
  uint8_t contexts = 0;
  // Used as the subject of the not-allowed message; a null help means the message carries no hint.
  const char* word = "";
  const char* help = nullptr;
  Run run = nullptr;
};

// Adapts a typed handler to the common Run signature. get_if is dereferenced unchecked because
// exec_stmt picks this row by s.kind.index(), so the statement always holds K here.
template <typename K, void (*F)(Builder&, const ast::Stmt&, const K&, C, Cursor&)>
void run_as(Builder& b, const ast::Stmt& s, C ctx, Cursor& cur) {
  F(b, s, *ast::get_if<K>(&s.kind), ctx, cur);
}

// A statement that stands where its keyword may, named in messages as `word`.
template <typename K, void (*F)(Builder&, const ast::Stmt&, const K&, C, Cursor&)>
constexpr Rule row(std::string_view keyword, const char* word = "", const char* help = nullptr) {
  // Everything in the row, including the kind index and the context bits, is computed at compile
  // time.
  return Rule{kind_index<K>(), contexts_of(keyword), word, help, &run_as<K, F>};
}

// A statement without a keyword of its own: it stands anywhere.
template <typename K, void (*F)(Builder&, const ast::Stmt&, const K&, C, Cursor&)>
constexpr Rule row_anywhere() {
  // The row accepts every context, so exec_stmt's check never rejects it; settings then check
  // their own contexts inside their handler.
  return Rule{kind_index<K>(), kEvery, "", nullptr, &run_as<K, F>};
}

// A pattern call stands where notes may be written; any other expression
// statement stands anywhere.
constexpr uint8_t kPatternCall = bit(C::Composition) | bit(C::InstrumentTrack);

// Reports S2008, with a hint when the row has one. For example, a key statement in an instrument
// track gives "'key' is not allowed in an instrument track" with the hint about declaring the key
// at the top.
void not_allowed(Evaluator& a, const ast::Stmt& s, const char* word, ExecContext ctx,
                 const char* help) {
  std::string msg = fmt::format("{} is not allowed in {}", word, context_text(ctx));
  if (help != nullptr) {
    a.err_hint("S2008", s.span, std::move(msg), help);
  } else {
    a.err("S2008", s.span, std::move(msg));
  }
}

// The row for expression statements is allowed anywhere, so the pattern-call restriction is
// checked here rather than by exec_stmt.
void exec_expr(Builder& b, const ast::Stmt& s, const ast::ExprStmt& k, C ctx, Cursor& cur) {
  // Any expression other than a call to a global pattern is evaluated for its effects, and its
  // value is dropped.
  if (!is_pattern_call(b.ev, k.expr)) {
    // A failed expression has reported its diagnostic; the block goes on.
    (void)b.ev.eval(k.expr);
  } else if ((kPatternCall & bit(ctx)) == 0) {
    not_allowed(b.ev, s, "a pattern call", ctx, nullptr);
  } else {
    // ast::get cannot miss here: is_pattern_call returned true only after finding a CallExpr.
    exec_pattern_call(b, ast::get<ast::CallExpr>(k.expr.kind), k.expr.span, ctx, cur);
  }
}

// Every statement kind, once. Settings check their own contexts. A let or an
// assignment that fails has reported its diagnostic, and the block goes on.
constexpr Rule kRows[] = {
    row<ast::LetDecl, [](Builder& b, const ast::Stmt&, const ast::LetDecl& k, C,
                         Cursor&) { (void)b.ev.exec_let(k); }>("let"),
    row_anywhere<ast::AssignStmt, [](Builder& b, const ast::Stmt&, const ast::AssignStmt& k, C,
                            Cursor&) { (void)b.ev.exec_assign(k); }>(),
    row<ast::TempoStmt, [](Builder& b, const ast::Stmt& s, const ast::TempoStmt& k, C,
                           Cursor& cur) { exec_tempo(b, k, s.span, cur); }>("tempo", "'tempo'"),
    row<ast::KeyStmt,
        [](Builder& b, const ast::Stmt&, const ast::KeyStmt& k, C, Cursor&) { exec_key(b, k); }>(
        "key", "'key'", "declare the key at the top of the composition"),
    row<ast::SignatureStmt, [](Builder& b, const ast::Stmt& s, const ast::SignatureStmt& k, C,
                               Cursor& cur) { exec_signature(b, k, s.span, cur); }>(
        "signature", "'signature'"),
    row<ast::SeedStmt,
        [](Builder& b, const ast::Stmt&, const ast::SeedStmt& k, C, Cursor&) { exec_seed(b, k); }>(
        "seed", "'seed'", "declare the seed at the top of the composition"),
    row<ast::TuningStmt, [](Builder& b, const ast::Stmt&, const ast::TuningStmt& k, C,
                            Cursor&) { exec_tuning(b, k); }>("tuning", "'tuning'"),
    row<ast::SwingStmt, [](Builder& b, const ast::Stmt&, const ast::SwingStmt& k, C ctx,
                           Cursor& cur) { exec_swing(b, k, ctx, cur); }>("swing", "'swing'"),
    row<ast::TrackStmt, [](Builder& b, const ast::Stmt& s, const ast::TrackStmt&, C ctx,
                           Cursor&) { exec_track(b, s, ctx); }>(
        "instrument", "a track", "tracks are declared directly inside the composition"),
    row<ast::AudioTrackStmt, [](Builder& b, const ast::Stmt& s, const ast::AudioTrackStmt&, C ctx,
                                Cursor&) { exec_track(b, s, ctx); }>(
        "audio", "a track", "tracks are declared directly inside the composition"),
    row<ast::ClipStmt, [](Builder& b, const ast::Stmt& s, const ast::ClipStmt& k, C,
                          Cursor& cur) { exec_clip(b, k, s.span, cur); }>("clip", "'clip'",
        "clips belong to audio tracks: audio name { clip \"file.wav\" at 0bars }"),
    row<ast::BusStmt, [](Builder& b, const ast::Stmt& s, const ast::BusStmt& k, C,
                         Cursor&) { exec_bus(b, k, s.span); }>(
        "bus", "a bus", "buses are declared directly inside the composition"),
    row<ast::MasterStmt, [](Builder& b, const ast::Stmt&, const ast::MasterStmt& k, C,
                            Cursor&) { exec_master(b, k); }>("master", "'master'"),
    row<ast::MarkerStmt, [](Builder& b, const ast::Stmt& s, const ast::MarkerStmt& k, C,
                            Cursor& cur) { exec_marker(b, k, s.span, cur); }>("marker", "'marker'"),
    row<ast::PlayStmt, [](Builder& b, const ast::Stmt& s, const ast::PlayStmt& k, C,
                          Cursor& cur) { exec_play(b, s, k, cur); }>(
        "play", "'play'", "notes belong to instrument tracks: instrument name: Type { play D4 }"),
    row<ast::RestStmt, [](Builder& b, const ast::Stmt&, const ast::RestStmt& k, C,
                          Cursor& cur) { exec_rest(b, k, cur); }>("rest", "'rest'"),
    row<ast::SequenceStmt, [](Builder& b, const ast::Stmt&, const ast::SequenceStmt& k, C ctx,
                              Cursor& cur) { block(b, k.body, ctx, cur); }>("sequence"),
    row<ast::VoiceStmt, [](Builder& b, const ast::Stmt&, const ast::VoiceStmt& k, C ctx,
                           Cursor& cur) { block(b, k.body, ctx, cur); }>("voice"),
    row<ast::ParallelStmt, [](Builder& b, const ast::Stmt&, const ast::ParallelStmt& k, C ctx,
                              Cursor& cur) { exec_parallel(b, k, ctx, cur); }>("parallel"),
    row<ast::AtStmt, [](Builder& b, const ast::Stmt&, const ast::AtStmt& k, C ctx,
                        Cursor& cur) { exec_at(b, k, ctx, cur); }>("at", "'at'"),
    row<ast::RepeatStmt, [](Builder& b, const ast::Stmt& s, const ast::RepeatStmt& k, C ctx,
                            Cursor& cur) { exec_repeat(b, s, k, ctx, cur); }>("repeat"),
    row<ast::ForStmt, [](Builder& b, const ast::Stmt& s, const ast::ForStmt& k, C ctx,
                         Cursor& cur) { exec_for(b, s, k, ctx, cur); }>("for"),
    row<ast::IfStmt, [](Builder& b, const ast::Stmt&, const ast::IfStmt& k, C ctx,
                        Cursor& cur) { exec_if(b, k, ctx, cur); }>("if"),
    row<ast::TupletStmt, [](Builder& b, const ast::Stmt&, const ast::TupletStmt& k, C,
                            Cursor& cur) { exec_tuplet(b, k, cur); }>("tuplet", "'tuplet'"),
    row<ast::TransposeStmt, [](Builder& b, const ast::Stmt&, const ast::TransposeStmt& k, C,
                               Cursor& cur) { exec_transpose(b, k, cur); }>(
        "transpose", "'transpose'"),
    // Allowed nowhere, so its handler never runs.
    row<ast::ReturnStmt, [](Builder&, const ast::Stmt&, const ast::ReturnStmt&, C, Cursor&) {}>(
        "return", "'return'", "return belongs to functions"),
    row<ast::EffectsStmt, [](Builder& b, const ast::Stmt&, const ast::EffectsStmt& k, C,
                             Cursor&) { exec_effects(b, k); }>(
        "effects", "'effects'", "put effects in a track, a bus or the master"),
    row<ast::AutomateStmt, [](Builder& b, const ast::Stmt& s, const ast::AutomateStmt& k, C ctx,
                              Cursor& cur) { exec_automate(b, k, s.span, ctx, cur); }>(
        "automate", "'automate'", "automate a track, a bus or the master"),
    row<ast::SendStmt, [](Builder& b, const ast::Stmt&, const ast::SendStmt& k, C,
                          Cursor&) { exec_send(b, k); }>("send", "'send'"),
    row<ast::DefaultStmt, [](Builder& b, const ast::Stmt&, const ast::DefaultStmt& k, C,
                             Cursor&) { exec_default(b, k); }>("default", "'default'"),
    row_anywhere<ast::SettingStmt, [](Builder& b, const ast::Stmt&, const ast::SettingStmt& k,
                                      C ctx, Cursor&) { exec_setting(b, k, ctx); }>(),
    row_anywhere<ast::ExprStmt, exec_expr>(),
};

// The number of statement kinds, which is also the size of kRules.
constexpr size_t kKinds = std::variant_size_v<Kinds>;

// Counts the rows for each variant index. A kind with no row or with two rows, or a table whose
// size differs from the kind count, makes the static_assert below stop the build.
constexpr bool every_kind_once() {
  std::array<int, kKinds> rows{};
  for (const Rule& r : kRows) ++rows[r.kind];
  for (int n : rows) {
    if (n != 1) return false;
  }
  return std::size(kRows) == kKinds;
}
static_assert(every_kind_once(), "one row per statement kind");

// The rows by the position of their kind in the variant.
constexpr auto kRules = [] {
  std::array<Rule, kKinds> out{};
  for (const Rule& r : kRows) out[r.kind] = r;
  return out;
}();

}  // namespace

// Gives the noun phrase used in the "is not allowed in" messages. The return after the switch
// covers any value not named in it.
const char* context_text(ExecContext ctx) {
  switch (ctx) {
    case C::Composition:
      return "a composition";
    case C::InstrumentTrack:
      return "an instrument track";
    case C::AudioTrack:
      return "an audio track";
    case C::Bus:
      return "a bus";
    case C::Master:
      return "the master";
  }
  return "a composition";
}

// The counter is pre-incremented, so a track's first voice is 1 and 0 stays the number used
// outside a track. The counter lives on the track, so numbers stay distinct across every voice run
// and parallel in that track's body.
uint32_t fresh_voice(Builder& b) {
  if (!b.track) return 0;
  return ++b.track->voice_counter;
}

void exec_stmts(Builder& b, const ast::NodeList<ast::Stmt>& stmts, ExecContext ctx, Cursor& cur) {
  size_t i = 0;
  // Once the evaluator has stopped, no further statement runs, including the rest of a voice run.
  while (i < stmts.size() && !b.ev.stopped()) {
    const bool is_voice = ast::holds<ast::VoiceStmt>(stmts[i].kind);
    // Only an instrument track groups adjacent voices. Elsewhere a voice statement goes through
    // exec_stmt, whose row runs its body as a plain block, one after another.
    if (ctx != C::InstrumentTrack || !is_voice) {
      exec_stmt(b, stmts[i], ctx, cur);
      ++i;
      continue;
    }
    // A run of voices: each starts where the run starts; the run ends with
    // the latest of them.
    const Rational start = cur.position;
    Rational latest = start;
    while (i < stmts.size() && ast::holds<ast::VoiceStmt>(stmts[i].kind) &&
           !b.ev.stopped()) {
      // Each voice runs on a copy with its own voice number, so nothing it changes on the cursor
      // reaches the next voice; only its end position is read back.
      Cursor copy = cur;
      copy.position = start;
      copy.voice = fresh_voice(b);
      // Voices in a run go to block directly, not through exec_stmt, so the voice statements
      // themselves take no step and no context check.
      block(b, ast::get<ast::VoiceStmt>(stmts[i].kind).body, ctx, copy);
      if (copy.position > latest) latest = copy.position;
      ++i;
    }
    cur.position = latest;
  }
}

// When the nesting check fails, the body is skipped without a message from here. The guards are
// destroyed in reverse order: the scope is popped, then the cursor fields are restored, then the
// nesting is released. The position is not among the restored fields, so time a block moves stays
// moved.
void block(Builder& b, const ast::Block& body, ExecContext ctx, Cursor& cur) {
  if (!b.ev.check_nesting(body.span)) return;
  eval::NestingGuard nest(b.ev);
  CursorFields keep(cur);
  eval::ScopePush scope(b.ev);
  exec_stmts(b, body.stmts, ctx, cur);
}

// A stopped evaluator or a false from step ends the statement before anything runs.
void exec_stmt(Builder& b, const ast::Stmt& s, ExecContext ctx, Cursor& cur) {
  if (b.ev.stopped()) return;
  if (!b.ev.step(s.span)) return;
  // Records where the statement starts on the builder's music state before its handler can move
  // the cursor.
  b.music.position = cur.position;
  const Rule& rule = kRules[s.kind.index()];
  // A rejected statement is reported and skipped; the block continues with the next one.
  if ((rule.contexts & bit(ctx)) == 0) {
    not_allowed(b.ev, s, rule.word, ctx, rule.help);
    return;
  }
  rule.run(b, s, ctx, cur);
}

}  // namespace tonvel_semantics::exec
