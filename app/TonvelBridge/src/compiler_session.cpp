#include "tonvel_bridge/compiler_session.hpp"

#include "tonvel_bridge/answer.hpp"
#include "tonvel_bridge/decode.hpp"
#include "tonvel_ir/util/json_read.hpp"
#include "tonvel_ir/util/json_writer.hpp"

namespace tonvel_bridge {

namespace {

bool is_json_object(const std::string& text) {
  auto document = tonvel_ir::util::JsonDocument::parse(text);
  return document && document->root().kind() == tonvel_ir::util::JsonKind::Object;
}

// An absent text is a null pointer.
const char* text_or_null(const std::optional<std::string>& text) { return text ? text->c_str() : nullptr; }

}  // namespace

std::string CompilerSession::Options::json() const {
  using tonvel_ir::util::JsonLayout;
  using tonvel_ir::util::JsonWriter;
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

}  // namespace tonvel_bridge
