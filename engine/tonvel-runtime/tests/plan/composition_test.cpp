// A composition written in Tonvel, compiled, prepared with the standard
// instruments and effects and rendered whole: finite, repeatable, the same
// in any block size, and without a single allocation or free while
// rendering.

#include <gtest/gtest.h>

#include <cmath>

#include "tonvel_testing/alloc_counter.hpp"
#include "support/fixture.hpp"

namespace tonvel_runtime::testing {
namespace {

using tonvel_runtime::shared::Shared;

// Four tracks (three standard instruments and an audio clip), insert
// effects, sends to a reverb bus, automation of a gain and of an effect
// parameter. The instruments are ones whose engines sound the same in any
// block size (some engines update vibrato or resonance once per block).
const char* const kSource = R"(composition "Runtime" {
    tempo 120bpm
    bus verb {
        effects { reverb }
        gain -3dB
    }
    instrument keys: SynthPad {
        effects { eq, compressor }
        send verb -6dB
        automate gain { 0: -12dB, 1: 0dB }
        play [C4, E4, G4] duration 1/2
        play [D4, F4, A4] duration 1/2
        play [E4, G4, B4] duration 1/2
        play [C4, E4, G4] duration 1/2
    }
    instrument pluck: SynthPluck {
        effects { filter(cutoff: 800Hz) }
        automate filter.cutoff { 0: 300Hz, 2: 2000Hz exp }
        repeat 4 {
            play C3 duration 1/4
            play G3 duration 1/4
        }
    }
    instrument lead: SynthStrings {
        effects { delay(time: 100ms, mix: 0.3), chorus }
        send verb -3dB
        pan 0.3
        repeat 2 {
            play E5 duration 1/8
            play G5 duration 1/8
            play C6 duration 1/4
            rest 1/2
        }
    }
    audio loop {
        clip "loop.wav" gain -6dB fade_in 10ms fade_out 20ms
    }
}
)";

// A one-second mono loop at 44100 Hz: the preparation converts it.
std::shared_ptr<tonvel_runtime::plan::AudioAsset> loop_asset() {
  auto a = std::make_shared<tonvel_runtime::plan::AudioAsset>();
  a->sample_rate = 44100;
  a->channels.assign(1, std::vector<float>(44100));
  for (std::size_t i = 0; i < 44100; ++i) {
    a->channels[0][i] = 0.3f * static_cast<float>(std::sin(2.0 * 3.141592653589793 * 220.0 * i / 44100.0));
  }
  return a;
}

class CompositionRender : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    compiled_ = new Compiled(compile(kSource));
    assets_ = new MapAssets();
    assets_->assets["loop.wav"] = loop_asset();
  }
  static void TearDownTestSuite() {
    delete compiled_;
    delete assets_;
  }

  PreparedProgram prepare() {
    auto p = PreparedProgram::prepare(*compiled_->program, *compiled_->graph, kRate, 64, *assets_, {});
    EXPECT_TRUE(p.has_value()) << (p ? "" : p.error());
    return p ? std::move(*p) : PreparedProgram{};
  }

  // The whole piece and a second of tails.
  std::uint64_t frames(const PreparedProgram& p) const { return p.end_samples + kRate; }

  static Compiled* compiled_;
  static MapAssets* assets_;
};

Compiled* CompositionRender::compiled_ = nullptr;
MapAssets* CompositionRender::assets_ = nullptr;

TEST_F(CompositionRender, PreparesEveryPart) {
  ASSERT_TRUE(compiled_->program);
  PreparedProgram p = prepare();
  EXPECT_EQ(p.info.strips.size(), 6u);  // four tracks, one bus, the master
  EXPECT_EQ(p.lanes.size(), 2u);
  EXPECT_GT(p.events.size(), 30u);
  EXPECT_EQ(p.info.strips[0].effects.size(), 2u);
  EXPECT_EQ(p.info.strips[0].model, "synth");
  EXPECT_EQ(p.info.strips[4].effects[0].name, "reverb");
  EXPECT_GT(p.info.estimated_bytes, 48000u * 4u);
}

TEST_F(CompositionRender, RendersFiniteRepeatableAudioWithoutTouchingTheHeap) {
  PreparedProgram first = prepare();
  auto shared = std::make_unique<Shared>(kRate);
  const std::uint64_t n = frames(first);
  Recording a;
  a.left.reserve(n);
  a.right.reserve(n);
  {
    tonvel_testing::AllocationScope heap;
    // render_all's recording was reserved: every heap call here is render's.
    for (std::uint64_t pos = 0; pos < n; pos += 64) {
      const std::uint64_t len = std::min<std::uint64_t>(64, n - pos);
      first.render(pos, len, true, *shared);
      auto [l, r] = first.output(len);
      a.left.insert(a.left.end(), l.begin(), l.end());
      a.right.insert(a.right.end(), r.begin(), r.end());
    }
    first.locate_chasing(12345);
    first.panic();
    first.set_effect_param(0, 0, 0, 0, 1.0f);
    first.set_effect_mix(0, 0, 0, 0.5f);
    first.set_effect_bypass(0, 0, 1, true);
    first.render(12345, 64, true, *shared);
    first.render(12345, 64, false, *shared);
    (void)first.beat_at(1000);
    EXPECT_EQ(heap.allocations(), 0u);
    EXPECT_EQ(heap.frees(), 0u);
  }
  double energy = 0.0;
  for (std::size_t i = 0; i < a.left.size(); ++i) {
    ASSERT_TRUE(std::isfinite(a.left[i]) && std::isfinite(a.right[i])) << i;
    energy += static_cast<double>(a.left[i]) * a.left[i];
  }
  EXPECT_GT(energy, 1.0);  // it sounds
  EXPECT_EQ(shared->scrubbed_samples(), 0u);

  PreparedProgram second = prepare();
  auto shared2 = std::make_unique<Shared>(kRate);
  Recording b;
  for (std::uint64_t pos = 0; pos < n; pos += 64) {
    const std::uint64_t len = std::min<std::uint64_t>(64, n - pos);
    second.render(pos, len, true, *shared2);
    auto [l, r] = second.output(len);
    b.left.insert(b.left.end(), l.begin(), l.end());
    b.right.insert(b.right.end(), r.begin(), r.end());
  }
  EXPECT_TRUE(a.left == b.left && a.right == b.right);
}

// Largest difference between two recordings of equal length.
float largest_difference(const Recording& a, const Recording& b) {
  float d = 0.0f;
  for (std::size_t i = 0; i < a.left.size(); ++i) {
    d = std::fmax(d, std::fabs(a.left[i] - b.left[i]));
    d = std::fmax(d, std::fabs(a.right[i] - b.right[i]));
  }
  return d;
}

std::vector<Recording> takes_in_blocks(const Program& program, const DspGraph& graph,
                                       MapAssets& assets) {
  std::vector<Recording> takes;
  for (std::uint64_t block : {64u, 17u, 1u}) {
    auto p = PreparedProgram::prepare(program, graph, kRate, 64, assets, {});
    EXPECT_TRUE(p.has_value());
    if (!p) return {};
    auto shared = std::make_unique<Shared>(kRate);
    takes.push_back(render_all(*p, *shared, p->end_samples + kRate, block));
  }
  return takes;
}

// Blocks cut at every event and automation point, as the engine cuts them:
// notes, clips, effects, sends and faders give the same samples whatever the
// block length.
TEST_F(CompositionRender, BlockSizeDoesNotChangeTheSamples) {
  // Lanes are evaluated once per block (effect parameters at its start,
  // lane-driven faders ramping linearly to its end), so a moving lane is
  // sampled at the block rate; take them out for the exact comparison.
  Program still = *compiled_->program;
  for (auto& t : still.tracks) t.automation.clear();
  const auto takes = takes_in_blocks(still, *compiled_->graph, *assets_);
  ASSERT_EQ(takes.size(), 3u);
  for (std::size_t t = 1; t < takes.size(); ++t) {
    ASSERT_EQ(takes[t].left.size(), takes[0].left.size());
    std::size_t first = takes[0].left.size();
    std::size_t differ = 0;
    for (std::size_t i = 0; i < takes[0].left.size(); ++i) {
      if (takes[t].left[i] != takes[0].left[i] || takes[t].right[i] != takes[0].right[i]) {
        first = std::min(first, i);
        ++differ;
      }
    }
    EXPECT_EQ(differ, 0u) << "take " << t << ", first at frame " << first << ", by up to "
                          << largest_difference(takes[0], takes[t]);
  }
}

TEST_F(CompositionRender, MovingLanesFollowTheBlockRateClosely) {
  const auto takes = takes_in_blocks(*compiled_->program, *compiled_->graph, *assets_);
  ASSERT_EQ(takes.size(), 3u);
  for (std::size_t t = 1; t < takes.size(); ++t) {
    EXPECT_LT(largest_difference(takes[0], takes[t]), 1e-3f) << "take " << t;
  }
}

}  // namespace
}  // namespace tonvel_runtime::testing
