#include "timeline/bars.hpp"

#include <algorithm>
#include <optional>

#include "tonvel_driver/timeline/timeline_json.hpp"

namespace tonvel_driver::timeline {

using tonvel_ir::time::Rational;

void write_exact(tonvel_base::JsonWriter& w, Rational r) {
  w.begin_object();
  w.key("den");
  w.integer(r.den);
  w.key("num");
  w.integer(r.num);
  w.end_object();
}

namespace {

// Beats per bar and the beat's note value of the metre governing a bar;
// a stored 0 counts as 1, and a program without metre changes is in 4/4.
struct Metre {
  std::uint32_t beats = 4;
  std::uint32_t unit = 4;
};

Metre metre_of(const tonvel_ir::music::Program& program, std::size_t governing) {
  if (program.signatures.empty()) return {};
  const tonvel_ir::time::SignaturePoint& s = program.signatures[governing];
  return {std::max<std::uint32_t>(s.numerator, 1), std::max<std::uint32_t>(s.denominator, 1)};
}

}  // namespace

void write_bars(tonvel_base::JsonWriter& w, const tonvel_ir::music::Program& program) {
  const tonvel_ir::time::TempoMap& tempo = program.tempo_map;
  const std::vector<tonvel_ir::time::SignaturePoint>& signatures = program.signatures;
  Rational p = Rational::integer(0);
  std::uint32_t count = 0;
  std::size_t governing = 0;
  w.begin_array();
  for (;;) {
    // A metre change takes effect at the first bar that starts at or after it.
    while (governing + 1 < signatures.size() && signatures[governing + 1].at <= p) ++governing;
    const Metre metre = metre_of(program, governing);
    const Rational beat{1, metre.unit};

    w.begin_object();
    w.key("at_sec");
    w.number(tempo.seconds_at(p));
    w.key("beat");
    write_exact(w, beat);
    w.key("beat_sec");
    w.begin_array();
    Rational q = p;
    bool overflowed = false;
    const std::uint32_t times = std::min(metre.beats, kMaxBeatTimes);
    double seconds = tempo.seconds_at(q);
    for (std::uint32_t i = 0; i < times; ++i) {
      if (i > 0 && !overflowed) {
        // Past an overflow the last representable beat's time repeats.
        if (std::optional<Rational> next = tonvel_ir::time::checked_add(q, beat)) {
          q = *next;
          seconds = tempo.seconds_at(q);
        } else {
          overflowed = true;
        }
      }
      w.number(seconds);
    }
    w.end_array();
    w.key("beats");
    w.unsigned_integer(metre.beats);
    w.key("number");
    w.unsigned_integer(count + 1);
    w.key("position");
    write_exact(w, p);
    w.end_object();
    ++count;

    std::optional<Rational> length = Rational::make(metre.beats, metre.unit);
    std::optional<Rational> next = length ? tonvel_ir::time::checked_add(p, *length) : std::nullopt;
    if (!next || p > program.end || count >= kMaxBars) break;
    p = *next;
  }
  w.end_array();
}

}  // namespace tonvel_driver::timeline
