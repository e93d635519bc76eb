#include "tonvel_bridge/measurement.hpp"

#include "record_fields.hpp"

namespace tonvel_bridge {

namespace {

using namespace json;

constexpr std::array kHarmonicFields{
    field::required<&Harmonic::n, read_i64>("n"),
    field::required<&Harmonic::hz, read_number>("hz"),
    field::required<&Harmonic::db, read_number>("db"),
};
constexpr auto kHarmonicRows = field::rows(kHarmonicFields);

Read<Harmonic> read_harmonic(JsonValue v) { return read_record(v, "Harmonic", kHarmonicRows); }

using M = Measurement;
constexpr std::array kMeasurementFields{
    field::optional<&M::fundamental_hz, read_number>("fundamental_hz"),
    field::required<&M::confidence, read_number>("confidence"),
    field::required<&M::peak_db, read_number>("peak_db"),
    field::required<&M::rms_db, read_number>("rms_db"),
    field::required<&M::dc, read_number>("dc"),
    field::optional<&M::thd_percent, read_number>("thd_percent"),
    field::required<&M::harmonics, read_list<read_harmonic>>("harmonics"),
    field::optional<&M::inharmonicity, read_number>("inharmonicity"),
    field::optional<&M::noise_db, read_number>("noise_db"),
    field::required<&M::crest_db, read_number>("crest_db"),
};
constexpr auto kMeasurementRows = field::rows(kMeasurementFields);

using S = StereoMeasurement;
constexpr std::array kStereoFields{
    field::required<&S::correlation, read_number>("correlation"),
    field::required<&S::balance, read_number>("balance"),
    field::required<&S::width, read_number>("width"),
    field::required<&S::mid_rms_db, read_number>("mid_rms_db"),
    field::required<&S::side_rms_db, read_number>("side_rms_db"),
};
constexpr auto kStereoRows = field::rows(kStereoFields);

using L = LoudnessMeasurement;
constexpr std::array kLoudnessFields{
    field::required<&L::integrated, read_number>("integrated"),
    field::required<&L::short_term_max, read_number>("short_term_max"),
    field::required<&L::momentary_max, read_number>("momentary_max"),
    field::required<&L::range, read_number>("range"),
    field::required<&L::true_peak_db, read_number>("true_peak_db"),
    field::required<&L::sample_peak_db, read_number>("sample_peak_db"),
};
constexpr auto kLoudnessRows = field::rows(kLoudnessFields);

}  // namespace

std::expected<Measurement, std::string> read_measurement(JsonValue v) {
  return read_record(v, "Measurement", kMeasurementRows);
}
std::expected<StereoMeasurement, std::string> read_stereo_measurement(JsonValue v) {
  return read_record(v, "StereoMeasurement", kStereoRows);
}
std::expected<LoudnessMeasurement, std::string> read_loudness_measurement(JsonValue v) {
  return read_record(v, "LoudnessMeasurement", kLoudnessRows);
}

void write_json(JsonWriter& w, const Harmonic& r) { field::write(w, r, kHarmonicFields); }
void write_json(JsonWriter& w, const Measurement& r) { field::write(w, r, kMeasurementFields); }
void write_json(JsonWriter& w, const StereoMeasurement& r) { field::write(w, r, kStereoFields); }
void write_json(JsonWriter& w, const LoudnessMeasurement& r) { field::write(w, r, kLoudnessFields); }

std::size_t hash_value(const Harmonic& r) { return field::hash(r, kHarmonicFields); }
std::size_t hash_value(const Measurement& r) { return field::hash(r, kMeasurementFields); }
std::size_t hash_value(const StereoMeasurement& r) { return field::hash(r, kStereoFields); }
std::size_t hash_value(const LoudnessMeasurement& r) { return field::hash(r, kLoudnessFields); }

}  // namespace tonvel_bridge
