/*
 * Declares how the measurement records map to JSON keys. Each record type has one field table that
 * drives reading (through its rows), writing and hashing, so the three stay in step. Harmonics are
 * read as a list inside Measurement through read_harmonic. Entries marked optional may be absent
 * from an answer; a missing required key makes read_record fail for the whole record.
 */
#include "tonvel_bridge/measurement.hpp"

#include "record_fields.hpp"

namespace tonvel_bridge {

namespace {

using namespace json;

// A key renamed here is renamed for reading, writing and hashing alike, since all three use this
// table.
constexpr std::array kHarmonicFields{
    field::required<&Harmonic::n, read_i64>("n"),
    field::required<&Harmonic::hz, read_number>("hz"),
    field::required<&Harmonic::db, read_number>("db"),
};
constexpr auto kHarmonicRows = field::rows(kHarmonicFields);

// Defined before kMeasurementFields because the "harmonics" entry names it as the reader of each
// list element.
Read<Harmonic> read_harmonic(JsonValue v) { return read_record(v, "Harmonic", kHarmonicRows); }

// The four optional entries (fundamental_hz, thd_percent, inharmonicity, noise_db) may be left out
// of an answer without failing the read; every other key must be present.
constexpr std::array kMeasurementFields{
    field::optional<&Measurement::fundamental_hz, read_number>("fundamental_hz"),
    field::required<&Measurement::confidence, read_number>("confidence"),
    field::required<&Measurement::peak_db, read_number>("peak_db"),
    field::required<&Measurement::rms_db, read_number>("rms_db"),
    field::required<&Measurement::dc, read_number>("dc"),
    field::optional<&Measurement::thd_percent, read_number>("thd_percent"),
    field::required<&Measurement::harmonics, read_list<read_harmonic>>("harmonics"),
    field::optional<&Measurement::inharmonicity, read_number>("inharmonicity"),
    field::optional<&Measurement::noise_db, read_number>("noise_db"),
    field::required<&Measurement::crest_db, read_number>("crest_db"),
};
constexpr auto kMeasurementRows = field::rows(kMeasurementFields);

constexpr std::array kStereoFields{
    field::required<&StereoMeasurement::correlation, read_number>("correlation"),
    field::required<&StereoMeasurement::balance, read_number>("balance"),
    field::required<&StereoMeasurement::width, read_number>("width"),
    field::required<&StereoMeasurement::mid_rms_db, read_number>("mid_rms_db"),
    field::required<&StereoMeasurement::side_rms_db, read_number>("side_rms_db"),
};
constexpr auto kStereoRows = field::rows(kStereoFields);

constexpr std::array kLoudnessFields{
    field::required<&LoudnessMeasurement::integrated, read_number>("integrated"),
    field::required<&LoudnessMeasurement::short_term_max, read_number>("short_term_max"),
    field::required<&LoudnessMeasurement::momentary_max, read_number>("momentary_max"),
    field::required<&LoudnessMeasurement::range, read_number>("range"),
    field::required<&LoudnessMeasurement::true_peak_db, read_number>("true_peak_db"),
    field::required<&LoudnessMeasurement::sample_peak_db, read_number>("sample_peak_db"),
};
constexpr auto kLoudnessRows = field::rows(kLoudnessFields);

}  // namespace

// These readers report failure as plain text; lab_answer::decode wraps that text into a decoding
// TonvelError.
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

// Hashes are built from the same tables as reading and writing, so a member left out of a table is
// ignored by all three, and two records equal in every listed field hash alike.
std::size_t hash_value(const Harmonic& r) { return field::hash(r, kHarmonicFields); }
std::size_t hash_value(const Measurement& r) { return field::hash(r, kMeasurementFields); }
std::size_t hash_value(const StereoMeasurement& r) { return field::hash(r, kStereoFields); }
std::size_t hash_value(const LoudnessMeasurement& r) { return field::hash(r, kLoudnessFields); }

}  // namespace tonvel_bridge
