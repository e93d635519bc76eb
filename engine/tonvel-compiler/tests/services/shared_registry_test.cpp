// The services on the shared registry, and where their work runs.

#include <gtest/gtest.h>
#include <pthread.h>

#include <string>
#include <vector>

#include "services/services_fixture.hpp"
#include "tonvel_compiler/big_stack.hpp"
#include "tonvel_compiler/services/highlight.hpp"

namespace tonvel_compiler::services {
namespace {

using testing::marked;
using testing::ServicesFixture;

TEST(ServicesThreadsAndRegistry, SynthInstrumentOffersSlotsBeforeTheirParameters) {
  // A Services built with no registry argument: the expected osc1 and osc2 slots are not in the
  // fixture's synth, whose parameters are osc.wave and osc.detune.
  Services services;
  tonvel_testing::MemoryLoader loader;
  const auto m = marked("instrument Lead {\n    model synth\n    osc|");
  std::vector<std::string> got;
  for (const auto& item : services.completions("main.tonvel", m.text, m.offset, loader)) {
    got.push_back(item.label);
  }
  EXPECT_EQ(got, (std::vector<std::string>{"osc1", "osc1.wave", "osc1.level", "osc2", "osc2.wave",
                                           "osc2.level", "osc2.detune"}));
  // The line "instrument Lead {\n" is 18 bytes and "    model " is 10 more, so offset 30 falls
  // inside "synth" (bytes 28 to 33).
  const auto hover = services.hover("main.tonvel", "instrument Lead {\n    model synth\n}\n", 30, loader);
  ASSERT_TRUE(hover);
  EXPECT_TRUE(hover->markdown.starts_with("**")) << hover->markdown;
  EXPECT_NE(hover->markdown.find("engine `synth`"), std::string::npos) << hover->markdown;
}

std::string thread_name() {
  // Zero-filled, so the name stays terminated even if the lookup fails.
  char name[32] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  return name;
}

// Records the thread each module is loaded on.
class RecordingLoader : public tonvel_semantics::modules::SourceLoader {
 public:
  std::vector<std::string> threads;
  // Gives the same text for any module name, recording the name of the thread that asked.
  std::optional<std::string> load(std::string_view) override {
    threads.push_back(thread_name());
    return "const level = 1\n";
  }
};

TEST(ServicesThreadsAndRegistry, ModulesAreLoadedOnTheWorkerThread) {
  ServicesFixture f;
  RecordingLoader loader;
  const std::string text = "import lib\nlet a = level\n";
  f.services.completions("main.tonvel", text, 0, loader);
  f.services.hover("main.tonvel", text, 20, loader);
  f.services.references("main.tonvel", text, 20, loader);
  // Exactly one load per query, each on the named worker thread, never on the thread that called.
  EXPECT_EQ(loader.threads, (std::vector<std::string>(3, kWorkerThreadName)));
  EXPECT_NE(thread_name(), kWorkerThreadName);
}

}  // namespace
}  // namespace tonvel_compiler::services
