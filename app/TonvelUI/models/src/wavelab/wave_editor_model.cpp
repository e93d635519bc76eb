/*
 * Holds a rendered piece of audio for editing as per-channel float samples: an untouched source,
 * an edited twin, the twin's peaks, and a list of edits that is never applied in place. Loading
 * copies audio from the lab signal, or from any `WaveEditorAudio`, within frame and channel
 * limits, and resets the edits, the selection and the message. Every edit action, removal, undo or
 * clear rebuilds the whole processed copy from the source by reapplying the full list. Views read
 * the processed samples and peaks and drive selection, scrolling and zoom through the viewport.
 * Export writes the first one or two processed channels.
 */
#include "tonvel_ui/models/wavelab/wave_editor_model.hpp"

#include <algorithm>
#include <new>
#include <span>

#include "tonvel_bridge/decoded_audio.hpp"
#include "tonvel_bridge/lab.hpp"
#include "tonvel_ui/core/wavelab/wave_editor_texts.hpp"
#include "tonvel_ui/models/wavelab/lab_signal.hpp"

namespace tonvel_ui::models {

// Adapts decoded bridge audio to the `WaveEditorAudio` interface that `load_audio` reads, so any
// other implementation of that interface can be loaded the same way.
std::int64_t DecodedWaveAudio::frames() const { return audio_.frames(); }
std::int64_t DecodedWaveAudio::channels() const { return audio_.channels(); }
double DecodedWaveAudio::sample_rate() const { return audio_.sample_rate(); }
// Copies one whole channel, from frame 0 for `audio_.frames()` frames.
std::vector<float> DecodedWaveAudio::channel(std::int64_t index) const {
  return audio_.samples(index, 0, audio_.frames());
}

namespace {

// Builds one `WavePeaks` per channel in channel order, so `peaks_` stays index-aligned with the
// samples it is built from. It is rerun after each change to the processed samples.
std::vector<core::WavePeaks> peaks_of(const core::WaveChannels& channels) {
  std::vector<core::WavePeaks> peaks;
  peaks.reserve(channels.size());
  for (const std::vector<float>& ch : channels) peaks.emplace_back(ch);
  return peaks;
}

}  // namespace

// Gain, normalize level and export depth start at the core defaults; with no audio loaded,
// `frames()` is 0.
WaveEditorModel::WaveEditorModel(LabSignal& signal, QObject* parent)
    : QObject(parent),
      signal_(signal),
      gain_db_(core::kWaveEditorGainDefault),
      normalize_db_(core::kWaveEditorNormalizeDefault),
      export_bits_(core::kWaveEditorDepthDefault) {}

WaveEditorModel::~WaveEditorModel() = default;

std::int64_t WaveEditorModel::frames() const {
  // The length of the first channel stands for all of them, because `load_audio` resizes every
  // channel to the stated frame count. No channels gives 0.
  return processed_.empty() ? 0 : static_cast<std::int64_t>(processed_.front().size());
}

// True only while the lab signal holds a rendered buffer; `load` does nothing otherwise.
bool WaveEditorModel::can_load() const { return signal_.rendered() != nullptr; }

void WaveEditorModel::load() {
  // The `shared_ptr` is copied, so the buffer outlives the whole copy below even if the signal
  // drops or replaces it meanwhile.
  const std::shared_ptr<tonvel_bridge::DecodedAudio> audio = signal_.rendered();
  if (!audio) return;
  load_audio(DecodedWaveAudio(*audio), signal_.title());
}

void WaveEditorModel::load_audio(const WaveEditorAudio& audio, const std::string& name) {
  // A negative frame count is taken as 0. A count over `kWaveEditorMaxFrames` is refused with a
  // message, and the audio already loaded stays as it was.
  const std::int64_t frames = std::max<std::int64_t>(audio.frames(), 0);
  if (frames > core::kWaveEditorMaxFrames) {
    set_message(std::string(core::wave_editor_text::kTooLong));
    return;
  }
  // The channel count is clamped into `[0, kWaveEditorMaxChannels]`: with a limit of N, only
  // channels 0 to N-1 are read and the rest are dropped.
  const auto channels = static_cast<std::size_t>(
      std::clamp<std::int64_t>(audio.channels(), 0, core::kWaveEditorMaxChannels));
  // Everything is built aside and taken only once complete: at the limit the
  // copy and its edited twin are about 1.4 GB, and running out of memory
  // must leave the editor (and the window's other work) as it was.
  core::WaveChannels source;
  core::WaveChannels processed;
  std::vector<core::WavePeaks> peaks;
  try {
    // The hook is told the bytes the source and processed copies will need, 2 × channels × frames
    // × sizeof(float). For example, 2 channels of 48,000 frames give 768,000 bytes. A `bad_alloc`
    // thrown from it takes the same path as a real one.
    if (allocation_hook_)
      allocation_hook_(2 * channels * static_cast<std::size_t>(frames) * sizeof(float));
    source.reserve(channels);
    for (std::size_t c = 0; c < channels; ++c) {
      std::vector<float> samples = audio.channel(static_cast<std::int64_t>(c));
      // Every channel holds exactly the frames the audio states.
      samples.resize(static_cast<std::size_t>(frames));
      source.push_back(std::move(samples));
    }
    // The edited twin starts as an exact copy, which matches the empty edit list set below.
    processed = source;
    peaks = peaks_of(processed);
  } catch (const std::bad_alloc&) {
    set_message(std::string(core::wave_editor_text::kOutOfMemory));
    return;
  }
  // Members are replaced only here, after every buffer was built.
  source_ = std::move(source);
  processed_ = std::move(processed);
  peaks_ = std::move(peaks);
  rate_ = audio.sample_rate();
  name_ = name;
  // Edits, like the selection cleared below, refer to frames of the previous audio, so they are
  // dropped with it.
  edits_.edits.clear();
  emit contentChanged();
  set_selection(std::nullopt);
  set_message(std::nullopt);
}

// The range an edit acts on, derived by `wave_edit_target` from the current selection and the
// processed length.
core::FrameRange WaveEditorModel::target() const { return core::wave_edit_target(selection_, frames()); }

void WaveEditorModel::add(const core::WaveEdit& edit) {
  // Works on a copy of the list, so `edits_` changes only if reapplying the whole list succeeds.
  core::WaveEditList next = edits_;
  next.edits.push_back(edit);
  apply_edits(std::move(next));
}

void WaveEditorModel::add_gain() {
  const core::FrameRange t = target();
  add(core::WaveEdit::gain(t.lower, t.upper, gain_db_));
}
void WaveEditorModel::add_fade_in() {
  const core::FrameRange t = target();
  add(core::WaveEdit::fade_in(t.lower, t.upper));
}
void WaveEditorModel::add_fade_out() {
  const core::FrameRange t = target();
  add(core::WaveEdit::fade_out(t.lower, t.upper));
}
void WaveEditorModel::add_reverse() {
  const core::FrameRange t = target();
  add(core::WaveEdit::reverse(t.lower, t.upper));
}
void WaveEditorModel::add_silence() {
  const core::FrameRange t = target();
  add(core::WaveEdit::silence(t.lower, t.upper));
}
// Normalize is given only its level and no frame range.
void WaveEditorModel::add_normalize() { add(core::WaveEdit::normalize(normalize_db_)); }

void WaveEditorModel::remove(std::size_t index) {
  // An index past the end is ignored.
  if (index >= edits_.edits.size()) return;
  core::WaveEditList next = edits_;
  next.edits.erase(next.edits.begin() + static_cast<std::ptrdiff_t>(index));
  apply_edits(std::move(next));
}

void WaveEditorModel::undo_last() {
  // Removes the newest edit through `remove`, so it rebuilds from the source like any removal.
  if (edits_.edits.empty()) return;
  remove(edits_.edits.size() - 1);
}

void WaveEditorModel::clear() {
  // An empty list needs no rebuild and no `contentChanged`.
  if (edits_.edits.empty()) return;
  apply_edits(core::WaveEditList{});
}

void WaveEditorModel::apply_edits(core::WaveEditList edits) {
  // The edited copy has the source's lengths, so applying into it reuses
  // its storage; only the peaks are new.
  try {
    // Rebuilds the processed copy from `source_` by applying the whole new list, not just its last
    // edit.
    edits.apply(source_, processed_);
    peaks_ = peaks_of(processed_);
  } catch (const std::bad_alloc&) {
    // The processed copy may be half written, so the previous list, still in `edits_`, is
    // reapplied to restore it. `peaks_` was never reassigned, because the throw came before that
    // assignment. `contentChanged` still goes out because the samples were rewritten.
    edits_.apply(source_, processed_);
    set_message(std::string(core::wave_editor_text::kOutOfMemory));
    emit contentChanged();
    return;
  }
  edits_ = std::move(edits);
  emit contentChanged();
}

void WaveEditorModel::set_gain_db(double db) {
  // This setter and the two below emit only on a real change; gain, normalize level and depth
  // share `levelsChanged`.
  if (db == gain_db_) return;
  gain_db_ = db;
  emit levelsChanged();
}

void WaveEditorModel::set_normalize_db(double db) {
  if (db == normalize_db_) return;
  normalize_db_ = db;
  emit levelsChanged();
}

void WaveEditorModel::set_export_bits(std::int64_t bits) {
  // Ignores the current depth and any depth not listed in `kWaveEditorDepths`. Depth 0 stands for
  // floating point, as `export_to` reads it.
  if (bits == export_bits_ || std::find(core::kWaveEditorDepths.begin(), core::kWaveEditorDepths.end(), bits) ==
                                  core::kWaveEditorDepths.end())
    return;
  export_bits_ = bits;
  emit levelsChanged();
}

void WaveEditorModel::set_selection(std::optional<core::FrameRange> selection) {
  if (selection == selection_) return;
  selection_ = selection;
  emit selectionChanged();
}

void WaveEditorModel::set_message(std::optional<std::string> text) {
  // `nullopt` clears the message; equal text emits nothing.
  if (text == message_) return;
  message_ = std::move(text);
  emit messageChanged();
}

void WaveEditorModel::set_viewport(const core::WaveViewport& view) {
  if (view == viewport_) return;
  viewport_ = view;
  emit viewportChanged();
}

void WaveEditorModel::export_to(const std::filesystem::path& path) {
  const std::string file_name = path.filename().string();
  // `wave_export_refused` judges the file name together with the depth. A refusal only sets a
  // message and writes no file.
  if (core::wave_export_refused(file_name, export_bits_)) {
    set_message(std::string(core::wave_editor_text::kFlacFloat));
    return;
  }
  // Empty audio gives an empty left span. A right channel is passed only when there are two or
  // more channels, and channels past the second are not written.
  const std::span<const float> left =
      processed_.empty() ? std::span<const float>() : std::span<const float>(processed_[0]);
  std::optional<std::span<const float>> right;
  if (processed_.size() > 1) right = std::span<const float>(processed_[1]);
  // Depth 0 means float: it is passed as 32 bits with the floating flag set, while 24 is passed as
  // 24 with the flag cleared.
  const bool floating = export_bits_ == 0;
  const auto report = tonvel_bridge::TonvelLab::write_audio(path.string(), left, right, rate_,
                                                            floating ? 32 : export_bits_, floating, true, true);
  // On failure the bridge error's description becomes the message; on success the message reports
  // the frames written and the clipped samples.
  if (!report) {
    set_message(report.error().description());
    return;
  }
  set_message(core::wave_export_message(file_name, report->frames, report->clipped_samples));
}

void WaveEditorModel::drag_changed(double start_x, double current_x) {
  // `drag_` maps the two pixel positions through the viewport to a frame range, or to none.
  set_selection(drag_.moved(start_x, current_x, viewport_, frames()));
}

void WaveEditorModel::drag_ended() { drag_.ended(); }

void WaveEditorModel::scroll(double dx, double dy, bool zoom_modifier, double x, double width) {
  // Works on a copy, so `set_viewport` can compare and emit only when scrolling or zooming
  // actually moved the view.
  core::WaveViewport view = viewport_;
  view.scroll(dx, dy, zoom_modifier, x, width, frames());
  set_viewport(view);
}

void WaveEditorModel::magnify(double magnification, double x, double width) {
  core::WaveViewport view = viewport_;
  view.magnify(magnification, x, width, frames());
  set_viewport(view);
}

void WaveEditorModel::fit_if_new_length(double width) {
  const std::int64_t n = frames();
  // Fits once per new length: `fitted_frames_` remembers the last length fitted, so repeated calls
  // for the same audio keep the user's zoom. Empty audio, and a width not above `kLeastWidth`, fit
  // nothing; the negated comparison also catches a NaN width.
  if (fitted_frames_ == n || n <= 0 || !(width > core::WaveViewport::kLeastWidth)) return;
  core::WaveViewport view = viewport_;
  view.fit(width, n);
  fitted_frames_ = n;
  set_viewport(view);
}

}  // namespace tonvel_ui::models
