#pragma once
// A window's compiler session as its document model sees it. Calls run one
// at a time in the order they were made; every answer comes through its
// reply function on the main thread, after the call has returned, exactly
// once, unless the port was destroyed first. Destroying the port never
// waits for the session: work under way finishes (or, for a render, stops
// at its cancellation) elsewhere, and its answers are dropped.
//
// BridgeCompiler is the library's session; model tests use a fake whose
// answers they release by hand.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tonvel_bridge/compiler_session.hpp"

namespace tonvel_ui::models {

class CompilerPort {
 public:
  template <typename T>
  using Reply = std::function<void(T)>;
  using Options = tonvel_bridge::CompilerSession::Options;
  using CompileAnswer = tonvel_bridge::CompilerSession::CompileAnswer;
  using RenderAnswer = tonvel_bridge::CompilerSession::RenderAnswer;
  using ExportAnswer = tonvel_bridge::CompilerSession::ExportAnswer;
  using LoadAnswer = tonvel_bridge::CompilerSession::LoadAnswer;

  virtual ~CompilerPort() = default;

  // The project folder; none clears it.
  virtual void set_root(std::optional<std::string> folder) = 0;
  // The unsaved text of a module other than the main one; none removes it.
  virtual void set_overlay(std::string path, std::optional<std::string> text) = 0;
  virtual void compile(std::string module_name, std::string source, Options options, Reply<CompileAnswer> reply) = 0;
  // `progress` also comes on the main thread.
  virtual void render(tonvel_bridge::RenderOptions options,
                      std::shared_ptr<tonvel_bridge::RenderCancellation> cancellation,
                      std::function<void(double)> progress, Reply<RenderAnswer> reply) = 0;
  virtual void export_file(std::string format, std::string path, bool overwrite, Reply<ExportAnswer> reply) = 0;
  // Loads the last good program into `engine` (the audio host's current
  // engine; none fails).
  virtual void load(std::shared_ptr<tonvel_bridge::TonvelEngineHandle> engine, Reply<LoadAnswer> reply) = 0;
  virtual void has_program(Reply<bool> reply) = 0;
  virtual void export_json(std::string kind, Reply<std::string> reply) = 0;

  // Editor queries on the module's current text at a UTF-8 byte offset.
  virtual void completions(std::string source, std::int64_t offset,
                           Reply<std::vector<tonvel_bridge::CompletionItem>> reply) = 0;
  virtual void hover(std::string source, std::int64_t offset,
                     Reply<std::optional<tonvel_bridge::HoverInfo>> reply) = 0;
  virtual void definition(std::string source, std::int64_t offset,
                          Reply<std::optional<tonvel_bridge::SourceLocation>> reply) = 0;
  virtual void references(std::string source, std::int64_t offset,
                          Reply<std::vector<tonvel_bridge::SourceLocation>> reply) = 0;
  virtual void symbols(std::string source, Reply<std::vector<tonvel_bridge::DocumentSymbol>> reply) = 0;
  virtual void signature(std::string source, std::int64_t offset,
                         Reply<std::optional<tonvel_bridge::SignatureInfo>> reply) = 0;
};

}  // namespace tonvel_ui::models
