#pragma once
// The library's compiler session behind the model's port. Answers leave the
// session's worker through an inbox, so they reach the main thread and stop
// the moment the port goes. The session itself is released on a pooled
// thread once the work already queued on it is over: a window closed during
// an export or a compile goes at once, and the session's thread ends after
// that work (the application waits for the pool before it exits).

#include <memory>

#include "tonvel_ui/models/compiler_port.hpp"
#include "tonvel_ui/models/inbox.hpp"

namespace tonvel_ui::models {

class BridgeCompiler final : public CompilerPort {
 public:
  BridgeCompiler();
  explicit BridgeCompiler(std::unique_ptr<tonvel_bridge::CompilerSession> session);
  ~BridgeCompiler() override;

  void set_root(std::optional<std::string> folder) override;
  void set_overlay(std::string path, std::optional<std::string> text) override;
  void compile(std::string module_name, std::string source, Options options, Reply<CompileAnswer> reply) override;
  void render(tonvel_bridge::RenderOptions options, std::shared_ptr<tonvel_bridge::RenderCancellation> cancellation,
              std::function<void(double)> progress, Reply<RenderAnswer> reply) override;
  void export_file(std::string format, std::string path, bool overwrite, Reply<ExportAnswer> reply) override;
  void load(std::shared_ptr<tonvel_bridge::TonvelEngineHandle> engine, Reply<LoadAnswer> reply) override;
  void has_program(Reply<bool> reply) override;
  void export_json(std::string kind, Reply<std::string> reply) override;
  void completions(std::string source, std::int64_t offset,
                   Reply<std::vector<tonvel_bridge::CompletionItem>> reply) override;
  void hover(std::string source, std::int64_t offset, Reply<std::optional<tonvel_bridge::HoverInfo>> reply) override;
  void definition(std::string source, std::int64_t offset,
                  Reply<std::optional<tonvel_bridge::SourceLocation>> reply) override;
  void references(std::string source, std::int64_t offset,
                  Reply<std::vector<tonvel_bridge::SourceLocation>> reply) override;
  void symbols(std::string source, Reply<std::vector<tonvel_bridge::DocumentSymbol>> reply) override;
  void signature(std::string source, std::int64_t offset,
                 Reply<std::optional<tonvel_bridge::SignatureInfo>> reply) override;

 private:
  std::unique_ptr<tonvel_bridge::CompilerSession> session_;
  Inbox inbox_;
};

}  // namespace tonvel_ui::models
