#pragma once
// Fakes for the assistant agent's and the composer's tests: the scripted
// provider of the shared test support, a workspace over a map of sources,
// and tool calls to script.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tonvel_ui/core/json_value.hpp"
#include "tonvel_ui/models/assistant/assistant_workspace.hpp"
#include "tonvel_ui/testing/scripted_provider.hpp"

namespace tonvel_ui::models::testing {

class FakeWorkspace final : public AssistantWorkspace {
 public:
  struct Applied {
    std::string path;
    std::string text;
    std::string summary;
  };

  core::SourceMap sources;
  std::string main_path = "main.tonvel";
  std::optional<std::string> spectrum;
  std::vector<std::pair<std::optional<std::string>, double>> spectrum_asks;
  std::vector<Applied> applied;

  core::SourceMap assistant_sources() const override { return sources; }
  std::string assistant_main_path() const override { return main_path; }
  std::optional<std::string> assistant_spectrum(const std::optional<std::string>& track,
                                                double at_seconds) const override {
    const_cast<FakeWorkspace*>(this)->spectrum_asks.emplace_back(track, at_seconds);
    return spectrum;
  }
  void assistant_apply(const std::string& path, const std::string& text, const std::string& summary) override {
    applied.push_back({path, text, summary});
    if (sources.contains(path)) edit(path, text);
  }

  // A change of a source as the document announces it (typing, an undo).
  void edit(const std::string& path, std::string text) {
    sources[path] = std::move(text);
    emit sourcesChanged();
  }
};

inline core::ToolCall tool_call(std::string id, std::string name, core::JSONValue::Object input = {}) {
  return {std::move(id), std::move(name), core::JSONValue(std::move(input))};
}

inline core::AssistantReply calls_reply(std::vector<core::ToolCall> calls, std::string text = {}) {
  core::AssistantReply reply = text_reply(std::move(text), {core::StopKind::ToolUse{}});
  reply.calls = std::move(calls);
  return reply;
}

}  // namespace tonvel_ui::models::testing
