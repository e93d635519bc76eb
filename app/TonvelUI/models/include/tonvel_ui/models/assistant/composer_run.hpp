#pragma once
// One composition: a program written by a language model from the user's
// description, compiled on a compiler session of the run's own, its errors
// sent back until it compiles with notes (at most four requests), rendered
// once to be measured, and asked once for a louder version when it is too
// quiet. Every choice of the course is core's (ComposerCourse); the run
// sends the requests, awaits the session and the provider, reports its
// progress before each step it starts, and checks for cancellation before
// the first request, after each reply and before each further request.
// Cancelling aborts the request in flight; a compile or a render under way
// runs to its end. Main thread only.

#include <QPointer>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "tonvel_bridge/tonvel_error.hpp"
#include "tonvel_ui/core/assistant/composer_course.hpp"
#include "tonvel_ui/core/assistant/provider_failure.hpp"
#include "tonvel_ui/models/assistant/assistant_provider.hpp"
#include "tonvel_ui/models/audio_decoder.hpp"
#include "tonvel_ui/models/executor.hpp"
#include "tonvel_ui/models/compiler_port.hpp"

namespace tonvel_ui::models {

class Cancellation;
class ScratchFolder;

// Why a composition gave no piece: the composer's own reasons, a failed
// provider request, a compile call that failed, or a cancellation.
struct ComposerCancelled {
  bool operator==(const ComposerCancelled&) const = default;
};
using ComposerFailure =
    std::variant<core::ComposerError, core::ProviderFailure, tonvel_bridge::TonvelError, ComposerCancelled>;

// The text the user reads for a failure (empty for a cancellation).
std::string composer_failure_description(const ComposerFailure& failure);

class ComposerRun final : public std::enable_shared_from_this<ComposerRun> {
 public:
  using Outcome = std::expected<core::ComposedPiece, ComposerFailure>;
  using Progress = std::function<void(const std::string&)>;
  using Done = std::function<void(Outcome)>;

  struct Setup {
    std::string prompt;
    std::string knowledge;
    std::shared_ptr<AssistantProvider> provider;
    // A new session for this run alone.
    std::unique_ptr<CompilerPort> compiler;
    // Where the measurement renders go; none: nothing is rendered or
    // measured and no louder version is asked for. The folder belongs to
    // the caller: a run that outlives it measures nothing more.
    std::optional<std::weak_ptr<ScratchFolder>> render_folder;
    // Names this run's render files ("composed-<run>-<attempt>.wav").
    int run_number = 1;
    // Decodes a measurement render; none: the library's decoder.
    AudioDecoder decode = nullptr;
    // Where the decoding runs (a whole render is too much for the main
    // thread); none: where the render's answer arrives.
    Executor* executor = nullptr;
    // Each progress text, before the step it announces.
    Progress progress;
    // The end: a piece or why there is none. Exactly once.
    Done done;
  };

  static std::shared_ptr<ComposerRun> start(Setup setup);

  // Cancels the run; the outcome still comes (a cancellation, or the
  // failure of the request aborted under it).
  void cancel();

  explicit ComposerRun(Setup setup);

 private:
  void request();
  void take_reply(AssistantProvider::Answer answer);
  void compile(std::string program);
  void take_compile(CompilerPort::CompileAnswer answer);
  void measure(core::ComposedPiece piece);
  void take_render(core::ComposedPiece piece, CompilerPort::RenderAnswer answer);
  void take_measurement(core::ComposedPiece piece);
  // The course moved to its next request.
  void next_request();
  void finish(Outcome outcome);
  bool cancelled() const;

  Setup setup_;
  core::ComposerCourse course_;
  std::shared_ptr<Cancellation> cancellation_;
  bool finished_ = false;
};

}  // namespace tonvel_ui::models
