// A writer that fails while an artefact is turned into text ends the command
// with Internal and the writer's message, not with an empty success.

#include <gtest/gtest.h>

#include "commands/artefact_text.hpp"
#include "tonvel_base/fault.hpp"

namespace tonvel_cli {
namespace {

TEST(ArtefactText, AWriterFaultIsAnInternalFailure) {
  auto text = artefact_text([]() -> std::string {
    tonvel_base::internal_fault("JSON object or array closed without a value");
  });
  ASSERT_FALSE(text);
  ASSERT_TRUE(std::holds_alternative<Internal>(text.error()));
  EXPECT_EQ(std::get<Internal>(text.error()).text, "JSON object or array closed without a value");
  EXPECT_EQ(ending(std::unexpected(text.error())).exit_code, 4);

  EXPECT_EQ(artefact_text([] { return std::string("{}"); }), std::string("{}"));
}

}  // namespace
}  // namespace tonvel_cli
