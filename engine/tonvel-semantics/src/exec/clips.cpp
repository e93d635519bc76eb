// Audio clips of audio tracks with their asset-path rules, automation lanes
// of strips, and their conversion to program records through the tempo map.

#include <fmt/format.h>

#include <algorithm>

#include "exec/internal.hpp"
#include "tonvel_base/number_text.hpp"
#include "tonvel_base/utf8.hpp"

namespace tonvel_semantics::exec {

using tonvel_ir::registry::ParamDesc;
using tonvel_ir::registry::ParamUnit;
using tonvel_base::message_number_text;
using Target = tonvel_ir::music::AutomationTarget;

// Returns the reason a clip's asset path is refused, or nothing when it passes; the first failing
// check gives the message. For example "/x.wav" and "c:/x.wav" get the relative-path message,
// "a//b.wav" and "a/./b.wav" the component message, and "drums/loop.wav" passes.
std::optional<std::string_view> asset_path_problem(std::string_view path) {
  constexpr std::string_view kRelative =
      "only paths relative to the project's assets directory are allowed";
  constexpr std::string_view kControl = "the path contains a backslash or a control character";
  if (path.empty()) return "the path is empty";
  // The limit counts bytes, not characters.
  if (path.size() > 512) return "the path is longer than 512 bytes";
  if (path.front() == '/' || path.front() == '~') return kRelative;
  // Any colon is refused, not only one after a drive letter, so "a:b.wav" fails too.
  if (path.find(':') != std::string_view::npos) return kRelative;
  if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) {
    return kControl;
  }
  size_t at = 0;
  // Walks the path one decoded UTF-8 character at a time, refusing the controls below 32 and
  // everything from 127 to 159.
  while (at < path.size()) {
    const auto d = tonvel_base::decode_utf8(path, at);
    if (d.cp < 32 || (d.cp >= 127 && d.cp <= 159)) return kControl;
    at += d.length;
  }
  size_t start = 0;
  // Splits on every '/', so a trailing slash leaves an empty last component and is refused.
  while (true) {
    const size_t slash = path.find('/', start);
    const std::string_view part =
        path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part.empty() || part == "." || part == "..") {
      return "the path contains '..', '.' or an empty component";
    }
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return std::nullopt;
}

// The path is checked before any option is read. Each option overwrites a default, so a repeated
// option keeps its last value, and any failing option drops the whole clip. The clip is stored
// only when a track body is running.
void exec_clip(Builder& b, const ast::ClipStmt& c, Span span, Cursor& cur) {
  if (auto problem = asset_path_problem(c.asset.value)) {
    b.ev.err_hint("I7005", c.asset.span, fmt::format("unsafe asset path: {}", *problem),
                  "assets are referenced relative to the project's assets directory, for example "
                  "\"drums/loop.wav\"");
    return;
  }
  PendingClip clip;
  clip.asset = c.asset.value;
  clip.position = cur.position;
  clip.span = span;
  for (const ast::ClipOption& o : c.options) {
    const std::string_view n = o.name.name;
    if (n == "at") {
      // "at" replaces the cursor position rather than adding to it.
      auto p = duration(b.ev, o.value, "the clip position");
      if (!p) return;
      if (p->num < 0) {
        b.ev.err("M4010", o.value.span, "a position cannot be negative");
        return;
      }
      clip.position = *p;
    } else if (n == "gain") {
      auto v = b.ev.eval(o.value);
      if (!v) return;
      auto db = canonical(b.ev, ParamUnit::Decibel, *v, o.value.span, "the clip gain");
      if (!db) return;
      clip.gain_db = *db;
    } else if (n == "offset" || n == "length" || n == "fade_in" || n == "fade_out") {
      // The four time options share one conversion and differ only in label and target field.
      const char* label = n == "offset"    ? "the clip offset"
                          : n == "length"  ? "the clip length"
                          : n == "fade_in" ? "the fade-in"
                                           : "the fade-out";
      auto s = time(b.ev, o.value, label);
      if (!s) return;
      if (n == "offset") {
        clip.offset_sec = *s;
      } else if (n == "length") {
        clip.length_sec = *s;
        // length_given tells an explicit length from the default, so to_audio_clip sets a length
        // only when one was written.
        clip.length_given = true;
      } else if (n == "fade_in") {
        clip.fade_in_sec = *s;
      } else {
        clip.fade_out_sec = *s;
      }
    } else {
      b.ev.unknown("S2009", "clip option", n, o.name.span,
                   {"at", "offset", "length", "gain", "fade_in", "fade_out"});
      return;
    }
  }
  if (b.track) b.track->clips.push_back(std::move(clip));
}

namespace {

constexpr std::string_view kTargets = "targets are gain, pan, instrument.<param> and <effect>.<param>";

// A resolved target with the unit its values are converted to, the range they must lie in, and the
// label used in messages.
struct ResolvedTarget {
  Target target;
  ParamUnit unit = ParamUnit::Scalar;
  double min = 0.0;
  double max = 0.0;
  std::string name;
};

// Relies on the enum order: each unit declared at or before Degrees counts as numeric.
bool numeric_unit(ParamUnit u) { return static_cast<uint8_t>(u) <= static_cast<uint8_t>(ParamUnit::Degrees); }

// A parameter among descriptors, with the automatable and unit rules.
const ParamDesc* automatable_param(Evaluator& a, const std::vector<ParamDesc>& params,
                                   const ast::Ident& param, std::string_view owner_word,
                                   std::string_view owner, bool with_mix) {
  // A name match that is not automatable or has a non-numeric unit is an error, not a miss. With
  // no match, the suggestions are all parameter names, plus "mix" when the caller allows it.
  for (const ParamDesc& d : params) {
    if (d.name != param.name) continue;
    if (!d.automatable || !numeric_unit(d.unit)) {
      a.err("T3014", param.span,
            fmt::format("parameter '{}' of {} '{}' cannot be automated", param.name, owner_word,
                        owner));
      return nullptr;
    }
    return &d;
  }
  std::vector<std::string_view> names;
  for (const ParamDesc& d : params) names.push_back(d.name);
  if (with_mix) names.push_back("mix");
  a.unknown("S2023", fmt::format("parameter of {} '{}'", owner_word, owner), param.name,
            param.span, names);
  return nullptr;
}

// Tries a bare gain or pan, then instrument.param, then effect.param. A bare pan on the master
// gets the same error as any other bare name. When the registry has no such model or effect,
// nothing is returned and nothing is reported here.
std::optional<ResolvedTarget> resolve_target(Builder& b, const ast::AutoPath& path,
                                             ExecContext ctx) {
  const std::string_view head = path.head.name;
  if (!path.param) {
    if (head == "gain") return ResolvedTarget{Target{Target::Gain{}}, ParamUnit::Decibel, -120, 24, "gain"};
    if (head == "pan" && ctx != ExecContext::Master) {
      return ResolvedTarget{Target{Target::Pan{}}, ParamUnit::Scalar, -1, 1, "pan"};
    }
    b.ev.err_hint("S2009", path.head.span, fmt::format("'{}' cannot be automated", head),
                  std::string(kTargets));
    return std::nullopt;
  }
  const ast::Ident& param = *path.param;
  if (head == "instrument") {
    if (!b.track || !b.track->instrument) {
      b.ev.err("S2008", path.span, "only instrument tracks have instrument parameters");
      return std::nullopt;
    }
    const std::string& model = b.track->instrument->model;
    const auto* engine = b.instruments.registry().engine(model);
    if (engine == nullptr) return std::nullopt;
    const ParamDesc* d = automatable_param(b.ev, engine->params, param, "model", model, false);
    if (d == nullptr) return std::nullopt;
    return ResolvedTarget{Target{Target::InstrumentParam{d->name}}, d->unit, d->min, d->max,
                          fmt::format("instrument.{}", d->name)};
  }
  // An index counts effects of the same kind from 0 in strip order: with eq, comp, eq, "eq[1]" is
  // the third effect, so found is 2. With no index the first match is used.
  const uint32_t wanted = path.index.value_or(0);
  uint32_t seen = 0;
  std::optional<uint32_t> found;
  const auto& effects = b.strip.effects;
  for (uint32_t i = 0; i < effects.size(); ++i) {
    if (effects[i].kind != head) continue;
    if (seen == wanted) {
      found = i;
      break;
    }
    ++seen;
  }
  if (!found) {
    // Index 0 and no index give the same wording.
    const std::string number = wanted != 0 ? fmt::format(" number {}", wanted) : std::string();
    auto d = tonvel_ir::diag::Diagnostic::error(
        "S2001", path.head.span, fmt::format("this strip has no effect '{}'{}", head, number));
    d = tonvel_ir::diag::with_suggestion(
        std::move(d),
        fmt::format("declare the effect in an `effects {{ }}` block before automating it; {}",
                    kTargets));
    std::vector<std::string_view> kinds;
    for (const auto& e : effects) kinds.push_back(e.kind);
    if (auto best = eval::closest(head, kinds)) {
      d = tonvel_ir::diag::with_fix(std::move(d), fmt::format("replace with '{}'", *best),
                                    path.head.span, std::string(*best));
    }
    b.ev.report(std::move(d));
    return std::nullopt;
  }
  const auto* desc = b.instruments.registry().effect(head);
  if (desc == nullptr) return std::nullopt;
  const std::string label = path.index ? fmt::format("{}[{}].{}", head, *path.index, param.name)
                                       : fmt::format("{}.{}", head, param.name);
  // "mix" becomes a 0 to 1 ratio target on the effect unless the effect declares a parameter of
  // that name, which then takes precedence.
  const bool has_param_named_mix =
      std::any_of(desc->params.begin(), desc->params.end(),
                  [](const ParamDesc& p) { return p.name == "mix"; });
  if (param.name == "mix" && !has_param_named_mix) {
    return ResolvedTarget{Target{Target::EffectParam{*found, "mix"}}, ParamUnit::Ratio, 0, 1,
                          label};
  }
  const ParamDesc* d = automatable_param(b.ev, desc->params, param, "effect", head, true);
  if (d == nullptr) return std::nullopt;
  return ResolvedTarget{Target{Target::EffectParam{*found, d->name}}, d->unit, d->min, d->max,
                        label};
}

// A missing curve means linear. "hold" and "exponential" are accepted but not suggested.
std::optional<tonvel_ir::music::Curve> curve_of(Evaluator& a, const ast::NodePtr<ast::Ident>& c) {
  using tonvel_ir::music::Curve;
  if (!c) return Curve::Linear;
  const std::string_view n = c->name;
  if (n == "step" || n == "hold") return Curve::Step;
  if (n == "linear") return Curve::Linear;
  if (n == "exp" || n == "exponential") return Curve::Exponential;
  a.unknown("S2001", "curve", n, c->span, {"linear", "step", "exp"});
  return std::nullopt;
}

}  // namespace

// Each point's position is relative to the cursor, and its value is converted to the target's unit
// and checked against its range. The first failing point drops the whole lane, so only a lane
// whose points all pass is stored on the strip.
void exec_automate(Builder& b, const ast::AutomateStmt& m, Span span, ExecContext ctx,
                   const Cursor& cur) {
  auto target = resolve_target(b, m.target, ctx);
  if (!target) return;
  if (m.points.empty()) {
    b.ev.err("M4011", span, "an automation needs at least one point");
    return;
  }
  PendingLane lane;
  lane.target = target->target;
  lane.span = span;
  for (const ast::AutoPoint& p : m.points) {
    auto rel = duration(b.ev, p.at, "an automation position");
    if (!rel) return;
    if (rel->num < 0) {
      b.ev.err("M4010", p.at.span, "a position cannot be negative");
      return;
    }
    auto at = add(b.ev, cur.position, *rel, p.at.span);
    if (!at) return;
    auto v = b.ev.eval(p.value);
    if (!v) return;
    auto x = canonical(b.ev, target->unit, *v, p.value.span, target->name);
    if (!x) return;
    // The range applies only when min < max, so equal bounds such as 0 and 0 accept any value. The
    // negated test also refuses NaN.
    if (target->min < target->max && !(*x >= target->min && *x <= target->max)) {
      b.ev.err("T3005", p.value.span,
               fmt::format("{} = {} is outside [{}, {}]", target->name, message_number_text(*x),
                           message_number_text(target->min), message_number_text(target->max)));
      return;
    }
    auto curve = curve_of(b.ev, p.curve);
    if (!curve) return;
    // Equal positions are allowed, which makes a jump; only a point earlier than the one before it
    // is refused.
    if (!lane.points.empty() && *at < lane.points.back().position) {
      b.ev.err("M4011", p.span, "automation points must be in time order");
      return;
    }
    lane.points.push_back({*at, *x, *curve});
  }
  b.strip.lanes.push_back(std::move(lane));
}

// The start in seconds comes from the tempo map, and the length stays unset unless one was given.
tonvel_ir::music::AudioClip to_audio_clip(const PendingClip& c, const tonvel_ir::time::TempoMap& m) {
  tonvel_ir::music::AudioClip out;
  out.asset = c.asset;
  out.start = c.position;
  out.start_sec = m.seconds_at(c.position);
  out.offset_sec = c.offset_sec;
  if (c.length_given) out.length_sec = c.length_sec;
  out.gain_db = c.gain_db;
  out.fade_in_sec = c.fade_in_sec;
  out.fade_out_sec = c.fade_out_sec;
  out.span = c.span;
  return out;
}

tonvel_ir::music::AutomationLane to_lane(const PendingLane& l, const tonvel_ir::time::TempoMap& m) {
  tonvel_ir::music::AutomationLane out;
  out.target = l.target;
  out.span = l.span;
  for (const LanePoint& p : l.points) {
    out.points.push_back({p.position, m.seconds_at(p.position), p.value, p.curve});
  }
  return out;
}

}  // namespace tonvel_semantics::exec
