// The UTC calendar of the daily challenge (days since 1970-01-01), free of the game so the scores
// server's request parser can link it alone.
#pragma once

#include <optional>
#include <string>

namespace host::daily {

/// The UTC day of a time (seconds since 1970) as days since 1970-01-01, and back.
long long dayOf(long long unixSeconds);
/// "YYYY-MM-DD" of a day number.
std::string dateOf(long long day);
/// The day number of "YYYY-MM-DD" (a real date from 2000 to 9999); none for anything else.
std::optional<long long> dayNamed(const std::string& date);

/// Whether a daily run of `day` may still be taken at `now` (seconds since 1970): on its own UTC
/// day, and for kGraceSeconds after that day's end (a run begun before midnight). Never ahead.
bool takenAt(long long day, long long now);
constexpr long long kGraceSeconds = 600;

}  // namespace host::daily
