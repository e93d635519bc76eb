// Resolving instrument names: definitions, bases, models, presets, slots,
// bare engine names, the cache and every resolution problem.

#include <gtest/gtest.h>

#include "instr_fixture.hpp"
#include "instr/resolver.hpp"

namespace tonvel_semantics::testing {
namespace {

namespace ast = tonvel_parser::ast;

ast::Ident name_at(std::string_view name, uint32_t start = 0) {
  const auto len = static_cast<uint32_t>(name.size());
  return ast::Ident{name, tonvel_ir::diag::Span{0, start, start + len}};
}

// The instrument as JSON, or the diagnostics of resolving it.
std::string resolve(InstrSession& s, const std::string& name) {
  auto spec = s.instruments().resolve(name_at(name));
  std::string out = spec ? instrument_json(*spec) : "nothing";
  if (!s.a().diagnostics().empty()) out += " | " + diag_text(s.a().diagnostics());
  return out;
}

std::string resolve(const std::string& src, const std::string& name) {
  InstrSession s(src, shared_test_registry());
  return resolve(s, name);
}

TEST(InstrResolve, Definitions) {
  struct Case {
    std::string src;
    std::string name;
    std::string expect;
  };
  const std::vector<Case> cases = {
      {"instrument Lead {\n model synth\n preset bright\n voices 4\n}", "Lead",
       R"({"name":"Lead","model":"synth","params":{"cutoff":8000.0,"drive":0.5,"voices":4.0,"wave":"square"}})"},
      // Alpha parameter line before the preset is overwritten; one after it wins.
      {"instrument P {\n model synth\n cutoff 500Hz\n preset warm\n}", "P",
       R"({"name":"P","model":"synth","params":{"cutoff":800.0}})"},
      {"instrument P {\n model synth\n preset warm\n cutoff 500Hz\n}", "P",
       R"({"name":"P","model":"synth","params":{"cutoff":500.0}})"},
      // Alpha base's parameters are inherited under the new name; repeating its
      // model is allowed.
      {"instrument Alpha {\n model synth\n preset warm\n}\ninstrument Beta: Alpha {\n model synth\n voices 2\n}",
       "Beta", R"({"name":"Beta","model":"synth","params":{"cutoff":800.0,"voices":2.0}})"},
      // Without a base the last model line wins.
      {"instrument M {\n model synth\n model piano\n}", "M",
       R"({"name":"M","model":"piano","params":{}})"},
      // Slots: the slot's own choice parameter, then its dotted parameters.
      {"instrument S {\n model synth\n exciter bow(position: 0.25, hardness: 2)\n}", "S",
       R"({"name":"S","model":"synth","params":{"exciter":"bow","exciter.hardness":2.0,"exciter.position":0.25}})"},
      // Alpha slot without its own parameter stores the kind unchecked.
      {"instrument S {\n model synth\n body wood(size: 3)\n}", "S",
       R"({"name":"S","model":"synth","params":{"body":"wood","body.size":3.0}})"},
      // Dotted parameter lines name slot parameters directly.
      {"instrument S {\n model synth\n exciter.position 0.75\n}", "S",
       R"({"name":"S","model":"synth","params":{"exciter.position":0.75}})"},
      // Alpha definition's values see top-level constants.
      {"const bright_cut = 5kHz\ninstrument Cut {\n model synth\n cutoff bright_cut\n}", "Cut",
       R"({"name":"Cut","model":"synth","params":{"cutoff":5000.0}})"},
      {"", "piano", R"({"name":"piano","model":"piano","params":{}})"},
  };
  for (const auto& c : cases) EXPECT_EQ(resolve(c.src, c.name), c.expect) << c.src;
}

TEST(InstrResolve, Problems) {
  struct Case {
    std::string src;
    std::string name;
    std::string expect;
  };
  const std::vector<Case> cases = {
      {"instrument Alpha: Beta {\n model synth\n}\ninstrument Beta: Alpha {\n model synth\n}", "Alpha",
       "nothing | S2012 instrument inheritance cycle: Alpha → Beta → Alpha"},
      {"instrument Alpha {\n model synth\n}\ninstrument Beta: Alpha {\n model piano\n}", "Beta",
       "nothing | S2027 'Beta' inherits model 'synth' and cannot change it to 'piano'"},
      {"instrument N {\n preset warm\n}", "N", "nothing | S2025 instrument 'N' has no model"},
      {"instrument N {\n model synt\n}", "N", "nothing | S2020 unknown engine model 'synt'"},
      {"instrument N {\n model synth\n preset brite\n}", "N",
       "nothing | S2022 unknown preset of model 'synth' 'brite'"},
      {"instrument N {\n model synth\n cuttoff 5Hz\n}", "N",
       "nothing | S2023 unknown parameter of model 'synth' 'cuttoff'"},
      {"instrument N {\n model synth\n exciter bw(position: 0.2, nope: 1)\n}", "N",
       "nothing | S2024 'bw' is not a choice of parameter 'exciter' of model 'synth'"},
      {"instrument N {\n model synth\n excite pluck(position: 0.2)\n}", "N",
       "nothing | S2023 unknown slot of model 'synth' 'excite'"},
      {"instrument N {\n model synth\n exciter pluck(positon: 0.2)\n}", "N",
       "nothing | S2023 unknown parameter of slot 'exciter' of model 'synth' 'positon'"},
      // The first bad argument ends the slot line: the third is not checked.
      {"instrument N {\n model synth\n exciter pluck(position: 0.2, 0.3, hardness: 99)\n}", "N",
       "nothing | S2005 arguments of slot 'exciter' must be named"},
      {"instrument N {\n model patch\n}", "N",
       "nothing | G5004 instrument 'N' uses the patch engine but has no graph"},
      // Every bad line of a definition is reported.
      {"instrument N {\n model synth\n cutoff 1\n voices 0.5\n wave x\n}", "N",
       "nothing | T3006 parameter 'cutoff' of model 'synth' expects a frequency (Hz, kHz), "
       "found Number (1)\nT3006 parameter 'voices' of model 'synth' expects an integer, found "
       "0.5\nS2024 'x' is not a choice of parameter 'wave' of model 'synth'"},
      // Alpha failed base fails the derived definition without a second message.
      {"instrument Alpha {\n model synth\n cutoff 1Hz\n}\ninstrument Beta: Alpha {\n voices 2\n}", "Beta",
       "nothing | T3005 parameter 'cutoff' of model 'synth' = 1Hz is outside [20Hz, 20000Hz]"},
      {"const x = 1", "x", "nothing | S2003 'x' is not an instrument"},
      {"instrument Lead {\n model synth\n}", "Leed", "nothing | S2001 unknown instrument 'Leed'"},
      {"", "patch", "nothing | G5004 the patch engine needs a graph"},
  };
  for (const auto& c : cases) EXPECT_EQ(resolve(c.src, c.name), c.expect) << c.src;
}

TEST(InstrResolve, HelpTextsAndPlaces) {
  InstrSession s("instrument N {\n    preset warm\n}\ninstrument U {\n    model synt\n}\n",
                 shared_test_registry());
  s.instruments().resolve(name_at("N"));
  s.instruments().resolve(name_at("U"));
  s.instruments().resolve(name_at("Leed"));
  s.instruments().resolve(name_at("patch"));
  const auto& d = s.a().diagnostics();
  ASSERT_EQ(d.size(), 4u) << diag_text(d);
  EXPECT_EQ(d[0].suggestion, "add a line such as: model synth");
  EXPECT_EQ(s.text_at(d[0].span), "N");
  EXPECT_EQ(d[1].suggestion, "did you mean 'synth'?");
  EXPECT_EQ(s.text_at(d[1].span), "synt");
  EXPECT_EQ(d[2].code, "S2001");
  EXPECT_EQ(d[3].suggestion,
            "define an instrument with `model patch` and a `graph { … }` block");

  // With no engine at all the suggestion falls back to a fixed model.
  InstrSession empty("instrument N {\n    preset warm\n}\n",
                     std::make_shared<const reg::Registry>());
  empty.instruments().resolve(name_at("N"));
  EXPECT_EQ(empty.a().diagnostics().at(0).suggestion, "add a line such as: model plucked_string");
}

TEST(InstrResolve, UnknownNameSuggestsDefinitionsAndEngines) {
  InstrSession s("instrument Lead {\n    model synth\n}\n", shared_test_registry());
  s.instruments().resolve(name_at("Leed"));
  s.instruments().resolve(name_at("pianp", 10));
  const auto& d = s.a().diagnostics();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].suggestion, "did you mean 'Lead'?");
  EXPECT_EQ(d[1].suggestion, "did you mean 'piano'?");
}

TEST(InstrResolve, OutcomesAreCachedFailuresIncluded) {
  InstrSession s("instrument Alpha: Beta {\n    model synth\n}\ninstrument Beta: Alpha {\n    model synth\n}\n"
                 "instrument Bad {\n    model synth\n    cutoff 1\n    voices 0.5\n}\n"
                 "instrument Good {\n    model synth\n}\nconst x = 1\n",
                 shared_test_registry());
  auto& a = s.a();
  EXPECT_EQ(s.instruments().resolve(name_at("Alpha")), nullptr);
  EXPECT_EQ(s.instruments().resolve(name_at("Bad")), nullptr);
  EXPECT_EQ(a.diagnostics().size(), 3u) << diag_text(a.diagnostics());
  // Later uses, at other places too, are silent.
  for (uint32_t at : {100u, 200u}) {
    EXPECT_EQ(s.instruments().resolve(name_at("Alpha", at)), nullptr);
    EXPECT_EQ(s.instruments().resolve(name_at("Beta", at)), nullptr);
    EXPECT_EQ(s.instruments().resolve(name_at("Bad", at)), nullptr);
  }
  EXPECT_EQ(a.diagnostics().size(), 3u) << diag_text(a.diagnostics());

  auto g1 = s.instruments().resolve(name_at("Good"));
  auto g2 = s.instruments().resolve(name_at("Good", 50));
  ASSERT_NE(g1, nullptr);
  EXPECT_EQ(g1, g2);  // one shared InstrumentSpec
  auto p1 = s.instruments().resolve(name_at("piano"));
  EXPECT_EQ(p1, s.instruments().resolve(name_at("piano", 9)));

  // Names that are not instruments, unknown names and the bare patch engine
  // report at every use.
  (void)a.take_diagnostics();
  for (uint32_t at : {300u, 400u}) {
    s.instruments().resolve(name_at("x", at));
    s.instruments().resolve(name_at("nope", at));
    s.instruments().resolve(name_at("patch", at));
  }
  EXPECT_EQ(a.diagnostics().size(), 6u) << diag_text(a.diagnostics());
  EXPECT_TRUE(eval::TestSeam::instrument_stack(s.instruments()).empty());
}

TEST(InstrResolve, DefinitionSeesGlobalsButNotTheCallersLocals) {
  InstrSession s("const cut = 2kHz\ninstrument I {\n    model synth\n    cutoff cut\n"
                 "    voices v\n}\n",
                 shared_test_registry());
  auto& a = s.a();
  a.push_scope();
  a.declare("v", value::Value::number(3.0), false);
  a.declare("cut", value::Value::frequency(50.0), false);
  const size_t depth = eval::TestSeam::scopes(a).size();
  auto spec = s.instruments().resolve(name_at("I"));
  EXPECT_EQ(spec, nullptr);
  // `v` is the caller's local: inside the definition it is an undefined name
  // read as text; `cut` is the global constant.
  EXPECT_EQ(diag_text(a.diagnostics()),
            "T3006 parameter 'voices' of model 'synth' expects an integer, found String (v)");
  EXPECT_EQ(eval::TestSeam::scopes(a).size(), depth);
  ASSERT_TRUE(eval::TestSeam::scopes(a).back().contains("v"));
}

}  // namespace
}  // namespace tonvel_semantics::testing
