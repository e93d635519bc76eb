/*
 * Puts the server's Backend over the engine driver. compile runs the driver's compile against a
 * Session kept for the backend's whole life, and keeps only the diagnostics. Each editor question
 * builds a ModuleSource from the question's context and asks an EditorQuery that shares one
 * Services cache. Both paths find imports from the module's base folder, using the open documents'
 * overlays and the project root, so unsaved edits are visible. read_file is handed to the driver's
 * module file reader.
 */
#include "tonvel_lsp/adapter_backend.hpp"

#include "tonvel_driver/compile.hpp"
#include "tonvel_driver/query.hpp"

namespace tonvel_lsp {
namespace {

// Answers one question through the driver; the document's imports are looked
// up beside it, in its project.
template <typename Answer>
auto ask(const tonvel_compiler::services::Services& services, const Question& q, Answer&& answer) {
  // A ModuleSource is built for every question, so it carries the overlays and root passed in with
  // that question.
  tonvel_driver::ModuleSource modules(tonvel_driver::ModuleSource::base_folder(q.name), q.context.overlays,
                                      q.context.root);
  return answer(tonvel_driver::EditorQuery(services, q.name, q.text, modules));
}

class AdapterBackend final : public Backend {
 public:
  std::vector<tonvel_ir::diag::Diagnostic> compile(std::string_view name, std::string_view text,
                                                   const ModuleContext& context) override {
    tonvel_driver::ModuleSource modules(tonvel_driver::ModuleSource::base_folder(name), context.overlays,
                                        context.root);
    // The rest of the compile result is dropped here; only its diagnostics are returned.
    return tonvel_driver::compile(session_, name, text, modules, std::nullopt).diagnostics();
  }

  tonvel_driver::Completions completions(const Question& q) override {
    return ask(services_, q, [&](const tonvel_driver::EditorQuery& query) { return query.completions(q.offset); });
  }
  std::optional<tonvel_compiler::services::Hover> hover(const Question& q) override {
    return ask(services_, q, [&](const tonvel_driver::EditorQuery& query) { return query.hover(q.offset); });
  }
  std::optional<tonvel_compiler::Location> definition(const Question& q) override {
    return ask(services_, q, [&](const tonvel_driver::EditorQuery& query) { return query.definition(q.offset); });
  }
  std::vector<tonvel_compiler::Location> references(const Question& q) override {
    return ask(services_, q, [&](const tonvel_driver::EditorQuery& query) { return query.references(q.offset); });
  }
  std::vector<tonvel_compiler::services::DocumentSymbol> symbols(const Question& q) override {
    // The document outline is the one question that does not use q.offset.
    return ask(services_, q, [&](const tonvel_driver::EditorQuery& query) { return query.symbols(); });
  }
  std::optional<tonvel_compiler::services::SignatureHelp> signature(const Question& q) override {
    return ask(services_, q, [&](const tonvel_driver::EditorQuery& query) { return query.signature(q.offset); });
  }

  std::optional<std::string> read_file(const std::filesystem::path& path) override {
    return tonvel_driver::read_module_file(path);
  }

 private:
  // The compile cache: unchanged modules are not parsed again between edits.
  tonvel_driver::Session session_;
  // The queries' cache of parsed modules and their symbol index.
  tonvel_compiler::services::Services services_;
};

}  // namespace

// Each call gives a new backend with empty caches.
std::unique_ptr<Backend> make_adapter_backend() { return std::make_unique<AdapterBackend>(); }

}  // namespace tonvel_lsp
