// Exact node, edge and order lists of the mixing graph for small programs.

#include <gtest/gtest.h>

#include "graph_fixture.hpp"
#include "tonvel_compiler/graph/build_graph_with.hpp"
#include "tonvel_compiler/registry.hpp"

namespace tonvel_compiler::graph {
namespace {

using namespace testing;
using Edges = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
using Ids = std::vector<std::uint32_t>;
using Texts = std::vector<std::string>;

// When the build fails, this fails the test with the first error's message and returns an empty
// graph, so the caller's comparisons fail instead of reading an error value.
DspGraph build(const Program& p, bool apply_mute_solo = false, std::uint32_t rate = 48000) {
  auto g = build_graph_with(p, rate, test_registry(), apply_mute_solo);
  EXPECT_TRUE(g.has_value()) << (g ? "" : g.error().front().message);
  return g ? *g : DspGraph{};
}

TEST(GraphTopology, EmptyProgramIsMasterSumFaderOutput) {
  DspGraph g = build(program());
  // Even an empty program has a master sum, a master fader and an output, in that order.
  EXPECT_EQ(describe(g), (Texts{"0 sum Master", "1 fader Master", "2 output"}));
  EXPECT_EQ(edges(g), (Edges{{0, 1}, {1, 2}}));
  EXPECT_EQ(g.order, (Ids{0, 1, 2}));
  EXPECT_EQ(g.output, 2u);
  EXPECT_EQ(g.total_latency, 0u);
  EXPECT_EQ(g.sample_rate, 48000u);
  // The master sum is stereo on both its input and its output.
  EXPECT_EQ(g.nodes[0].channels_in, 2);
  EXPECT_EQ(g.nodes[0].channels_out, 2);
}

TEST(GraphTopology, TrackEffectAndLimiterLatenciesAdd) {
  Program p = program();
  add_track(p, "lead", {"lat5"});
  p.master.peak_limit_db = -1.0;
  DspGraph g = build(p);
  // Latencies add up along the path. lat5 brings the track to 5, it reaches the master at 5, and
  // the limiter's 3 make the total 8. Nodes after an effect carry the running total with +0.
  EXPECT_EQ(describe(g), (Texts{"0 sum Master +0=5", "1 instrument 0",
                                "2 effect Track(0)#0 lat5 +5=5", "3 fader Track(0) +0=5",
                                "4 fader Master +0=5", "5 limiter -1 +3=8", "6 output +0=8"}));
  EXPECT_EQ(edges(g), (Edges{{1, 2}, {2, 3}, {3, 0}, {0, 4}, {4, 5}, {5, 6}}));
  // order lists node ids in the order they are processed. The master sum was created first, as id
  // 0, but runs only after its input from the track.
  EXPECT_EQ(g.order, (Ids{1, 2, 3, 0, 4, 5, 6}));
  EXPECT_EQ(g.total_latency, 8u);
  // Sources take no input.
  EXPECT_EQ(g.nodes[1].channels_in, 0);
  EXPECT_EQ(g.nodes[1].channels_out, 2);
}

TEST(GraphTopology, EarlierInputOfASumIsDelayed) {
  Program p = program();
  add_track(p, "slow", {"lat10"});
  add_track(p, "dry");
  DspGraph g = build(p);
  // slow reaches the master 10 samples late and dry reaches it at 0. So dry gets a 10-sample delay
  // node, appended last as id 8.
  EXPECT_EQ(describe(g),
            (Texts{"0 sum Master +0=10", "1 instrument 0", "2 effect Track(0)#0 lat10 +10=10",
                   "3 fader Track(0) +0=10", "4 instrument 1", "5 fader Track(1)",
                   "6 fader Master +0=10", "7 output +0=10", "8 latency_delay 10 +10=10"}));
  // The dry fader's edge into the master is rewritten in place; the delay's
  // own edge into the master comes last.
  EXPECT_EQ(edges(g), (Edges{{1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 8}, {0, 6}, {6, 7}, {8, 0}}));
  // The delay runs after the dry fader and before the master sum it now feeds.
  EXPECT_EQ(g.order, (Ids{1, 2, 3, 4, 5, 8, 0, 6, 7}));
  EXPECT_EQ(g.total_latency, 10u);
}

TEST(GraphTopology, PreFaderSendsLeaveTheChainEndPostFaderSendsTheFader) {
  Program p = program();
  auto& t = add_track(p, "gtr", {"lat5"});
  t.sends = {send(0, /*pre_fader=*/true), send(1)};
  add_bus(p, "verb");
  add_bus(p, "dly");
  DspGraph g = build(p);
  // Bus sums are created right after the master sum, in bus order, before any track nodes.
  EXPECT_EQ(describe(g),
            (Texts{"0 sum Master +0=5", "1 sum Bus(0) +0=5", "2 sum Bus(1) +0=5", "3 instrument 0",
                   "4 effect Track(0)#0 lat5 +5=5", "5 fader Track(0) +0=5",
                   "6 send Track(0)->0 pre +0=5", "7 send Track(0)->1 +0=5",
                   "8 fader Bus(0) +0=5", "9 fader Bus(1) +0=5", "10 fader Master +0=5",
                   "11 output +0=5"}));
  // The pre-fader send leaves the end of the effect chain (4 to 6) and the post-fader send leaves
  // the fader (5 to 7). Each bus then runs its sum, its fader and into the master.
  EXPECT_EQ(edges(g), (Edges{{3, 4},
                             {4, 5},
                             {4, 6},
                             {6, 1},
                             {5, 7},
                             {7, 2},
                             {5, 0},
                             {1, 8},
                             {8, 0},
                             {2, 9},
                             {9, 0},
                             {0, 10},
                             {10, 11}}));
  const auto& s = std::get<NodeKind::Send>(g.nodes[6].kind.value);
  EXPECT_EQ(s.gain_db, -6.0);
  EXPECT_TRUE(s.pre_fader);
}

// Two levels of alignment: inside a bus and again at the master.
TEST(GraphTopology, LatencyIsAlignedAtEveryBusAndTheMaster) {
  Program p = program();
  add_track(p, "a", {"lat5"}, Output::to_bus(0));
  add_track(p, "b", {}, Output::to_bus(0));
  add_track(p, "c", {"lat30"});
  add_bus(p, "group", {"lat7"});
  DspGraph g = build(p);
  // Bus 0 gets a at 5 and b at 0, so b is delayed by 5 (node 14), and lat7 then brings the bus to
  // 12. The master gets c at 30 and the bus at 12, so the bus fader is delayed by 30 - 12 = 18
  // (node 15).
  EXPECT_EQ(describe(g),
            (Texts{"0 sum Master +0=30", "1 sum Bus(0) +0=5", "2 instrument 0",
                   "3 effect Track(0)#0 lat5 +5=5", "4 fader Track(0) +0=5", "5 instrument 1",
                   "6 fader Track(1)", "7 instrument 2", "8 effect Track(2)#0 lat30 +30=30",
                   "9 fader Track(2) +0=30", "10 effect Bus(0)#0 lat7 +7=12",
                   "11 fader Bus(0) +0=12", "12 fader Master +0=30", "13 output +0=30",
                   "14 latency_delay 5 +5=5", "15 latency_delay 18 +18=30"}));
  EXPECT_EQ(edges(g), (Edges{{2, 3},
                             {3, 4},
                             {4, 1},
                             {5, 6},
                             {6, 14},
                             {7, 8},
                             {8, 9},
                             {9, 0},
                             {1, 10},
                             {10, 11},
                             {11, 15},
                             {0, 12},
                             {12, 13},
                             {14, 1},
                             {15, 0}}));
  // Each delay runs just before the sum it feeds: node 14 just before bus sum 1, and node 15 just
  // before master sum 0.
  EXPECT_EQ(g.order, (Ids{2, 3, 4, 5, 6, 7, 8, 9, 14, 1, 10, 11, 15, 0, 12, 13}));
  EXPECT_EQ(g.total_latency, 30u);
}

TEST(GraphTopology, BusNothingReachesHasNoNodes) {
  Program p = program();
  add_track(p, "lead", {}, Output::to_bus(1));
  auto& idle = add_bus(p, "idle", {"lat5", "lat7"});
  idle.sends = {send(1)};
  add_bus(p, "used");
  DspGraph g = build(p);
  // idle has effects and a send to used, but no strip routes to it. So it gets no nodes and adds
  // no input to used.
  EXPECT_EQ(describe(g), (Texts{"0 sum Master", "1 sum Bus(1)", "2 instrument 0",
                                "3 fader Track(0)", "4 fader Bus(1)", "5 fader Master", "6 output"}));
  EXPECT_EQ(edges(g), (Edges{{2, 3}, {3, 1}, {1, 4}, {4, 0}, {0, 5}, {5, 6}}));
}

TEST(GraphTopology, BusesReachedOnlyThroughOtherBusesAreUsed) {
  Program p = program();
  // Declared in reverse order of the chain: several passes are needed.
  add_track(p, "lead", {}, Output::to_bus(2));
  add_bus(p, "last");
  add_bus(p, "middle", {}, Output::to_bus(0));
  add_bus(p, "first", {}, Output::to_bus(1));
  DspGraph g = build(p);
  // Master sum, three bus sums, instrument, track fader, three bus faders, master fader and output
  // make 11 nodes.
  EXPECT_EQ(describe(g).size(), 11u);
  // Bus sums are numbered by bus id, not by their order in the chain.
  EXPECT_EQ(describe(g)[1], "1 sum Bus(0)");
  EXPECT_EQ(describe(g)[3], "3 sum Bus(2)");
}

TEST(GraphTopology, AudioTracksUnknownAndBypassedEffects) {
  Program p = program();
  auto& t = add_track(p, "vox", {"nonesuch", "lat5"});
  t.kind = tonvel_ir::music::TrackKind::Audio;
  t.effects[1].bypass = true;
  DspGraph g = build(p);
  // nonesuch is not in the registry and shows no latency. The bypassed lat5 still gets a node and
  // still adds its 5 samples.
  EXPECT_EQ(describe(g), (Texts{"0 sum Master +0=5", "1 audio_clips 0",
                                "2 effect Track(0)#0 nonesuch", "3 effect Track(0)#1 lat5 +5=5",
                                "4 fader Track(0) +0=5", "5 fader Master +0=5", "6 output +0=5"}));
  const auto& bypassed = std::get<NodeKind::Effect>(g.nodes[3].kind.value);
  // The effect node carries the whole spec, bypass flag included.
  EXPECT_EQ(bypassed.spec, p.tracks[0].effects[1]);
}

TEST(GraphTopology, MasterEffectsComeBeforeTheMasterFader) {
  Program p = program();
  p.master.effects = {fx("lat7"), fx("lat0")};
  DspGraph g = build(p);
  // Master effects run in their listed order between the master sum and the master fader; lat0
  // adds nothing.
  EXPECT_EQ(describe(g), (Texts{"0 sum Master", "1 effect Master#0 lat7 +7=7",
                                "2 effect Master#1 lat0 +0=7", "3 fader Master +0=7",
                                "4 output +0=7"}));
  EXPECT_EQ(edges(g), (Edges{{0, 1}, {1, 2}, {2, 3}, {3, 4}}));
}

TEST(GraphTopology, LimiterLatencyFromTheSharedRegistry) {
  Program p = program();
  p.master.peak_limit_db = -0.5;
  // Both pairs are the same span of 0.005 s: 48000 × 0.005 = 240, and 44100 × 0.005 = 220.5, which
  // is expected as 221.
  for (auto [rate, latency] : {std::pair{48000u, 240u}, std::pair{44100u, 221u}}) {
    auto g = build_graph_with(p, rate, registry(), false);
    ASSERT_TRUE(g.has_value());
    // With no other strips, the limiter is node 2, after the master sum and the master fader.
    EXPECT_EQ(describe(g->nodes[2]), fmt::format("2 limiter -0.5 +{0}={0}", latency));
    EXPECT_EQ(g->total_latency, latency);
    EXPECT_EQ(g->sample_rate, rate);
  }
}

}  // namespace
}  // namespace tonvel_compiler::graph
