/*
 * Checks the user-facing texts the assistant builds from its failures: each AssistantError kind's
 * description, what failure_description says for each failure type, the raw names and defaults of
 * the provider kinds, and how provider_address joins a base address to a request path. Most tests
 * are tables of cases, so a new case is one more row.
 */
#include <gtest/gtest.h>

#include "tonvel_ui/core/assistant/assistant_error.hpp"
#include "tonvel_ui/core/assistant/provider_failure.hpp"
#include "tonvel_ui/core/assistant/provider_kind.hpp"
#include "tonvel_ui/core/assistant/provider_wire.hpp"

namespace tonvel_ui::core {
namespace {

// HTTP errors pick their wording by status range. 401 and 403 read as a refused key and drop the
// error type. 429 reads as rate limiting. Other statuses below 500 (here 307, 400 and 499) read as
// a rejected request with status and type, and 500 and up as a provider error. The message always
// follows after one space, so an empty message leaves a trailing space.
TEST(AssistantError, Descriptions) {
  struct Case {
    AssistantError error;
    std::string text;
  };
  const Case cases[] = {
      {AssistantError::missing_key("OpenRouter"),
       "No API key is stored for OpenRouter. Add one in the assistant's settings."},
      {AssistantError::invalid_url("ftp://x/"), "\u201C" "ftp://x/" "\u201D is not a valid address."},
      // 401 and 403 never show the type.
      {AssistantError::http(401, "authentication_error", "bad key"), "The provider refused the key (401). bad key"},
      {AssistantError::http(403, "permission_error", "no"), "The provider refused the key (403). no"},
      {AssistantError::http(429, "rate_limit_error", "M"),
       "The provider is rate limiting requests (429). Try again in a moment. M"},
      {AssistantError::http(400, "T", "M"), "The provider rejected the request (400 T). M"},
      {AssistantError::http(307, "error", ""), "The provider rejected the request (307 error). "},
      {AssistantError::http(499, "T", "M"), "The provider rejected the request (499 T). M"},
      {AssistantError::http(500, "api_error", "M"), "The provider had an error (500 api_error). M"},
      {AssistantError::http(502, "error", "M"), "The provider had an error (502 error). M"},
      {AssistantError::malformed("no content"), "The provider's answer could not be understood: no content"},
      {AssistantError::too_many_rounds(8),
       "The assistant used 8 rounds of tools without finishing and was stopped."},
  };
  for (const Case& c : cases) EXPECT_EQ(c.error.error_description(), c.text);
}

// failure_description accepts each of the three failure types the clients can return.
TEST(ProviderFailure, DescriptionOfEachKind) {
  EXPECT_EQ(failure_description(AssistantError::malformed("no choices")),
            "The provider's answer could not be understood: no choices");
  // A transport error shows only its own text, with no prefix added.
  EXPECT_EQ(failure_description(TransportError{TransportError::Kind::Connection, "Connection refused"}),
            "Connection refused");
  EXPECT_EQ(failure_description(JSONWriteError{kJSONWriteErrorText}), kJSONWriteErrorText);
}

// Every row of kProviderKinds must map back from its raw value, and only the Local kind is marked
// as not needing a key.
TEST(ProviderKind, RawValuesAndDefaults) {
  for (const ProviderKindInfo& row : kProviderKinds) {
    EXPECT_EQ(provider_kind_from_raw(row.raw_value), row.kind);
    EXPECT_EQ(row.needs_key, row.kind != AssistantProviderKind::Local);
  }
  // Raw values are not display names, so spelled-out provider names and the empty text map to no
  // kind.
  EXPECT_EQ(provider_kind_from_raw("OpenAI"), std::nullopt);
  EXPECT_EQ(provider_kind_from_raw("Anthropic"), std::nullopt);
  EXPECT_EQ(provider_kind_from_raw(""), std::nullopt);
  // One kind has no default model (the empty text), and the Local kind defaults to a loopback
  // address.
  EXPECT_EQ(provider_kind_info(AssistantProviderKind::OpenAI).default_model, "");
  EXPECT_EQ(provider_kind_info(AssistantProviderKind::Local).default_base_url, "http://127.0.0.1:8080/v1");
}

TEST(ProviderWire, AddressIsTheTrimmedBaseAndThePath) {
  struct Case {
    const char* base;
    const char* address;
  };
  const Case cases[] = {
      {"https://api.anthropic.com", "https://api.anthropic.com/v1/messages"},
      {"https://api.anthropic.com///", "https://api.anthropic.com/v1/messages"},
      {"//https://h/x/", "https://h/x/v1/messages"},
      {"", "/v1/messages"},
      {"///", "/v1/messages"},
  };
  for (const Case& c : cases) EXPECT_EQ(provider_address(c.base, "/v1/messages"), c.address) << c.base;
}

}  // namespace
}  // namespace tonvel_ui::core
