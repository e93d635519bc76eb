#include "tonvel_compiler/services/services.hpp"

#include <string>

#include "tonvel_compiler/big_stack.hpp"
#include "tonvel_compiler/registry.hpp"
#include "tonvel_lexer/lexer.hpp"
#include "tonvel_semantics/analyze.hpp"

namespace tonvel_compiler::services {

Services::Services() : registry_(&tonvel_compiler::registry()) {}

Services::Services(const tonvel_ir::registry::Registry& registry) : registry_(&registry) {}

Indexed Services::index(std::string_view path, std::string_view text,
                        tonvel_semantics::modules::SourceLoader& loader) const {
  const tonvel_ir::registry::Registry& registry = *registry_;
  return on_big_stack([&]() {
    Indexed out;
    out.modules = tonvel_semantics::modules::load_modules(path, std::string(text), loader,
                                                          kImportLimit);
    out.index = tonvel_semantics::index_symbols(out.modules, registry);
    // The parse keeps no tokens, and the cursor analysis needs them.
    out.tokens = tonvel_lexer::lex(text, 0).tokens;
    return out;
  });
}

}  // namespace tonvel_compiler::services
