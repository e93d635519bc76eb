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
  // Replaced together, and only by a successful compile.
  std::optional<tonvel_ir::music::Program> program;
  tonvel_driver::SourceList sources;
  std::string ast_json = "null";

  tonvel_driver::Session session;
  std::optional<std::filesystem::path> root;
  std::shared_ptr<tonvel_driver::AssetCache> assets =
      std::make_shared<tonvel_driver::AssetCache>();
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
