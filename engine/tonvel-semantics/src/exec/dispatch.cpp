// The statement dispatcher: one step per statement, the table of the
// contexts each statement kind may stand in, blocks and voice groups.

#include <fmt/format.h>

#include "eval/guards.hpp"
#include "exec/internal.hpp"

namespace tonvel_semantics::exec {

namespace {

using C = ExecContext;

constexpr uint8_t bit(C c) { return static_cast<uint8_t>(1u << static_cast<uint8_t>(c)); }
constexpr uint8_t kEvery = 0x1F;

// Where a statement kind may stand, the word naming it and the suggestion
// given when it stands elsewhere.
struct Allowed {
  uint8_t contexts;
  const char* word;
  const char* help;
};

Allowed allowed(const ast::Stmt& s, const Analyzer& a) {
  const uint8_t comp = bit(C::Composition);
  const uint8_t itrack = bit(C::InstrumentTrack);
  const uint8_t strips = itrack | bit(C::AudioTrack) | bit(C::Bus) | bit(C::Master);
  return std::visit(
      [&](const auto& k) -> Allowed {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, ast::TempoStmt>) {
          return {static_cast<uint8_t>(comp | itrack), "'tempo'", nullptr};
        } else if constexpr (std::is_same_v<K, ast::KeyStmt>) {
          return {comp, "'key'", "declare the key at the top of the composition"};
        } else if constexpr (std::is_same_v<K, ast::SignatureStmt>) {
          return {static_cast<uint8_t>(comp | itrack), "'signature'", nullptr};
        } else if constexpr (std::is_same_v<K, ast::SeedStmt>) {
          return {comp, "'seed'", "declare the seed at the top of the composition"};
        } else if constexpr (std::is_same_v<K, ast::TuningStmt>) {
          return {comp, "'tuning'", nullptr};
        } else if constexpr (std::is_same_v<K, ast::SwingStmt>) {
          return {static_cast<uint8_t>(comp | itrack), "'swing'", nullptr};
        } else if constexpr (std::is_same_v<K, ast::TrackStmt> ||
                             std::is_same_v<K, ast::AudioTrackStmt>) {
          return {comp, "a track", "tracks are declared directly inside the composition"};
        } else if constexpr (std::is_same_v<K, ast::ClipStmt>) {
          return {bit(C::AudioTrack), "'clip'",
                  "clips belong to audio tracks: audio name { clip \"file.wav\" at 0bars }"};
        } else if constexpr (std::is_same_v<K, ast::BusStmt>) {
          return {comp, "a bus", "buses are declared directly inside the composition"};
        } else if constexpr (std::is_same_v<K, ast::MasterStmt>) {
          return {comp, "'master'", nullptr};
        } else if constexpr (std::is_same_v<K, ast::MarkerStmt>) {
          return {static_cast<uint8_t>(comp | itrack), "'marker'", nullptr};
        } else if constexpr (std::is_same_v<K, ast::PlayStmt>) {
          return {itrack, "'play'",
                  "notes belong to instrument tracks: instrument name: Type { play D4 }"};
        } else if constexpr (std::is_same_v<K, ast::RestStmt>) {
          return {itrack, "'rest'", nullptr};
        } else if constexpr (std::is_same_v<K, ast::AtStmt>) {
          return {static_cast<uint8_t>(comp | itrack), "'at'", nullptr};
        } else if constexpr (std::is_same_v<K, ast::TupletStmt>) {
          return {itrack, "'tuplet'", nullptr};
        } else if constexpr (std::is_same_v<K, ast::TransposeStmt>) {
          return {itrack, "'transpose'", nullptr};
        } else if constexpr (std::is_same_v<K, ast::ReturnStmt>) {
          return {0, "'return'", "return belongs to functions"};
        } else if constexpr (std::is_same_v<K, ast::EffectsStmt>) {
          return {strips, "'effects'", "put effects in a track, a bus or the master"};
        } else if constexpr (std::is_same_v<K, ast::AutomateStmt>) {
          return {strips, "'automate'", "automate a track, a bus or the master"};
        } else if constexpr (std::is_same_v<K, ast::SendStmt>) {
          return {static_cast<uint8_t>(strips & ~bit(C::Master)), "'send'", nullptr};
        } else if constexpr (std::is_same_v<K, ast::DefaultStmt>) {
          return {itrack, "'default'", nullptr};
        } else if constexpr (std::is_same_v<K, ast::ExprStmt>) {
          if (is_pattern_call(a, k.expr)) {
            return {static_cast<uint8_t>(comp | itrack), "a pattern call", nullptr};
          }
          return {kEvery, "", nullptr};
        } else {
          // Allowed everywhere; settings check their own contexts.
          static_assert(std::is_same_v<K, ast::LetDecl> || std::is_same_v<K, ast::AssignStmt> ||
                        std::is_same_v<K, ast::SequenceStmt> || std::is_same_v<K, ast::VoiceStmt> ||
                        std::is_same_v<K, ast::ParallelStmt> || std::is_same_v<K, ast::RepeatStmt> ||
                        std::is_same_v<K, ast::ForStmt> || std::is_same_v<K, ast::IfStmt> ||
                        std::is_same_v<K, ast::SettingStmt>);
          return {kEvery, "", nullptr};
        }
      },
      s.kind);
}

void not_allowed(Analyzer& a, const ast::Stmt& s, const char* word, ExecContext ctx,
                 const char* help) {
  std::string msg = fmt::format("{} is not allowed in {}", word, context_text(ctx));
  if (help != nullptr) {
    a.err_hint("S2008", s.span, std::move(msg), help);
  } else {
    a.err("S2008", s.span, std::move(msg));
  }
}

}  // namespace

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

uint32_t fresh_voice(Analyzer& a) {
  if (!a.track) return 0;
  return ++a.track->voice_counter;
}

void exec_stmts(Analyzer& a, const std::vector<ast::Stmt>& stmts, ExecContext ctx, Cursor& cur) {
  size_t i = 0;
  while (i < stmts.size() && !a.stopped) {
    const bool is_voice = std::holds_alternative<ast::VoiceStmt>(stmts[i].kind);
    if (ctx != C::InstrumentTrack || !is_voice) {
      exec_stmt(a, stmts[i], ctx, cur);
      ++i;
      continue;
    }
    // A run of voices: each starts where the run starts; the run ends with
    // the latest of them.
    const Rational start = cur.position;
    Rational latest = start;
    while (i < stmts.size() && std::holds_alternative<ast::VoiceStmt>(stmts[i].kind) &&
           !a.stopped) {
      Cursor copy = cur;
      copy.position = start;
      copy.voice = fresh_voice(a);
      block(a, std::get<ast::VoiceStmt>(stmts[i].kind).body, ctx, copy);
      if (copy.position > latest) latest = copy.position;
      ++i;
    }
    cur.position = latest;
  }
}

void block(Analyzer& a, const ast::Block& b, ExecContext ctx, Cursor& cur) {
  if (!a.check_nesting(b.span)) return;
  eval::NestingGuard nest(a);
  CursorFields keep(cur);
  eval::ScopePush scope(a);
  exec_stmts(a, b.stmts, ctx, cur);
}

void exec_stmt(Analyzer& a, const ast::Stmt& s, ExecContext ctx, Cursor& cur) {
  if (a.stopped) return;
  if (!a.step(s.span)) return;
  a.position = cur.position;
  const Allowed rule = allowed(s, a);
  if ((rule.contexts & bit(ctx)) == 0) {
    not_allowed(a, s, rule.word, ctx, rule.help);
    return;
  }
  std::visit(
      [&](const auto& k) {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, ast::LetDecl>) {
          (void)a.exec_let(k);
        } else if constexpr (std::is_same_v<K, ast::AssignStmt>) {
          (void)a.exec_assign(k.target, k.value);
        } else if constexpr (std::is_same_v<K, ast::TempoStmt>) {
          exec_tempo(a, k, s.span, cur);
        } else if constexpr (std::is_same_v<K, ast::KeyStmt>) {
          exec_key(a, k);
        } else if constexpr (std::is_same_v<K, ast::SignatureStmt>) {
          exec_signature(a, k, s.span, cur);
        } else if constexpr (std::is_same_v<K, ast::SeedStmt>) {
          exec_seed(a, k);
        } else if constexpr (std::is_same_v<K, ast::TuningStmt>) {
          exec_tuning(a, k);
        } else if constexpr (std::is_same_v<K, ast::SwingStmt>) {
          exec_swing(a, k, ctx, cur);
        } else if constexpr (std::is_same_v<K, ast::TrackStmt> ||
                             std::is_same_v<K, ast::AudioTrackStmt>) {
          exec_track(a, s, ctx);
        } else if constexpr (std::is_same_v<K, ast::ClipStmt>) {
          exec_clip(a, k, s.span, cur);
        } else if constexpr (std::is_same_v<K, ast::BusStmt>) {
          exec_bus(a, k, s.span);
        } else if constexpr (std::is_same_v<K, ast::MasterStmt>) {
          exec_master(a, k);
        } else if constexpr (std::is_same_v<K, ast::MarkerStmt>) {
          exec_marker(a, k, s.span, cur);
        } else if constexpr (std::is_same_v<K, ast::PlayStmt>) {
          exec_play(a, s, k, cur);
        } else if constexpr (std::is_same_v<K, ast::RestStmt>) {
          exec_rest(a, k, cur);
        } else if constexpr (std::is_same_v<K, ast::SequenceStmt> ||
                             std::is_same_v<K, ast::VoiceStmt>) {
          block(a, k.body, ctx, cur);
        } else if constexpr (std::is_same_v<K, ast::ParallelStmt>) {
          exec_parallel(a, k, ctx, cur);
        } else if constexpr (std::is_same_v<K, ast::AtStmt>) {
          exec_at(a, k, ctx, cur);
        } else if constexpr (std::is_same_v<K, ast::RepeatStmt>) {
          exec_repeat(a, s, k, ctx, cur);
        } else if constexpr (std::is_same_v<K, ast::ForStmt>) {
          exec_for(a, s, k, ctx, cur);
        } else if constexpr (std::is_same_v<K, ast::IfStmt>) {
          exec_if(a, k, ctx, cur);
        } else if constexpr (std::is_same_v<K, ast::TupletStmt>) {
          exec_tuplet(a, k, cur);
        } else if constexpr (std::is_same_v<K, ast::TransposeStmt>) {
          exec_transpose(a, k, cur);
        } else if constexpr (std::is_same_v<K, ast::ReturnStmt>) {
          // Refused by the context table above.
        } else if constexpr (std::is_same_v<K, ast::EffectsStmt>) {
          exec_effects(a, k);
        } else if constexpr (std::is_same_v<K, ast::AutomateStmt>) {
          exec_automate(a, k, s.span, ctx, cur);
        } else if constexpr (std::is_same_v<K, ast::SendStmt>) {
          exec_send(a, k);
        } else if constexpr (std::is_same_v<K, ast::DefaultStmt>) {
          exec_default(a, k);
        } else if constexpr (std::is_same_v<K, ast::SettingStmt>) {
          exec_setting(a, k, ctx);
        } else {
          static_assert(std::is_same_v<K, ast::ExprStmt>);
          if (is_pattern_call(a, k.expr)) {
            exec_pattern_call(a, std::get<ast::CallExpr>(k.expr.kind), k.expr.span, ctx, cur);
          } else {
            (void)a.eval(k.expr);
          }
        }
      },
      s.kind);
}

}  // namespace tonvel_semantics::exec
