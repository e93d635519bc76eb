#pragma once
// The compiler session behind a TonvelCompiler handle: the project it works
// in, the editors' unsaved texts, the driver's caches and what the last
// successful compile left, and the editor queries' kept work.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "tonvel_compiler/services/services.hpp"
#include "tonvel_driver/compile.hpp"
#include "tonvel_driver/project_assets.hpp"
#include "tonvel_ffi/tonvel.h"

struct TonvelCompiler {
  // Replaced together, and only by a successful compile. The program is the
  // one the driver's cache holds, or its copy when the caller's sample rate
  // or studio overrides changed it.
  std::shared_ptr<const tonvel_ir::music::Program> program;
  tonvel_driver::SourceList sources;
  // The modules that compile loaded, whose main module's syntax tree the
  // "ast" export writes when it is asked for.
  std::shared_ptr<const tonvel_semantics::modules::ModuleSet> modules;

  // The syntax tree of the last successful compile as pretty JSON; "null"
  // before one.
  std::string ast_json() const { return tonvel_compiler::entry_ast_json(modules.get()); }

  tonvel_driver::Session session;
  std::optional<std::filesystem::path> root;
  std::shared_ptr<tonvel_driver::AssetCache> assets = std::make_shared<tonvel_driver::AssetCache>();
  // Module path (relative to the root) to unsaved text.
  std::map<std::string, std::string> overlays;

  // Made by the first query, inside its fault guard: making it builds the
  // shared registry, which a session that only renders never needs.
  std::optional<tonvel_compiler::services::Services> services;

  // A test seam: when set, every compile calls it first, so that a test can
  // raise an internal fault inside the export and check the session still
  // works afterwards. Never set outside tests.
  void (*fault_probe)() = nullptr;
};
