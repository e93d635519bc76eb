#pragma once
// A MIDI keyboard playing the selected track of the document whose program
// is in the shared engine. Note messages are decoded on the backend's
// thread; each burst is handled on the main thread, where note-ons become
// auditions of the engine's owner and note-offs end them.
//
// A note-on's audition answers later (it may have to load the program
// first). Its entry is held at once, so that a note-off arriving before the
// note's id releases the entry, and the note is ended the moment its id
// comes back instead of sounding on.

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tonvel_ui/models/midi_backend.hpp"
#include "tonvel_ui/models/midi_voice_event.hpp"

namespace tonvel_ui::models {

class AudioPort;
class DocumentModel;

class MidiInput final : public QObject {
  Q_OBJECT

 public:
  // `enabled` is the stored switch; `store_enabled` persists every
  // assignment of it.
  MidiInput(MidiBackend& backend, AudioPort& audio, bool enabled, std::function<void(bool)> store_enabled,
            QObject* parent = nullptr);
  ~MidiInput() override;

  void start();
  void stop();
  bool enabled() const { return enabled_; }
  // Stores the value on every assignment, then starts or stops.
  void set_enabled(bool on);
  bool running() const { return running_; }
  const std::vector<std::string>& source_names() const { return source_names_; }
  const std::optional<QString>& last_error() const { return last_error_; }

  // The main-thread half of one burst of events.
  void handle(const std::vector<MidiVoiceEvent>& events);

 signals:
  void sourceNamesChanged();
  void lastErrorChanged();
  void enabledChanged();

 private:
  struct Held {
    std::optional<std::uint64_t> id;  // none while the audition is pending
    std::int64_t track = 0;
    QPointer<DocumentModel> model;
    bool released = false;
  };

  void scan();
  void set_source_names(std::vector<std::string> names);
  // Ends a held note, or releases its pending entry.
  void release(const std::shared_ptr<Held>& held);
  void note_on(const MidiVoiceEvent& event);

  MidiBackend& backend_;
  AudioPort& audio_;
  bool enabled_;
  std::function<void(bool)> store_enabled_;
  bool running_ = false;
  std::vector<std::string> source_names_;
  std::optional<QString> last_error_;
  // By channel × 256 + key.
  std::map<std::uint16_t, std::shared_ptr<Held>> held_;
};

}  // namespace tonvel_ui::models
