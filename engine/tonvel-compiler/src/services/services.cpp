/*
 * Binds the services to a registry, by default the compiler's own, and owns one IndexCache. Each
 * query's load and index runs through that cache inside on_big_stack.
 */
#include "tonvel_compiler/services/services.hpp"

#include "index_cache.hpp"
#include "tonvel_compiler/big_stack.hpp"
#include "tonvel_compiler/registry.hpp"

namespace tonvel_compiler::services {

Services::Services() : Services(tonvel_compiler::registry()) {}

Services::Services(const tonvel_ir::registry::Registry& registry)
    : registry_(&registry), cache_(std::make_unique<detail::IndexCache>()) {}

Services::~Services() = default;

std::shared_ptr<const Indexed> Services::index(
    std::string_view path, std::string_view text,
    tonvel_semantics::modules::SourceLoader& loader) const {
  return on_big_stack([&] { return cache_->index(path, text, loader, *registry_); });
}

}  // namespace tonvel_compiler::services
