/*
 * Loads a program's entry file and every module it imports, directly or through other modules,
 * into one ModuleSet. Each file is parsed once and gets an id equal to its position in the set's
 * files. The entry is 0, then come all standard modules, then project modules in the order first
 * reached. Imports are followed depth first along a chain of the modules being visited, which
 * catches cycles and bounds nesting, while a name table stops a module from loading twice.
 * Problems are collected as diagnostics in the set rather than ending the load.
 */
#include "tonvel_semantics/modules.hpp"

#include <fmt/format.h>

#include <unordered_map>

#include "tonvel_parser/edit_distance.hpp"
#include "tonvel_semantics/std_modules.hpp"

namespace tonvel_semantics::modules {
namespace {

using tonvel_ir::diag::Diagnostic;
using tonvel_ir::diag::Span;
namespace ast = tonvel_parser::ast;

using NameTable = std::unordered_map<std::string, uint32_t>;

struct Loading {
  ModuleSet& set;
  // Maps each loaded module name to its file id; the entry file is never entered here.
  NameTable names;
  SourceLoader& loader;
  uint32_t import_limit;
  const ParseFn& parse;
};

// The id is the file count taken before the append, so the parser records the id the file is about
// to get.
uint32_t add_file(Loading& ld, std::string name, std::shared_ptr<const std::string> text,
                  bool is_std) {
  const auto id = static_cast<uint32_t>(ld.set.files.size());
  auto parsed = ld.parse(name, id, *text);
  if (const auto& v = parsed->file.version) {
    // A newer version is reported but the file is still added; with a toolchain at 1.2, a file
    // asking for 1.3 or 2.0 is reported and 1.1 passes.
    if (v->major > kToolchainMajor || (v->major == kToolchainMajor && v->minor > kToolchainMinor)) {
      ld.set.diagnostics.push_back(tonvel_ir::diag::with_suggestion(
          Diagnostic::error("I7004", v->span,
                            fmt::format("this file asks for Tonvel {}.{}, but this toolchain "
                                        "implements {}.{}",
                                        v->major, v->minor, kToolchainMajor, kToolchainMinor)),
          "update ZUPH Tonvel, or lower the version line if the file only uses older features"));
    }
  }
  auto lines = std::make_shared<const tonvel_ir::diag::LineIndex>(*text);
  ld.set.files.push_back(SourceFile{std::move(name), std::move(text), std::move(parsed),
                                    std::move(lines), id, is_std});
  return id;
}

std::optional<std::string_view> held_std_text(std::string_view name) {
  for (const auto& m : standard_modules()) {
    if (m.name == name) return m.text;
  }
  return std::nullopt;
}

Diagnostic not_found(const ast::Import& imp, const std::string& name) {
  auto d = Diagnostic::error("I7001", imp.span, fmt::format("module '{}' was not found", name));
  // The closest standard module by (distance, name); names compare byte-wise,
  // so on equal distances std.effects beats std.instruments beats std.music.
  std::optional<std::pair<size_t, std::string_view>> best;
  for (const auto& m : standard_modules()) {
    std::pair<size_t, std::string_view> cand{tonvel_parser::parser::edit_distance(name, m.name),
                                             m.name};
    // Pairs compare by distance first and then by name.
    if (!best || cand < *best) best = cand;
  }
  // Only a standard module within 3 edits is suggested, with a fix rewriting from the first path
  // segment to the end of the import; otherwise every standard module is listed.
  if (best && best->first <= 3) {
    d = tonvel_ir::diag::with_suggestion(std::move(d),
                                         fmt::format("did you mean '{}'?", best->second));
    Span target{imp.span.file, imp.path.front().span.start, imp.span.end};
    d = tonvel_ir::diag::with_fix(std::move(d), fmt::format("import {}", best->second), target,
                                  std::string(best->second));
  } else {
    std::string names;
    for (const auto& m : standard_modules()) {
      if (!names.empty()) names += ", ";
      names += m.name;
    }
    d = tonvel_ir::diag::with_suggestion(
        std::move(d), fmt::format("standard modules are {}; project modules are files next to "
                                  "the project root (a.b = a/b.tonvel)",
                                  names));
  }
  return d;
}

// When `name` is on the chain: the chain from its first occurrence, then the
// name again, joined by " → ".
std::optional<std::string> cycle_text(const std::vector<std::string>& chain,
                                      const std::string& name) {
  // With chain main, a, b and name a, the result is "a → b → a".
  for (size_t i = 0; i < chain.size(); ++i) {
    if (chain[i] != name) continue;
    std::string text;
    for (size_t j = i; j < chain.size(); ++j) text += chain[j] + " → ";
    return text + name;
  }
  return std::nullopt;
}

// Goes through one file's imports in order, loading each new module and visiting its imports
// before moving to the next.
void visit(Loading& ld, uint32_t file, std::vector<std::string>& chain) {
  // The tree is shared and immutable, so holding it while files are appended is safe.
  const auto parsed = ld.set.files[file].parsed;
  for (const ast::Item& item : parsed->file.items) {
    const auto* imp = ast::get_if<ast::Import>(&item);
    if (!imp || imp->path.empty()) continue;
    std::string name = imp->dotted();

    // The cycle check runs before the loaded check, so an import of a module still on the chain is
    // reported even though it is already loaded.
    if (auto cycle = cycle_text(chain, name)) {
      ld.set.diagnostics.push_back(tonvel_ir::diag::with_suggestion(
          Diagnostic::error("I7002", imp->span, "import cycle: " + *cycle),
          "move the shared definitions into a module that imports neither"));
      continue;
    }
    if (ld.names.contains(name)) continue;
    // The chain includes the entry, so with a limit of 2 a chain of main, a, b refuses b's
    // imports.
    if (chain.size() > ld.import_limit) {
      ld.set.diagnostics.push_back(Diagnostic::error(
          "I7003", imp->span,
          fmt::format("imports are nested deeper than {} levels", ld.import_limit)));
      continue;
    }
    std::shared_ptr<const std::string> text;
    bool is_std = false;
    bool asked = false;
    if (auto held = held_std_text(name)) {
      text = std::make_shared<const std::string>(*held);
      is_std = true;
    } else if (name != "std" && !name.starts_with("std.")) {
      asked = true;
      if (auto loaded = ld.loader.load(name)) {
        text = std::make_shared<const std::string>(std::move(*loaded));
      }
    }
    if (!text) {
      // A module that is there but cannot be read is not called missing:
      // the name is right, the file is not.
      std::optional<Unreadable> why = asked ? ld.loader.unreadable(name) : std::nullopt;
      ld.set.diagnostics.push_back(
          why ? Diagnostic::error("I7001", imp->span,
                                  fmt::format("module '{}' cannot be read from {}: {}", name, why->file, why->reason))
              : not_found(*imp, name));
      continue;
    }
    uint32_t id = add_file(ld, name, std::move(text), is_std);
    ld.names.emplace(name, id);
    // The module stays on the chain only while its own imports are visited.
    chain.push_back(name);
    visit(ld, id, chain);
    chain.pop_back();
  }
}

}  // namespace

ModuleSet load_modules_with(std::string_view entry_name, std::string entry_text,
                            SourceLoader& loader, uint32_t import_limit, const ParseFn& parse) {
  ModuleSet set;
  Loading ld{set, {}, loader, import_limit, parse};
  // The entry is added first so it gets id 0, where the visit below starts.
  add_file(ld, std::string(entry_name), std::make_shared<const std::string>(std::move(entry_text)),
           false);
  // Standard modules are added and named before any import is followed, so imports of them resolve
  // to these copies; each is later visited with a chain starting at itself.
  for (const auto& m : standard_modules()) {
    uint32_t id =
        add_file(ld, std::string(m.name), std::make_shared<const std::string>(m.text), true);
    ld.names.emplace(std::string(m.name), id);
  }
  std::vector<std::string> chain{std::string(entry_name)};
  visit(ld, 0, chain);
  for (const auto& m : standard_modules()) {
    std::vector<std::string> own{std::string(m.name)};
    visit(ld, ld.names.at(std::string(m.name)), own);
  }
  return set;
}

ModuleSet load_modules(std::string_view entry_name, std::string entry_text, SourceLoader& loader,
                       uint32_t import_limit) {
  // The default parser ignores the module name and parses the text with the given file id.
  ParseFn plain = [](std::string_view, uint32_t file, std::string_view text) {
    return std::make_shared<const Parsed>(tonvel_parser::parser::parse(text, file));
  };
  return load_modules_with(entry_name, std::move(entry_text), loader, import_limit, plain);
}

}  // namespace tonvel_semantics::modules
