/*
 * Turns a parsed tree into JSON through a JsonWriter. TreeWriter holds only a reference to the
 * writer and has one value overload per node record. Each overload writes an object whose fields
 * follow declaration order, and field() writes a key and then lets overload resolution pick the
 * child's writer. Variant kinds (expressions, statements, modifiers, instrument members, items) go
 * through ast::visit and become nested objects whose first key names the category ("expr", "stmt",
 * "modifier", "member", "item") and holds the variant's tag. Chains along left operands are walked
 * by spine() with a loop, so a long left-nested chain does not deepen the call stack.
 */
#include "tonvel_parser/ast_json.hpp"

#include "tonvel_ir/diag/span_json.hpp"

namespace tonvel_parser::ast {

using tonvel_base::JsonLayout;
using tonvel_base::JsonWriter;

namespace {

// One writer per record and kind, each calling its children's; fields in
// declaration order.
class TreeWriter {
 public:
  // The writer is held by reference and must outlive this object; nothing is buffered here, and
  // each call writes straight to it.
  explicit TreeWriter(JsonWriter& w) : w_(w) {}

  // Spans go through the shared span writer, so their JSON shape is the same as span output
  // elsewhere.
  void value(const Span& s) { tonvel_ir::diag::write_span(w_, s); }

  void value(const Ident& i) {
    w_.begin_object();
    text("name", i.name);
    field("span", i.span);
    w_.end_object();
  }

  void value(const StrLit& s) {
    w_.begin_object();
    text("value", s.value);
    field("span", s.span);
    w_.end_object();
  }

  void value(const TypeExpr& t) {
    w_.begin_object();
    field("name", t.name);
    field("args", t.args);
    field("span", t.span);
    w_.end_object();
  }

  // A left-spine expression is handed to spine() before anything is opened, because spine() writes
  // the whole object; expr_kind returns without closing for those kinds, so this check must come
  // first. Any other expression becomes {"kind": {"expr": tag, ...}, "span": ...}.
  void value(const Expr& e) {
    if (left_spine_child(e) != nullptr) {
      spine(e);
      return;
    }
    w_.begin_object();
    w_.key("kind");
    expr_kind(e.kind);
    field("span", e.span);
    w_.end_object();
  }

  void value(const Arg& a) {
    w_.begin_object();
    field("name", a.name);
    field("value", a.value);
    field("span", a.span);
    w_.end_object();
  }

  void value(const Param& p) {
    w_.begin_object();
    field("name", p.name);
    field("ty", p.ty);
    field("default", p.default_value);
    field("span", p.span);
    w_.end_object();
  }

  void value(const Block& b) {
    w_.begin_object();
    field("stmts", b.stmts);
    field("span", b.span);
    w_.end_object();
  }

  void value(const Stmt& s) {
    w_.begin_object();
    w_.key("kind");
    stmt_kind(s.kind);
    field("span", s.span);
    w_.end_object();
  }

  void value(const AutoPoint& p) {
    w_.begin_object();
    field("at", p.at);
    field("value", p.value);
    field("curve", p.curve);
    field("span", p.span);
    w_.end_object();
  }

  void value(const Modifier& m) {
    w_.begin_object();
    w_.key("kind");
    modifier_kind(m.kind);
    field("span", m.span);
    w_.end_object();
  }

  // The index is a plain optional number, not a node, so it is written inline as an unsigned
  // integer or as null, and the key is always present.
  void value(const AutoPath& p) {
    w_.begin_object();
    field("head", p.head);
    w_.key("index");
    if (p.index) {
      w_.unsigned_integer(*p.index);
    } else {
      w_.null();
    }
    field("param", p.param);
    field("span", p.span);
    w_.end_object();
  }

  void value(const EffectItem& e) {
    w_.begin_object();
    boolean("bypass", e.bypass);
    field("kind", e.kind);
    field("preset", e.preset);
    field("args", e.args);
    field("span", e.span);
    w_.end_object();
  }

  void value(const GraphNode& g) {
    w_.begin_object();
    field("name", g.name);
    field("value", g.value);
    field("span", g.span);
    w_.end_object();
  }

  void value(const InstrMember& m) {
    w_.begin_object();
    w_.key("kind");
    member_kind(m.kind);
    field("span", m.span);
    w_.end_object();
  }

  // A clip option: the name, then the value, as a two-element array.
  void value(const ClipOption& o) {
    w_.begin_array();
    // The name and value are written bare, with no keys, since their place in the array says which
    // is which.
    value(o.name);
    value(o.value);
    w_.end_array();
  }

  void value(const Version& v) {
    w_.begin_object();
    unsigned_field("major", v.major);
    unsigned_field("minor", v.minor);
    field("span", v.span);
    w_.end_object();
  }

  // A unit suffix is written as the bare string of its name, not as an object.
  void value(const UnitSuffix& u) { w_.string(u.name()); }

  // An item is itself a variant, so item_kind writes its whole tagged object; there is no wrapper
  // with a separate span key as for Expr and Stmt.
  void value(const Item& item) { item_kind(item); }

  void value(const File& f) {
    w_.begin_object();
    field("version", f.version);
    field("items", f.items);
    field("span", f.span);
    w_.end_object();
  }

  // An absent optional is written as null under its key, so a record of one type always carries
  // the same set of keys.
  template <class T>
  void value(const std::optional<T>& v) {
    if (v) {
      value(*v);
    } else {
      w_.null();
    }
  }

  // An optional child held in the arena; null when absent.
  template <class T>
  void value(const NodePtr<T>& v) {
    if (v) {
      value(*v);
    } else {
      w_.null();
    }
  }

  // Both list types share array(); an empty list is written as [].
  template <class T>
  void value(const NodeList<T>& items) {
    array(items);
  }
  template <class T>
  void value(const std::vector<T>& items) {
    array(items);
  }
  template <class List>
  void array(const List& items) {
    w_.begin_array();
    for (const auto& i : items) value(i);
    w_.end_array();
  }

 private:
  // The key is written first and the value second; a field of a new type compiles only once a
  // matching value overload exists.
  template <class T>
  void field(std::string_view key, const T& v) {
    w_.key(key);
    value(v);
  }
  void text(std::string_view key, std::string_view v) {
    w_.key(key);
    w_.string(v);
  }
  void boolean(std::string_view key, bool v) {
    w_.key(key);
    w_.boolean(v);
  }
  void unsigned_field(std::string_view key, uint32_t v) {
    w_.key(key);
    w_.unsigned_integer(v);
  }
  void signed_field(std::string_view key, int64_t v) {
    w_.key(key);
    w_.integer(v);
  }
  // Opens the object of a tagged kind: the tag key and the variant's tag.
  void tagged(std::string_view key, std::string_view tag) {
    // The object is left open for the caller's remaining fields; every visitor lambda closes it
    // exactly once after its branch.
    w_.begin_object();
    text(key, tag);
  }

  void num_lit(const NumLit& n) {
    w_.begin_object();
    // Exactly one of "Int" or "Float" is written, chosen by is_int(), so a reader tells the two
    // apart by the key alone.
    if (n.is_int()) {
      signed_field("Int", n.int_value);
    } else {
      w_.key("Float");
      w_.number(n.float_value);  // null when not finite
    }
    w_.end_object();
  }

  void note_lit(const NoteLit& n) {
    w_.begin_object();
    // The letter is written unsigned and the accidental and octave signed, since only the latter
    // two are written as possibly negative.
    unsigned_field("letter", n.letter);
    signed_field("accidental", n.accidental);
    signed_field("octave", n.octave);
    w_.end_object();
  }

  void pitch_class_lit(const PitchClassLit& p) {
    w_.begin_object();
    unsigned_field("letter", p.letter);
    signed_field("accidental", p.accidental);
    w_.end_object();
  }

  static std::string_view bin_name(BinOp op) {
    // The array is indexed by the BinOp value, so its order must follow BinOp's enumerators; a new
    // operator needs its name at the matching position or the lookup reads a wrong name or past
    // the end.
    static constexpr std::string_view kNames[] = {"or", "and", "eq",  "ne",  "lt",  "le", "gt",
                                                  "ge", "add", "sub", "mul", "div", "rem"};
    return kNames[static_cast<size_t>(op)];
  }

  // Shared by the let statement and the let item, so both write the same fields after their tag,
  // span included.
  void let_fields(const LetDecl& d) {
    boolean("is_const", d.is_const);
    field("name", d.name);
    field("ty", d.ty);
    field("value", d.value);
    field("span", d.span);
  }

  // Each branch opens the tag object with tagged() and the lambda closes it once at the end; the
  // final static_assert makes an unlisted kind fail to compile unless it is one of the left-spine
  // kinds that spine() writes.
  void expr_kind(const ExprKind& kind) {
    ast::visit(
        [&](const auto& k) {
          using K = std::decay_t<decltype(k)>;
          if constexpr (std::is_same_v<K, NumberExpr>) {
            tagged("expr", "number");
            w_.key("value");
            num_lit(k.value);
            field("unit", k.unit);
          } else if constexpr (std::is_same_v<K, StrExpr>) {
            tagged("expr", "str");
            text("value", k.value);
          } else if constexpr (std::is_same_v<K, BoolExpr>) {
            tagged("expr", "bool");
            boolean("value", k.value);
          } else if constexpr (std::is_same_v<K, NoteExpr>) {
            tagged("expr", "note");
            w_.key("note");
            note_lit(k.note);
          } else if constexpr (std::is_same_v<K, PitchClassExpr>) {
            tagged("expr", "pitch_class");
            w_.key("pitch_class");
            pitch_class_lit(k.pitch_class);
          } else if constexpr (std::is_same_v<K, IdentExpr>) {
            tagged("expr", "ident");
            text("name", k.name);
          } else if constexpr (std::is_same_v<K, ListExpr>) {
            tagged("expr", "list");
            field("items", k.items);
          } else if constexpr (std::is_same_v<K, UnaryExpr>) {
            tagged("expr", "unary");
            text("op", k.op == UnaryOp::Neg ? "neg" : "not");
            // The operand is dereferenced without a check, so a unary node must always hold one;
            // the if-else and paren children below are read the same way.
            field("operand", *k.operand);
          } else if constexpr (std::is_same_v<K, CallExpr>) {
            tagged("expr", "call");
            field("callee", k.callee);
            field("args", k.args);
          } else if constexpr (std::is_same_v<K, IfElseExpr>) {
            tagged("expr", "if_else");
            field("cond", *k.cond);
            field("then", *k.then);
            field("otherwise", *k.otherwise);
          } else if constexpr (std::is_same_v<K, ParenExpr>) {
            tagged("expr", "paren");
            field("inner", *k.inner);
          } else if constexpr (std::is_same_v<K, ErrorExpr>) {
            // An error expression carries only its tag; its span is still written by value(const
            // Expr&).
            tagged("expr", "error");
          } else {
            static_assert(kIsLeftSpineKind<K>);
            return;  // written by spine()
          }
          w_.end_object();
        },
        kind);
  }

  // A chain along left operands, written with a loop: each node's object is
  // opened on the way down, up to the key of its left child; the leaf is
  // written; then each node's remaining fields are written on the way up.
  void spine(const Expr& top) {
    // Example: for a tree whose top is `+` with a left child `-` over leaves a and b, and c as the
    // right operand of `+`, nodes ends as [+, -] and the leaf is a. The down pass opens `+` then
    // `-`, each stopping at "left"; a is written; the up pass writes b as the right of `-`, closes
    // it, then writes c as the right of `+` and closes that.
    std::vector<const Expr*> nodes;
    const Expr* leaf = &top;
    while (const Expr* left = left_spine_child(*leaf)) {
      nodes.push_back(leaf);
      leaf = left;
    }
    for (const Expr* e : nodes) {
      w_.begin_object();
      w_.key("kind");
      // Per node the down pass leaves two objects open, the expression and its kind, with the
      // left-child key pending for the next node or the leaf to fill.
      if (const auto* b = ast::get_if<BinaryExpr>(&e->kind)) {
        tagged("expr", "binary");
        text("op", bin_name(b->op));
        w_.key("left");
      } else if (ast::holds<RangeExpr>(e->kind)) {
        tagged("expr", "range");
        w_.key("start");
      } else {
        // Index and member are the only other kinds that left_spine_child follows, so this branch
        // needs to tell only those two apart.
        tagged("expr", ast::holds<IndexExpr>(e->kind) ? "index" : "member");
        w_.key("base");
      }
    }
    // The leaf has no left-spine child, so value() writes it as an ordinary expression without
    // re-entering spine().
    value(*leaf);
    // Walking back from the innermost node closes objects in nesting order; each node closes its
    // kind, adds its span, then closes itself, the same shape value(const Expr&) gives.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
      const Expr* e = *it;
      if (const auto* b = ast::get_if<BinaryExpr>(&e->kind)) {
        field("right", *b->right);
      } else if (const auto* r = ast::get_if<RangeExpr>(&e->kind)) {
        field("end", *r->end);
        boolean("inclusive", r->inclusive);
      } else if (const auto* i = ast::get_if<IndexExpr>(&e->kind)) {
        field("index", *i->index);
      } else if (const auto* m = ast::get_if<MemberExpr>(&e->kind)) {
        field("name", m->name);
      }
      w_.end_object();  // the kind
      field("span", e->span);
      w_.end_object();  // the expression
    }
  }

  // Same pattern as expressions: one tagged object per statement kind, closed once at the end.
  // ExprStmt is taken as the last case and checked by static_assert, so a new statement kind
  // without a branch fails to compile.
  void stmt_kind(const StmtKind& kind) {
    ast::visit(
        [&](const auto& k) {
          using K = std::decay_t<decltype(k)>;
          if constexpr (std::is_same_v<K, LetDecl>) {
            tagged("stmt", "let");
            let_fields(k);
          } else if constexpr (std::is_same_v<K, AssignStmt>) {
            tagged("stmt", "assign");
            field("target", k.target);
            field("value", k.value);
          } else if constexpr (std::is_same_v<K, TempoStmt>) {
            tagged("stmt", "tempo");
            field("value", k.value);
            field("ramp", k.ramp);
          } else if constexpr (std::is_same_v<K, KeyStmt>) {
            tagged("stmt", "key");
            w_.key("tonic");
            // The tonic is a literal rather than a node, so it has no span of its own; its span is
            // written as the separate tonic_span field.
            pitch_class_lit(k.tonic);
            field("tonic_span", k.tonic_span);
            field("mode", k.mode);
          } else if constexpr (std::is_same_v<K, SignatureStmt>) {
            tagged("stmt", "signature");
            // The numerator and denominator are plain unsigned numbers, not expressions, so they
            // carry no spans.
            unsigned_field("numerator", k.numerator);
            unsigned_field("denominator", k.denominator);
          } else if constexpr (std::is_same_v<K, SeedStmt>) {
            tagged("stmt", "seed");
            field("value", k.value);
          } else if constexpr (std::is_same_v<K, TuningStmt>) {
            tagged("stmt", "tuning");
            field("value", k.value);
          } else if constexpr (std::is_same_v<K, SwingStmt>) {
            tagged("stmt", "swing");
            field("ratio", k.ratio);
            field("unit", k.unit);
            field("body", k.body);
          } else if constexpr (std::is_same_v<K, TrackStmt>) {
            tagged("stmt", "track");
            field("name", k.name);
            field("ty", k.ty);
            field("body", k.body);
          } else if constexpr (std::is_same_v<K, AudioTrackStmt>) {
            tagged("stmt", "audio_track");
            field("name", k.name);
            field("body", k.body);
          } else if constexpr (std::is_same_v<K, ClipStmt>) {
            tagged("stmt", "clip");
            field("asset", k.asset);
            field("options", k.options);
          } else if constexpr (std::is_same_v<K, BusStmt>) {
            tagged("stmt", "bus");
            field("name", k.name);
            field("body", k.body);
          } else if constexpr (std::is_same_v<K, MasterStmt>) {
            tagged("stmt", "master");
            field("body", k.body);
          } else if constexpr (std::is_same_v<K, MarkerStmt>) {
            tagged("stmt", "marker");
            field("name", k.name);
            field("at", k.at);
          } else if constexpr (std::is_same_v<K, PlayStmt>) {
            tagged("stmt", "play");
            boolean("is_chord", k.is_chord);
            field("what", k.what);
            field("modifiers", k.modifiers);
          } else if constexpr (std::is_same_v<K, RestStmt>) {
            tagged("stmt", "rest");
            field("duration", k.duration);
          } else if constexpr (std::is_same_v<K, SequenceStmt>) {
            tagged("stmt", "sequence");
            field("body", k.body);
          } else if constexpr (std::is_same_v<K, VoiceStmt>) {
            tagged("stmt", "voice");
            field("body", k.body);
          } else if constexpr (std::is_same_v<K, ParallelStmt>) {
            tagged("stmt", "parallel");
            field("body", k.body);
          } else if constexpr (std::is_same_v<K, AtStmt>) {
            tagged("stmt", "at");
            field("position", k.position);
            field("body", k.body);
          } else if constexpr (std::is_same_v<K, RepeatStmt>) {
            tagged("stmt", "repeat");
            field("count", k.count);
            field("body", k.body);
          } else if constexpr (std::is_same_v<K, ForStmt>) {
            tagged("stmt", "for");
            field("var", k.var);
            field("iter", k.iter);
            field("body", k.body);
          } else if constexpr (std::is_same_v<K, IfStmt>) {
            tagged("stmt", "if");
            field("cond", k.cond);
            field("then", k.then);
            field("otherwise", k.otherwise);
          } else if constexpr (std::is_same_v<K, TupletStmt>) {
            tagged("stmt", "tuplet");
            field("n", k.n);
            field("m", k.m);
            field("body", k.body);
          } else if constexpr (std::is_same_v<K, TransposeStmt>) {
            tagged("stmt", "transpose");
            field("interval", k.interval);
            field("body", k.body);
          } else if constexpr (std::is_same_v<K, ReturnStmt>) {
            tagged("stmt", "return");
            field("value", k.value);
          } else if constexpr (std::is_same_v<K, EffectsStmt>) {
            tagged("stmt", "effects");
            field("items", k.items);
          } else if constexpr (std::is_same_v<K, AutomateStmt>) {
            tagged("stmt", "automate");
            field("target", k.target);
            field("points", k.points);
          } else if constexpr (std::is_same_v<K, SendStmt>) {
            tagged("stmt", "send");
            field("bus", k.bus);
            field("gain", k.gain);
            boolean("pre_fader", k.pre_fader);
          } else if constexpr (std::is_same_v<K, DefaultStmt>) {
            tagged("stmt", "default");
            field("what", k.what);
            field("value", k.value);
          } else if constexpr (std::is_same_v<K, SettingStmt>) {
            tagged("stmt", "setting");
            field("name", k.name);
            field("value", k.value);
          } else {
            static_assert(std::is_same_v<K, ExprStmt>);
            tagged("stmt", "expr");
            field("expr", k.expr);
          }
          w_.end_object();
        },
        kind);
  }

  // Modifiers follow the same tag pattern; a tie carries only its tag.
  void modifier_kind(const ModifierKind& kind) {
    ast::visit(
        [&](const auto& k) {
          using K = std::decay_t<decltype(k)>;
          if constexpr (std::is_same_v<K, DurationMod>) {
            tagged("modifier", "duration");
            field("value", k.value);
          } else if constexpr (std::is_same_v<K, VelocityMod>) {
            tagged("modifier", "velocity");
            field("value", k.value);
          } else if constexpr (std::is_same_v<K, ArticulationMod>) {
            tagged("modifier", "articulation");
            field("name", k.name);
          } else if constexpr (std::is_same_v<K, TieMod>) {
            tagged("modifier", "tie");
          } else {
            static_assert(std::is_same_v<K, BendMod>);
            tagged("modifier", "bend");
            field("points", k.points);
          }
          w_.end_object();
        },
        kind);
  }

  // Instrument members follow the same tag pattern. A graph member writes a span inside its kind
  // object as well as the span that value(const InstrMember&) writes beside it.
  void member_kind(const InstrMemberKind& kind) {
    ast::visit(
        [&](const auto& k) {
          using K = std::decay_t<decltype(k)>;
          if constexpr (std::is_same_v<K, ModelMember>) {
            tagged("member", "model");
            field("name", k.name);
          } else if constexpr (std::is_same_v<K, PresetMember>) {
            tagged("member", "preset");
            field("name", k.name);
          } else if constexpr (std::is_same_v<K, ParamMember>) {
            tagged("member", "param");
            field("name", k.name);
            field("value", k.value);
          } else if constexpr (std::is_same_v<K, SlotMember>) {
            tagged("member", "slot");
            field("slot", k.slot);
            field("kind", k.kind);
            field("args", k.args);
          } else {
            static_assert(std::is_same_v<K, GraphMember>);
            tagged("member", "graph");
            field("nodes", k.nodes);
            field("out", k.out);
            field("span", k.span);
          }
          w_.end_object();
        },
        kind);
  }

  // Each item branch writes its span inside the tagged object, since value(const Item&) adds no
  // wrapper around it.
  void item_kind(const Item& item) {
    ast::visit(
        [&](const auto& k) {
          using K = std::decay_t<decltype(k)>;
          if constexpr (std::is_same_v<K, Import>) {
            tagged("item", "import");
            field("path", k.path);
            field("span", k.span);
          } else if constexpr (std::is_same_v<K, LetDecl>) {
            tagged("item", "let");
            let_fields(k);
          } else if constexpr (std::is_same_v<K, FnItem>) {
            tagged("item", "fn");
            field("name", k.name);
            field("params", k.params);
            field("ret", k.ret);
            field("body", k.body);
            field("span", k.span);
          } else if constexpr (std::is_same_v<K, PatternItem>) {
            tagged("item", "pattern");
            field("name", k.name);
            field("params", k.params);
            field("body", k.body);
            field("span", k.span);
          } else if constexpr (std::is_same_v<K, InstrumentItem>) {
            tagged("item", "instrument");
            field("name", k.name);
            field("base", k.base);
            field("members", k.members);
            field("span", k.span);
          } else {
            static_assert(std::is_same_v<K, CompositionItem>);
            tagged("item", "composition");
            field("title", k.title);
            field("body", k.body);
            field("span", k.span);
          }
          w_.end_object();
        },
        item);
  }

  // The writer reference is the only state, so the order of output is the order of calls.
  JsonWriter& w_;
};

}  // namespace

// Each call builds a fresh TreeWriter over the caller's writer; nothing carries over between
// calls.
void write_json(JsonWriter& w, const File& file) { TreeWriter(w).value(file); }

// A lone expression uses the same overload as one inside a file, so left-spine chains still go
// through spine().
void write_json(JsonWriter& w, const Expr& expr) { TreeWriter(w).value(expr); }

std::string file_json_text(const File& file, JsonLayout layout) {
  // The text is built in out by a writer using the given layout, and out is returned once the
  // whole file has been written.
  std::string out;
  JsonWriter w(out, layout);
  write_json(w, file);
  return out;
}

}  // namespace tonvel_parser::ast
