// The render sheet's pickers, change rules, options and texts.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tonvel_ui/core/render_sheet.hpp"

namespace tonvel_ui::core {
namespace {

// Collects just the labels so picker contents can be compared as strings.
std::vector<std::string> labels(const std::vector<RenderChoice>& choices) {
  std::vector<std::string> out;
  for (const auto& c : choices) out.push_back(c.label);
  return out;
}

TEST(RenderSheetRules, BitDepthPickerFollowsTheFormat) {
  // WAV offers four depths including 32-bit float; FLAC offers only 16 and 24.
  EXPECT_EQ(labels(render_depth_choices("wav")),
            (std::vector<std::string>{"16-bit", "24-bit", "32-bit integer", "32-bit float"}));
  EXPECT_EQ(labels(render_depth_choices("flac")), (std::vector<std::string>{"16-bit", "24-bit"}));

  RenderSettings s;
  // Default settings select index 1, the 24-bit entry.
  EXPECT_EQ(render_depth_index(s), 1u);
  // The float entry only sets floating_point; the stored depth stays 24, and the index moves to 3,
  // the float entry.
  choose_render_depth(s, kFloatDepth);
  EXPECT_TRUE(s.floating_point);
  EXPECT_EQ(s.depth, 24);  // kept under the float entry
  EXPECT_EQ(render_depth_index(s), 3u);
  choose_render_depth(s, "16");
  // Choosing 16 clears floating_point, giving settings equal to the defaults except for the depth.
  EXPECT_EQ(s, (RenderSettings{.depth = 16}));

  // A stored FLAC with 32 bits shows no entry and is sent as stored.
  const RenderSettings stored{.format = "flac", .depth = 32};
  EXPECT_EQ(render_depth_index(stored), std::nullopt);
  // A depth with no picker entry is still passed to the render options unchanged.
  EXPECT_EQ(render_options(stored, -1, "/x.flac").bit_depth, 32);
}

TEST(RenderSheetRules, ChoosingFlacDropsThirtyTwoBits) {
  struct Case {
    RenderSettings before;
    const char* format;
    std::int64_t depth;
    bool floating;
  };
  // Switching to FLAC lowers 32 bits to 24 and turns any float setting into 24-bit integer, even
  // from 16-bit float; 16-bit integer is kept, and a non-FLAC format leaves 32-bit float alone.
  const Case cases[] = {
      {{.depth = 32}, "flac", 24, false},
      {{.depth = 16, .floating_point = true}, "flac", 24, false},
      {{.depth = 16}, "flac", 16, false},
      {{.depth = 32, .floating_point = true}, "aiff", 32, true},
  };
  for (const Case& c : cases) {
    RenderSettings s = c.before;
    format_chosen(s, c.format);
    EXPECT_EQ(s.format, c.format);
    EXPECT_EQ(s.depth, c.depth) << c.format;
    EXPECT_EQ(s.floating_point, c.floating) << c.format;
  }
}

TEST(RenderSheetRules, RatesTargetsAndOptions) {
  // Without a project rate the first entry shows 48000 Hz; the project entry carries the value "0"
  // and the last entry is 192000 Hz.
  EXPECT_EQ(render_rate_choices(std::nullopt).front(), (RenderChoice{"Project (48000 Hz)", "0"}));
  EXPECT_EQ(render_rate_choices(44100).front().label, "Project (44100 Hz)");
  EXPECT_EQ(render_rate_choices(44100).back(), (RenderChoice{"192000 Hz", "192000"}));

  // Default targets: −16 for LUFS, −1 for peak and for none; none has no slider at all.
  EXPECT_EQ(render_target_for("lufs"), -16.0);
  EXPECT_EQ(render_target_for("peak"), -1.0);
  EXPECT_EQ(render_target_for("none"), -1.0);
  EXPECT_EQ(render_target_slider("none"), std::nullopt);
  EXPECT_EQ(render_target_slider("peak")->label, "Peak target");
  EXPECT_EQ(render_target_slider("lufs")->minimum, -30.0);
  EXPECT_EQ(render_target_readout("peak", -1.0), "-1.0 dB");
  EXPECT_EQ(render_target_readout("lufs", -16.0), "-16.0 LUFS");

  // Default settings send no rate, no start or end and no target even though a target value of −1
  // is passed, and they allow overwriting.
  const tonvel_bridge::RenderOptions plain = render_options(RenderSettings{}, -1.0, "/out/a.wav");
  EXPECT_EQ(plain.sample_rate, std::nullopt);
  EXPECT_EQ(plain.target, std::nullopt);
  EXPECT_TRUE(plain.overwrite);
  EXPECT_EQ(plain.start_sec, std::nullopt);
  EXPECT_EQ(plain.end_sec, std::nullopt);

  const RenderSettings all{.format = "aiff", .depth = 16, .floating_point = true, .rate = 96000, .tail = false,
                           .dither = false, .normalize = "lufs", .stems = true};
  // Float output is sent as 32 bits although the stored depth is 16, and the −14.5 target is
  // passed through because normalizing by LUFS is on.
  const tonvel_bridge::RenderOptions full = render_options(all, -14.5, "/out/a.aiff");
  EXPECT_EQ(full.format, "aiff");
  EXPECT_EQ(full.bit_depth, 32);
  EXPECT_TRUE(full.floating_point);
  EXPECT_EQ(full.sample_rate, 96000);
  EXPECT_FALSE(full.tail);
  EXPECT_FALSE(full.dither);
  EXPECT_EQ(full.normalize, "lufs");
  EXPECT_EQ(full.target, -14.5);
  EXPECT_TRUE(full.stems);
}

TEST(RenderSheetRules, ResultTexts) {
  tonvel_bridge::RenderResult done;
  done.ok = true;
  done.realtime_factor = 41.6;
  // The line is read from the first file: 96000 frames at 48000 Hz make 2 s, levels are rounded to
  // one decimal (−3.04 and −2.96 both give −3.0, −14.23 gives −14.2), and 41.6 rounds to 42×.
  done.files = {{"/out/a.wav", 96000, 48000, 2, -3.04, -2.96, -14.23}, {"/out/a-bass.wav", 96000, 48000, 2, -9, -9, -20}};
  EXPECT_EQ(render_result_title(done), "Rendered 2 file(s)");
  EXPECT_EQ(render_result_line(done),
            "0:02.000 · 48000 Hz · peak -3.0 dB · true peak -3.0 dB · -14.2 LUFS · 42× real time");

  // A rate of 0 divides by 1, never by 0; silence reads minus infinity.
  tonvel_bridge::RenderResult silent = done;
  silent.files = {{"/out/s.wav", 10, 0, 2, -std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}};
  // 10 frames over a rate taken as 1 give 10 s; both peaks read as −∞ dB while loudness reads
  // −inf.
  EXPECT_EQ(render_result_line(silent), "0:10.000 · 0 Hz · peak -∞ dB · true peak -∞ dB · -inf LUFS · 42× real time");

  tonvel_bridge::RenderResult cancelled;
  cancelled.cancelled = true;
  EXPECT_EQ(render_result_title(cancelled), "Cancelled");
  // Cancelled renders have no result line.
  EXPECT_EQ(render_result_line(cancelled), std::nullopt);
  tonvel_bridge::RenderResult empty;
  empty.ok = true;
  EXPECT_EQ(render_result_title(empty), "Rendered 0 file(s)");
  // A successful render with no files still gets a title but no line.
  EXPECT_EQ(render_result_line(empty), std::nullopt);
}

}  // namespace
}  // namespace tonvel_ui::core
