#pragma once
// The fault guards of the flat interface. No exception ever leaves an
// exported function: a fault inside a body becomes the export's fault answer
// and everything the body made is released by unwinding, so the handle it
// worked on stays usable. Running out of memory is not a fault the caller
// could act on: the process ends, as the interface promises.

#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <utility>

#include "tonvel_ffi/util/error_json.hpp"
#include "tonvel_ffi/util/strings.hpp"

namespace tonvel_ffi::util {

[[noreturn]] void out_of_memory() noexcept;

// Runs a body that produces a JSON answer and hands it out. A fault gives the
// error document "internal error: {}".
template <typename Body>
char* guard_json(Body&& body) noexcept {
  std::string answer;
  try {
    answer = std::forward<Body>(body)();
  } catch (const std::bad_alloc&) {
    out_of_memory();
  } catch (const std::exception& e) {
    answer.clear();
    try {
      answer = error_json(internal_error_message(e.what()));
    } catch (...) {
      out_of_memory();
    }
  } catch (...) {
    try {
      answer = error_json(internal_error_message(""));
    } catch (...) {
      out_of_memory();
    }
  }
  try {
    return give(std::move(answer));
  } catch (...) {
    out_of_memory();
  }
}

// Runs a body that answers a value; a fault gives `on_fault` and its message
// is dropped.
template <typename T, typename Body>
T guard(T on_fault, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (const std::bad_alloc&) {
    out_of_memory();
  } catch (...) {
    return on_fault;
  }
}

// The same for bodies that answer nothing.
template <typename Body>
void guard_void(Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
  } catch (const std::bad_alloc&) {
    out_of_memory();
  } catch (...) {
  }
}

}  // namespace tonvel_ffi::util
