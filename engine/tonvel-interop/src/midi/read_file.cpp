#include "midi/read_file.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "midi/read_track.hpp"
#include "midi/reader.hpp"

namespace tonvel_interop::midi {
namespace {

// Format, track count and division: the part of the header that is read.
constexpr std::uint32_t kHeaderFields = 6;

bool is_id(std::span<const std::uint8_t> id, const char (&expected)[5]) {
  return id.size() == 4 && std::memcmp(id.data(), expected, 4) == 0;
}

// Sorts by tick, keeping the first event of every tick (the first track,
// then the first event, since the sort is stable).
template <typename Event>
void keep_first_per_tick(std::vector<Event>& events) {
  std::stable_sort(events.begin(), events.end(),
                   [](const Event& a, const Event& b) { return a.tick < b.tick; });
  events.erase(std::unique(events.begin(), events.end(),
                           [](const Event& a, const Event& b) { return a.tick == b.tick; }),
               events.end());
}

}  // namespace

std::optional<std::string> read_midi(std::span<const std::uint8_t> bytes, MidiFile& out) {
  if (bytes.size() > kMaxFileBytes) {
    return fmt::format("file is larger than {} MiB", kMaxFileBytes / (1024 * 1024));
  }
  Reader r(bytes);
  const std::span<const std::uint8_t> magic = r.take(4);
  if (r.failed()) return std::string(r.error);
  if (!is_id(magic, "MThd")) return std::string("not a Standard MIDI File (missing MThd)");
  const std::uint32_t header_length = r.u32();
  if (r.failed()) return std::string(r.error);
  if (header_length < kHeaderFields) return std::string("header chunk is too short");
  const std::uint16_t format = r.u16();
  const std::uint16_t announced = r.u16();
  const std::uint16_t division = r.u16();
  r.take(header_length - kHeaderFields);
  if (r.failed()) return std::string(r.error);
  // The values are judged only once the whole header has been read.
  if (format > 1) return fmt::format("SMF format {} is not supported (only 0 and 1)", format);
  if (division & 0x8000) return std::string("SMPTE time division is not supported");
  if (division == 0) return std::string("time division is zero");

  out.format = format;
  out.division = division;
  FileState state(out);
  std::size_t tracks_read = 0;
  while (tracks_read < announced && !r.at_end()) {
    const std::span<const std::uint8_t> id = r.take(4);
    const std::span<const std::uint8_t> body = r.take(r.u32());
    if (r.failed()) return std::string(r.error);
    if (!is_id(id, "MTrk")) continue;
    if (std::optional<std::string> failure = read_track(body, state)) return failure;
    ++tracks_read;
  }
  keep_first_per_tick(out.tempos);
  keep_first_per_tick(out.signatures);
  return std::nullopt;
}

}  // namespace tonvel_interop::midi
