// Routing errors and the choice of audible strips.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "graph_fixture.hpp"
#include "tonvel_compiler/graph/build_graph_with.hpp"
#include "tonvel_compiler/graph/bus_cycle.hpp"

namespace tonvel_compiler::graph {
namespace {

using namespace testing;
using tonvel_ir::diag::Diagnostic;
using tonvel_ir::diag::Related;
using tonvel_ir::diag::Severity;

// Builds with mute and solo not applied and expects the build to fail. If a graph builds anyway,
// the test fails and this returns no errors, so the caller's size checks fail too.
std::vector<Diagnostic> errors_of(const Program& p) {
  auto g = build_graph_with(p, 48000, test_registry(), false);
  EXPECT_FALSE(g.has_value());
  return g ? std::vector<Diagnostic>{} : g.error();
}

TEST(GraphRouting, MissingBusesAreReportedPerStripAndStopBeforeTheLoopCheck) {
  Program p = program();
  add_track(p, "ok", {}, Output::to_bus(0));
  // Bus 5 does not exist, since only buses 0 to 2 are declared, so this track is reported and 'ok'
  // is not.
  add_track(p, "far_send").sends = {send(0), send(5)};
  // A bad output and a bad send: still one diagnostic for the track.
  add_track(p, "both", {}, Output::to_bus(3)).sends = {send(9)};
  add_bus(p, "a", {}, Output::to_bus(1)).sends = {send(7)};
  // b and c form a loop, which is not reported while buses are missing.
  add_bus(p, "b", {}, Output::to_bus(2));
  add_bus(p, "c", {}, Output::to_bus(1));

  // Errors come in declaration order, tracks before buses. Each strip gets one error however many
  // of its routes are bad, and the b/c loop is never checked.
  auto errors = errors_of(p);
  ASSERT_EQ(errors.size(), 3u);
  const std::pair<const char*, Span> expected[] = {
      {"track 'far_send' is routed to a bus that does not exist", p.tracks[1].span},
      {"track 'both' is routed to a bus that does not exist", p.tracks[2].span},
      {"bus 'a' is routed to a bus that does not exist", p.buses[0].span},
  };
  for (std::size_t i = 0; i < errors.size(); ++i) {
    EXPECT_EQ(errors[i].code, "G5010");
    EXPECT_EQ(errors[i].severity, Severity::Error);
    EXPECT_EQ(errors[i].message, expected[i].first);
    EXPECT_EQ(errors[i].span, expected[i].second);
    EXPECT_TRUE(errors[i].related.empty());
    EXPECT_FALSE(errors[i].suggestion.has_value());
  }
}

TEST(GraphRouting, BusLoopGivesOneDiagnosticWithTheWholeLoop) {
  Program p = program();
  add_track(p, "lead", {}, Output::to_bus(0));
  // A reaches B only through a send; B's output closes the loop back to A.
  add_bus(p, "A").sends = {send(1)};
  add_bus(p, "B", {}, Output::to_bus(0));

  auto errors = errors_of(p);
  ASSERT_EQ(errors.size(), 1u);
  const Diagnostic& d = errors[0];
  EXPECT_EQ(d.code, "G5001");
  EXPECT_EQ(d.severity, Severity::Error);
  EXPECT_EQ(d.message, "bus routing forms a loop: A \xE2\x86\x92 B \xE2\x86\x92 A");
  // The diagnostic points at the bus the loop text starts with. The other buses of the loop are
  // listed as related, without repeating the first.
  EXPECT_EQ(d.span, p.buses[0].span);
  EXPECT_EQ(d.suggestion,
            "audio buses cannot feed back into themselves; remove one of the sends or outputs");
  EXPECT_EQ(d.related, (std::vector<Related>{{"part of the loop", p.buses[1].span}}));
  EXPECT_FALSE(d.fix.has_value());
}

TEST(GraphRouting, LoopTextCases) {
  struct Case {
    const char* name;
    std::function<void(Program&)> setup;
    const char* loop;                     // the names after "bus routing forms a loop: "
    std::vector<std::uint32_t> related;   // bus indices of the related entries
  };
  const Case cases[] = {
      {"self send",
       [](Program& p) { add_bus(p, "echo").sends = {send(0)}; },
       "echo \xE2\x86\x92 echo",
       {}},
      {"the path leading into the loop is not part of it",
       [](Program& p) {
         // X only leads into the loop. The walk from X reaches Y, then Z, then Y again, and the
         // text starts at the repeated Y, so X is left out.
         add_bus(p, "X", {}, Output::to_bus(1));
         add_bus(p, "Y", {}, Output::to_bus(2));
         add_bus(p, "Z").sends = {send(1)};
       },
       "Y \xE2\x86\x92 Z \xE2\x86\x92 Y",
       {2}},
      {"sends are followed before the output",
       [](Program& p) {
         // A's send to B is followed before A's output to C, so the loop found is A, B, A.
         // Following the output first would have given A, C, A.
         add_bus(p, "A", {}, Output::to_bus(2)).sends = {send(1)};
         add_bus(p, "B", {}, Output::to_bus(0));
         add_bus(p, "C", {}, Output::to_bus(0));
       },
       "A \xE2\x86\x92 B \xE2\x86\x92 A",
       {1}},
      {"only the first loop is reported",
       [](Program& p) {
         // P/Q and R/S are two separate loops; only the one met first, starting from P, is
         // reported.
         add_bus(p, "P", {}, Output::to_bus(1));
         add_bus(p, "Q", {}, Output::to_bus(0));
         add_bus(p, "R", {}, Output::to_bus(3));
         add_bus(p, "S", {}, Output::to_bus(2));
       },
       "P \xE2\x86\x92 Q \xE2\x86\x92 P",
       {1}},
      {"a finished branch is not mistaken for a loop",
       [](Program& p) {
         // top reaches join through both left and right. The expected text holds only join and
         // tail, not the branches that lead into them.
         add_bus(p, "top", {}, Output::to_bus(3)).sends = {send(1), send(2)};
         add_bus(p, "left", {}, Output::to_bus(3));
         add_bus(p, "right", {}, Output::to_bus(3));
         add_bus(p, "join").sends = {send(4)};
         add_bus(p, "tail").sends = {send(3)};
       },
       "join \xE2\x86\x92 tail \xE2\x86\x92 join",
       {4}},
  };
  // Each case starts from a fresh program with no limiter.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Program p = program();
    c.setup(p);
    auto errors = errors_of(p);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, std::string("bus routing forms a loop: ") + c.loop);
    std::vector<Related> related;
    for (auto b : c.related) related.push_back({"part of the loop", p.buses[b].span});
    EXPECT_EQ(errors[0].related, related);
  }
}

TEST(GraphRouting, DiamondRoutingIsNoLoop) {
  Program p = program();
  add_track(p, "lead", {}, Output::to_bus(0));
  // top reaches bottom twice, once directly and once through mid; reaching a bus a second time is
  // not a loop.
  add_bus(p, "top", {}, Output::to_bus(2)).sends = {send(1)};
  add_bus(p, "mid", {}, Output::to_bus(2));
  add_bus(p, "bottom");
  EXPECT_TRUE(build_graph_with(p, 48000, test_registry(), false).has_value());
}

TEST(BusCycle, LongChainsNeedNoDeepStack) {
  // A chain of 200000 buses whose last sends back to the first.
  constexpr std::uint32_t kBuses = 200000;
  std::vector<Bus> buses(kBuses);
  // Bus i outputs to bus i+1 and the last bus outputs to bus 0, which makes one loop through all
  // 200000 buses.
  for (std::uint32_t i = 0; i < kBuses; ++i) buses[i].output = Output::to_bus((i + 1) % kBuses);
  std::vector<bus_cycle::State> state(kBuses, bus_cycle::State::Unvisited);
  // A walk that took one stack frame per bus would need 200000 frames. The loop comes back as
  // every bus in order, plus bus 0 again at the end, hence kBuses + 1 entries.
  auto loop = bus_cycle::visit(0, buses, state);
  ASSERT_TRUE(loop.has_value());
  EXPECT_EQ(loop->size(), kBuses + 1);
  EXPECT_EQ(loop->front(), 0u);
  EXPECT_EQ(loop->back(), 0u);

  buses.back().output = Output::master();
  // visit leaves its marks in state, so the states are reset before the second walk.
  std::fill(state.begin(), state.end(), bus_cycle::State::Unvisited);
  EXPECT_FALSE(bus_cycle::visit(0, buses, state).has_value());
  // With the loop broken, the walk ends with every bus marked Done and none left in progress.
  EXPECT_TRUE(std::all_of(state.begin(), state.end(),
                          [](auto s) { return s == bus_cycle::State::Done; }));
}

// Which tracks have a source node and which buses a sum node.
struct Present {
  // Ids of tracks that have an instrument node, in node order; audio-clip sources are not counted.
  std::vector<std::uint32_t> tracks;
  // Ids of buses that have a sum node, in node order; the master's sum is skipped because its
  // strip is not a bus.
  std::vector<std::uint32_t> buses;
  bool operator==(const Present&) const = default;
};

Present present(const DspGraph& g) {
  Present out;
  for (const auto& n : g.nodes) {
    if (const auto* i = std::get_if<NodeKind::Instrument>(&n.kind.value)) out.tracks.push_back(i->track);
    if (const auto* s = std::get_if<NodeKind::Sum>(&n.kind.value)) {
      if (const auto* b = std::get_if<tonvel_ir::graph::Strip::Bus>(&s->strip.value)) {
        out.buses.push_back(b->id);
      }
    }
  }
  return out;
}

TEST(GraphRouting, MuteAndSolo) {
  struct Case {
    const char* name;
    std::function<void(Program&)> setup;
    bool apply;
    Present expected;
  };
  const Case cases[] = {
      {"flags are ignored unless applied",
       [](Program& p) {
         // When the flags are not applied, every strip is kept: both tracks and the muted bus
         // appear.
         add_track(p, "a", {}, Output::to_bus(0)).mute = true;
         add_track(p, "b").solo = true;
         add_bus(p, "bus").mute = true;
       },
       false,
       {{0, 1}, {0}}},
      {"a muted track has no nodes",
       [](Program& p) {
         add_track(p, "a").mute = true;
         add_track(p, "b");
       },
       true,
       {{1}, {}}},
      {"a solo leaves out every track without solo",
       [](Program& p) {
         add_track(p, "a");
         add_track(p, "b").solo = true;
         add_track(p, "c");
       },
       true,
       {{1}, {}}},
      {"a soloed track that is muted stays silent",
       [](Program& p) {
         // a is both soloed and muted. Its solo still leaves out b, and its mute silences a, so
         // nothing sounds.
         auto& a = add_track(p, "a");
         a.solo = true;
         a.mute = true;
         add_track(p, "b");
       },
       true,
       {{}, {}}},
      {"buses of left-out tracks are unused",
       [](Program& p) {
         // x would be fed only by the muted track, so it gets no sum node; y is fed by b.
         add_track(p, "a", {}, Output::to_bus(0)).mute = true;
         add_track(p, "b", {}, Output::to_bus(1));
         add_bus(p, "x");
         add_bus(p, "y");
       },
       true,
       {{1}, {1}}},
      {"a muted bus passes nothing on",
       [](Program& p) {
         add_track(p, "a", {}, Output::to_bus(0));
         // The muted bus gets no sum node and passes nothing on to y, so y has none either, while
         // track a keeps its nodes.
         add_bus(p, "x", {}, Output::to_bus(1)).mute = true;
         add_bus(p, "y");
       },
       true,
       {{0}, {}}},
      {"an unmuted bus passes its sends on",
       [](Program& p) {
         add_track(p, "a", {}, Output::to_bus(0));
         // The unmuted x passes signal on to y through its send, so both buses are present.
         add_bus(p, "x").sends = {send(1)};
         add_bus(p, "y");
       },
       true,
       {{0}, {0, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Program p = program();
    c.setup(p);
    // c.apply decides whether mute and solo are honoured.
    auto g = build_graph_with(p, 48000, test_registry(), c.apply);
    ASSERT_TRUE(g.has_value());
    EXPECT_EQ(present(*g).tracks, c.expected.tracks);
    EXPECT_EQ(present(*g).buses, c.expected.buses);
  }
}

TEST(GraphRouting, TrackIntoAMutedBusKeepsItsNodesWithoutAnOutputEdge) {
  Program p = program();
  add_track(p, "a", {}, Output::to_bus(0)).sends = {send(0)};
  add_bus(p, "muted").mute = true;
  // The track feeds only the muted bus, both by its output and by its send.
  auto g = build_graph_with(p, 48000, test_registry(), true);
  ASSERT_TRUE(g.has_value());
  EXPECT_EQ(describe(*g),
            (std::vector<std::string>{"0 sum Master", "1 instrument 0", "2 fader Track(0)",
                                      "3 fader Master", "4 output"}));
  // The track keeps only its instrument-to-fader edge: no send node is made and the fader has no
  // outgoing edge. The master chain stays intact.
  EXPECT_EQ(edges(*g), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 2}, {0, 3}, {3, 4}}));
}

}  // namespace
}  // namespace tonvel_compiler::graph
