#pragma once
// The wave lab's one signal source, which every tool of the workspace reads:
// the live engine tapped at the master, a track or a bus while this window's
// program plays in it, or offline audio (the preview render of the last
// compile, one of its stems, or a file imported here). A tool asks for the
// newest N frames and gets both channels, their rate, whether they are live
// and a stamp that tells a new window from one already seen; when there is
// nothing to show it gets none and can show why (empty_reason()).
//
// The engine's scope tap is pointed at the selected strip on every
// assignment of the source, and again by a window when anything that decides
// what the engine records has changed since the tap was last sent: the
// source, the engine itself (the host rebuilds it for another device rate),
// the holder it is lent to, or the program loaded into it. A steady refresh
// sends nothing to the engine.
//
// Main thread only; an imported file is decoded on the window's executor.
// One signal lives as long as the workspace that made it.

#include <QObject>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "tonvel_bridge/decoded_audio.hpp"
#include "tonvel_ui/core/wavelab/lab_signal_port.hpp"
#include "tonvel_ui/core/wavelab/lab_source.hpp"
#include "tonvel_ui/models/audio_decoder.hpp"
#include "tonvel_ui/models/inbox.hpp"

namespace tonvel_bridge {
class TonvelEngineHandle;
}

namespace tonvel_ui::models {

class DocumentModel;
class EngineHandle;
class EngineHolder;

class LabSignal final : public QObject, public core::LabSignalPort {
  Q_OBJECT

 public:
  // The rate of an offline source without audio, Hz.
  static constexpr double kFallbackRate = 48000;

  // Starts on the master with nothing imported or held; sends nothing.
  explicit LabSignal(DocumentModel& model, QObject* parent = nullptr);
  ~LabSignal() override;

  const core::LabSource& source() const { return source_; }
  // Every assignment, of the current source too, points the tap at it;
  // only a change is announced.
  void set_source(core::LabSource source);

  // The imported file and the text of the last failed import.
  const std::shared_ptr<tonvel_bridge::DecodedAudio>& file() const { return file_; }
  const std::optional<std::string>& file_error() const { return file_error_; }
  // Where the imported file is read, seconds.
  double file_cursor() const { return file_cursor_; }
  void set_file_cursor(double seconds);

  // Freezes the display: while on, the first window of each size is kept
  // and handed out again; turning it off forgets them.
  bool hold() const override { return hold_; }
  void set_hold(bool on);

  // The audio of an offline source (none for the engine, or while it does
  // not exist): the stem of that name, the preview, or the imported file.
  std::shared_ptr<tonvel_bridge::DecodedAudio> rendered() const;
  // Hz: of the offline audio (48000 without it), or of the engine.
  double sample_rate() const;
  // Seconds: the file cursor for the file, else the playhead.
  double cursor() const;
  // The caption of the source: "Engine: track Lead (live)", "Rendered
  // master", "File: take.wav".
  std::string title() const override;
  // Why the source has nothing to show; none when it has something.
  std::optional<std::string> empty_reason() const;
  // The newest `frames` frames of the source (at most
  // core::kMaxWindowFrames), exactly that many on both sides; none when
  // there is nothing to show. A live window holds the tap's newest frames at
  // its end.
  std::optional<core::LabWindow> window(std::int64_t frames) override;

  // Decodes the file on the window's executor, never on this thread, and
  // returns at once; importing() names it meanwhile. On success it becomes
  // the file, with no error, the cursor at 0, and the source; on failure
  // only the error changes, to the decoder's message. A later import
  // supersedes one still decoding, whose result is dropped.
  void import_file(const std::filesystem::path& path);
  // The file being decoded; none when no import is under way.
  const std::optional<std::filesystem::path>& importing() const { return importing_; }

  // Points the engine's tap at the source's strip, when this window's
  // program is in the engine and the source is live (an id that is no
  // strip number is never sent).
  void apply_tap();

  // Whether the engine plays this very window's program: its transport
  // holds it.
  bool in_engine() const;

 signals:
  void sourceChanged();
  void fileChanged();
  void fileErrorChanged();
  void fileCursorChanged();
  void holdChanged();
  void importingChanged();

 private:
  // What the engine records depends on; the tap is sent again when any of
  // it differs from when it was last sent for a window.
  struct TapKey {
    core::LabSource source;
    std::weak_ptr<tonvel_bridge::TonvelEngineHandle> handle;
    const EngineHandle* engine = nullptr;
    const EngineHolder* holder = nullptr;
    std::int64_t loaded_revision = -1;
  };
  bool tap_key_current(const TapKey& key) const;
  TapKey current_tap_key();
  std::optional<core::LabWindow> live_window(std::int64_t frames);
  void finish_import(std::uint64_t generation, DecodeAnswer answer);

  DocumentModel& model_;
  core::LabSource source_;
  std::shared_ptr<tonvel_bridge::DecodedAudio> file_;
  std::optional<std::string> file_error_;
  std::optional<std::filesystem::path> importing_;
  // Counts the imports started; only the newest one's result is taken.
  std::uint64_t imports_ = 0;
  double file_cursor_ = 0;
  bool hold_ = false;
  std::map<std::int64_t, core::LabWindow> held_;
  // Forgotten whenever the engine's program changes.
  std::optional<TapKey> applied_;
  Inbox inbox_;
};

}  // namespace tonvel_ui::models
