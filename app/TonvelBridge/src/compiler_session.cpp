/*
 * Wraps one library compiler handle behind jobs that the session runs off the calling thread. Each
 * operation comes in two forms: one takes a `Done<T>` handler, and a future form built from it by
 * `promised`. `set_root` and `set_overlay` submit to `worker_` directly, and the other operations
 * hand a job and its handler to `run`. Arguments are moved or serialised into owned strings before
 * queuing, so a job never refers to the caller's data. Library answers are wrapped in `Answer` and
 * either decoded with a per-result reader through `ffi::decode` or taken as text by `answer_text`.
 */
#include "tonvel_bridge/compiler_session.hpp"

#include "interface_numbers.hpp"
#include "tonvel_base/json_read.hpp"
#include "tonvel_base/json_writer.hpp"
#include "tonvel_bridge/answer.hpp"
#include "tonvel_bridge/decode.hpp"

namespace tonvel_bridge {

namespace {

// A parse failure yields false, as does any root that parses but is not an object, such as an
// array or a bare string.
bool is_json_object(const std::string& text) {
  auto document = tonvel_base::JsonDocument::parse(text);
  return document && document->root().kind() == tonvel_base::JsonKind::Object;
}

// An absent text is a null pointer.
const char* text_or_null(const std::optional<std::string>& text) { return text ? text->c_str() : nullptr; }

// The library's progress callback: the context is the caller's handler.
void report_progress(void* context, double fraction) {
  // The context is the address of the job's own `std::function`. An empty function is skipped, so
  // a render may be started without a progress handler.
  auto* handler = static_cast<std::function<void(double)>*>(context);
  if (*handler) (*handler)(fraction);
}

}  // namespace

// Builds a compact JSON object by hand and adds only the options that are set. `member` puts a
// comma before every key except the first, which it detects by `out` being longer than the opening
// "{". With only a composition "a" set, the result is {"composition":"a"}; with nothing set, it is
// {}.
std::string CompilerSession::Options::json() const {
  using tonvel_base::JsonLayout;
  using tonvel_base::JsonWriter;
  std::string out = "{";
  auto member = [&out](const char* key) {
    if (out.size() > 1) out += ',';
    out += '"';
    out += key;
    out += "\":";
  };
  // An empty overrides string is left out entirely. Text that parses as a JSON object is spliced
  // in verbatim, and any other text is sent as a JSON string.
  if (overrides_json && !overrides_json->empty()) {
    member("overrides");
    if (is_json_object(*overrides_json)) {
      out += *overrides_json;
    } else {
      JsonWriter(out, JsonLayout::Compact).string(*overrides_json);
    }
  }
  if (sample_rate) {
    member("sample_rate");
    // The rate is written with `std::to_string` rather than through `JsonWriter`.
    out += std::to_string(*sample_rate);
  }
  if (composition) {
    member("composition");
    JsonWriter(out, JsonLayout::Compact).string(*composition);
  }
  out += '}';
  return out;
}

CompilerSession::CompilerSession() : handle_(tonvel_compiler_new()) {}

CompilerSession::~CompilerSession() = default;

std::future<void> CompilerSession::set_root(std::optional<std::string> folder) {
  // The folder is moved into the job. An absent folder reaches the library as a null pointer.
  return worker_.submit([this, folder = std::move(folder)] {
    tonvel_compiler_set_root(handle_.get(), text_or_null(folder));
  });
}

std::future<void> CompilerSession::set_overlay(std::string path, std::optional<std::string> text) {
  // An absent text reaches the library as a null pointer.
  return worker_.submit([this, path = std::move(path), text = std::move(text)] {
    tonvel_compiler_set_overlay(handle_.get(), path.c_str(), text_or_null(text));
  });
}

namespace {

// The future form of a call: the answer handed to `done` fulfils a promise.
template <typename T, typename Call>
std::future<T> promised(Call call) {
  // The promise is held by a `shared_ptr` so that the handler, which may be copied and run later
  // on another thread, keeps it alive after `promised` has returned. The future becomes ready only
  // when that handler is called.
  auto promise = std::make_shared<std::promise<T>>();
  std::future<T> answer = promise->get_future();
  // `call` is invoked before `promised` returns, which is why the callers' lambdas may capture
  // their own arguments by reference and move from them.
  call([promise](T value) { promise->set_value(std::move(value)); });
  return answer;
}

}  // namespace

void CompilerSession::compile(std::string module_name, std::string source, Options options,
                              Done<CompileAnswer> done) {
  // `options.json()` runs at the call site, so the job captures a finished string rather than the
  // `Options` value.
  run([this, module_name = std::move(module_name), source = std::move(source), options_json = options.json()] {
        return ffi::decode<read_compile_result>(Answer(
            tonvel_compiler_compile(handle_.get(), module_name.c_str(), source.c_str(), options_json.c_str())));
      },
      std::move(done));
}

std::future<CompilerSession::CompileAnswer> CompilerSession::compile(std::string module_name, std::string source,
                                                                     Options options) {
  // The `[&]` capture is sound only because `promised` runs this lambda at once; the strings are
  // moved into the callback form inside it.
  return promised<CompileAnswer>(
      [&](Done<CompileAnswer> done) { compile(std::move(module_name), std::move(source), std::move(options), done); });
}

void CompilerSession::has_program(Done<bool> done) {
  // The library's answer is passed on as is, with no decoding step.
  run([this] { return tonvel_compiler_has_program(handle_.get()); }, std::move(done));
}

std::future<bool> CompilerSession::has_program() {
  return promised<bool>([&](Done<bool> done) { has_program(done); });
}

void CompilerSession::export_json(std::string kind, Done<std::string> done) {
  run([this, kind = std::move(kind)] {
        // The export comes back as raw text from `answer_text`, not as a decoded record.
        return answer_text(Answer(tonvel_compiler_export_json(handle_.get(), kind.c_str())));
      },
      std::move(done));
}

std::future<std::string> CompilerSession::export_json(std::string kind) {
  return promised<std::string>([&](Done<std::string> done) { export_json(std::move(kind), done); });
}

void CompilerSession::export_file(std::string format, std::string path, bool overwrite, Done<ExportAnswer> done) {
  run([this, format = std::move(format), path = std::move(path), overwrite] {
        return ffi::decode<read_export_result>(
            Answer(tonvel_compiler_export_file(handle_.get(), format.c_str(), path.c_str(), overwrite)));
      },
      std::move(done));
}

std::future<CompilerSession::ExportAnswer> CompilerSession::export_file(std::string format, std::string path,
                                                                        bool overwrite) {
  return promised<ExportAnswer>(
      [&](Done<ExportAnswer> done) { export_file(std::move(format), std::move(path), overwrite, done); });
}

void CompilerSession::render(RenderOptions options, std::shared_ptr<RenderCancellation> cancellation,
                             std::function<void(double)> progress, Done<RenderAnswer> done) {
  // The lambda is `mutable` so that `&progress` is a non-const pointer to the job's own copy,
  // which is what `report_progress` casts the context back to.
  run([this, options_json = options.json(), cancellation = std::move(cancellation),
       progress = std::move(progress)]() mutable {
        // The handler and the cancellation outlive the call: the library
        // keeps neither afterwards.
        return ffi::decode<read_render_result>(Answer(tonvel_compiler_render(
            handle_.get(), options_json.c_str(), report_progress, &progress,
            cancellation ? cancellation->word() : nullptr)));
      },
      std::move(done));
}

std::future<CompilerSession::RenderAnswer> CompilerSession::render(RenderOptions options,
                                                                   std::shared_ptr<RenderCancellation> cancellation,
                                                                   std::function<void(double)> progress) {
  return promised<RenderAnswer>([&](Done<RenderAnswer> done) {
    render(std::move(options), std::move(cancellation), std::move(progress), done);
  });
}

void CompilerSession::load(std::shared_ptr<TonvelEngineHandle> engine, Done<LoadAnswer> done) {
  // The job holds the handle, so the engine lives until the call is over.
  run([this, engine = std::move(engine)]() -> LoadAnswer {
        // A null engine handle reaches the library as a null engine pointer.
        TonvelEngine* pointer = engine ? engine->pointer() : nullptr;
        auto result = ffi::decode<read_engine_load_result>(Answer(tonvel_engine_load(pointer, handle_.get())));
        // A result that decodes but reports failure becomes a library error carrying its message,
        // or a default text when it has none. Decoding errors pass through unchanged.
        if (result && !result->ok) {
          return std::unexpected(TonvelError::library(result->error.value_or("The program could not be prepared.")));
        }
        return result;
      },
      std::move(done));
}

std::future<CompilerSession::LoadAnswer> CompilerSession::load(std::shared_ptr<TonvelEngineHandle> engine) {
  return promised<LoadAnswer>([&](Done<LoadAnswer> done) { load(std::move(engine), done); });
}

template <auto ReadAnswer>
void CompilerSession::query(const char* kind, std::string source, std::int64_t offset,
                            Done<QueryAnswer<ReadAnswer>> done) {
  // The offset is clamped before queuing, so -5 becomes 0 and 5000000000 becomes 4294967295
  // instead of wrapping.
  const std::uint32_t at = clamp_u32(offset);
  // `kind` is captured as a bare pointer. Every caller in this file passes a string literal, which
  // lives for the whole program.
  run([this, kind, source = std::move(source), at] {
        auto answer = ffi::decode<ReadAnswer>(Answer(tonvel_compiler_query(handle_.get(), kind, source.c_str(), at)));
        // A failed decode is dropped and replaced by a default answer, such as an empty list or an
        // empty optional, so editor queries never report an error.
        return answer ? std::move(*answer) : QueryAnswer<ReadAnswer>{};
      },
      std::move(done));
}

void CompilerSession::completions(std::string source, std::int64_t offset, Done<std::vector<CompletionItem>> done) {
  query<json::read_list<read_completion_item>>("completions", std::move(source), offset, std::move(done));
}

void CompilerSession::hover(std::string source, std::int64_t offset, Done<std::optional<HoverInfo>> done) {
  query<json::read_nullable<read_hover_info>>("hover", std::move(source), offset, std::move(done));
}

void CompilerSession::definition(std::string source, std::int64_t offset, Done<std::optional<SourceLocation>> done) {
  query<json::read_nullable<read_source_location>>("definition", std::move(source), offset, std::move(done));
}

void CompilerSession::references(std::string source, std::int64_t offset, Done<std::vector<SourceLocation>> done) {
  query<json::read_list<read_source_location>>("references", std::move(source), offset, std::move(done));
}

void CompilerSession::symbols(std::string source, Done<std::vector<DocumentSymbol>> done) {
  // A symbol outline has no cursor, so the offset is fixed at 0.
  query<json::read_list<read_document_symbol>>("symbols", std::move(source), 0, std::move(done));
}

void CompilerSession::signature(std::string source, std::int64_t offset, Done<std::optional<SignatureInfo>> done) {
  query<json::read_nullable<read_signature_info>>("signature", std::move(source), offset, std::move(done));
}

std::future<std::vector<CompletionItem>> CompilerSession::completions(std::string source, std::int64_t offset) {
  // `auto` takes the handler type from `promised`'s call, which matches the callback form's `Done`
  // parameter.
  return promised<std::vector<CompletionItem>>([&](auto done) { completions(std::move(source), offset, done); });
}

std::future<std::optional<HoverInfo>> CompilerSession::hover(std::string source, std::int64_t offset) {
  return promised<std::optional<HoverInfo>>([&](auto done) { hover(std::move(source), offset, done); });
}

std::future<std::optional<SourceLocation>> CompilerSession::definition(std::string source, std::int64_t offset) {
  return promised<std::optional<SourceLocation>>([&](auto done) { definition(std::move(source), offset, done); });
}

std::future<std::vector<SourceLocation>> CompilerSession::references(std::string source, std::int64_t offset) {
  return promised<std::vector<SourceLocation>>([&](auto done) { references(std::move(source), offset, done); });
}

std::future<std::vector<DocumentSymbol>> CompilerSession::symbols(std::string source) {
  return promised<std::vector<DocumentSymbol>>([&](auto done) { symbols(std::move(source), done); });
}

std::future<std::optional<SignatureInfo>> CompilerSession::signature(std::string source, std::int64_t offset) {
  return promised<std::optional<SignatureInfo>>([&](auto done) { signature(std::move(source), offset, done); });
}

}  // namespace tonvel_bridge
