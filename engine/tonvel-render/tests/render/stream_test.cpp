// The streaming render: audio handed on in pieces while it is rendered,
// adding up to what the collected render gives, and the same audio bit for
// bit whatever the number of threads.

#include "tonvel_render/render.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "support/compose.hpp"

namespace tonvel_render::render {
namespace {

using testing::Composed;
using testing::compose;

class NoClipAssets : public tonvel_runtime::plan::AssetProvider {
 public:
  std::expected<tonvel_runtime::plan::AssetPtr, std::string> load(std::string_view) override {
    return std::unexpected("no assets");
  }
};

// Tracks with insert effects (one with latency), sends to two buses with
// their own effects, a track straight to the master and the master's
// limiter: strips that can run side by side and strips that wait.
const char* const kBand = R"(composition "Band" {
    tempo 140bpm
    bus room {
        effects { reverb }
        gain -6dB
    }
    bus echo {
        effects { delay(time: 120ms, mix: 0.4), eq }
    }
    instrument keys: ElectricPiano {
        effects { chorus, compressor }
        send room -9dB
        play [C4, E4, G4] duration 1/2
        play [D4, F4, A4] duration 1/2
    }
    instrument bass: FingerBass {
        effects { filter(cutoff: 900Hz) }
        play C2 duration 1/4
        play G2 duration 1/4
        play C2 duration 1/2
    }
    instrument lead: SynthLead {
        send echo -6dB
        send room -12dB
        play E5 duration 1/8
        play G5 duration 1/8
        play C6 duration 3/4
    }
}
)";

// Records what a streaming render hands on.
class Recorder : public RenderSink {
 public:
  std::expected<void, std::string> begin(std::uint32_t, std::span<const StemLabel> stems,
                                         std::uint64_t) override {
    labels.assign(stems.begin(), stems.end());
    stem_audio.resize(stems.size());
    return {};
  }
  std::expected<void, std::string> write(const StereoSlice& mix, std::span<const StereoSlice> stems) override {
    pieces.push_back(mix.left.size());
    if (progress_seen.empty() || progress_seen.back() < 1.0) ++pieces_before_end;
    append(mix_audio, mix);
    for (std::size_t i = 0; i < stems.size(); ++i) append(stem_audio[i], stems[i]);
    return {};
  }
  static void append(std::vector<float>& to, const StereoSlice& s) {
    for (std::size_t i = 0; i < s.left.size(); ++i) {
      to.push_back(s.left[i]);
      to.push_back(s.right[i]);
    }
  }

  std::vector<StemLabel> labels;
  std::vector<std::uint64_t> pieces;
  std::vector<double> progress_seen;
  int pieces_before_end = 0;
  std::vector<float> mix_audio;  // interleaved
  std::vector<std::vector<float>> stem_audio;
};

std::vector<float> interleaved(const AudioData& a) {
  std::vector<float> out;
  for (std::uint64_t i = 0; i < a.frames(); ++i) {
    out.push_back(a.channels[0][i]);
    out.push_back(a.channels[1][i]);
  }
  return out;
}

RenderOutput collected(const Composed& c, const RenderSettings& settings) {
  NoClipAssets assets;
  const std::atomic<bool> cancel{false};
  auto out = render(*c.program, *c.graph, assets, settings, {}, cancel);
  EXPECT_TRUE(out.has_value()) << (out ? "" : error_text(out.error()));
  return out ? std::move(*out) : RenderOutput{};
}

TEST(StreamingRender, PiecesArriveWhileRenderingAndAddUpToTheCollectedRender) {
  const Composed c = compose(kBand);
  RenderSettings settings;
  settings.prepare.stems = true;
  const RenderOutput whole = collected(c, settings);

  NoClipAssets assets;
  const std::atomic<bool> cancel{false};
  tonvel_runtime::plan::RegistryFactory factory;
  Recorder sink;
  auto stats = render_to(*c.program, *c.graph, assets, settings,
                         [&](double f) { sink.progress_seen.push_back(f); }, cancel, factory, sink);
  ASSERT_TRUE(stats.has_value()) << error_text(stats.error());
  EXPECT_EQ(stats->frames, whole.stats.frames);
  EXPECT_EQ(stats->tail_truncated, whole.stats.tail_truncated);
  EXPECT_EQ(sink.mix_audio, interleaved(whole.mix));
  ASSERT_EQ(sink.labels.size(), whole.stems.size());
  for (std::size_t i = 0; i < whole.stems.size(); ++i) {
    EXPECT_EQ(sink.labels[i].name, whole.stems[i].name);
    EXPECT_EQ(sink.stem_audio[i], interleaved(whole.stems[i].audio)) << whole.stems[i].name;
  }
  // Handed on as it was made, a few thousand frames at a time (a tail's
  // quiet stretch waits for what follows it, at most the 0.25 s silence
  // window): most pieces came before the render was complete.
  EXPECT_GT(sink.pieces.size(), 10u);
  EXPECT_GT(sink.pieces_before_end, static_cast<int>(sink.pieces.size()) - 2);
  EXPECT_LE(*std::max_element(sink.pieces.begin(), sink.pieces.end() - 1), 4096u + 12000u + 64u);
}

// Lanes on a track's gain, on a bus's gain and on an effect's parameter,
// changing within every run of blocks the threads render together.
const char* const kAutomated = R"(composition "Swells" {
    tempo 150bpm
    bus hall {
        effects { reverb }
        automate gain { 0: -20dB, 2: 0dB exp, 4: -6dB }
    }
    instrument pad: SynthPad {
        effects { filter(cutoff: 2000Hz) }
        send hall -6dB
        automate gain { 0: -12dB, 1: 0dB, 3: -3dB }
        automate filter.cutoff { 0: 400Hz, 2: 6000Hz exp, 4: 900Hz }
        play [C4, E4, G4] duration 1
        play [D4, F4, A4] duration 1
        play [E4, G4, B4] duration 2
    }
    instrument bass: FingerBass {
        play C2 duration 1/4
        play G2 duration 1/4
        play C2 duration 1/2
        play F2 duration 1
    }
}
)";

// Renders with 1, 2, 4 and 8 threads, the same bit for bit: mix, stems,
// length and the voices counted.
void expect_same_whatever_the_threads(const char* source, RenderSettings settings, std::size_t stems) {
  const Composed c = compose(source);
  settings.prepare.stems = true;
  settings.threads = 1;
  const RenderOutput one = collected(c, settings);
  ASSERT_EQ(one.stems.size(), stems);
  ASSERT_GT(one.stats.frames, 0u);
  for (unsigned threads : {2u, 4u, 8u}) {
    settings.threads = threads;
    const RenderOutput many = collected(c, settings);
    EXPECT_EQ(many.mix.channels, one.mix.channels) << threads << " threads";
    ASSERT_EQ(many.stems.size(), one.stems.size());
    for (std::size_t i = 0; i < one.stems.size(); ++i) {
      EXPECT_EQ(many.stems[i].audio.channels, one.stems[i].audio.channels) << threads << " threads, " << one.stems[i].name;
    }
    EXPECT_EQ(many.stats.frames, one.stats.frames);
    EXPECT_EQ(many.stats.tail_frames, one.stats.tail_frames);
    EXPECT_EQ(many.stats.peak_voices, one.stats.peak_voices);
  }
}

TEST(StreamingRender, ThreadsChangeNothingInTheMixOrTheStems) {
  // Three tracks and two buses feed the master.
  expect_same_whatever_the_threads(kBand, {}, 5);
}

TEST(StreamingRender, ThreadsChangeNothingUnderAutomationOrInARange) {
  struct Case {
    const char* name;
    const char* source;
    std::optional<std::pair<double, double>> range;
    std::size_t stems;
  };
  // The ranges end inside a run of blocks, where the transport pauses and
  // only the tail is rendered from then on.
  const Case cases[] = {
      {"automated", kAutomated, std::nullopt, 3},
      {"automated, a range", kAutomated, std::pair{0.41, 2.03}, 3},
      {"band, a range from the middle", kBand, std::pair{0.5, 1.0007}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenderSettings settings;
    settings.range = c.range;
    expect_same_whatever_the_threads(c.source, settings, c.stems);
  }
}

}  // namespace
}  // namespace tonvel_render::render
