#pragma once
// The compose mode's model: the description the user is writing, the phase
// of the current composition with its progress text, and the last piece
// composed. It runs one composition at a time (ComposerRun), lets the user
// cancel it, gives the renders that measure the pieces a private scratch
// folder of its own ("tonvel-composer-<UUID>" in the window's temporary
// folder, made by the first measurement, removed with the model), and saves
// a piece as a source file in the user's compositions folder.
//
// Only the current run speaks: once cancel() or a new composition has
// replaced it, an earlier run's progress, piece or error changes nothing.
// Main thread only.

#include <QObject>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tonvel_ui/core/assistant/composer.hpp"
#include "tonvel_ui/models/assistant/assistant_provider.hpp"
#include "tonvel_ui/models/audio_decoder.hpp"
#include "tonvel_ui/models/compiler_port.hpp"
#include "tonvel_ui/models/executor.hpp"

namespace tonvel_ui::models {

class ComposerRun;
class ScratchFolder;
class WindowServices;

// Where a composition stands.
struct ComposerPhase {
  enum class Kind : std::uint8_t {
    // Nothing runs: at creation and after a cancel.
    Idle,
    // A composition runs; `text` is its latest progress text.
    Working,
    // The last composition failed; `text` says why.
    Failed,
    // The last composition gave the model's piece.
    Done,
  };
  Kind kind = Kind::Idle;
  std::string text;

  static ComposerPhase working(std::string text) { return {Kind::Working, std::move(text)}; }
  static ComposerPhase failed(std::string text) { return {Kind::Failed, std::move(text)}; }
  bool operator==(const ComposerPhase&) const = default;
};

class ComposerModel final : public QObject {
  Q_OBJECT

 public:
  struct Services {
    // A new compiler session for each composition, and the parent of the
    // scratch folder.
    WindowServices& window;
    // Decodes a measurement render; none: the library's decoder.
    AudioDecoder decode = nullptr;
    // Where a measurement render is decoded: the window's executor; none:
    // where the render's answer arrives.
    Executor* executor = nullptr;
  };

  // The folder of saved pieces, under the user's data folder; not created
  // here.
  static std::filesystem::path compositions_directory();

  // Writes the piece's source into a new file of `folder` (made when
  // missing) named after its title, never replacing a file: "Title.tonvel",
  // else "Title 2.tonvel", "Title 3.tonvel"… Gives the file, or the
  // system's description of why it could not be written.
  [[nodiscard]] static std::expected<std::filesystem::path, std::string> save(const core::ComposedPiece& piece,
                                                                              const std::filesystem::path& folder);

  explicit ComposerModel(Services services, QObject* parent = nullptr);
  // Stops the running composition and removes the scratch folder.
  ~ComposerModel() override;

  const ComposerPhase& phase() const { return phase_; }
  bool is_working() const { return phase_.kind == ComposerPhase::Kind::Working; }
  // The last piece; it stays while a new composition runs or fails.
  const std::optional<core::ComposedPiece>& piece() const { return piece_; }
  const std::string& prompt() const { return prompt_; }
  void set_prompt(std::string prompt);
  // The scratch folder's path (it may not exist yet).
  const std::filesystem::path& scratch() const;

  // Composes the current prompt with `provider` and the description of the
  // language; nothing happens when the prompt is blank once trimmed or a
  // composition runs. Returns at once.
  void compose(std::shared_ptr<AssistantProvider> provider, std::string_view knowledge);
  // Stops the running composition (its request in flight is aborted) and
  // returns to idle; the piece stays.
  void cancel();

 signals:
  void phaseChanged();
  void pieceChanged();
  void promptChanged();

 private:
  void set_phase(ComposerPhase phase);
  bool current(int run) const { return task_ != nullptr && run == runs_; }

  Services services_;
  ComposerPhase phase_;
  std::optional<core::ComposedPiece> piece_;
  std::string prompt_;
  std::shared_ptr<ComposerRun> task_;
  // Compositions started, which also names their render files.
  int runs_ = 0;
  std::shared_ptr<ScratchFolder> scratch_;
};

}  // namespace tonvel_ui::models
