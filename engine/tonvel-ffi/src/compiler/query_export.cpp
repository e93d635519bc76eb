// The editor query export: works before the first compile, from the
// session's overlays and root only.

#include <algorithm>

#include "compiler/query_json.hpp"
#include "compiler/session.hpp"
#include "tonvel_ffi/util/guard.hpp"

using tonvel_ffi::util::give;
using tonvel_ffi::util::text_in;

extern "C" {

char* tonvel_compiler_query(TonvelCompiler* session, const char* kind, const char* source,
                            uint32_t byte_offset) noexcept {
  std::optional<std::string_view> kind_text = text_in(kind);
  std::optional<std::string_view> source_text = text_in(source);
  if (session == nullptr || !kind_text || !source_text) return give("null");
  // Any fault answers "null" too: an editor question never shows an error.
  std::string answer = tonvel_ffi::util::guard<std::string>("null", [&] {
    std::string name = session->sources.empty() ? "main.tonvel" : session->sources.front().name;
    tonvel_driver::ModuleSource modules(tonvel_driver::ModuleSource::base_folder(name), session->overlays,
                                        session->root);
    std::uint32_t offset =
        std::min(byte_offset, static_cast<std::uint32_t>(std::min<std::size_t>(source_text->size(), UINT32_MAX)));
    if (!session->services) session->services.emplace();
    const tonvel_driver::EditorQuery query(*session->services, name, *source_text, modules);
    return tonvel_ffi::compiler::query_json(query, *kind_text, offset);
  });
  return give(std::move(answer));
}

}  // extern "C"
