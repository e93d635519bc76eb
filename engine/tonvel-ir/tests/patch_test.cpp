/*
 * Tests PatchSpec::validate and note_control_name. Each validation case builds a patch from node()
 * and compares the single string that check() makes of the result: "ok" or the exact first error.
 * The cases fix which error is reported when several could apply. An empty node list is reported
 * before an out-of-range output. A missing node is reported before a loop. Ports are visited in
 * byte order of their names. Only a node whose kind is exactly "delay" may read itself, and only
 * on its "in" port.
 */
#include "tonvel_ir/patch/patch_spec.hpp"

#include <gtest/gtest.h>

namespace tonvel_ir::patch {
namespace {

// Leaves the fifth field, the source span, empty. Inputs default to none and the rate to audio, so
// most cases only name the node and its kind.
PatchNode node(std::string name, std::string kind,
               std::map<std::string, PatchInput> inputs = {}, Rate rate = Rate::Audio) {
  return PatchNode{std::move(name), std::move(kind), std::move(inputs), rate, {}};
}

// Folds the expected-or-error result into one string so that success and every failure can be
// compared the same way in the table.
std::string check(const PatchSpec& p) {
  auto v = p.validate();
  return v ? "ok" : v.error();
}

TEST(PatchSpec, Validate) {
  struct Case {
    const char* what;
    PatchSpec patch;
    const char* want;
  };
  // Each patch is {nodes, output index, optional amp envelope index}. An envelope index equal to
  // the node count is out of range. A node reading its own or a later index counts as a loop, so a
  // port may only read earlier nodes unless a delay's "in" breaks the cycle. In "first port in
  // byte order", "B" sorts before "b", so its loop is reported before "b" would be found missing.
  const Case cases[] = {
      {"one node", {{node("osc", "sine")}, 0, std::nullopt}, "ok"},
      {"output beyond nodes", {{node("osc", "sine")}, 1, std::nullopt},
       "patch output is out of range"},
      {"control-rate output", {{node("lfo", "sine", {}, Rate::Control)}, 0, std::nullopt},
       "patch output must be an audio-rate signal"},
      {"empty before output", {{}, 5, std::nullopt}, "patch has no node"},
      {"envelope at node count", {{node("osc", "sine")}, 0, 1u}, "amp envelope is out of range"},
      {"envelope in range", {{node("env", "adsr"), node("osc", "sine")}, 1, 0u}, "ok"},
      {"reads a later node",
       {{node("osc", "sine", {{"freq", PatchInput::node(1)}}), node("lfo", "sine")}, 0,
        std::nullopt},
       "node 'osc' port 'freq' forms a loop without a delay"},
      {"delay in reads itself", {{node("d", "delay", {{"in", PatchInput::node(0)}})}, 0, std::nullopt},
       "ok"},
      {"delay time reads itself",
       {{node("d", "delay", {{"time", PatchInput::node(0)}})}, 0, std::nullopt},
       "node 'd' port 'time' forms a loop without a delay"},
      {"case variant of delay", {{node("d", "Delay", {{"in", PatchInput::node(0)}})}, 0, std::nullopt},
       "node 'd' port 'in' forms a loop without a delay"},
      {"missing node before loop",
       {{node("a", "sine"), node("b", "sine"), node("c", "mix", {{"x", PatchInput::node(7)}})}, 0,
        std::nullopt},
       "node 'c' port 'x' reads a missing node"},
      {"delay reading a missing node",
       {{node("d", "delay", {{"in", PatchInput::node(3)}})}, 0, std::nullopt},
       "node 'd' port 'in' reads a missing node"},
      {"first port in byte order",
       {{node("m", "mix", {{"b", PatchInput::node(9)}, {"B", PatchInput::node(0)}})}, 0,
        std::nullopt},
       "node 'm' port 'B' forms a loop without a delay"},
      {"const and note inputs are not checked",
       {{node("osc", "sine",
              {{"amp", PatchInput::constant(-1e9)}, {"freq", PatchInput::note(NoteControl::Freq)}}),
         node("vca", "vca", {{"in", PatchInput::node(0)}})},
        1, std::nullopt},
       "ok"},
  };
  for (const Case& c : cases) EXPECT_EQ(check(c.patch), c.want) << c.what;
}

TEST(PatchSpec, NoteControlNames) {
  const char* names[] = {"freq", "pitch", "velocity", "gate", "time"};
  // The enum values 0 to 4 must map to these names in declaration order.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(note_control_name(static_cast<NoteControl>(i)), names[i]);
}

}  // namespace
}  // namespace tonvel_ir::patch
