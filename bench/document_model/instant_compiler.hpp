#pragma once
// A compiler session for timing the document model alone: every compile
// succeeds at once with a long, empty timeline (or the one it is given),
// every load succeeds, and nothing renders. Answers come on the next turn of the event loop, as the
// port promises.

#include <QCoreApplication>
#include <QMetaObject>

#include "tonvel_ui/models/compiler_port.hpp"

namespace tonvel_bench {

namespace tm = tonvel_ui::models;

class InstantCompiler final : public tm::CompilerPort {
 public:
  // Reported with every compile, as they are.
  std::vector<tonvel_bridge::TonvelDiagnostic> diagnostics;
  // What every compile yields.
  tonvel_bridge::Timeline timeline = [] {
    tonvel_bridge::Timeline t;
    t.duration_sec = 3600;
    return t;
  }();

  void set_root(std::optional<std::string>) override {}
  void set_overlay(std::string, std::optional<std::string>) override {}
  void compile(std::string, std::string, Options, Reply<CompileAnswer> reply) override {
    tonvel_bridge::CompileResult result;
    result.ok = true;
    result.diagnostics = diagnostics;
    result.timeline = timeline;
    later(std::move(reply), CompileAnswer(std::move(result)));
  }
  void render(tonvel_bridge::RenderOptions, std::shared_ptr<tonvel_bridge::RenderCancellation>,
              std::function<void(double)>, Reply<RenderAnswer>) override {}
  void export_file(std::string, std::string, bool, Reply<ExportAnswer>) override {}
  void load(std::shared_ptr<tonvel_bridge::TonvelEngineHandle>, Reply<LoadAnswer> reply) override {
    tonvel_bridge::EngineLoadResult loaded;
    loaded.ok = true;
    later(std::move(reply), LoadAnswer(loaded));
  }
  void has_program(Reply<bool>) override {}
  void export_json(std::string, Reply<std::string>) override {}
  void completions(std::string, std::int64_t, Reply<std::vector<tonvel_bridge::CompletionItem>>) override {}
  void hover(std::string, std::int64_t, Reply<std::optional<tonvel_bridge::HoverInfo>>) override {}
  void definition(std::string, std::int64_t, Reply<std::optional<tonvel_bridge::SourceLocation>>) override {}
  void references(std::string, std::int64_t, Reply<std::vector<tonvel_bridge::SourceLocation>>) override {}
  void symbols(std::string, Reply<std::vector<tonvel_bridge::DocumentSymbol>>) override {}
  void signature(std::string, std::int64_t, Reply<std::optional<tonvel_bridge::SignatureInfo>>) override {}

 private:
  template <typename T>
  static void later(Reply<T> reply, T answer) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [reply = std::move(reply), answer = std::move(answer)] { reply(answer); },
        Qt::QueuedConnection);
  }
};

}  // namespace tonvel_bench
