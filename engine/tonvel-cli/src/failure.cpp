#include "tonvel_cli/failure.hpp"

#include <fmt/format.h>

namespace tonvel_cli {
namespace {

struct EndingOf {
  Ending operator()(const Usage& f) const {
    if (f.text.empty()) return {2, {}};
    return {2, fmt::format("tonvel: {}\nTry `tonvel help`.\n", f.text)};
  }
  Ending operator()(const Io& f) const { return {3, fmt::format("tonvel: {}\n", f.text)}; }
  Ending operator()(const Failed&) const { return {1, {}}; }
  Ending operator()(const Internal& f) const { return {4, fmt::format("tonvel: internal error: {}\n", f.text)}; }
  Ending operator()(const Interrupted&) const { return {130, "tonvel: interrupted\n"}; }
};

}  // namespace

Ending ending(const Outcome& outcome) {
  if (outcome) return {0, {}};
  return std::visit(EndingOf{}, outcome.error());
}

Ending fault_ending() {
  return {4, "tonvel: internal error (panic); please report this with the input that caused it\n"};
}

}  // namespace tonvel_cli
