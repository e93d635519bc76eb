/*
 * Turns MIDI note messages from a backend into auditioned notes on the window that owns the audio
 * engine. The backend's callbacks run on its own thread; they decode the words and queue the work
 * onto this object's thread. There, handle() pairs note-ons with note-offs by channel and key in
 * held_. Each held note keeps its track, its window and, once the asynchronous audition reports
 * it, its engine voice id. A note-off that comes before the id only marks the note, which is ended
 * when the id arrives. start and stop open and close the backend as the enabled flag and the audio
 * device allow.
 */
#include "tonvel_ui/models/midi_input.hpp"

#include <QMetaObject>

#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/engine_port.hpp"
#include "tonvel_ui/models/studio/studio_edits.hpp"

namespace tonvel_ui::models {
namespace {

// The velocity of a MIDI key as the engine takes it (127 → 1.0).
constexpr double kMaxVelocity = 127.0;

std::uint16_t held_key(const MidiVoiceEvent& e) {
  // Channel 2, key 60 gives 2 × 256 + 60 = 572; the channel has 4 bits and the key 7, so keys
  // never collide.
  return static_cast<std::uint16_t>(std::uint16_t{e.channel} * 256 + e.key);
}

std::uint32_t track_number(std::int64_t track) {
  // Clamps the track to 0..0xFFFFFFFF: -5 gives 0.
  return track < 0 ? 0u : track > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<std::uint32_t>(track);
}

}  // namespace

MidiInput::MidiInput(MidiBackend& backend, AudioPort& audio, bool enabled, std::function<void(bool)> store_enabled,
                     QObject* parent)
    : QObject(parent), backend_(backend), audio_(audio), enabled_(enabled), store_enabled_(std::move(store_enabled)) {}

MidiInput::~MidiInput() {
  // No callback of the backend may run once this object is gone.
  if (running_) backend_.close();
}

void MidiInput::set_enabled(bool on) {
  // store_enabled_ is called even when nothing changed, but enabledChanged only on a change; start
  // and stop each return early when already in that state.
  const bool changed = on != enabled_;
  enabled_ = on;
  if (store_enabled_) store_enabled_(on);
  if (changed) emit enabledChanged();
  if (on) {
    start();
  } else {
    stop();
  }
}

void MidiInput::start() {
  // Does nothing while disabled, already running, or with the audio device off.
  if (!enabled_ || running_ || !audio_.device_enabled()) return;
  MidiBackend::Callbacks callbacks;
  // Backend thread: decode, and post bursts that hold notes.
  callbacks.words = [this](std::vector<std::uint32_t> words) {
    std::vector<MidiVoiceEvent> events;
    for (std::uint32_t w : words) {
      if (auto e = MidiVoiceEvent::decode(w)) events.push_back(*e);
    }
    // Bursts without note events are dropped before crossing threads; events are copied into the
    // queued lambda.
    if (events.empty()) return;
    QMetaObject::invokeMethod(this, [this, events] { handle(events); }, Qt::QueuedConnection);
  };
  callbacks.setup_changed = [this] {
    QMetaObject::invokeMethod(
        this,
        [this] {
          // A setup change queued before stop() is ignored.
          if (running_) scan();
        },
        Qt::QueuedConnection);
  };
  auto opened = backend_.open(std::move(callbacks));
  if (!opened) {
    const MidiOpenError& e = opened.error();
    // The message depends on the stage that failed, with its status number inserted; running_
    // stays false.
    last_error_ = e.stage == MidiOpenError::Stage::Client
                      ? tr("MIDI is unavailable (error %1).").arg(e.status)
                      : tr("The MIDI input could not be opened (error %1).").arg(e.status);
    emit lastErrorChanged();
    return;
  }
  running_ = true;
  scan();
}

void MidiInput::stop() {
  if (!running_) return;
  // Every held note is released before the backend closes, so none keeps sounding.
  for (auto& [key, held] : held_) release(held);
  held_.clear();
  backend_.close();
  running_ = false;
  set_source_names({});
}

void MidiInput::scan() { set_source_names(backend_.connect_sources()); }

void MidiInput::set_source_names(std::vector<std::string> names) {
  if (names == source_names_) return;
  source_names_ = std::move(names);
  emit sourceNamesChanged();
}

void MidiInput::release(const std::shared_ptr<Held>& held) {
  // No voice id yet: the note is only marked, and the audition callback ends it.
  if (!held->id) {
    held->released = true;
    return;
  }
  // note_off is sent only while the window the note went to still owns the engine.
  if (held->model && audio_.lender().window() == held->model) {
    audio_.engine().note_off(track_number(held->track), *held->id);
  }
}

void MidiInput::handle(const std::vector<MidiVoiceEvent>& events) {
  for (const MidiVoiceEvent& e : events) {
    if (e.kind == MidiVoiceEvent::Kind::NoteOff) {
      auto it = held_.find(held_key(e));
      // A note-off for a key that is not held is ignored.
      if (it == held_.end()) continue;
      const std::shared_ptr<Held> held = it->second;
      held_.erase(it);
      release(held);
      continue;
    }
    note_on(e);
  }
}

void MidiInput::note_on(const MidiVoiceEvent& e) {
  // The notes go to the window whose program is in the engine.
  DocumentModel* owner = audio_.lender().window();
  // Notes are dropped while no window owns the engine or the owner has no timeline.
  if (!owner) return;
  const auto& timeline = owner->compile_cycle().timeline();
  if (!timeline) return;
  std::int64_t track = 0;
  // The note goes to the selected track, else to the timeline's first track, else nowhere.
  if (const auto& selected = owner->studio_edits().selected_track()) {
    track = *selected;
  } else if (!timeline->tracks.empty()) {
    track = timeline->tracks.front().id;
  } else {
    return;
  }
  const std::uint16_t key = held_key(e);
  // A repeated note-on on the same key ends the earlier note first.
  if (auto it = held_.find(key); it != held_.end()) {
    const std::shared_ptr<Held> earlier = it->second;
    held_.erase(it);
    release(earlier);
  }
  auto held = std::make_shared<Held>();
  held->track = track;
  held->model = owner;
  // The note is registered before auditioning, so a quick note-off can find it.
  held_[key] = held;
  QPointer<MidiInput> self(this);
  // Velocity is scaled to 0..1: 64 / 127 ≈ 0.504.
  owner->studio_edits().audition(track, static_cast<double>(e.key), e.velocity / kMaxVelocity,
                  [self, key, held](std::optional<std::uint64_t> id) {
                    // The callback may come after this object is gone; the QPointer catches that.
                    if (!self) return;
                    auto it = self->held_.find(key);
                    const bool current = it != self->held_.end() && it->second == held;
                    if (!id) {
                      // Audition failed: the entry is erased only if it is still this note and not
                      // a later one on the same key.
                      if (current) self->held_.erase(it);
                      return;
                    }
                    held->id = id;
                    // Released while the audition was pending: end it now.
                    if (held->released) self->release(held);
                  });
}

}  // namespace tonvel_ui::models
