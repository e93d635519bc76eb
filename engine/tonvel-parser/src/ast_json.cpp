#include "tonvel_parser/ast_json.hpp"

#include <nlohmann/json.hpp>

namespace tonvel_parser::ast {

using Json = nlohmann::ordered_json;

namespace {

// Writers of the records and kinds below, one per type; each parent calls its
// children's. `to_json_value` is overloaded for every non-tagged record.
Json to_json_value(const Span& s);
Json to_json_value(const Ident& i);
Json to_json_value(const StrLit& s);
Json to_json_value(const TypeExpr& t);
Json to_json_value(const Expr& e);
Json to_json_value(const Arg& a);
Json to_json_value(const Param& p);
Json to_json_value(const Block& b);
Json to_json_value(const Stmt& s);
Json to_json_value(const AutoPoint& p);
Json to_json_value(const Modifier& m);
Json to_json_value(const AutoPath& p);
Json to_json_value(const EffectItem& e);
Json to_json_value(const GraphNode& g);
Json to_json_value(const InstrMember& m);
Json to_json_value(const Version& v);
Json to_json_value(UnitSuffix u);

template <class T>
Json opt(const std::optional<T>& v) {
  return v ? to_json_value(*v) : Json(nullptr);
}

template <class T>
Json list(const std::vector<T>& items) {
  Json out = Json::array();
  for (const auto& i : items) out.push_back(to_json_value(i));
  return out;
}

Json num_lit(const NumLit& n) {
  Json out = Json::object();
  if (n.is_int()) {
    out["Int"] = n.int_value;
  } else {
    // nlohmann writes a non-finite double as null, as the document wants.
    out["Float"] = n.float_value;
  }
  return out;
}

Json note_lit(const NoteLit& n) {
  Json out = Json::object();
  out["letter"] = n.letter;
  out["accidental"] = n.accidental;
  out["octave"] = n.octave;
  return out;
}

Json pitch_class_lit(const PitchClassLit& p) {
  Json out = Json::object();
  out["letter"] = p.letter;
  out["accidental"] = p.accidental;
  return out;
}

const char* unary_name(UnaryOp op) { return op == UnaryOp::Neg ? "neg" : "not"; }

const char* bin_name(BinOp op) {
  static constexpr const char* kNames[] = {"or", "and", "eq",  "ne",  "lt",  "le", "gt",
                                           "ge", "add", "sub", "mul", "div", "rem"};
  return kNames[static_cast<size_t>(op)];
}

Json let_fields(Json out, const LetDecl& d) {
  out["is_const"] = d.is_const;
  out["name"] = to_json_value(d.name);
  out["ty"] = opt(d.ty);
  out["value"] = to_json_value(d.value);
  out["span"] = to_json_value(d.span);
  return out;
}

Json tagged(const char* key, const char* tag) {
  Json out = Json::object();
  out[key] = tag;
  return out;
}

Json expr_kind(const ExprKind& kind) {
  return std::visit(
      [](const auto& k) -> Json {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, NumberExpr>) {
          Json o = tagged("expr", "number");
          o["value"] = num_lit(k.value);
          o["unit"] = opt(k.unit);
          return o;
        } else if constexpr (std::is_same_v<K, StrExpr>) {
          Json o = tagged("expr", "str");
          o["value"] = k.value;
          return o;
        } else if constexpr (std::is_same_v<K, BoolExpr>) {
          Json o = tagged("expr", "bool");
          o["value"] = k.value;
          return o;
        } else if constexpr (std::is_same_v<K, NoteExpr>) {
          Json o = tagged("expr", "note");
          o["note"] = note_lit(k.note);
          return o;
        } else if constexpr (std::is_same_v<K, PitchClassExpr>) {
          Json o = tagged("expr", "pitch_class");
          o["pitch_class"] = pitch_class_lit(k.pitch_class);
          return o;
        } else if constexpr (std::is_same_v<K, IdentExpr>) {
          Json o = tagged("expr", "ident");
          o["name"] = k.name;
          return o;
        } else if constexpr (std::is_same_v<K, ListExpr>) {
          Json o = tagged("expr", "list");
          o["items"] = list(k.items);
          return o;
        } else if constexpr (std::is_same_v<K, RangeExpr>) {
          Json o = tagged("expr", "range");
          o["start"] = to_json_value(*k.start);
          o["end"] = to_json_value(*k.end);
          o["inclusive"] = k.inclusive;
          return o;
        } else if constexpr (std::is_same_v<K, UnaryExpr>) {
          Json o = tagged("expr", "unary");
          o["op"] = unary_name(k.op);
          o["operand"] = to_json_value(*k.operand);
          return o;
        } else if constexpr (std::is_same_v<K, BinaryExpr>) {
          Json o = tagged("expr", "binary");
          o["op"] = bin_name(k.op);
          o["left"] = to_json_value(*k.left);
          o["right"] = to_json_value(*k.right);
          return o;
        } else if constexpr (std::is_same_v<K, CallExpr>) {
          Json o = tagged("expr", "call");
          o["callee"] = to_json_value(k.callee);
          o["args"] = list(k.args);
          return o;
        } else if constexpr (std::is_same_v<K, IndexExpr>) {
          Json o = tagged("expr", "index");
          o["base"] = to_json_value(*k.base);
          o["index"] = to_json_value(*k.index);
          return o;
        } else if constexpr (std::is_same_v<K, MemberExpr>) {
          Json o = tagged("expr", "member");
          o["base"] = to_json_value(*k.base);
          o["name"] = to_json_value(k.name);
          return o;
        } else if constexpr (std::is_same_v<K, IfElseExpr>) {
          Json o = tagged("expr", "if_else");
          o["cond"] = to_json_value(*k.cond);
          o["then"] = to_json_value(*k.then);
          o["otherwise"] = to_json_value(*k.otherwise);
          return o;
        } else if constexpr (std::is_same_v<K, ParenExpr>) {
          Json o = tagged("expr", "paren");
          o["inner"] = to_json_value(*k.inner);
          return o;
        } else {
          static_assert(std::is_same_v<K, ErrorExpr>);
          return tagged("expr", "error");
        }
      },
      kind);
}

Json stmt_kind(const StmtKind& kind) {
  return std::visit(
      [](const auto& k) -> Json {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, LetDecl>) {
          return let_fields(tagged("stmt", "let"), k);
        } else if constexpr (std::is_same_v<K, AssignStmt>) {
          Json o = tagged("stmt", "assign");
          o["target"] = to_json_value(k.target);
          o["value"] = to_json_value(k.value);
          return o;
        } else if constexpr (std::is_same_v<K, TempoStmt>) {
          Json o = tagged("stmt", "tempo");
          o["value"] = to_json_value(k.value);
          o["ramp"] = opt(k.ramp);
          return o;
        } else if constexpr (std::is_same_v<K, KeyStmt>) {
          Json o = tagged("stmt", "key");
          o["tonic"] = pitch_class_lit(k.tonic);
          o["tonic_span"] = to_json_value(k.tonic_span);
          o["mode"] = to_json_value(k.mode);
          return o;
        } else if constexpr (std::is_same_v<K, SignatureStmt>) {
          Json o = tagged("stmt", "signature");
          o["numerator"] = k.numerator;
          o["denominator"] = k.denominator;
          return o;
        } else if constexpr (std::is_same_v<K, SeedStmt>) {
          Json o = tagged("stmt", "seed");
          o["value"] = to_json_value(k.value);
          return o;
        } else if constexpr (std::is_same_v<K, TuningStmt>) {
          Json o = tagged("stmt", "tuning");
          o["value"] = to_json_value(k.value);
          return o;
        } else if constexpr (std::is_same_v<K, SwingStmt>) {
          Json o = tagged("stmt", "swing");
          o["ratio"] = to_json_value(k.ratio);
          o["unit"] = opt(k.unit);
          o["body"] = opt(k.body);
          return o;
        } else if constexpr (std::is_same_v<K, TrackStmt>) {
          Json o = tagged("stmt", "track");
          o["name"] = to_json_value(k.name);
          o["ty"] = to_json_value(k.ty);
          o["body"] = to_json_value(k.body);
          return o;
        } else if constexpr (std::is_same_v<K, AudioTrackStmt>) {
          Json o = tagged("stmt", "audio_track");
          o["name"] = to_json_value(k.name);
          o["body"] = to_json_value(k.body);
          return o;
        } else if constexpr (std::is_same_v<K, ClipStmt>) {
          Json o = tagged("stmt", "clip");
          o["asset"] = to_json_value(k.asset);
          Json options = Json::array();
          for (const auto& opt_pair : k.options) {
            options.push_back(
                Json::array({to_json_value(opt_pair.name), to_json_value(opt_pair.value)}));
          }
          o["options"] = std::move(options);
          return o;
        } else if constexpr (std::is_same_v<K, BusStmt>) {
          Json o = tagged("stmt", "bus");
          o["name"] = to_json_value(k.name);
          o["body"] = to_json_value(k.body);
          return o;
        } else if constexpr (std::is_same_v<K, MasterStmt>) {
          Json o = tagged("stmt", "master");
          o["body"] = to_json_value(k.body);
          return o;
        } else if constexpr (std::is_same_v<K, MarkerStmt>) {
          Json o = tagged("stmt", "marker");
          o["name"] = to_json_value(k.name);
          o["at"] = opt(k.at);
          return o;
        } else if constexpr (std::is_same_v<K, PlayStmt>) {
          Json o = tagged("stmt", "play");
          o["is_chord"] = k.is_chord;
          o["what"] = to_json_value(k.what);
          o["modifiers"] = list(k.modifiers);
          return o;
        } else if constexpr (std::is_same_v<K, RestStmt>) {
          Json o = tagged("stmt", "rest");
          o["duration"] = to_json_value(k.duration);
          return o;
        } else if constexpr (std::is_same_v<K, SequenceStmt>) {
          Json o = tagged("stmt", "sequence");
          o["body"] = to_json_value(k.body);
          return o;
        } else if constexpr (std::is_same_v<K, VoiceStmt>) {
          Json o = tagged("stmt", "voice");
          o["body"] = to_json_value(k.body);
          return o;
        } else if constexpr (std::is_same_v<K, ParallelStmt>) {
          Json o = tagged("stmt", "parallel");
          o["body"] = to_json_value(k.body);
          return o;
        } else if constexpr (std::is_same_v<K, AtStmt>) {
          Json o = tagged("stmt", "at");
          o["position"] = to_json_value(k.position);
          o["body"] = to_json_value(k.body);
          return o;
        } else if constexpr (std::is_same_v<K, RepeatStmt>) {
          Json o = tagged("stmt", "repeat");
          o["count"] = to_json_value(k.count);
          o["body"] = to_json_value(k.body);
          return o;
        } else if constexpr (std::is_same_v<K, ForStmt>) {
          Json o = tagged("stmt", "for");
          o["var"] = to_json_value(k.var);
          o["iter"] = to_json_value(k.iter);
          o["body"] = to_json_value(k.body);
          return o;
        } else if constexpr (std::is_same_v<K, IfStmt>) {
          Json o = tagged("stmt", "if");
          o["cond"] = to_json_value(k.cond);
          o["then"] = to_json_value(k.then);
          o["otherwise"] = opt(k.otherwise);
          return o;
        } else if constexpr (std::is_same_v<K, TupletStmt>) {
          Json o = tagged("stmt", "tuplet");
          o["n"] = to_json_value(k.n);
          o["m"] = to_json_value(k.m);
          o["body"] = to_json_value(k.body);
          return o;
        } else if constexpr (std::is_same_v<K, TransposeStmt>) {
          Json o = tagged("stmt", "transpose");
          o["interval"] = to_json_value(k.interval);
          o["body"] = opt(k.body);
          return o;
        } else if constexpr (std::is_same_v<K, ReturnStmt>) {
          Json o = tagged("stmt", "return");
          o["value"] = opt(k.value);
          return o;
        } else if constexpr (std::is_same_v<K, EffectsStmt>) {
          Json o = tagged("stmt", "effects");
          o["items"] = list(k.items);
          return o;
        } else if constexpr (std::is_same_v<K, AutomateStmt>) {
          Json o = tagged("stmt", "automate");
          o["target"] = to_json_value(k.target);
          o["points"] = list(k.points);
          return o;
        } else if constexpr (std::is_same_v<K, SendStmt>) {
          Json o = tagged("stmt", "send");
          o["bus"] = to_json_value(k.bus);
          o["gain"] = opt(k.gain);
          o["pre_fader"] = k.pre_fader;
          return o;
        } else if constexpr (std::is_same_v<K, DefaultStmt>) {
          Json o = tagged("stmt", "default");
          o["what"] = to_json_value(k.what);
          o["value"] = to_json_value(k.value);
          return o;
        } else if constexpr (std::is_same_v<K, SettingStmt>) {
          Json o = tagged("stmt", "setting");
          o["name"] = to_json_value(k.name);
          o["value"] = opt(k.value);
          return o;
        } else {
          static_assert(std::is_same_v<K, ExprStmt>);
          Json o = tagged("stmt", "expr");
          o["expr"] = to_json_value(k.expr);
          return o;
        }
      },
      kind);
}

Json modifier_kind(const ModifierKind& kind) {
  return std::visit(
      [](const auto& k) -> Json {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, DurationMod>) {
          Json o = tagged("modifier", "duration");
          o["value"] = to_json_value(k.value);
          return o;
        } else if constexpr (std::is_same_v<K, VelocityMod>) {
          Json o = tagged("modifier", "velocity");
          o["value"] = to_json_value(k.value);
          return o;
        } else if constexpr (std::is_same_v<K, ArticulationMod>) {
          Json o = tagged("modifier", "articulation");
          o["name"] = to_json_value(k.name);
          return o;
        } else if constexpr (std::is_same_v<K, TieMod>) {
          return tagged("modifier", "tie");
        } else {
          static_assert(std::is_same_v<K, BendMod>);
          Json o = tagged("modifier", "bend");
          o["points"] = list(k.points);
          return o;
        }
      },
      kind);
}

Json member_kind(const InstrMemberKind& kind) {
  return std::visit(
      [](const auto& k) -> Json {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, ModelMember>) {
          Json o = tagged("member", "model");
          o["name"] = to_json_value(k.name);
          return o;
        } else if constexpr (std::is_same_v<K, PresetMember>) {
          Json o = tagged("member", "preset");
          o["name"] = to_json_value(k.name);
          return o;
        } else if constexpr (std::is_same_v<K, ParamMember>) {
          Json o = tagged("member", "param");
          o["name"] = to_json_value(k.name);
          o["value"] = to_json_value(k.value);
          return o;
        } else if constexpr (std::is_same_v<K, SlotMember>) {
          Json o = tagged("member", "slot");
          o["slot"] = to_json_value(k.slot);
          o["kind"] = to_json_value(k.kind);
          o["args"] = list(k.args);
          return o;
        } else {
          static_assert(std::is_same_v<K, GraphMember>);
          Json o = tagged("member", "graph");
          o["nodes"] = list(k.nodes);
          o["out"] = opt(k.out);
          o["span"] = to_json_value(k.span);
          return o;
        }
      },
      kind);
}

Json item_json(const Item& item) {
  return std::visit(
      [](const auto& k) -> Json {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, Import>) {
          Json o = tagged("item", "import");
          o["path"] = list(k.path);
          o["span"] = to_json_value(k.span);
          return o;
        } else if constexpr (std::is_same_v<K, LetDecl>) {
          return let_fields(tagged("item", "let"), k);
        } else if constexpr (std::is_same_v<K, FnItem>) {
          Json o = tagged("item", "fn");
          o["name"] = to_json_value(k.name);
          o["params"] = list(k.params);
          o["ret"] = opt(k.ret);
          o["body"] = to_json_value(k.body);
          o["span"] = to_json_value(k.span);
          return o;
        } else if constexpr (std::is_same_v<K, PatternItem>) {
          Json o = tagged("item", "pattern");
          o["name"] = to_json_value(k.name);
          o["params"] = list(k.params);
          o["body"] = to_json_value(k.body);
          o["span"] = to_json_value(k.span);
          return o;
        } else if constexpr (std::is_same_v<K, InstrumentItem>) {
          Json o = tagged("item", "instrument");
          o["name"] = to_json_value(k.name);
          o["base"] = opt(k.base);
          o["members"] = list(k.members);
          o["span"] = to_json_value(k.span);
          return o;
        } else {
          static_assert(std::is_same_v<K, CompositionItem>);
          Json o = tagged("item", "composition");
          o["title"] = to_json_value(k.title);
          o["body"] = to_json_value(k.body);
          o["span"] = to_json_value(k.span);
          return o;
        }
      },
      item);
}

Json to_json_value(const Span& s) {
  Json out = Json::object();
  out["file"] = s.file;
  out["start"] = s.start;
  out["end"] = s.end;
  return out;
}

Json to_json_value(const Ident& i) {
  Json out = Json::object();
  out["name"] = i.name;
  out["span"] = to_json_value(i.span);
  return out;
}

Json to_json_value(const StrLit& s) {
  Json out = Json::object();
  out["value"] = s.value;
  out["span"] = to_json_value(s.span);
  return out;
}

Json to_json_value(const TypeExpr& t) {
  Json out = Json::object();
  out["name"] = to_json_value(t.name);
  out["args"] = list(t.args);
  out["span"] = to_json_value(t.span);
  return out;
}

Json to_json_value(const Expr& e) {
  Json out = Json::object();
  out["kind"] = expr_kind(e.kind);
  out["span"] = to_json_value(e.span);
  return out;
}

Json to_json_value(const Arg& a) {
  Json out = Json::object();
  out["name"] = opt(a.name);
  out["value"] = to_json_value(a.value);
  out["span"] = to_json_value(a.span);
  return out;
}

Json to_json_value(const Param& p) {
  Json out = Json::object();
  out["name"] = to_json_value(p.name);
  out["ty"] = opt(p.ty);
  out["default"] = opt(p.default_value);
  out["span"] = to_json_value(p.span);
  return out;
}

Json to_json_value(const Block& b) {
  Json out = Json::object();
  out["stmts"] = list(b.stmts);
  out["span"] = to_json_value(b.span);
  return out;
}

Json to_json_value(const Stmt& s) {
  Json out = Json::object();
  out["kind"] = stmt_kind(s.kind);
  out["span"] = to_json_value(s.span);
  return out;
}

Json to_json_value(const AutoPoint& p) {
  Json out = Json::object();
  out["at"] = to_json_value(p.at);
  out["value"] = to_json_value(p.value);
  out["curve"] = opt(p.curve);
  out["span"] = to_json_value(p.span);
  return out;
}

Json to_json_value(const Modifier& m) {
  Json out = Json::object();
  out["kind"] = modifier_kind(m.kind);
  out["span"] = to_json_value(m.span);
  return out;
}

Json to_json_value(const AutoPath& p) {
  Json out = Json::object();
  out["head"] = to_json_value(p.head);
  out["index"] = p.index ? Json(*p.index) : Json(nullptr);
  out["param"] = opt(p.param);
  out["span"] = to_json_value(p.span);
  return out;
}

Json to_json_value(const EffectItem& e) {
  Json out = Json::object();
  out["bypass"] = e.bypass;
  out["kind"] = to_json_value(e.kind);
  out["preset"] = opt(e.preset);
  out["args"] = list(e.args);
  out["span"] = to_json_value(e.span);
  return out;
}

Json to_json_value(const GraphNode& g) {
  Json out = Json::object();
  out["name"] = to_json_value(g.name);
  out["value"] = to_json_value(g.value);
  out["span"] = to_json_value(g.span);
  return out;
}

Json to_json_value(const InstrMember& m) {
  Json out = Json::object();
  out["kind"] = member_kind(m.kind);
  out["span"] = to_json_value(m.span);
  return out;
}

Json to_json_value(const Version& v) {
  Json out = Json::object();
  out["major"] = v.major;
  out["minor"] = v.minor;
  out["span"] = to_json_value(v.span);
  return out;
}

Json to_json_value(UnitSuffix u) { return Json(std::string(u.name())); }

}  // namespace

Json to_json(const File& file) {
  Json out = Json::object();
  out["version"] = opt(file.version);
  Json items = Json::array();
  for (const auto& item : file.items) items.push_back(item_json(item));
  out["items"] = std::move(items);
  out["span"] = to_json_value(file.span);
  return out;
}

Json to_json(const Item& item) { return item_json(item); }
Json to_json(const Stmt& stmt) { return to_json_value(stmt); }
Json to_json(const Expr& expr) { return to_json_value(expr); }
Json to_json(const Span& span) { return to_json_value(span); }

std::string file_json_text(const File& file, int indent) {
  return to_json(file).dump(indent, ' ', false, Json::error_handler_t::replace);
}

}  // namespace tonvel_parser::ast
