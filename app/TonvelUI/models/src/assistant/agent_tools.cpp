// The assistant agent's tools: each call validated first (a malformed call
// touches nothing), then run against the open document and the agent's own
// compiler session. The texts the model reads are built in core
// (tool_results.hpp); here the document is read, the session is asked, and
// the answers are awaited.

#include "agent_loop.hpp"
#include "tonvel_ui/core/assistant/assistant_tools.hpp"
#include "tonvel_ui/models/scratch_folder.hpp"

namespace tonvel_ui::models {
namespace {

using core::ToolResult;

// Turns a compile answer into an optional result: a failed compile call (the error side of the
// expected) becomes nullopt, so the core result builders only see whether a result exists, not why
// it is missing.
std::optional<tonvel_bridge::CompileResult> compiled_or_none(const CompilerPort::CompileAnswer& answer) {
  if (!answer) return std::nullopt;
  return *answer;
}

}  // namespace

// Tools that can be answered on the spot (read project, inspect spectrum, a failed validation or a
// closed document) return their result directly. The others return nullopt and answer later
// through done, and run_calls treats nullopt as "wait for done". Validation comes before the
// workspace check, so a malformed call gets the invalid-input text even when no document is open.
std::optional<ToolResult> AssistantAgent::execute(const LoopRef& loop, const core::ToolCall& call, ToolDone done) {
  if (std::optional<std::string> problem = core::AssistantTools::validate(call)) {
    return core::invalid_tool_input(*problem);
  }
  if (!workspace_) return core::document_closed_result();
  // The optional from tool_named is dereferenced unchecked; execution only gets here after
  // validate has reported no problem for this call.
  switch (*core::AssistantTools::tool_named(call.name)) {
    case core::AssistantTool::ReadProject:
      return core::read_project_result(workspace_->assistant_sources(), workspace_->assistant_main_path());
    case core::AssistantTool::ListInstruments:
      return list_instruments(loop, call, std::move(done));
    case core::AssistantTool::Check:
      return check(loop, call, std::move(done));
    case core::AssistantTool::ProposePatch:
      return propose_patch(loop, call, std::move(done));
    case core::AssistantTool::RenderPreview:
      return render_preview(loop, std::move(done));
    case core::AssistantTool::InspectSpectrum:
      return inspect_spectrum(call);
  }
  return std::nullopt;
}

// Brings the compiler's overlays in line with the given sources. overlay_plan compares the paths
// already overlaid (overlaid_) with the new map; paths to drop are cleared by overlaying nullopt,
// and the rest get their text. overlaid_ is updated alongside each call, so the next plan starts
// from what the compiler actually holds.
void AssistantAgent::set_overlays(const core::SourceMap& sources, const std::string& main_path) {
  const core::OverlayPlan plan = core::overlay_plan(overlaid_, sources, main_path);
  for (const std::string& path : plan.remove) {
    compiler_->set_overlay(path, std::nullopt);
    overlaid_.erase(path);
  }
  for (const auto& [path, text] : plan.set) {
    compiler_->set_overlay(path, text);
    overlaid_.insert(path);
  }
}

// Asks the compiler for completions at a fixed probe text and offset. The standard instrument
// labels are taken from those items and filtered, together with the registry, by the model's
// query. The answer always comes through done, so nothing is returned here.
std::optional<ToolResult> AssistantAgent::list_instruments(const LoopRef& loop, const core::ToolCall& call,
                                                           ToolDone done) {
  std::string query = core::text_argument(call.input, "query");
  compiler_->completions(
      std::string(core::kInstrumentProbe), core::kInstrumentProbeOffset,
      resume<std::vector<tonvel_bridge::CompletionItem>>(
          loop, [this, query = std::move(query), done = std::move(done)](std::vector<tonvel_bridge::CompletionItem> items) {
            done(core::list_instruments_result(core::standard_instrument_labels(items), registry_(), query));
          }));
  return std::nullopt;
}

// A source that core refuses is answered at once, without compiling. Otherwise the project's files
// are overlaid first, so the given source is compiled as the main file in the context of the
// current project.
std::optional<ToolResult> AssistantAgent::check(const LoopRef& loop, const core::ToolCall& call, ToolDone done) {
  std::string source = core::text_argument(call.input, "source");
  if (std::optional<ToolResult> refusal = core::check_refusal(source)) return refusal;
  const std::string main_path = workspace_->assistant_main_path();
  set_overlays(workspace_->assistant_sources(), main_path);
  compiler_->compile(main_path, std::move(source), {},
                     resume<CompilerPort::CompileAnswer>(loop, [done = std::move(done)](CompilerPort::CompileAnswer answer) {
                       done(core::check_tool_result(compiled_or_none(answer)));
                     }));
  return std::nullopt;
}

// Compiles the project as it would be with the patch applied. A proposal is recorded whatever the
// outcome, with any errors attached, and the model is told whether it compiled.
std::optional<ToolResult> AssistantAgent::propose_patch(const LoopRef& loop, const core::ToolCall& call,
                                                        ToolDone done) {
  std::string path = core::text_argument(call.input, "path");
  std::string new_text = core::text_argument(call.input, "new_text");
  std::string summary = core::text_argument(call.input, "summary");
  core::SourceMap sources = workspace_->assistant_sources();
  if (std::optional<ToolResult> refusal = core::proposal_refusal(sources, path, new_text)) return refusal;
  // The proposal is made against the text the new one was compared with; a
  // later edit of the file makes it stale rather than overwritten.
  std::string old_text = sources.at(path);
  const std::string main_path = workspace_->assistant_main_path();
  // The patched map is what gets overlaid, and its main_text is what gets compiled, so the compile
  // sees the whole project after the patch.
  core::PatchedProject patched = core::patched_project(std::move(sources), path, new_text, main_path);
  set_overlays(patched.sources, main_path);
  compiler_->compile(
      main_path, std::move(patched.main_text), {},
      resume<CompilerPort::CompileAnswer>(
          loop, [this, path = std::move(path), summary = std::move(summary), old_text = std::move(old_text),
                 new_text = std::move(new_text), done = std::move(done)](CompilerPort::CompileAnswer answer) mutable {
            const std::optional<tonvel_bridge::CompileResult> result = compiled_or_none(answer);
            std::vector<std::string> errors = core::proposal_errors(result);
            // The reply is built before the errors are moved into the proposal below; the other
            // order would report an empty list.
            ToolResult told = core::proposal_recorded_result(errors, result.has_value());
            proposals_.push_back(core::new_proposal(std::move(path), summary, std::move(old_text),
                                                    std::move(new_text), std::move(errors)));
            // The proposal is stored and signalled before done runs, because done can go on to the
            // next call or to a new request.
            emit proposalsChanged();
            done(std::move(told));
          }));
  return std::nullopt;
}

// Compiles the current project, refuses compositions that core rejects, then renders into a fresh
// scratch folder. Every ending after the folder is made goes through finish, which removes the
// folder before passing the result on.
std::optional<ToolResult> AssistantAgent::render_preview(const LoopRef& loop, ToolDone done) {
  // Removed on every way out: explicitly when a step ends the tool, and
  // with the last step holding it when the loop is overtaken meanwhile.
  auto folder = std::make_shared<ScratchFolder>(temporary_folder_, core::kPreviewFolderPrefix);
  std::string reason;
  // A folder that cannot be made ends the tool at once, with its reason as an error result.
  if (!folder->make(&reason)) return ToolResult{reason, true};
  const core::SourceMap sources = workspace_->assistant_sources();
  const std::string main_path = workspace_->assistant_main_path();
  set_overlays(sources, main_path);
  // A project without its main file is compiled as empty text here, rather than refused before
  // compiling.
  const auto main = sources.find(main_path);
  auto finish = [folder, done = std::move(done)](ToolResult result) {
    folder->remove();
    done(std::move(result));
  };
  compiler_->compile(
      main_path, main == sources.end() ? std::string() : main->second, {},
      resume<CompilerPort::CompileAnswer>(loop, [this, loop, folder, finish](CompilerPort::CompileAnswer answer) {
        if (!answer) return finish({answer.error().description(), true});
        if (std::optional<ToolResult> refusal = core::composition_refusal(*answer)) return finish(*refusal);
        compiler_->render(core::preview_render_options(folder->path()), nullptr, nullptr,
                          resume<CompilerPort::RenderAnswer>(loop, [finish](CompilerPort::RenderAnswer rendered) {
                            if (!rendered) return finish({rendered.error().description(), true});
                            finish(core::preview_result(*rendered));
                          }));
      }));
  return std::nullopt;
}

// Always answers at once. A missing time is refused, no rendered audio gets its own result, and
// otherwise the workspace's text goes back as a non-error result.
std::optional<ToolResult> AssistantAgent::inspect_spectrum(const core::ToolCall& call) {
  const std::optional<double> at = core::spectrum_time(call.input);
  if (!at) return core::spectrum_time_refusal();
  std::optional<std::string> text = workspace_->assistant_spectrum(core::spectrum_track(call.input), *at);
  if (!text) return core::no_rendered_audio_result();
  return ToolResult{std::move(*text), false};
}

}  // namespace tonvel_ui::models
