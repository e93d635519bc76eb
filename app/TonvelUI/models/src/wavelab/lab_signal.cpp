/*
 * Supplies the signal windows the lab tools analyse, taken either from the live engine tap or from
 * a rendered or imported audio buffer. The source picks the path: engine sources copy the newest
 * frames out of the tap, while stems, the preview and an imported file are cut at the transport
 * position or the file cursor. Hold freezes windows per requested size until it is released. A tap
 * key records the engine, holder, revision and source the tap was last set for, so live_window
 * sends the tap strip again whenever any of them changed.
 */
#include "tonvel_ui/models/wavelab/lab_signal.hpp"

#include <vector>

#include "assign.hpp"
#include "tonvel_bridge/engine_handle.hpp"
#include "tonvel_ui/core/wavelab/lab_empty.hpp"
#include "tonvel_ui/core/wavelab/lab_windows.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/engine_port.hpp"
#include "tonvel_ui/models/executor.hpp"
#include "tonvel_ui/models/preview_export.hpp"
#include "tonvel_ui/models/transport.hpp"

namespace tonvel_ui::models {

namespace {

const tonvel_bridge::Timeline* timeline_of(const DocumentModel& model) {
  const auto& timeline = model.compile_cycle().timeline();
  return timeline ? &*timeline : nullptr;
}

}  // namespace

LabSignal::LabSignal(DocumentModel& model, QObject* parent) : QObject(parent), model_(model) {
  // A program loaded anew (another revision, or this window's program back
  // after another window or the instrument lab held the engine) records
  // whatever strip the engine was last told: the next window tells it again.
  connect(&model_.transport(), &Transport::loadedRevisionChanged, this, [this] { applied_.reset(); });
}

LabSignal::~LabSignal() = default;

// Live windows are read only while this window's transport holds the engine.
bool LabSignal::in_engine() const { return model_.transport().owns_engine(); }

void LabSignal::set_source(core::LabSource source) {
  // Whether the source changed is judged before the move, yet the tap is applied even when it did
  // not change.
  const bool changed = !(source == source_);
  source_ = std::move(source);
  apply_tap();
  if (changed) emit sourceChanged();
}

void LabSignal::set_file_cursor(double seconds) {
  detail::assign(this, file_cursor_, seconds, &LabSignal::fileCursorChanged);
}

void LabSignal::set_hold(bool on) {
  // Releasing hold drops every frozen window, so the next reads are fresh.
  if (!on) held_.clear();
  detail::assign(this, hold_, on, &LabSignal::holdChanged);
}

std::shared_ptr<tonvel_bridge::DecodedAudio> LabSignal::rendered() const {
  const PreviewExport& preview = model_.preview_export();
  switch (source_.kind) {
    case core::LabSourceKind::stem: {
      const auto it = preview.stems().find(source_.stem_name);
      return it == preview.stems().end() ? nullptr : it->second;
    }
    case core::LabSourceKind::preview:
      return preview.preview();
    case core::LabSourceKind::file:
      return file_;
    case core::LabSourceKind::master:
    case core::LabSourceKind::track:
    case core::LabSourceKind::bus:
      // Engine sources have no rendered buffer; their frames come from the tap.
      break;
  }
  return nullptr;
}

double LabSignal::sample_rate() const {
  if (source_.is_engine()) return model_.audio().engine().sample_rate();
  const auto audio = rendered();
  // With no buffer the rate is the fallback, so callers still get a number to work with.
  return audio ? audio->sample_rate() : kFallbackRate;
}

double LabSignal::cursor() const {
  // Rendered sources other than a file follow the transport position.
  return source_.kind == core::LabSourceKind::file ? file_cursor_ : model_.transport().position();
}

std::string LabSignal::title() const {
  return core::source_title(source_, timeline_of(model_), file_ ? std::optional<std::string>(file_->path()) : std::nullopt);
}

std::optional<std::string> LabSignal::empty_reason() const {
  core::EmptyReasonFacts facts;
  facts.source = source_;
  if (source_.is_engine()) {
    facts.in_engine = in_engine();
    // The tap is read only while it records this window's program.
    if (facts.in_engine) facts.tap_frames = model_.audio().engine().tap_frames();
  } else {
    facts.rendered = rendered() != nullptr;
    facts.file_error = file_error_;
    facts.has_timeline = timeline_of(model_) != nullptr;
  }
  return core::empty_reason(facts);
}

std::optional<core::LabWindow> LabSignal::window(std::int64_t frames) {
  // Larger requests than any tool makes get none: a stored setting no
  // control offers must not make a window allocate without bound.
  if (!core::window_frames_allowed(frames)) return std::nullopt;
  // Any reason the source is empty gives no window, before held or live frames are looked at.
  if (empty_reason()) return std::nullopt;
  if (hold_) {
    // Held windows are keyed by size, so tools asking for different sizes each keep their own
    // frozen frames.
    if (const auto it = held_.find(frames); it != held_.end()) return it->second;
  }
  std::optional<core::LabWindow> made;
  if (source_.is_engine()) {
    made = live_window(frames);
  } else if (const auto audio = rendered()) {
    made = core::offline_window(core::DecodedSampledAudio(audio), cursor(), frames);
  }
  if (hold_ && made) held_.emplace(frames, *made);
  return made;
}

std::optional<core::LabWindow> LabSignal::live_window(std::int64_t frames) {
  const TapKey key = current_tap_key();
  // The strip is sent again only when the source, engine handle, engine, holder or loaded revision
  // differ from the last send, not on every read.
  if (!applied_ || !tap_key_current(*applied_)) {
    applied_ = key;
    apply_tap();
  }
  EngineHandle& engine = model_.audio().engine();
  core::LabWindow w;
  w.left.assign(static_cast<std::size_t>(frames), 0.0f);
  w.right.assign(static_cast<std::size_t>(frames), 0.0f);
  // Fewer frames than asked, e.g. 300 of 1024, leave zeros behind them; the alignment below puts
  // those 300 at the end.
  const std::int64_t copied = engine.read_tap(w.left, w.right, frames);
  if (copied < 1) return std::nullopt;
  // The tap copies into the start; every live window ends at the newest
  // frame, whatever its size.
  core::right_align_tap_read(w.left, copied);
  core::right_align_tap_read(w.right, copied);
  w.sample_rate = engine.sample_rate();
  w.is_live = true;
  // The stamp is the tap's total frame count at the time of the read.
  w.stamp = engine.tap_frames();
  return w;
}

LabSignal::TapKey LabSignal::current_tap_key() {
  AudioPort& audio = model_.audio();
  return TapKey{source_, audio.engine_handle(), &audio.engine(), audio.lender().holder(),
                model_.transport().loaded_revision()};
}

bool LabSignal::tap_key_current(const TapKey& key) const {
  AudioPort& audio = model_.audio();
  const std::shared_ptr<tonvel_bridge::TonvelEngineHandle> handle = audio.engine_handle();
  // The same engine object: the weak reference keeps its record alive, so a
  // new engine can never pass for the old one.
  const bool same_handle = !key.handle.owner_before(handle) && !handle.owner_before(key.handle);
  return key.source == source_ && same_handle && key.engine == &audio.engine() && key.holder == audio.lender().holder() &&
         key.loaded_revision == model_.transport().loaded_revision();
}

void LabSignal::import_file(const std::filesystem::path& path) {
  // Each import takes a new generation, so only the latest of several overlapping decodes is kept.
  const std::uint64_t generation = ++imports_;
  detail::assign(this, importing_, std::optional<std::filesystem::path>(path), &LabSignal::importingChanged);
  auto deliver = inbox_.reply<DecodeAnswer>(
      [this, generation](DecodeAnswer answer) { finish_import(generation, std::move(answer)); });
  // A long file takes a second or more to decode.
  model_.executor().post([path = path.string(), deliver = std::move(deliver)] {
    deliver(tonvel_bridge::DecodedAudio::open(path));
  });
}

void LabSignal::finish_import(std::uint64_t generation, DecodeAnswer answer) {
  // An earlier import finishing late changes nothing, not even the importing state of the newer
  // one.
  if (generation != imports_) return;
  detail::assign(this, importing_, std::optional<std::filesystem::path>(), &LabSignal::importingChanged);
  // A failed decode keeps the previous file and source; only the error shows.
  if (!answer) {
    const std::optional<std::string> message = answer.error().description();
    detail::assign(this, file_error_, message, &LabSignal::fileErrorChanged);
    return;
  }
  file_ = std::move(*answer);
  emit fileChanged();
  detail::assign(this, file_error_, std::optional<std::string>(), &LabSignal::fileErrorChanged);
  // A new file starts at its beginning and becomes the source at once.
  set_file_cursor(0);
  set_source(core::LabSource::file());
}

void LabSignal::apply_tap() {
  if (!in_engine()) return;
  // A source for which tap_strip gives nothing leaves the engine's tap as it was.
  if (const auto strip = core::tap_strip(source_)) model_.audio().engine().set_tap(*strip);
}

}  // namespace tonvel_ui::models

#include "tonvel_ui/models/wavelab/moc_lab_signal.cpp"
