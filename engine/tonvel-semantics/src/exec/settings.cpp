// Strip settings: gain, pan, mute, solo, output, peak_limit, sample_rate,
// articulation and score_transposition, each allowed in its own contexts.

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <array>
#include <cmath>

#include "exec/internal.hpp"
#include "tonvel_base/number_text.hpp"

namespace tonvel_semantics::exec {

namespace {

using tonvel_ir::registry::ParamUnit;
using tonvel_base::message_number_text;
using value::Tag;
using value::Value;
using C = ExecContext;

// Only these exact rates are accepted. set_sample_rate compares the frequency for exact equality,
// so 48000.5 Hz is refused.
constexpr std::array<uint32_t, 6> kSampleRates{44100, 48000, 88200, 96000, 176400, 192000};

// What the "not a setting" error offers in each context.
std::vector<std::string_view> context_list(C ctx) {
  // The lists also hold statements that are not settings, such as play, chord and tempo, so a
  // suggestion can point at any word valid in the context.
  switch (ctx) {
    case C::Composition:
      return {"tempo", "key", "signature", "seed", "swing", "tuning",
              "marker", "instrument", "audio", "bus", "master"};
    case C::InstrumentTrack:
      return {"gain", "pan", "mute", "solo", "output", "articulation", "score_transposition",
              "send", "effects", "automate", "play", "chord", "rest"};
    case C::AudioTrack:
      return {"gain", "pan", "mute", "solo", "output", "send", "effects", "automate", "clip"};
    case C::Bus:
      return {"gain", "pan", "mute", "output", "send", "effects", "automate"};
    case C::Master:
      return {"sample_rate", "peak_limit", "gain", "effects", "automate"};
  }
  return {};
}

bool setting_allowed(std::string_view name, C ctx) {
  const tonvel_parser::StatementWord* w = tonvel_parser::statement_word(name);
  // A word is allowed only when it is in the statement-word table, is marked as a setting, and its
  // places mask has the bit for ctx. A known word in the wrong context fails the same way as an
  // unknown one.
  return w != nullptr && w->setting && (w->places & place_bit_of(ctx)) != 0;
}

void not_a_setting(Evaluator& a, const ast::Ident& name, C ctx) {
  const auto list = context_list(ctx);
  auto d = tonvel_ir::diag::Diagnostic::error(
      "S2009", name.span, fmt::format("'{}' is not a setting of {}", name.name, context_text(ctx)));
  // With a close match, the error gets a suggestion and a fix that replaces the written name.
  // Without one, it lists every word available in this context.
  if (auto best = eval::closest(name.name, list)) {
    d = tonvel_ir::diag::with_suggestion(std::move(d), fmt::format("did you mean '{}'?", *best));
    d = tonvel_ir::diag::with_fix(std::move(d), fmt::format("replace with '{}'", *best), name.span,
                                  std::string(*best));
  } else {
    d = tonvel_ir::diag::with_suggestion(std::move(d),
                                         fmt::format("available here: {}", fmt::join(list, ", ")));
  }
  a.report(std::move(d));
}

// On or off: no value means on. Nothing when an error was reported.
std::optional<bool> flag(Evaluator& a, const ast::Ident& name, const ast::ExprPtr& e) {
  if (!e) return true;
  auto v = a.eval(*e);
  if (!v) return std::nullopt;
  if (!v->is(Tag::Bool)) {
    a.err("T3006", e->span,
          fmt::format("'{}' is on or off (true/false), found {}", name.name, v->type_name()));
    return std::nullopt;
  }
  return v->as_bool();
}

void set_gain(Builder& b, const ast::Expr& e) {
  auto v = b.ev.eval(e);
  if (!v) return;
  // The value is converted to decibels first, then checked against [-120, 24] inclusive; the
  // negated test also refuses NaN.
  auto db = canonical(b.ev, ParamUnit::Decibel, *v, e.span, "gain");
  if (!db) return;
  if (!(*db >= -120.0 && *db <= 24.0)) {
    b.ev.err("T3005", e.span,
             fmt::format("gain {} dB is outside [-120, 24] dB", message_number_text(*db)));
    return;
  }
  b.strip.gain_db = *db;
}

void set_pan(Builder& b, const ast::Expr& e) {
  auto v = b.ev.eval(e);
  if (!v) return;
  // A value that is not a number, or is outside [-1, 1], gets the same error; NaN fails both
  // bounds.
  const bool ok = v->is_number() && v->number_as_double() >= -1.0 && v->number_as_double() <= 1.0;
  if (!ok) {
    b.ev.err_hint("T3005", e.span,
                  fmt::format("pan is a number in [-1, 1], found {}", v->message_display()),
                  "-1 is hard left, 0 centre, 1 hard right");
    return;
  }
  b.strip.pan = v->number_as_double();
}

void set_output(Builder& b, const ast::Expr& e) {
  // The bus is named by a bare identifier and is not evaluated. The name "master" clears the
  // output, since an absent output means the master; any other name is kept with its span.
  const auto* id = ast::get_if<ast::IdentExpr>(&e.kind);
  if (id == nullptr) {
    b.ev.err_hint("T3006", e.span, "output expects the name of a bus", "for example: output hall");
    return;
  }
  if (id->name == "master") {
    b.strip.output.reset();
  } else {
    b.strip.output = OutputName{std::string(id->name), e.span};
  }
}

void set_peak_limit(Builder& b, const ast::Expr& e) {
  auto v = b.ev.eval(e);
  if (!v) return;
  // Boolean false turns the limiter off and leaves the previous ceiling as it was; any other value
  // must be a Gain.
  if (v->is(Tag::Bool) && !v->as_bool()) {
    b.comp.limiter = false;
    return;
  }
  if (!v->is(Tag::Gain)) {
    b.ev.err_hint(
        "T3006", e.span,
        fmt::format("peak_limit expects a level in dB or `off`, found {}", v->type_name()),
        "for example: peak_limit -1dB");
    return;
  }
  const double db = v->real();
  // The bounds are inclusive: -1 dB is accepted and 0.5 dB is refused.
  if (!(db >= -60.0 && db <= 0.0)) {
    b.ev.err_hint("M4013", e.span,
                  fmt::format("peak_limit {} dB is outside [-60, 0] dBFS", message_number_text(db)),
                  "the limiter ceiling cannot be above full scale");
    return;
  }
  b.comp.limiter = true;
  b.comp.ceiling_db = db;
}

void set_sample_rate(Builder& b, const ast::Expr& e) {
  auto v = b.ev.eval(e);
  if (!v) return;
  if (!v->is(Tag::Frequency)) {
    b.ev.err_hint("T3006", e.span,
                  fmt::format("sample_rate expects a frequency, found {}", v->type_name()),
                  "for example: sample_rate 48000Hz");
    return;
  }
  const double hz = v->real();
  // The frequency must equal one of the listed rates exactly.
  for (uint32_t rate : kSampleRates) {
    if (hz == static_cast<double>(rate)) {
      b.comp.sample_rate = rate;
      return;
    }
  }
  b.ev.err_hint("M4012", e.span,
                fmt::format("{} Hz is not a supported sample rate", message_number_text(hz)),
                fmt::format("supported: {}", fmt::join(kSampleRates, ", ")));
}

void set_articulation(Builder& b, const ast::Expr& e) {
  const auto* id = ast::get_if<ast::IdentExpr>(&e.kind);
  // A value that is not an identifier becomes an empty name, which finds no articulation; the
  // message then shows "?".
  const std::string written = id != nullptr ? std::string(id->name) : std::string();
  const auto articulation = articulation_by_name(written);
  if (id == nullptr || !articulation) {
    b.ev.unknown("S2001", "articulation", id != nullptr ? id->name : std::string_view("?"), e.span,
                 articulation_names());
    return;
  }
  // exec_play reads this default per statement, so it applies to the notes played after it.
  // Without a track, a valid name is accepted and has no effect.
  if (b.track) b.track->default_articulation = *articulation;
}

void set_score_transposition(Builder& b, const ast::Expr& e) {
  auto v = b.ev.eval(e);
  if (!v) return;
  std::optional<int64_t> n;
  // Non-numbers, and numbers that integer_value gives no whole value for, leave n empty and get
  // the same error as an out-of-range number.
  if (v->is_number()) n = value::integer_value(*v);
  if (!n || *n < -48 || *n > 48) {
    b.ev.err("T3005", e.span,
             fmt::format("score_transposition is a whole number of semitones within ±48, found {}",
                         v->message_display()));
    return;
  }
  if (b.track) b.track->score_transposition = static_cast<int32_t>(*n);
}

}  // namespace

void exec_setting(Builder& b, const ast::SettingStmt& s, ExecContext ctx) {
  const std::string_view name = s.name.name;
  // The context check comes first, so a misplaced setting reports S2009 even if its value is also
  // bad.
  if (!setting_allowed(name, ctx)) {
    not_a_setting(b.ev, s.name, ctx);
    return;
  }
  // mute and solo are handled before the value check because a bare name means on.
  if (name == "mute" || name == "solo") {
    auto on = flag(b.ev, s.name, s.value);
    if (!on) return;
    (name == "mute" ? b.strip.mute : b.strip.solo) = *on;
    return;
  }
  // Every other setting needs a value, and the missing-value error points at the name.
  if (!s.value) {
    b.ev.err("P1005", s.name.span, fmt::format("'{}' needs a value", name));
    return;
  }
  const ast::Expr& e = *s.value;
  if (name == "gain") {
    set_gain(b, e);
  } else if (name == "pan") {
    set_pan(b, e);
  } else if (name == "output") {
    set_output(b, e);
  } else if (name == "peak_limit") {
    set_peak_limit(b, e);
  } else if (name == "sample_rate") {
    set_sample_rate(b, e);
  } else if (name == "articulation") {
    set_articulation(b, e);
  } else if (name == "score_transposition") {
    set_score_transposition(b, e);
  }
}

void exec_send(Builder& b, const ast::SendStmt& s) {
  // A send without a level is at 0 dB. The bus name is kept as written, with its span.
  double db = 0.0;
  if (s.gain) {
    auto v = b.ev.eval(*s.gain);
    if (!v) return;
    auto c = canonical(b.ev, ParamUnit::Decibel, *v, s.gain->span, "the send level");
    if (!c) return;
    // The same inclusive range as gain applies, and NaN is refused by the negated test.
    if (!(*c >= -120.0 && *c <= 24.0)) {
      b.ev.err(
          "T3005", s.gain->span,
          fmt::format("the send level {} dB is outside [-120, 24] dB", message_number_text(*c)));
      return;
    }
    db = *c;
  }
  b.strip.sends.push_back({std::string(s.bus.name), s.bus.span, db, s.pre_fader});
}

void exec_effects(Builder& b, const ast::EffectsStmt& e) {
  for (const ast::EffectItem& item : e.items) {
    // The loop stops before the next item once the run has stopped. An item that yields no spec is
    // skipped, and the remaining items still run.
    if (b.ev.stopped()) return;
    if (auto spec = effect_line(b, item)) b.strip.effects.push_back(std::move(*spec));
  }
}

}  // namespace tonvel_semantics::exec
