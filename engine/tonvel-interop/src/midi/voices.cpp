#include "midi/voices.hpp"

#include <functional>
#include <queue>
#include <utility>

namespace tonvel_interop::midi {

std::vector<Group> group_notes(const std::vector<MidiNote>& notes) {
  std::vector<Group> groups;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    if (!groups.empty()) {
      const MidiNote& head = notes[groups.back().first];
      if (head.start == notes[i].start && head.duration == notes[i].duration &&
          head.velocity == notes[i].velocity) {
        ++groups.back().count;
        continue;
      }
    }
    groups.push_back(Group{i, 1});
  }
  return groups;
}

std::vector<std::vector<Group>> assign_voices(const std::vector<MidiNote>& notes,
                                              const std::vector<Group>& groups) {
  // Groups come in ascending start, so a voice that has ended by one
  // group's start stays free for every later group until it is given one.
  // Busy voices wait in order of their end; free ones in order of number.
  using Busy = std::pair<std::uint64_t, std::size_t>;  // (end tick, voice)
  std::priority_queue<Busy, std::vector<Busy>, std::greater<>> busy;
  std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> free;
  std::vector<std::vector<Group>> voices;
  for (const Group& g : groups) {
    const MidiNote& head = notes[g.first];
    while (!busy.empty() && busy.top().first <= head.start) {
      free.push(busy.top().second);
      busy.pop();
    }
    std::size_t voice = voices.size();
    if (!free.empty()) {
      voice = free.top();
      free.pop();
    } else {
      voices.emplace_back();
    }
    voices[voice].push_back(g);
    // Ticks of a read file stay far below 2^64, so the end cannot wrap.
    busy.emplace(head.start + head.duration, voice);
  }
  return voices;
}

}  // namespace tonvel_interop::midi
