#include "tonvel_bridge/compiler_session.hpp"

#include "interface_numbers.hpp"
#include "tonvel_base/json_read.hpp"
#include "tonvel_base/json_writer.hpp"
#include "tonvel_bridge/answer.hpp"
#include "tonvel_bridge/decode.hpp"

namespace tonvel_bridge {

namespace {

bool is_json_object(const std::string& text) {
  auto document = tonvel_base::JsonDocument::parse(text);
  return document && document->root().kind() == tonvel_base::JsonKind::Object;
}

// An absent text is a null pointer.
const char* text_or_null(const std::optional<std::string>& text) { return text ? text->c_str() : nullptr; }

// The library's progress callback: the context is the caller's handler.
void report_progress(void* context, double fraction) {
  auto* handler = static_cast<std::function<void(double)>*>(context);
  if (*handler) (*handler)(fraction);
}

}  // namespace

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
  return worker_.submit([this, folder = std::move(folder)] {
    tonvel_compiler_set_root(handle_.get(), text_or_null(folder));
  });
}

std::future<void> CompilerSession::set_overlay(std::string path, std::optional<std::string> text) {
  return worker_.submit([this, path = std::move(path), text = std::move(text)] {
    tonvel_compiler_set_overlay(handle_.get(), path.c_str(), text_or_null(text));
  });
}

std::future<std::expected<CompileResult, TonvelError>> CompilerSession::compile(std::string module_name,
                                                                                std::string source,
                                                                                Options options) {
  return worker_.submit([this, module_name = std::move(module_name), source = std::move(source),
                         options_json = options.json()] {
    return ffi::decode<read_compile_result>(Answer(
        tonvel_compiler_compile(handle_.get(), module_name.c_str(), source.c_str(), options_json.c_str())));
  });
}

std::future<bool> CompilerSession::has_program() {
  return worker_.submit([this] { return tonvel_compiler_has_program(handle_.get()); });
}

std::future<std::string> CompilerSession::export_json(std::string kind) {
  return worker_.submit([this, kind = std::move(kind)] {
    return answer_text(Answer(tonvel_compiler_export_json(handle_.get(), kind.c_str())));
  });
}

std::future<std::expected<ExportResult, TonvelError>> CompilerSession::export_file(std::string format,
                                                                                  std::string path,
                                                                                  bool overwrite) {
  return worker_.submit([this, format = std::move(format), path = std::move(path), overwrite] {
    return ffi::decode<read_export_result>(
        Answer(tonvel_compiler_export_file(handle_.get(), format.c_str(), path.c_str(), overwrite)));
  });
}

std::future<std::expected<RenderResult, TonvelError>> CompilerSession::render(
    RenderOptions options, std::shared_ptr<RenderCancellation> cancellation, std::function<void(double)> progress) {
  return worker_.submit([this, options_json = options.json(), cancellation = std::move(cancellation),
                         progress = std::move(progress)]() mutable {
    // The handler and the cancellation outlive the call: the library keeps
    // neither afterwards.
    return ffi::decode<read_render_result>(Answer(tonvel_compiler_render(
        handle_.get(), options_json.c_str(), report_progress, &progress,
        cancellation ? cancellation->word() : nullptr)));
  });
}

std::future<std::expected<EngineLoadResult, TonvelError>> CompilerSession::load(
    std::shared_ptr<TonvelEngineHandle> engine) {
  // The job holds the handle, so the engine lives until the call is over.
  return worker_.submit([this, engine = std::move(engine)]() -> std::expected<EngineLoadResult, TonvelError> {
    TonvelEngine* pointer = engine ? engine->pointer() : nullptr;
    auto result = ffi::decode<read_engine_load_result>(Answer(tonvel_engine_load(pointer, handle_.get())));
    if (result && !result->ok) {
      return std::unexpected(TonvelError::library(result->error.value_or("The program could not be prepared.")));
    }
    return result;
  });
}

template <auto ReadAnswer>
auto CompilerSession::query(const char* kind, std::string source, std::int64_t offset)
    -> std::future<typename decltype(ReadAnswer(std::declval<json::JsonValue>()))::value_type> {
  const std::uint32_t at = clamp_u32(offset);
  return worker_.submit([this, kind, source = std::move(source), at] {
    auto answer = ffi::decode<ReadAnswer>(Answer(tonvel_compiler_query(handle_.get(), kind, source.c_str(), at)));
    return answer ? std::move(*answer) : typename decltype(answer)::value_type{};
  });
}

std::future<std::vector<CompletionItem>> CompilerSession::completions(std::string source, std::int64_t offset) {
  return query<json::read_list<read_completion_item>>("completions", std::move(source), offset);
}

std::future<std::optional<HoverInfo>> CompilerSession::hover(std::string source, std::int64_t offset) {
  return query<json::read_nullable<read_hover_info>>("hover", std::move(source), offset);
}

std::future<std::optional<SourceLocation>> CompilerSession::definition(std::string source, std::int64_t offset) {
  return query<json::read_nullable<read_source_location>>("definition", std::move(source), offset);
}

std::future<std::vector<SourceLocation>> CompilerSession::references(std::string source, std::int64_t offset) {
  return query<json::read_list<read_source_location>>("references", std::move(source), offset);
}

std::future<std::vector<DocumentSymbol>> CompilerSession::symbols(std::string source) {
  return query<json::read_list<read_document_symbol>>("symbols", std::move(source), 0);
}

std::future<std::optional<SignatureInfo>> CompilerSession::signature(std::string source, std::int64_t offset) {
  return query<json::read_nullable<read_signature_info>>("signature", std::move(source), offset);
}

}  // namespace tonvel_bridge
