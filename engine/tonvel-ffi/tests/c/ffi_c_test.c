/* A caller written in C: the header must compile as C11, and every answer
 * the library hands out is released with tonvel_string_free. Run under the
 * sanitizers, a leak or a bad free fails the test. */
#include <stdio.h>
#include <string.h>

#include "tonvel_ffi/tonvel.h"

_Static_assert(sizeof(TonvelMeter) == 24, "TonvelMeter is 24 bytes");
_Static_assert(sizeof(TonvelEngineStats) == 120, "TonvelEngineStats is 120 bytes");

static int failures = 0;

static void expect(int condition, const char* what) {
  if (!condition) {
    fprintf(stderr, "FAILED: %s\n", what);
    ++failures;
  }
}

/* Checks an answer's prefix and releases it. */
static void expect_prefix(char* answer, const char* prefix, const char* what) {
  expect(answer != NULL && strncmp(answer, prefix, strlen(prefix)) == 0, what);
  if (answer != NULL && strncmp(answer, prefix, strlen(prefix)) != 0) fprintf(stderr, "  got: %.200s\n", answer);
  tonvel_string_free(answer);
}

int main(void) {
  expect(tonvel_abi_version() == 1, "abi version");
  expect_prefix(tonvel_version_json(),
                "{\"build\":\"release\",\"ir_version\":1,\"language_version\":\"0.1\",\"version\":\"0.1.0\"}",
                "version document");
  expect_prefix(tonvel_registry_json(), "{\"engines\":[", "registry document");
  tonvel_string_free(NULL);
  tonvel_compiler_free(NULL);

  TonvelCompiler* session = tonvel_compiler_new();
  expect(session != NULL, "new session");
  expect(!tonvel_compiler_has_program(session), "no program yet");
  tonvel_compiler_set_root(session, NULL);
  tonvel_compiler_set_overlay(session, "src/lib/a.tonvel", "x");
  tonvel_compiler_set_overlay(session, "src/lib/a.tonvel", NULL);
  expect_prefix(tonvel_compiler_query(session, "symbols", "", 0), "[]", "symbols of an empty source");
  expect_prefix(tonvel_compiler_query(session, "completions", "tonvel 0.1\n", 11), "[", "completions");
  expect_prefix(tonvel_compiler_query(NULL, "symbols", "", 0), "null", "query without a session");

  expect_prefix(tonvel_compiler_compile(NULL, "main", "", NULL),
                "{\"error\":\"null pointer or invalid UTF-8\",\"ok\":false}", "compile without a session");
  expect_prefix(tonvel_compiler_compile(session, "main", NULL, NULL),
                "{\"error\":\"null pointer or invalid UTF-8\",\"ok\":false}", "compile without a source");
  expect_prefix(tonvel_compiler_compile(session, "main", "const x = \"\xC3\"\n", NULL),
                "{\"error\":\"null pointer or invalid UTF-8\",\"ok\":false}", "compile of invalid UTF-8");
  expect_prefix(tonvel_compiler_compile(session, NULL, "const x = \n", "{"),
                "{\"conflicts\":[],\"diagnostics\":[{\"code\":", "compile with an error");
  expect(!tonvel_compiler_has_program(session), "a failed compile keeps no program");
  expect_prefix(tonvel_compiler_compile(session, "src/main.tonvel",
                                        "composition \"c\" {\n    instrument a: synth {\n        play C4\n    }\n}\n",
                                        "{\"sample_rate\":44100,\"overrides\":{\"strips\":[]}}"),
                "{\"conflicts\":[],\"diagnostics\":[],\"ok\":true,\"stats\":{", "compile of a composition");
  expect(tonvel_compiler_has_program(session), "a successful compile keeps its program");
  expect_prefix(tonvel_compiler_query(session, "symbols", "const k = 1\n", 0), "[{\"children\":[]",
                "symbols after a compile");
  tonvel_compiler_free(session);
  return failures == 0 ? 0 : 1;
}
