// Life of a compiler session and the settings the application gives it.

#include "compiler/session.hpp"
#include "tonvel_ffi/util/strings.hpp"

using tonvel_ffi::util::text_in;

extern "C" {

// The caller owns the new session and releases it with tonvel_compiler_free, which accepts null
// because delete of null does nothing.
TonvelCompiler* tonvel_compiler_new(void) noexcept { return new TonvelCompiler(); }

void tonvel_compiler_free(TonvelCompiler* session) noexcept { delete session; }

bool tonvel_compiler_has_program(TonvelCompiler* session) noexcept {
  return session != nullptr && session->program != nullptr;
}

void tonvel_compiler_set_root(TonvelCompiler* session, const char* root) noexcept {
  if (session == nullptr) return;
  std::optional<std::filesystem::path> next;
  // A null, refused or empty root text clears the root.
  if (std::optional<std::string_view> text = text_in(root); text && !text->empty()) next = *text;
  // Paths compare component by component: "a//b" is the root "a/b".
  if (next != session->root) {
    // The asset cache is cleared only when the root actually changes, under the cache's lock. If
    // the lock reports broken, the cache is left as it is while the root still changes.
    tonvel_base::PoisonMutex::Lock lock = session->assets->mutex.lock();
    if (!lock.broken()) session->assets->assets.clear();
  }
  session->root = std::move(next);
}

void tonvel_compiler_set_overlay(TonvelCompiler* session, const char* module_path, const char* text) noexcept {
  if (session == nullptr) return;
  std::optional<std::string_view> path = text_in(module_path);
  if (!path) return;
  std::optional<std::string_view> body = text_in(text);
  // Any text, including empty text, is stored as the overlay. A null or refused text removes the
  // overlay for that path, and a path with no overlay is left alone.
  if (body) {
    session->overlays.insert_or_assign(std::string(*path), std::string(*body));
  } else if (auto it = session->overlays.find(std::string(*path)); it != session->overlays.end()) {
    session->overlays.erase(it);
  }
}

}  // extern "C"
