#pragma once
// The wave lab's wave editor: a copy of the signal source's decoded audio
// (the rendered master, a stem or an imported file), the list of edits the
// user stacked on it and their result, which is what the waveform shows and
// what an export writes. The loaded copy is never changed: every change of
// the list applies the whole list afresh to it.
//
// It also holds the waveform's view position (left edge and zoom), the
// selected frames and the drag that selects them, the levels of the next
// gain and normalise edits, the export depth and the last message. None of
// it is stored: a new editor starts with nothing loaded.
//
// Main thread only; every operation runs synchronously.

#include <QObject>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tonvel_ui/core/wavelab/wave_edit.hpp"
#include "tonvel_ui/core/wavelab/wave_peaks.hpp"
#include "tonvel_ui/core/wavelab/wave_viewport.hpp"

namespace tonvel_bridge {
class DecodedAudio;
}

namespace tonvel_ui::models {

class LabSignal;

// The audio a load copies: the signal source's decoded audio, or a stand-in.
class WaveEditorAudio {
 public:
  virtual ~WaveEditorAudio() = default;
  virtual std::int64_t frames() const = 0;
  virtual std::int64_t channels() const = 0;
  virtual double sample_rate() const = 0;
  // All frames of one channel.
  virtual std::vector<float> channel(std::int64_t index) const = 0;
};

// A decoded file as the editor reads it.
class DecodedWaveAudio final : public WaveEditorAudio {
 public:
  explicit DecodedWaveAudio(const tonvel_bridge::DecodedAudio& audio) : audio_(audio) {}
  std::int64_t frames() const override;
  std::int64_t channels() const override;
  double sample_rate() const override;
  std::vector<float> channel(std::int64_t index) const override;

 private:
  const tonvel_bridge::DecodedAudio& audio_;
};

class WaveEditorModel final : public QObject {
  Q_OBJECT

 public:
  static constexpr double kDefaultRate = 48000;

  // Called with the bytes a load is about to take for the samples (the
  // copy and its edited twin) before it takes them; may throw
  // std::bad_alloc, like the allocation itself, to refuse them.
  using AllocationHook = std::function<void(std::size_t bytes)>;

  explicit WaveEditorModel(LabSignal& signal, QObject* parent = nullptr);
  ~WaveEditorModel() override;

  LabSignal& signal() const { return signal_; }

  const core::WaveChannels& source() const { return source_; }
  const core::WaveChannels& processed() const { return processed_; }
  const std::vector<core::WavePeaks>& peaks() const { return peaks_; }
  double rate() const { return rate_; }
  const std::string& name() const { return name_; }
  const core::WaveEditList& edits() const { return edits_; }
  const std::optional<core::FrameRange>& selection() const { return selection_; }
  const core::WaveViewport& viewport() const { return viewport_; }
  double gain_db() const { return gain_db_; }
  double normalize_db() const { return normalize_db_; }
  std::int64_t export_bits() const { return export_bits_; }
  const std::optional<std::string>& message() const { return message_; }

  bool loaded() const { return !source_.empty(); }
  // Frames of the first channel; 0 with nothing loaded.
  std::int64_t frames() const;
  // Whether the signal source offers decoded audio to load.
  bool can_load() const;

  // Copies the signal source's decoded audio, if it offers any.
  void load();
  // Copies `audio` under the caption `name`: its first two channels, at
  // most core::kWaveEditorMaxFrames frames. A longer audio, or one there is
  // no memory for, changes nothing but the message. A load clears the
  // edits, the selection and the message; it keeps the view position.
  void load_audio(const WaveEditorAudio& audio, const std::string& name);
  void set_allocation_hook(AllocationHook hook) { allocation_hook_ = std::move(hook); }

  // The frames an edit button acts on: the selection, else everything.
  core::FrameRange target() const;
  // Appends an edit and shows the new result.
  void add(const core::WaveEdit& edit);
  // The edit buttons: each over `target()`; normalise ignores the selection.
  void add_gain();
  void add_fade_in();
  void add_fade_out();
  void add_reverse();
  void add_silence();
  void add_normalize();
  // Removes the edit at `index` (0-based); the others stay.
  void remove(std::size_t index);
  void undo_last();
  void clear();

  void set_gain_db(double db);
  void set_normalize_db(double db);
  // 16, 24, or 0 for 32-bit float; any other depth is ignored.
  void set_export_bits(std::int64_t bits);
  void set_selection(std::optional<core::FrameRange> selection);

  // Writes the edited signal to `path` (the format from its extension) at
  // the chosen depth, dithered, replacing a file there; says how it went in
  // the message. Float into FLAC is refused and writes nothing.
  void export_to(const std::filesystem::path& path);

  // The waveform's position; `start` and the zoom kept within their limits
  // by the gestures below.
  void set_viewport(const core::WaveViewport& view);
  // The waveform, `width` points wide.
  void drag_changed(double start_x, double current_x);
  void drag_ended();
  void scroll(double dx, double dy, bool zoom_modifier, double x, double width);
  void magnify(double magnification, double x, double width);
  // Fits the whole signal in the width when it was not fitted yet for the
  // current length (first shown, or the length changed).
  void fit_if_new_length(double width);

 signals:
  // source, processed, peaks, rate, name or edits.
  void contentChanged();
  void selectionChanged();
  void viewportChanged();
  void messageChanged();
  // gain_db, normalize_db or export_bits.
  void levelsChanged();

 private:
  void set_message(std::optional<std::string> text);
  // Applies `edits` to the source and rebuilds the peaks; on a failed
  // allocation the previous list and result stay and the message says so.
  void apply_edits(core::WaveEditList edits);

  LabSignal& signal_;
  core::WaveChannels source_;
  core::WaveChannels processed_;
  std::vector<core::WavePeaks> peaks_;
  double rate_ = kDefaultRate;
  std::string name_;
  core::WaveEditList edits_;
  std::optional<core::FrameRange> selection_;
  core::WaveViewport viewport_;
  core::WaveDrag drag_;
  double gain_db_;
  double normalize_db_;
  std::int64_t export_bits_;
  std::optional<std::string> message_;
  // The length the view was last fitted to.
  std::optional<std::int64_t> fitted_frames_;
  AllocationHook allocation_hook_;
};

}  // namespace tonvel_ui::models
