#pragma once
// The application's handle on one compiler session of the library. Every
// call runs on the session's own serial worker, one at a time and in the
// order they were made, and answers through a future or, in its second
// form, by handing the answer to a function on the worker (so that nobody
// has to wait for it); the compiler's state (last program, root, unsaved
// texts, caches) lives in the library behind the handle. The handle is
// released after the worker has finished the calls already queued.

#include <cstdint>
#include <functional>
#include <expected>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "tonvel_bridge/compile_result.hpp"
#include "tonvel_bridge/editor_query.hpp"
#include "tonvel_bridge/engine_handle.hpp"
#include "tonvel_bridge/json_readers.hpp"
#include "tonvel_bridge/render_export.hpp"
#include "tonvel_bridge/serial_worker.hpp"
#include "tonvel_bridge/tonvel_error.hpp"
#include "tonvel_ffi/tonvel.h"

namespace tonvel_bridge {

class CompilerSession {
 public:
  // Receives an answer on the session's worker; it must not wait for the
  // session.
  template <typename T>
  using Done = std::function<void(T)>;
  using CompileAnswer = std::expected<CompileResult, TonvelError>;
  using RenderAnswer = std::expected<RenderResult, TonvelError>;
  using ExportAnswer = std::expected<ExportResult, TonvelError>;
  using LoadAnswer = std::expected<EngineLoadResult, TonvelError>;

  // The options of one compile.
  struct Options {
    // The studio overrides as a whole JSON document.
    std::optional<std::string> overrides_json;
    // Hz; the library keeps the program's own rate outside 8000…384000.
    std::optional<std::int64_t> sample_rate;
    // Which composition to compile when the source holds several.
    std::optional<std::string> composition;

    // The options document: members only when set, in the order
    // "overrides", "sample_rate", "composition"; {} when nothing is set. An
    // empty overrides text is left out, and one that is not a JSON object is
    // sent as a JSON string, so that the library warns about it and still
    // honours the other members.
    std::string json() const;
  };

  CompilerSession();
  ~CompilerSession();
  CompilerSession(const CompilerSession&) = delete;
  CompilerSession& operator=(const CompilerSession&) = delete;

  // The project folder imports, packages and assets resolve from; none
  // clears it.
  std::future<void> set_root(std::optional<std::string> folder);
  // The unsaved text of the module at `path`; none removes it.
  std::future<void> set_overlay(std::string path, std::optional<std::string> text);
  // A composition with errors is a result whose ok is false, not an error.
  [[nodiscard]] std::future<CompileAnswer> compile(std::string module_name, std::string source, Options options = {});
  void compile(std::string module_name, std::string source, Options options, Done<CompileAnswer> done);
  // Whether a compile has left a program (the last good one stays).
  std::future<bool> has_program();
  void has_program(Done<bool> done);
  // A document of the last program ("program", "graph", …) as the library
  // writes it, error documents included; a null answer is the empty text.
  std::future<std::string> export_json(std::string kind);
  void export_json(std::string kind, Done<std::string> done);

  // Writes the last good program as "midi" or "musicxml". The library's own
  // failures come back inside the result (ok false).
  [[nodiscard]] std::future<ExportAnswer> export_file(std::string format, std::string path, bool overwrite);
  void export_file(std::string format, std::string path, bool overwrite, Done<ExportAnswer> done);
  // Renders the last good program offline. `progress` runs on the session's
  // worker with fractions from 0 to 1 and must not wait for the session; a
  // failed or cancelled render is a result with ok false. The render holds
  // the session: later calls wait for it.
  [[nodiscard]] std::future<RenderAnswer> render(RenderOptions options,
                                                 std::shared_ptr<RenderCancellation> cancellation = nullptr,
                                                 std::function<void(double)> progress = nullptr);
  void render(RenderOptions options, std::shared_ptr<RenderCancellation> cancellation,
              std::function<void(double)> progress, Done<RenderAnswer> done);

  // Loads the last good program into `engine`; the engine swaps to it while
  // it plays. An answer with ok false fails with the library's message.
  [[nodiscard]] std::future<LoadAnswer> load(std::shared_ptr<TonvelEngineHandle> engine);
  void load(std::shared_ptr<TonvelEngineHandle> engine, Done<LoadAnswer> done);

  // Editor queries on `source` (the module's current text) at a byte
  // offset, clamped to 0…4294967295. They never fail: an answer that cannot
  // be read gives an empty list or nothing.
  std::future<std::vector<CompletionItem>> completions(std::string source, std::int64_t offset);
  std::future<std::optional<HoverInfo>> hover(std::string source, std::int64_t offset);
  std::future<std::optional<SourceLocation>> definition(std::string source, std::int64_t offset);
  std::future<std::vector<SourceLocation>> references(std::string source, std::int64_t offset);
  std::future<std::vector<DocumentSymbol>> symbols(std::string source);
  std::future<std::optional<SignatureInfo>> signature(std::string source, std::int64_t offset);
  void completions(std::string source, std::int64_t offset, Done<std::vector<CompletionItem>> done);
  void hover(std::string source, std::int64_t offset, Done<std::optional<HoverInfo>> done);
  void definition(std::string source, std::int64_t offset, Done<std::optional<SourceLocation>> done);
  void references(std::string source, std::int64_t offset, Done<std::vector<SourceLocation>> done);
  void symbols(std::string source, Done<std::vector<DocumentSymbol>> done);
  void signature(std::string source, std::int64_t offset, Done<std::optional<SignatureInfo>> done);

 private:
  struct HandleFree {
    void operator()(TonvelCompiler* handle) const noexcept { tonvel_compiler_free(handle); }
  };

  // Runs one query on the worker and hands its answer, read with
  // ReadAnswer, to `done`; a failure gives the empty value.
  template <auto ReadAnswer>
  using QueryAnswer = typename decltype(ReadAnswer(std::declval<json::JsonValue>()))::value_type;
  template <auto ReadAnswer>
  void query(const char* kind, std::string source, std::int64_t offset, Done<QueryAnswer<ReadAnswer>> done);

  // Queues `job` and hands its result to `done` on the worker.
  template <typename Job>
  void run(Job job, Done<std::invoke_result_t<Job&>> done) {
    worker_.post([job = std::move(job), done = std::move(done)]() mutable { done(job()); });
  }

  std::unique_ptr<TonvelCompiler, HandleFree> handle_;
  // Declared after the handle: joined before the handle is released.
  SerialWorker worker_;
};

}  // namespace tonvel_bridge
