#include "midi/read_track.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>

#include "midi/meta_type.hpp"
#include "midi/read_file.hpp"
#include "midi/reader.hpp"
#include "tonvel_base/utf8.hpp"

namespace tonvel_interop::midi {
namespace {

// 2^6: the largest metre denominator a signature event may carry here.
constexpr std::uint8_t kMaxDenominatorPower = 6;

// The bytes as UTF-8 with every invalid byte replaced by U+FFFD, trimmed of
// Unicode white space at both ends.
std::string name_text(std::span<const std::uint8_t> data) {
  const std::string_view raw(reinterpret_cast<const char*>(data.data()), data.size());
  std::string text;
  std::size_t kept_end = 0;  // end of the text up to its last non-space
  for (std::size_t i = 0; i < raw.size();) {
    const tonvel_base::Decoded d = tonvel_base::decode_utf8(raw, i);
    const bool space = d.valid && tonvel_base::is_unicode_white_space(d.cp);
    if (!(space && text.empty())) {
      if (d.valid) {
        text.append(raw.substr(i, d.length));
      } else {
        tonvel_base::append_utf8(text, tonvel_base::kReplacementChar);
      }
      if (!space) kept_end = text.size();
    }
    i += d.length;
  }
  text.resize(kept_end);
  return text;
}

struct TrackReader {
  TrackReader(FileState& s, std::span<const std::uint8_t> body) : state(s), r(body) {}

  FileState& state;
  Reader r;
  std::uint64_t tick = 0;
  MidiTrack track;

  void meta(std::uint8_t type, std::span<const std::uint8_t> data) {
    MidiFile& file = state.file;
    if (type == meta_type::kTempo && data.size() == 3) {
      const std::uint32_t value = (std::uint32_t{data[0]} << 16) | (std::uint32_t{data[1]} << 8) |
                                  std::uint32_t{data[2]};
      if (value != 0) file.tempos.push_back(MidiTempo{tick, value});
    } else if (type == meta_type::kTimeSignature && data.size() >= 2) {
      if (data[0] != 0 && data[1] <= kMaxDenominatorPower) {
        file.signatures.push_back(MidiSignature{tick, data[0], 1u << data[1]});
      }
    } else if (type == meta_type::kTrackName) {
      track.name = name_text(data);
      if (file.format == 1 && file.tracks.empty() && !file.title) file.title = track.name;
    }
  }

  // A finished note of at least one tick; a note that ends where it starts
  // is dropped.
  void finish(const OpenNote& n) {
    if (n.tick >= tick) return;
    track.notes.push_back(MidiNote{n.tick, tick - n.tick, n.key, n.velocity, n.channel});
  }

  std::optional<std::string> note_off(std::uint8_t channel, std::uint8_t key) {
    const std::optional<OpenNote> n = state.open.close(channel, key);
    if (!n || n->tick >= tick) return std::nullopt;
    finish(*n);
    if (++state.counted_notes > kMaxNotes) return fmt::format("more than {} notes", kMaxNotes);
    return std::nullopt;
  }

  std::optional<std::string> channel_message(std::uint8_t status) {
    const std::uint8_t kind = status & 0xF0;
    const std::uint8_t channel = status & 0x0F;
    // Data bytes count modulo 128: a stray high bit is ignored.
    const auto key = static_cast<std::uint8_t>(r.u8() & 0x7F);
    const bool one_byte = kind == 0xC0 || kind == 0xD0;
    const auto value = static_cast<std::uint8_t>(one_byte ? 0 : r.u8() & 0x7F);
    if (r.failed()) return std::string(r.error);
    if (kind == 0x90 && value > 0) {
      state.open.open(tick, channel, key, value);
      return std::nullopt;
    }
    if (kind == 0x80 || kind == 0x90) return note_off(channel, key);
    return std::nullopt;
  }

  // Reads events until the end-of-track event or the end of the body.
  std::optional<std::string> events() {
    int running = -1;  // no running status yet
    while (!r.at_end()) {
      const std::uint32_t delta = r.vlq();
      std::uint8_t status = r.u8();
      if (r.failed()) return std::string(r.error);
      if (status & 0x80) {
        // System-exclusive and meta events neither set nor cancel it.
        if (status < 0xF0) running = status;
      } else {
        if (running < 0) return std::string("running status without a previous status byte");
        status = static_cast<std::uint8_t>(running);
        r.give_back();
      }
      tick += delta;
      if (status == 0xF0 || status == 0xF7) {
        r.take(r.vlq());
        if (r.failed()) return std::string(r.error);
      } else if (status == 0xFF) {
        const std::uint8_t type = r.u8();
        const std::span<const std::uint8_t> data = r.take(r.vlq());
        if (r.failed()) return std::string(r.error);
        if (type == meta_type::kEndOfTrack) return std::nullopt;
        meta(type, data);
      } else if (status >= 0xF0) {
        return std::string("unexpected system message inside a track");
      } else if (std::optional<std::string> failure = channel_message(status)) {
        return failure;
      }
    }
    return std::nullopt;
  }
};

}  // namespace

std::optional<std::string> read_track(std::span<const std::uint8_t> body, FileState& state) {
  TrackReader t(state, body);
  if (std::optional<std::string> failure = t.events()) return failure;
  // Notes never switched off last until the track's last event; they do
  // not count against the note limit.
  state.open.drain(state.left_open);
  for (const OpenNote& n : state.left_open) t.finish(n);
  std::stable_sort(t.track.notes.begin(), t.track.notes.end(),
                   [](const MidiNote& a, const MidiNote& b) {
                     return a.start != b.start ? a.start < b.start : a.key < b.key;
                   });
  state.file.tracks.push_back(std::move(t.track));
  return std::nullopt;
}

}  // namespace tonvel_interop::midi
