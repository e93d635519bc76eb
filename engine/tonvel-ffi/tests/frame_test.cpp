/*
 * Tests the library-level helpers of the foreign-function layer: UTF-8 checking of incoming text,
 * handing strings out with NULs removed, error documents with escaped messages, and guards that
 * turn exceptions into error documents or fallback values. It also checks the version and registry
 * answers. Text answers are read through take, which copies them before freeing them.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tonvel_ffi/tonvel.h"
#include "tonvel_ffi/util/guard.hpp"

namespace tonvel_ffi {
namespace {

// Takes an answer from the library and releases it.
std::string take(char* answer) {
  EXPECT_NE(answer, nullptr);
  // Copies the text before freeing it, because the library owns it; a null answer fails the check
  // above and becomes empty.
  std::string text = answer ? answer : "";
  tonvel_string_free(answer);
  return text;
}

TEST(Strings, MissingTexts) {
  EXPECT_FALSE(util::text_in(nullptr));
  // Null and a truncated multi-byte sequence are refused; a complete sequence and the empty string
  // come back unchanged.
  EXPECT_FALSE(util::text_in("a\xC3"));
  EXPECT_FALSE(util::text_in("\xED\xA0\x80"));  // a surrogate
  EXPECT_EQ(util::text_in("caf\xC3\xA9"), "caf\xC3\xA9");
  EXPECT_EQ(util::text_in(""), "");
}

TEST(Strings, GiveRemovesEveryNulAndKeepsTheRest) {
  // The length constructor keeps the three NULs of the 6-byte input; only "abc" must reach the
  // caller.
  EXPECT_EQ(take(util::give(std::string("a\0b\0\0c", 6))), "abc");
  EXPECT_EQ(take(util::give("")), "");
  // Freeing null must be accepted and do nothing.
  tonvel_string_free(nullptr);
}

TEST(ErrorDocument, EscapesTheMessage) {
  EXPECT_EQ(util::error_json("null pointer"), R"({"error":"null pointer","ok":false})");
  EXPECT_EQ(util::error_json(std::string("q\"b\\n\nz\0", 8)), "{\"error\":\"q\\\"b\\\\n\\nz\\u0000\",\"ok\":false}");
}

TEST(Guard, FaultsBecomeInternalErrorDocuments) {
  EXPECT_EQ(take(util::guard_json([]() -> std::string { throw std::runtime_error("index 7 out of range"); })),
            R"({"error":"internal error: index 7 out of range","ok":false})");
  // A thrown value that is not a std::exception still yields a document, with "unknown" as its
  // reason.
  EXPECT_EQ(take(util::guard_json([]() -> std::string { throw 42; })),
            R"({"error":"internal error: unknown","ok":false})");
  EXPECT_EQ(take(util::guard_json([] { return std::string("[1]"); })), "[1]");
  // guard answers its first argument when the call throws and the call's own value otherwise.
  EXPECT_EQ(util::guard<std::size_t>(0, []() -> std::size_t { throw std::logic_error("x"); }), 0u);
  EXPECT_EQ(util::guard<std::size_t>(0, [] { return std::size_t{5}; }), 5u);
}

TEST(Guard, RunningOutOfMemoryEndsTheProcess) {
  // bad_alloc is not turned into a document but ends the process; the empty pattern accepts any
  // death output.
  EXPECT_DEATH(take(util::guard_json([]() -> std::string { throw std::bad_alloc(); })), "");
}

TEST(Library, VersionAndRegistry) {
  EXPECT_EQ(tonvel_abi_version(), 1u);
  EXPECT_EQ(take(tonvel_version_json()),
            R"({"build":"release","ir_version":1,"language_version":"0.1","version":"0.1.0"})");
  std::string registry = take(tonvel_registry_json());
  EXPECT_TRUE(registry.starts_with("{\"engines\":[")) << registry.substr(0, 40);
  // The registry document must be a single line.
  EXPECT_EQ(registry.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace tonvel_ffi
