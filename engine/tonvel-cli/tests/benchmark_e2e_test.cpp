// benchmark as a process on a small file: both block sizes, the JSON
// report with its machine line, and the table.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "program_run.hpp"
#include "sources.hpp"

namespace tonvel_cli::testing {
namespace {

using nlohmann::json;

class Benchmark : public TempFolder {};

TEST_F(Benchmark, FileRunsBothBlockSizes) {
  write("song.tonvel", kSong);
  // Half a second per block size: the lower bound of --seconds.
  Ran ran = run({"benchmark", "song.tonvel", "--seconds", "0.1", "--json"});
  ASSERT_EQ(ran.code, 0) << ran.err;
  const json report = json::parse(ran.out);
  EXPECT_EQ(report["build"], "release");
  EXPECT_EQ(report["seconds_per_case"], 0.5);
  EXPECT_NE(report["machine"].get<std::string>().find(" cores, "), std::string::npos) << report["machine"];
  ASSERT_EQ(report["results"].size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const json& r = report["results"][i];
    EXPECT_EQ(r["case"], "song.tonvel");
    EXPECT_EQ(r["block"], i == 0 ? 128 : 256);
    EXPECT_EQ(r["sample_rate"], 48000);
    // ceil(0.5 s × 48000 / block) timed calls.
    EXPECT_EQ(r["callbacks"], i == 0 ? 188 : 94) << r;
    EXPECT_GE(r["peak_voices"].get<int>(), 1) << r;
    EXPECT_LT(r["peak_dbfs"].get<double>(), 0.0) << r;
  }

  Ran text = run({"benchmark", "song.tonvel", "--seconds", "0.5"});
  ASSERT_EQ(text.code, 0) << text.err;
  EXPECT_TRUE(text.out.starts_with("machine: ")) << text.out;
  EXPECT_NE(text.out.find("\ncase                   block   budget"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("\nsong.tonvel              128   2667us"), std::string::npos) << text.out;
  EXPECT_TRUE(text.out.ends_with("load99 = p99 / buffer duration\n")) << text.out;
}

}  // namespace
}  // namespace tonvel_cli::testing
