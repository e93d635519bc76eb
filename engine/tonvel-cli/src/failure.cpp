#include "tonvel_cli/failure.hpp"

#include <fmt/format.h>

#include <string_view>

namespace tonvel_cli {
namespace {

// A message that already begins with the command it is about ("tonvel
// check: no input file", "tonvel pkg pack <dir>") names the tool itself and
// gets no second "tonvel: " in front. The command word is lower-case ASCII
// followed by ':' or a blank, so a file name that merely starts with
// "tonvel " ("tonvel song.tonvel: ...") still gets the prefix.
bool names_the_tool(std::string_view text) {
  constexpr std::string_view kTool = "tonvel ";
  if (!text.starts_with(kTool)) return false;
  std::size_t i = kTool.size();
  while (i < text.size() && text[i] >= 'a' && text[i] <= 'z') ++i;
  return i > kTool.size() && i < text.size() && (text[i] == ':' || text[i] == ' ');
}

std::string prefixed(const std::string& text) {
  return names_the_tool(text) ? text : fmt::format("tonvel: {}", text);
}

struct EndingOf {
  Ending operator()(const Usage& f) const {
    if (f.text.empty()) return {2, {}};
    return {2, fmt::format("{}\nTry `tonvel help`.\n", prefixed(f.text))};
  }
  Ending operator()(const Io& f) const { return {3, fmt::format("{}\n", prefixed(f.text))}; }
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
