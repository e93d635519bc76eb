#pragma once
// The statement handlers behind the dispatcher, and the seam to the
// instrument and effect resolution.

#include "exec/run.hpp"

namespace tonvel_semantics::exec {

// Saves the cursor fields that a block, a repeat or a pattern call give back
// (swing, transposition, time scale, voice) and restores them on every exit.
class CursorFields {
 public:
  explicit CursorFields(Cursor& c)
      : c_(c),
        active_(c.swing_active),
        ratio_(c.swing_ratio),
        unit_(c.swing_unit),
        transposition_(c.transposition),
        scale_(c.time_scale),
        voice_(c.voice) {}
  ~CursorFields() {
    c_.swing_active = active_;
    c_.swing_ratio = ratio_;
    c_.swing_unit = unit_;
    c_.transposition = transposition_;
    c_.time_scale = scale_;
    c_.voice = voice_;
  }
  CursorFields(const CursorFields&) = delete;
  CursorFields& operator=(const CursorFields&) = delete;

 private:
  Cursor& c_;
  bool active_;
  Rational ratio_;
  Rational unit_;
  double transposition_;
  Rational scale_;
  uint32_t voice_;
};

// A cursor at the start of the composition with nothing in force.
inline Cursor fresh_cursor() { return Cursor{}; }

// The next voice number of the current track (0 outside a track).
uint32_t fresh_voice(Builder& b);

// ---- Music statements ----
void exec_play(Builder& b, const ast::Stmt& s, const ast::PlayStmt& p, Cursor& cur);
void exec_rest(Builder& b, const ast::RestStmt& r, Cursor& cur);
void exec_default(Builder& b, const ast::DefaultStmt& d);
void exec_parallel(Builder& b, const ast::ParallelStmt& p, ExecContext ctx, Cursor& cur);
void exec_at(Builder& b, const ast::AtStmt& s, ExecContext ctx, Cursor& cur);
void exec_repeat(Builder& b, const ast::Stmt& s, const ast::RepeatStmt& r, ExecContext ctx,
                 Cursor& cur);
void exec_for(Builder& b, const ast::Stmt& s, const ast::ForStmt& f, ExecContext ctx, Cursor& cur);
void exec_if(Builder& b, const ast::IfStmt& s, ExecContext ctx, Cursor& cur);
void exec_tuplet(Builder& b, const ast::TupletStmt& t, Cursor& cur);
void exec_transpose(Builder& b, const ast::TransposeStmt& t, Cursor& cur);
// A pattern call when the expression calls a top-level pattern; false when it
// does not (the caller then evaluates it as an expression).
bool is_pattern_call(const Evaluator& a, const ast::Expr& e);
void exec_pattern_call(Builder& b, const ast::CallExpr& c, Span span, ExecContext ctx, Cursor& cur);

// ---- Composition-level statements and strip settings ----
void exec_tempo(Builder& b, const ast::TempoStmt& t, Span span, Cursor& cur);
void exec_key(Builder& b, const ast::KeyStmt& k);
void exec_signature(Builder& b, const ast::SignatureStmt& sig, Span span, Cursor& cur);
void exec_seed(Builder& b, const ast::SeedStmt& s);
void exec_tuning(Builder& b, const ast::TuningStmt& t);
void exec_swing(Builder& b, const ast::SwingStmt& s, ExecContext ctx, Cursor& cur);
void exec_bus(Builder& b, const ast::BusStmt& bus, Span span);
void exec_master(Builder& b, const ast::MasterStmt& m);
void exec_marker(Builder& b, const ast::MarkerStmt& m, Span span, Cursor& cur);
void exec_effects(Builder& b, const ast::EffectsStmt& e);
void exec_send(Builder& b, const ast::SendStmt& s);
void exec_setting(Builder& b, const ast::SettingStmt& s, ExecContext ctx);

// ---- Clips and automation ----
void exec_clip(Builder& b, const ast::ClipStmt& c, Span span, Cursor& cur);
void exec_automate(Builder& b, const ast::AutomateStmt& m, Span span, ExecContext ctx,
                   const Cursor& cur);
tonvel_ir::music::AudioClip to_audio_clip(const PendingClip& c, const tonvel_ir::time::TempoMap& m);
tonvel_ir::music::AutomationLane to_lane(const PendingLane& l, const tonvel_ir::time::TempoMap& m);

// ---- Tracks ----
void exec_track(Builder& b, const ast::Stmt& s, ExecContext ctx);
// Turns a track's pending notes into its program notes (`placed`, sorted,
// their times in seconds not yet set) and empties the pending store, keeping
// its memory. An exact time that overflows leaves `overflow` set instead,
// for the assembly to report.
void place_notes(TrackBuild& t);
// Sets the notes' times in seconds from the composition's tempo map.
void set_note_seconds(std::vector<tonvel_ir::music::NoteEvent>& notes,
                      const tonvel_ir::time::TempoMap& map);

// ---- Instrument and effect resolution (the instr module) ----
// A value converted to a number in a parameter unit; reports and fails when
// it cannot be.
[[nodiscard]] Result<double> canonical(Evaluator& a, tonvel_ir::registry::ParamUnit unit, const value::Value& v,
                                       Span span, std::string_view label);
// One line of an effects block; nothing when it was reported.
std::optional<tonvel_ir::music::EffectSpec> effect_line(Builder& b, const ast::EffectItem& item);
// The instrument of an instrument track; null when it was reported.
std::shared_ptr<const tonvel_ir::music::InstrumentSpec> track_instrument(Builder& b,
                                                                         const ast::Ident& ty);

}  // namespace tonvel_semantics::exec
