/*
 * ALSA sequencer MIDI input. open makes a client with one writable port, subscribes it to the
 * system's announcements, and starts a reader thread that waits on the sequencer's descriptors and
 * a wake pipe. The reader turns note-on and note-off events into UMP words, hands them in batches
 * to the words callback, and calls setup_changed when clients or ports come, go or change; both
 * callbacks run on the reader thread. connect_sources subscribes the port to the readable ports of
 * other clients, and close stops the reader before releasing the pipe, port and client.
 */
#include "tonvel_ui/models/alsa_midi_backend.hpp"

#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "tonvel_ui/models/midi_voice_event.hpp"

namespace tonvel_ui::models {
namespace {

constexpr const char* kClientName = "ZUPH Tonvel";
constexpr const char* kPortName = "Input";
constexpr std::uint8_t kStatusNoteOff = 8;
constexpr std::uint8_t kStatusNoteOn = 9;

// These arrive through the system announce port that open subscribes to.
bool is_setup_event(int type) {
  switch (type) {
    case SND_SEQ_EVENT_CLIENT_START:
    case SND_SEQ_EVENT_CLIENT_EXIT:
    case SND_SEQ_EVENT_CLIENT_CHANGE:
    case SND_SEQ_EVENT_PORT_START:
    case SND_SEQ_EVENT_PORT_EXIT:
    case SND_SEQ_EVENT_PORT_CHANGE:
      return true;
    default:
      return false;
  }
}

}  // namespace

struct AlsaMidiBackend::State {
  snd_seq_t* seq = nullptr;
  int port = -1;
  int wake[2] = {-1, -1};
  Callbacks callbacks;
  std::thread reader;

  void read_loop();
};

// The sequencer's descriptors come first; the wake pipe's read end is the last entry, so
// fds.back() is the stop signal.
void AlsaMidiBackend::State::read_loop() {
  const int count = snd_seq_poll_descriptors_count(seq, POLLIN);
  std::vector<pollfd> fds(static_cast<std::size_t>(count) + 1);
  snd_seq_poll_descriptors(seq, fds.data(), static_cast<unsigned>(count), POLLIN);
  fds.back() = pollfd{wake[0], POLLIN, 0};
  for (;;) {
    // A timeout of -1 waits indefinitely. A signal interrupt retries, and any other poll failure
    // ends the reader.
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Any activity on the wake pipe (close writes a byte) ends the loop before more events are
    // read.
    if (fds.back().revents != 0) return;
    std::vector<std::uint32_t> words;
    bool setup_changed = false;
    snd_seq_event_t* ev = nullptr;
    while (snd_seq_event_input(seq, &ev) >= 0 && ev != nullptr) {
      if (ev->type == SND_SEQ_EVENT_NOTEON || ev->type == SND_SEQ_EVENT_NOTEOFF) {
        const std::uint8_t status = ev->type == SND_SEQ_EVENT_NOTEON ? kStatusNoteOn : kStatusNoteOff;
        // A note-off is encoded with velocity 0.
        words.push_back(MidiVoiceEvent::ump_word(status, ev->data.note.channel, ev->data.note.note,
                                                 ev->type == SND_SEQ_EVENT_NOTEON ? ev->data.note.velocity : 0));
      } else if (is_setup_event(ev->type)) {
        setup_changed = true;
      }
      // The batch ends once the input buffer is empty, so the callbacks fire once per wake-up.
      if (snd_seq_event_input_pending(seq, 0) <= 0) break;
    }
    // All notes from one wake-up go out together; several announcements still make one
    // setup_changed call.
    if (!words.empty() && callbacks.words) callbacks.words(std::move(words));
    if (setup_changed && callbacks.setup_changed) callbacks.setup_changed();
  }
}

AlsaMidiBackend::AlsaMidiBackend() = default;
AlsaMidiBackend::~AlsaMidiBackend() { close(); }

std::expected<void, MidiOpenError> AlsaMidiBackend::open(Callbacks callbacks) {
  close();
  auto s = std::make_unique<State>();
  // Nonblocking, so snd_seq_event_input returns instead of waiting once the buffer is empty.
  int status = snd_seq_open(&s->seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
  if (status < 0) return std::unexpected(MidiOpenError{MidiOpenError::Stage::Client, status});
  snd_seq_set_client_name(s->seq, kClientName);
  status = snd_seq_create_simple_port(s->seq, kPortName, SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                      SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
  if (status < 0 || ::pipe2(s->wake, O_CLOEXEC) != 0) {
    // The client goes with its port, so the next attempt starts afresh.
    snd_seq_close(s->seq);
    // A negative status is the port error; otherwise pipe2 failed, and errno is reported negated.
    return std::unexpected(MidiOpenError{MidiOpenError::Stage::Port, status < 0 ? status : -errno});
  }
  s->port = status;
  // Announcements of clients and ports coming and going.
  (void)snd_seq_connect_from(s->seq, s->port, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);
  s->callbacks = std::move(callbacks);
  // The thread keeps a raw pointer to State. Moving the unique_ptr into state_ leaves State at the
  // same address, and close joins the thread before resetting it.
  State* raw = s.get();
  s->reader = std::thread([raw] { raw->read_loop(); });
  state_ = std::move(s);
  return {};
}

std::vector<std::string> AlsaMidiBackend::connect_sources() {
  std::vector<std::string> names;
  if (!state_) return names;
  snd_seq_t* seq = state_->seq;
  const int self = snd_seq_client_id(seq);
  snd_seq_client_info_t* client = nullptr;
  snd_seq_port_info_t* port = nullptr;
  snd_seq_client_info_alloca(&client);
  snd_seq_port_info_alloca(&port);
  snd_seq_client_info_set_client(client, -1);
  while (snd_seq_query_next_client(seq, client) >= 0) {
    const int id = snd_seq_client_info_get_client(client);
    // The client's own port and the system client are skipped.
    if (id == self || id == SND_SEQ_CLIENT_SYSTEM) continue;
    snd_seq_port_info_set_client(port, id);
    snd_seq_port_info_set_port(port, -1);
    while (snd_seq_query_next_port(seq, port) >= 0) {
      const unsigned caps = snd_seq_port_info_get_capability(port);
      const unsigned wanted = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
      // Only ports that can be read and subscribed to are taken.
      if ((caps & wanted) != wanted) continue;
      // An existing subscription answers -EBUSY; the source is connected.
      // A source that refused the subscription is not listed as connected.
      const int connected = snd_seq_connect_from(seq, state_->port, id, snd_seq_port_info_get_port(port));
      if (connected < 0 && connected != -EBUSY) continue;
      if (const char* name = snd_seq_port_info_get_name(port); name != nullptr && *name != '\0') names.emplace_back(name);
    }
  }
  return names;
}

void AlsaMidiBackend::close() {
  if (!state_) return;
  // One byte on the pipe is enough to wake the reader.
  const char stop = 1;
  (void)!::write(state_->wake[1], &stop, 1);
  if (state_->reader.joinable()) state_->reader.join();
  ::close(state_->wake[0]);
  ::close(state_->wake[1]);
  // The port and client are released only after the join, because the reader uses seq until it
  // returns.
  snd_seq_delete_simple_port(state_->seq, state_->port);
  snd_seq_close(state_->seq);
  state_.reset();
}

}  // namespace tonvel_ui::models
