/*
 * Converts between Instant and text of the form YYYY-MM-DDTHH:MM:SSZ at whole-second precision,
 * and turns floating seconds since 1970 into an Instant. Formatting always writes UTC with a Z.
 * Parsing also accepts a lowercase t or z and a ±HH:MM offset, which it subtracts to get UTC. The
 * digits helper reads the fixed-width numeric fields for the parser.
 */
#include "tonvel_project/instant.hpp"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

namespace tonvel_project {
namespace {

using std::chrono::days;
using std::chrono::floor;
using std::chrono::seconds;

// Reads exactly `width` decimal digits at `pos`.
std::optional<int> digits(std::string_view text, std::size_t pos, std::size_t width) {
  // The bounds check comes before any read. Leading zeros are accepted, so "0930" gives 930, while
  // a sign or a space fails.
  if (pos + width > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = pos; i < pos + width; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

std::string internet_date_time(Instant instant) {
  // Flooring rounds toward the past, so half a second before 1970 formats as 23:59:59 of the
  // previous day rather than midnight, and fractions are dropped.
  const auto secs = floor<seconds>(instant);
  const auto day = floor<days>(secs);
  const std::chrono::year_month_day ymd{day};
  const std::chrono::hh_mm_ss<seconds> time{secs - day};
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", static_cast<int>(ymd.year()),
                     static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                     time.hours().count(), time.minutes().count(), time.seconds().count());
}

std::optional<Instant> parse_internet_date_time(std::string_view text) {
  // YYYY-MM-DDTHH:MM:SS is 19 characters; then Z (1) or an offset (6).
  if (text.size() != 20 && text.size() != 25) return std::nullopt;
  const auto year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
  const auto hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  if (text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != 't') || text[13] != ':' ||
      text[16] != ':') {
    return std::nullopt;
  }
  const std::chrono::year_month_day ymd{std::chrono::year{*year},
                                        std::chrono::month{static_cast<unsigned>(*month)},
                                        std::chrono::day{static_cast<unsigned>(*day)}};
  // ok() rejects a month of 13 or a day 31 in a 30-day month. A second of 60 is also refused.
  if (!ymd.ok() || *hour > 23 || *minute > 59 || *second > 59) return std::nullopt;

  int offset_minutes = 0;
  if (text.size() == 20) {
    if (text[19] != 'Z' && text[19] != 'z') return std::nullopt;
  } else {
    const char sign = text[19];
    const auto oh = digits(text, 20, 2), om = digits(text, 23, 2);
    if ((sign != '+' && sign != '-') || text[22] != ':' || !oh || !om || *oh > 23 || *om > 59) {
      return std::nullopt;
    }
    // For example, "+05:30" gives 330, and subtracting 330 minutes from the local time gives UTC;
    // "-05:30" adds them back.
    offset_minutes = (sign == '+' ? 1 : -1) * (*oh * 60 + *om);
  }
  const auto local = std::chrono::sys_days{ymd} + std::chrono::hours{*hour} +
                     std::chrono::minutes{*minute} + seconds{*second};
  return Instant{local - std::chrono::minutes{offset_minutes}};
}

Instant instant_from_seconds(double seconds_since_1970) {
  // The nanosecond clock spans about ±292 years around 1970.
  constexpr double kLimit = 9.2e9;
  // NaN becomes 0. The clamp keeps the seconds, once scaled to 64-bit nanoseconds, inside the
  // clock's range.
  const double clamped = std::isnan(seconds_since_1970) ? 0.0
                                                         : std::fmin(std::fmax(seconds_since_1970, -kLimit), kLimit);
  const double whole = std::floor(clamped);
  // The fraction is taken above the floor, so -1.25 gives a whole part of -2 plus 750000000 ns,
  // which is exactly -1.25 s.
  const auto nanos = static_cast<std::int64_t>(std::llround((clamped - whole) * 1e9));
  return Instant{seconds{static_cast<std::int64_t>(whole)}} + std::chrono::nanoseconds{nanos};
}

}  // namespace tonvel_project
