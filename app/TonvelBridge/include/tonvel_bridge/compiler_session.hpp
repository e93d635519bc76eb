#pragma once
// The application's handle on one compiler session of the library. Every
// call runs on the session's own serial worker, one at a time and in the
// order they were made, and answers through a future; the compiler's state
// (last program, root, unsaved texts, caches) lives in the library behind
// the handle. The handle is released after the worker has finished the
// calls already queued.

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
  std::future<std::expected<CompileResult, TonvelError>> compile(std::string module_name, std::string source,
                                                                 Options options = {});
  // Whether a compile has left a program (the last good one stays).
  std::future<bool> has_program();
  // A document of the last program ("program", "graph", …) as the library
  // writes it, error documents included; a null answer is the empty text.
  std::future<std::string> export_json(std::string kind);

  // Writes the last good program as "midi" or "musicxml". The library's own
  // failures come back inside the result (ok false).
  std::future<std::expected<ExportResult, TonvelError>> export_file(std::string format, std::string path,
                                                                    bool overwrite);
  // Renders the last good program offline. `progress` runs on the session's
  // worker with fractions from 0 to 1 and must not wait for the session; a
  // failed or cancelled render is a result with ok false. The render holds
  // the session: later calls wait for it.
  std::future<std::expected<RenderResult, TonvelError>> render(
      RenderOptions options, std::shared_ptr<RenderCancellation> cancellation = nullptr,
      std::function<void(double)> progress = nullptr);

  // Loads the last good program into `engine`; the engine swaps to it while
  // it plays. An answer with ok false fails with the library's message.
  std::future<std::expected<EngineLoadResult, TonvelError>> load(std::shared_ptr<TonvelEngineHandle> engine);

  // Editor queries on `source` (the module's current text) at a byte
  // offset, clamped to 0…4294967295. They never fail: an answer that cannot
  // be read gives an empty list or nothing.
  std::future<std::vector<CompletionItem>> completions(std::string source, std::int64_t offset);
  std::future<std::optional<HoverInfo>> hover(std::string source, std::int64_t offset);
  std::future<std::optional<SourceLocation>> definition(std::string source, std::int64_t offset);
  std::future<std::vector<SourceLocation>> references(std::string source, std::int64_t offset);
  std::future<std::vector<DocumentSymbol>> symbols(std::string source);
  std::future<std::optional<SignatureInfo>> signature(std::string source, std::int64_t offset);

 private:
  struct HandleFree {
    void operator()(TonvelCompiler* handle) const noexcept { tonvel_compiler_free(handle); }
  };

  // Runs one query on the worker and reads its answer with ReadAnswer; a
  // failure gives the empty value.
  template <auto ReadAnswer>
  auto query(const char* kind, std::string source, std::int64_t offset)
      -> std::future<typename decltype(ReadAnswer(std::declval<json::JsonValue>()))::value_type>;

  std::unique_ptr<TonvelCompiler, HandleFree> handle_;
  // Declared after the handle: joined before the handle is released.
  SerialWorker worker_;
};

}  // namespace tonvel_bridge
