// The compile export: argument checks, then the compile body under the JSON
// fault guard.

#include "compiler/compile_result.hpp"
#include "compiler/session.hpp"
#include "tonvel_ffi/util/guard.hpp"

using tonvel_ffi::util::text_in;

extern "C" {

char* tonvel_compiler_compile(TonvelCompiler* session, const char* module_name, const char* source,
                              const char* options_json) noexcept {
  return tonvel_ffi::util::guard_json([&] {
    std::optional<std::string_view> source_text = text_in(source);
    if (session == nullptr || !source_text) return tonvel_ffi::util::error_json("null pointer or invalid UTF-8");
    std::string_view name = text_in(module_name).value_or("main");
    if (session->fault_probe != nullptr) session->fault_probe();
    return tonvel_ffi::compiler::compile_result(*session, name, *source_text, text_in(options_json));
  });
}

}  // extern "C"
