#pragma once
// Instants of the package's files: nanoseconds on the system clock, and
// their text form, the internet date-time in UTC to the whole second
// ("2025-03-14T09:26:53Z").

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tonvel_project {

using Instant = std::chrono::sys_time<std::chrono::nanoseconds>;

// The instant in UTC with the suffix "Z"; a fraction of a second is dropped
// (rounded towards the past, so -0.5 s is 1969-12-31T23:59:59Z).
std::string internet_date_time(Instant instant);

// "YYYY-MM-DDTHH:MM:SS" followed by "Z" or an offset "+HH:MM"/"-HH:MM",
// normalised to UTC. Fractions of a second and anything else are refused.
std::optional<Instant> parse_internet_date_time(std::string_view text);

// Seconds since 1970 (a fraction allowed) as an instant, saturating far
// outside the clock's range.
Instant instant_from_seconds(double seconds);

}  // namespace tonvel_project
