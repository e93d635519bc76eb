#pragma once
// The editor questions about one module's text at a byte offset, answered
// with the editor services' records: completions with the range they
// replace, hover, definition, references, the outline and signature help.
// Locations name their files as the compile does (see
// ModuleSource::display_name). The C library writes the answers as JSON;
// the language server turns them into its protocol's records.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "tonvel_compiler/services/services.hpp"
#include "tonvel_driver/module_source.hpp"

namespace tonvel_driver {

namespace services = tonvel_compiler::services;

// The proposals at an offset and the byte range they replace: the partial
// word before the offset (letters, digits, "_" and "#", so that note names
// such as C#4 count), empty when there is none.
struct Completions {
  std::vector<services::Completion> items;
  std::uint32_t replace_start = 0;
  std::uint32_t replace_end = 0;
};

class EditorQuery {
 public:
  // `name` is the module's display name (the compile's, or "main.tonvel");
  // `services` keeps the parsed modules and symbol index between the
  // questions of one session. Everything is borrowed for the object's life.
  EditorQuery(const services::Services& services, std::string_view name, std::string_view source,
              ModuleSource& modules)
      : services_(services), name_(name), source_(source), modules_(modules) {}

  // `offset` lies within the source.
  Completions completions(std::uint32_t offset) const;
  std::optional<services::Hover> hover(std::uint32_t offset) const;
  std::optional<tonvel_compiler::Location> definition(std::uint32_t offset) const;
  std::vector<tonvel_compiler::Location> references(std::uint32_t offset) const;
  std::vector<services::DocumentSymbol> symbols() const;
  std::optional<services::SignatureHelp> signature(std::uint32_t offset) const;

 private:
  tonvel_compiler::Location displayed(tonvel_compiler::Location location) const;

  const services::Services& services_;
  std::string_view name_;
  std::string_view source_;
  ModuleSource& modules_;
};

}  // namespace tonvel_driver
