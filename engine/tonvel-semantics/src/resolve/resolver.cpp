// The resolution walk over items and statements: which definitions each one
// makes, in which scope, and which of its expressions are resolved.

#include <algorithm>

#include <fmt/format.h>

#include "eval/evaluator.hpp"
#include "resolve/resolver.hpp"

namespace tonvel_semantics::resolve {

using tonvel_parser::format::expr_text;

// Walks every parsed file and builds the symbol index of definitions and references. Top-level
// definitions are added first from the globals table. Each item then opens scopes, defines its
// parameters, nodes, buses, tracks and locals, and resolves its expressions through the expression
// walk. Definitions live in one vector and are named by their position, which references and
// owners use. Scopes are a stack of name maps pushed by open and popped by close; buses are kept
// in a separate map for each composition. Diagnostics pass through keep, which caps the list and
// sets the stopped flag returned with the index.
Resolution resolve(const modules::ModuleSet& modules, const tonvel_ir::registry::Registry& registry,
                   const Globals& globals, uint64_t max_diagnostics) {
  return Resolver(registry, globals, max_diagnostics).run(modules);
}

Resolution Resolver::run(const modules::ModuleSet& modules) {
  // Top-level definitions exist before any item is walked, so a use may come before its item in
  // the file or in another file.
  top_level_defs();
  for (const modules::SourceFile& f : modules.files) {
    // A file with parse errors is still walked for definitions and references, but none of its
    // problems are reported.
    report_ = !f.parsed->has_errors();
    for (const ast::Item& it : f.parsed->file.items) {
      // Each item starts with no owner; callables, instruments and compositions set their own.
      owner_.reset();
      item(it);
    }
  }
  // stopped_ tells the caller the diagnostics were cut off at the limit.
  return Resolution{std::move(index_), std::move(diagnostics_), stopped_};
}

void Resolver::keep(Diagnostic d) {
  // Below the limit the diagnostic is kept as given.
  if (!full()) {
    diagnostics_.push_back(std::move(d));
    return;
  }
  // At the limit the given diagnostic is dropped and replaced by the limit notice at its span.
  diagnostics_.push_back(eval::too_many_diagnostics(max_diagnostics_, d.span));
  // From here reporting() is false, so later problems in every file are skipped.
  stopped_ = true;
}

namespace {

DefKind global_kind(eval::Global::Kind kind) {
  switch (kind) {
    case eval::Global::Kind::Constant: return DefKind::Constant;
    case eval::Global::Kind::Function: return DefKind::Function;
    case eval::Global::Kind::Pattern: return DefKind::Pattern;
    case eval::Global::Kind::Instrument: return DefKind::Instrument;
  }
  // Reached only for a value outside the four listed kinds, which falls back to Constant.
  return DefKind::Constant;
}

}  // namespace

// One definition per entry of the table, in (file, position) order, so that
// the index does not depend on the table's iteration order.
void Resolver::top_level_defs() {
  // Pointers into the table avoid copying names; the table outlives the walk by reference.
  std::vector<std::pair<const std::string*, const eval::Global*>> entries;
  entries.reserve(globals_.size());
  for (const auto& [name, g] : globals_) entries.emplace_back(&name, &g);
  // Globals in file 0 at offsets 10 and 3 sort as 3, then 10, so definition ids are the same on
  // every run.
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return std::pair(a.second->file, a.second->name_span.start) <
           std::pair(b.second->file, b.second->name_span.start);
  });
  for (const auto& [name, g] : entries) {
    Def d;
    d.name = *name;
    d.detail = item_detail(*g->item);
    d.name_span = g->name_span;
    d.span = ast::item_span(*g->item);
    d.kind = global_kind(g->kind);
    // global_defs_ maps each name to its definition id, which global_def returns for references.
    global_defs_[*name] = add_def(std::move(d));
  }
}

void Resolver::item(const ast::Item& it) {
  // A top-level let is already defined by top_level_defs; only its value is resolved, in a fresh
  // scope.
  if (const auto* let = ast::get_if<ast::LetDecl>(&it)) {
    open();
    expr(let->value, false);
    close();
  } else if (const auto* fn = ast::get_if<ast::FnItem>(&it)) {
    callable(it, fn->name.name, fn->params, fn->body);
  } else if (const auto* pat = ast::get_if<ast::PatternItem>(&it)) {
    callable(it, pat->name.name, pat->params, pat->body);
  } else if (const auto* ins = ast::get_if<ast::InstrumentItem>(&it)) {
    instrument(*ins);
  } else if (const auto* comp = ast::get_if<ast::CompositionItem>(&it)) {
    composition(*comp);
  }
}

void Resolver::callable(const ast::Item& it, std::string_view name,
                        const ast::NodeList<ast::Param>& params, const ast::Block& body) {
  // Definitions made inside the body are owned by this top-level definition.
  owner_ = global_def(name);
  const Span whole = ast::item_span(it);
  open();
  // Defaults first: a default cannot name another parameter.
  for (const ast::Param& p : params) {
    // These run in the callable's own scope before any parameter is defined, so a default sees
    // only globals and built-ins.
    if (p.default_value) expr(*p.default_value, false);
  }
  for (size_t i = 0; i < params.size(); ++i) {
    const ast::Param& p = params[i];
    // A repeated name is reported first; define then overwrites the scope entry, so the later
    // parameter is the one the body sees.
    repeated_param(params, i);
    // A parameter's scope is the whole item, and its detail adds the type when one is written.
    define(p.name, DefKind::Parameter, whole, p.span,
           fmt::format("parameter {}{}", p.name.name, p.ty ? ": " + type_detail(*p.ty) : ""));
  }
  // The body opens its own scope inside the parameters' scope, so a local let may shadow a
  // parameter.
  block(body);
  close();
}

// A second parameter of one name would shadow the first inside the body and
// leave calls unable to give both; it is reported at the second name.
void Resolver::repeated_param(const ast::NodeList<ast::Param>& params, size_t i) {
  // Only the first earlier parameter with the same name is reported, and it is attached as related
  // information.
  if (!reporting()) return;
  const ast::Ident& name = params[i].name;
  for (size_t j = 0; j < i; ++j) {
    if (params[j].name.name != name.name) continue;
    keep(tonvel_ir::diag::with_related(
        Diagnostic::error("S2013", name.span,
                          fmt::format("parameter '{}' is declared twice", name.name)),
        params[j].name.span, fmt::format("first declaration of '{}'", name.name)));
    return;
  }
}

void Resolver::instrument(const ast::InstrumentItem& ins) {
  // Nodes defined in this instrument's graphs take the instrument as owner.
  owner_ = global_def(ins.name.name);
  if (ins.base) {
    const eval::Global* g = global(ins.base->name);
    // A base that is a top-level instrument gets a reference. A base that is an engine model gets
    // none and no report.
    if (g && g->kind == eval::Global::Kind::Instrument) {
      if (auto d = global_def(ins.base->name)) add_ref(*d, ins.base->span);
    } else if (!registry_.engine(ins.base->name)) {
      std::vector<std::string_view> engines;
      // The engines' model names are added as extra did-you-mean candidates for an unknown base.
      for (const auto& e : registry_.engines) engines.push_back(e.model);
      undefined("instrument", ins.base->name, ins.base->span, engines);
    }
  }
  open();
  for (const ast::InstrMember& m : ins.members) {
    if (const auto* p = ast::get_if<ast::ParamMember>(&m.kind)) {
      // Parameter values and slot arguments may use bare words.
      expr(p->value, true);
    } else if (const auto* slot = ast::get_if<ast::SlotMember>(&m.kind)) {
      for (const ast::Arg& a : slot->args) expr(a.value, true);
    } else if (const auto* g = ast::get_if<ast::GraphMember>(&m.kind)) {
      graph(*g);
    }
  }
  close();
}

// Every node is defined before any value is resolved, so a node may read a
// node written after it (feedback through a delay).
void Resolver::graph(const ast::GraphMember& g) {
  // Each graph has its own scope inside the instrument's, so node names of two graphs do not
  // clash.
  open();
  for (const ast::GraphNode& n : g.nodes) {
    // Every node's scope is the whole graph span, and its detail shows the node's source
    // expression.
    define(n.name, DefKind::Node, g.span, n.span,
           fmt::format("node {} = {}", n.name.name, expr_text(n.value)));
  }
  for (const ast::GraphNode& n : g.nodes) graph_expr(n.value);
  // The graph's output expression is resolved after all nodes, with the same graph rules.
  if (g.out) graph_expr(*g.out);
  close();
}

// Buses first (a send may name a bus declared below it), then every other
// statement, then the tracks.
void Resolver::composition(const ast::CompositionItem& comp) {
  Def d;
  d.name = comp.title.value;
  d.detail = fmt::format("composition \"{}\"", comp.title.value);
  d.name_span = comp.title.span;
  d.span = comp.span;
  d.kind = DefKind::Composition;
  // A composition is not a top-level global, so its definition is made here and not in
  // top_level_defs.
  const uint32_t self = add_def(std::move(d));
  owner_ = self;
  open();
  // Buses are cleared for each composition, so a send resolves only against buses of the
  // composition it is in.
  buses_.clear();
  for (const ast::Stmt& s : comp.body.stmts) {
    if (const auto* bus = ast::get_if<ast::BusStmt>(&s.kind)) {
      Def b;
      b.owner = self;
      b.name = bus->name.name;
      b.detail = fmt::format("bus {}", bus->name.name);
      b.scope = comp.span;
      b.name_span = bus->name.span;
      b.span = s.span;
      b.kind = DefKind::Bus;
      // Buses do not enter scopes_, so a bus name is found only by bus_use and not as an ordinary
      // identifier.
      buses_[std::string(bus->name.name)] = add_def(std::move(b));
    }
  }
  auto is_track = [](const ast::Stmt& s) {
    return ast::holds<ast::TrackStmt>(s.kind) ||
           ast::holds<ast::AudioTrackStmt>(s.kind);
  };
  // Non-track statements come first, so lets and other settings at the composition level are in
  // scope before any track body is walked.
  for (const ast::Stmt& s : comp.body.stmts) {
    if (!is_track(s)) stmt(s, comp.body.span);
  }
  for (const ast::Stmt& s : comp.body.stmts) {
    if (is_track(s)) stmt(s, comp.body.span);
  }
  close();
}

void Resolver::block(const ast::Block& b) {
  open();
  for (const ast::Stmt& s : b.stmts) stmt(s, b.span);
  close();
}

void Resolver::track(std::string_view name, Span name_span, Span span, Span enclosing,
                     std::string detail, const ast::Block& body) {
  Def d;
  // The track is owned by whatever owns the statement, usually the composition.
  d.owner = owner_;
  d.name = name;
  d.detail = std::move(detail);
  d.scope = enclosing;
  d.name_span = name_span;
  d.span = span;
  d.kind = DefKind::Track;
  const uint32_t self = add_def(std::move(d));
  // The owner is saved and restored, so definitions after the track fall back to the previous
  // owner.
  const auto saved = owner_;
  owner_ = self;
  block(body);
  owner_ = saved;
}

void Resolver::bus_use(const ast::Ident& name) {
  // An unknown bus name is neither referenced nor reported here.
  if (auto it = buses_.find(name.name); it != buses_.end()) add_ref(it->second, name.span);
}

void Resolver::stmt(const ast::Stmt& s, const Span& enclosing) {
  ast::visit(
      [&](const auto& k) {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, ast::LetDecl>) {
          // The value is resolved before the name is defined, so in `let x = x + 1` the right side
          // refers to an outer or global `x`.
          expr(k.value, false);
          define(k.name, k.is_const ? DefKind::Constant : DefKind::Variable, enclosing, s.span,
                 let_detail(k));
        } else if constexpr (std::is_same_v<K, ast::AssignStmt>) {
          expr(k.value, false);
          // An assignment target is looked up in the open scopes first. A global target is
          // accepted without a reference, and anything else is reported as unknown.
          if (auto d = in_scopes(k.target.name)) {
            add_ref(*d, k.target.span);
          } else if (!global(k.target.name)) {
            undefined("name", k.target.name, k.target.span);
          }
        } else if constexpr (std::is_same_v<K, ast::TrackStmt>) {
          // Only a user-defined instrument type gets a reference; any other type name is not
          // reported here.
          const eval::Global* g = global(k.ty.name);
          if (g && g->kind == eval::Global::Kind::Instrument) {
            if (auto d = global_def(k.ty.name)) add_ref(*d, k.ty.span);
          }
          track(k.name.name, k.name.span, s.span, enclosing,
                fmt::format("instrument {}: {}", k.name.name, k.ty.name), k.body);
        } else if constexpr (std::is_same_v<K, ast::AudioTrackStmt>) {
          track(k.name.name, k.name.span, s.span, enclosing, fmt::format("audio {}", k.name.name),
                k.body);
        } else if constexpr (std::is_same_v<K, ast::ForStmt>) {
          // The iterable is resolved before the loop scope opens, so it cannot see the loop
          // variable.
          expr(k.iter, false);
          open();
          // The loop variable's scope is the body span, and block opens a further scope inside it
          // for the body's own lets.
          define(k.var, DefKind::Variable, k.body.span, k.var.span,
                 fmt::format("loop variable {} in {}", k.var.name, expr_text(k.iter)));
          block(k.body);
          close();
        } else if constexpr (std::is_same_v<K, ast::SendStmt>) {
          bus_use(k.bus);
          if (k.gain) expr(*k.gain, false);
        } else if constexpr (std::is_same_v<K, ast::SettingStmt>) {
          // A setting without a value has nothing to resolve.
          if (!k.value) return;
          // `output` names a bus, so a bare identifier there is a bus use, and any other value
          // form is ignored.
          if (k.name.name == "output") {
            if (const auto* id = ast::get_if<ast::IdentExpr>(&k.value->kind)) {
              bus_use(ast::Ident{id->name, k.value->span});
            }
          } else {
            // Other settings and effect arguments allow bare words, as in `reverb(room: hall)`.
            expr(*k.value, true);
          }
        } else if constexpr (std::is_same_v<K, ast::EffectsStmt>) {
          for (const ast::EffectItem& item : k.items) {
            for (const ast::Arg& a : item.args) expr(a.value, true);
          }
        } else if constexpr (std::is_same_v<K, ast::ClipStmt>) {
          for (const ast::ClipOption& o : k.options) expr(o.value, false);
        } else if constexpr (std::is_same_v<K, ast::PlayStmt>) {
          expr(k.what, false);
          for (const ast::Modifier& m : k.modifiers) {
            if (const auto* d = ast::get_if<ast::DurationMod>(&m.kind)) expr(d->value, false);
            if (const auto* v = ast::get_if<ast::VelocityMod>(&m.kind)) expr(v->value, false);
            if (const auto* b = ast::get_if<ast::BendMod>(&m.kind)) {
              for (const ast::AutoPoint& p : b->points) {
                expr(p.at, false);
                expr(p.value, false);
              }
            }
          }
        } else if constexpr (std::is_same_v<K, ast::AutomateStmt>) {
          for (const ast::AutoPoint& p : k.points) {
            expr(p.at, false);
            expr(p.value, false);
          }
        } else if constexpr (std::is_same_v<K, ast::TempoStmt>) {
          expr(k.value, false);
          if (k.ramp) expr(*k.ramp, false);
        } else if constexpr (std::is_same_v<K, ast::SeedStmt> ||
                             std::is_same_v<K, ast::TuningStmt> ||
                             std::is_same_v<K, ast::DefaultStmt>) {
          expr(k.value, false);
        } else if constexpr (std::is_same_v<K, ast::RestStmt>) {
          expr(k.duration, false);
        } else if constexpr (std::is_same_v<K, ast::ReturnStmt>) {
          if (k.value) expr(*k.value, false);
        } else if constexpr (std::is_same_v<K, ast::ExprStmt>) {
          expr(k.expr, false);
        } else if constexpr (std::is_same_v<K, ast::MarkerStmt>) {
          expr(k.name, false);
          if (k.at) expr(*k.at, false);
        } else if constexpr (std::is_same_v<K, ast::SwingStmt>) {
          expr(k.ratio, false);
          if (k.unit) expr(*k.unit, false);
          if (k.body) block(*k.body);
        } else if constexpr (std::is_same_v<K, ast::AtStmt>) {
          expr(k.position, false);
          block(k.body);
        } else if constexpr (std::is_same_v<K, ast::RepeatStmt>) {
          expr(k.count, false);
          block(k.body);
        } else if constexpr (std::is_same_v<K, ast::TupletStmt>) {
          expr(k.n, false);
          expr(k.m, false);
          block(k.body);
        } else if constexpr (std::is_same_v<K, ast::TransposeStmt>) {
          expr(k.interval, false);
          if (k.body) block(*k.body);
        } else if constexpr (std::is_same_v<K, ast::IfStmt>) {
          expr(k.cond, false);
          block(k.then);
          if (k.otherwise) block(*k.otherwise);
        } else if constexpr (std::is_same_v<K, ast::SequenceStmt> ||
                             std::is_same_v<K, ast::ParallelStmt> ||
                             std::is_same_v<K, ast::VoiceStmt> ||
                             std::is_same_v<K, ast::BusStmt> ||
                             std::is_same_v<K, ast::MasterStmt>) {
          block(k.body);
        } else {
          // key and signature name nothing.
          static_assert(std::is_same_v<K, ast::KeyStmt> || std::is_same_v<K, ast::SignatureStmt>);
        }
      },
      s.kind);
}

uint32_t Resolver::add_def(Def d) {
  index_.defs.push_back(std::move(d));
  // A definition's id is its position in defs, which never shrinks during the walk.
  return static_cast<uint32_t>(index_.defs.size() - 1);
}

uint32_t Resolver::define(const ast::Ident& name, DefKind kind, Span scope, Span span,
                          std::string detail) {
  Def d;
  d.owner = owner_;
  d.name = name.name;
  d.detail = std::move(detail);
  d.scope = scope;
  d.name_span = name.span;
  d.span = span;
  d.kind = kind;
  const uint32_t id = add_def(std::move(d));
  // A later definition of the same name in the same scope replaces the entry; outside any open
  // scope the definition is recorded but cannot be found by name.
  if (!scopes_.empty()) scopes_.back()[std::string(name.name)] = id;
  return id;
}

std::optional<uint32_t> Resolver::in_scopes(std::string_view name) const {
  // The search runs from the innermost scope outward, so inner names shadow outer ones.
  for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
    if (auto f = it->find(name); f != it->end()) return f->second;
  }
  return std::nullopt;
}

std::optional<uint32_t> Resolver::global_def(std::string_view name) const {
  // Only names from the globals table have entries, made in top_level_defs.
  if (auto it = global_defs_.find(name); it != global_defs_.end()) return it->second;
  return std::nullopt;
}

const eval::Global* Resolver::global(std::string_view name) const {
  // The returned pointer refers into the table held by reference for the walk.
  if (auto it = globals_.find(name); it != globals_.end()) return &it->second;
  return nullptr;
}

}  // namespace tonvel_semantics::resolve
