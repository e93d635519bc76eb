/*
 * Implements the compiler port on top of a bridge CompilerSession. Each request is forwarded to
 * the session with its reply wrapped by inbox_, which carries the answer back to the caller.
 * set_root and set_overlay send without a reply and discard what the session returns. The
 * destructor first closes the inbox, then hands the session to the global thread pool to be
 * released there.
 */
#include "tonvel_ui/models/bridge_compiler.hpp"

#include <QThreadPool>

namespace tonvel_ui::models {

namespace tb = tonvel_bridge;

// The default form creates its own session.
BridgeCompiler::BridgeCompiler() : BridgeCompiler(std::make_unique<tb::CompilerSession>()) {}

BridgeCompiler::BridgeCompiler(std::unique_ptr<tb::CompilerSession> session) : session_(std::move(session)) {}

BridgeCompiler::~BridgeCompiler() {
  // The inbox is closed before the session is moved away, so any reply the session delivers
  // afterwards, while it is being released on the pool, meets a closed inbox.
  inbox_.close();
  // Releasing the session joins its worker after the calls already queued:
  // never on the main thread. The global pool is waited for when the
  // application object goes, so no session outlives the program's exit.
  auto session = std::shared_ptr<tb::CompilerSession>(std::move(session_));
  // From here on session_ is null, so nothing later in the destructor may use it.
  QThreadPool::globalInstance()->start([session = std::move(session)]() mutable { session.reset(); });
}

// The session's result is discarded, so a root change is only sent and never checked.
void BridgeCompiler::set_root(std::optional<std::string> folder) { (void)session_->set_root(std::move(folder)); }

void BridgeCompiler::set_overlay(std::string path, std::optional<std::string> text) {
  (void)session_->set_overlay(std::move(path), std::move(text));
}

void BridgeCompiler::compile(std::string module_name, std::string source, Options options,
                             Reply<CompileAnswer> reply) {
  session_->compile(std::move(module_name), std::move(source), std::move(options),
                    inbox_.reply<CompileAnswer>(std::move(reply)));
}

void BridgeCompiler::render(tb::RenderOptions options, std::shared_ptr<tb::RenderCancellation> cancellation,
                            std::function<void(double)> progress, Reply<RenderAnswer> reply) {
  // A progress callback is wrapped only when one is given; otherwise the session receives a null
  // progress reply.
  session_->render(std::move(options), std::move(cancellation),
                   progress ? inbox_.reply<double>(std::move(progress)) : nullptr,
                   inbox_.reply<RenderAnswer>(std::move(reply)));
}

void BridgeCompiler::export_file(std::string format, std::string path, bool overwrite, Reply<ExportAnswer> reply) {
  session_->export_file(std::move(format), std::move(path), overwrite, inbox_.reply<ExportAnswer>(std::move(reply)));
}

void BridgeCompiler::load(std::shared_ptr<tb::TonvelEngineHandle> engine, Reply<LoadAnswer> reply) {
  session_->load(std::move(engine), inbox_.reply<LoadAnswer>(std::move(reply)));
}

void BridgeCompiler::has_program(Reply<bool> reply) { session_->has_program(inbox_.reply<bool>(std::move(reply))); }

void BridgeCompiler::export_json(std::string kind, Reply<std::string> reply) {
  session_->export_json(std::move(kind), inbox_.reply<std::string>(std::move(reply)));
}

// The editor queries here and below all take the full source text, plus an offset where needed,
// and pass them through unchanged; what the offset counts is up to the session.
void BridgeCompiler::completions(std::string source, std::int64_t offset,
                                 Reply<std::vector<tb::CompletionItem>> reply) {
  session_->completions(std::move(source), offset, inbox_.reply<std::vector<tb::CompletionItem>>(std::move(reply)));
}

void BridgeCompiler::hover(std::string source, std::int64_t offset, Reply<std::optional<tb::HoverInfo>> reply) {
  session_->hover(std::move(source), offset, inbox_.reply<std::optional<tb::HoverInfo>>(std::move(reply)));
}

void BridgeCompiler::definition(std::string source, std::int64_t offset,
                                Reply<std::optional<tb::SourceLocation>> reply) {
  session_->definition(std::move(source), offset,
                       inbox_.reply<std::optional<tb::SourceLocation>>(std::move(reply)));
}

void BridgeCompiler::references(std::string source, std::int64_t offset,
                                Reply<std::vector<tb::SourceLocation>> reply) {
  session_->references(std::move(source), offset, inbox_.reply<std::vector<tb::SourceLocation>>(std::move(reply)));
}

void BridgeCompiler::symbols(std::string source, Reply<std::vector<tb::DocumentSymbol>> reply) {
  session_->symbols(std::move(source), inbox_.reply<std::vector<tb::DocumentSymbol>>(std::move(reply)));
}

void BridgeCompiler::signature(std::string source, std::int64_t offset,
                               Reply<std::optional<tb::SignatureInfo>> reply) {
  session_->signature(std::move(source), offset, inbox_.reply<std::optional<tb::SignatureInfo>>(std::move(reply)));
}

}  // namespace tonvel_ui::models
