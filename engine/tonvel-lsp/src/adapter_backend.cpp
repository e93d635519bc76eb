#include "tonvel_lsp/adapter_backend.hpp"

#include "tonvel_driver/compile.hpp"
#include "tonvel_driver/query.hpp"

namespace tonvel_lsp {
namespace {


class AdapterBackend final : public Backend {
 public:
  std::vector<tonvel_ir::diag::Diagnostic> compile(std::string_view name, std::string_view text,
                                                   const ModuleContext& context) override {
    tonvel_driver::ModuleSource modules(tonvel_driver::ModuleSource::base_folder(name), context.overlays, context.root);
    return tonvel_driver::compile_diagnostics(session_, name, text, modules);
  }

  std::string query(std::string_view kind, std::string_view text, std::uint32_t offset,
                    const ModuleContext& context, std::string_view name) override {
    tonvel_driver::ModuleSource modules(tonvel_driver::ModuleSource::base_folder(name), context.overlays, context.root);
    return tonvel_driver::query(services_, kind, text, offset, modules, name);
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

std::unique_ptr<Backend> make_adapter_backend() { return std::make_unique<AdapterBackend>(); }

}  // namespace tonvel_lsp
