/*
 * Reads a timeline and every record nested in it, and writes and hashes each of them, from one
 * field table per record type. Each nested record has a table, constant reader rows made from it
 * and a read_ function; its parent table names that function as its reader, inside read_list for
 * lists or directly for the master. read_timeline therefore walks the whole tree, from Timeline
 * through tracks, buses and master down to notes, clips, effects and automation points, with
 * read_record checking each level under its own record name. write_json and hash_value visit the
 * same tables, so key order and hash order follow row order.
 */
#include "tonvel_bridge/timeline.hpp"

#include <array>

#include "record_fields.hpp"

namespace tonvel_bridge {

namespace {

using namespace json;

// Every row is required, so a tempo entry missing any of its five keys fails to read.
constexpr std::array kTimelineTempoFields{
    field::required<&TimelineTempo::at_sec, read_number>("at_sec"),
    field::required<&TimelineTempo::position, read_number>("position"),
    field::required<&TimelineTempo::bpm, read_number>("bpm"),
    field::required<&TimelineTempo::beat_unit, read_number>("beat_unit"),
    field::required<&TimelineTempo::ramp, read_bool>("ramp"),
};
// read_record takes these rows, not the Field table, so each table has its rows kept as a constant
// next to it.
constexpr auto kTimelineTempoRows = field::rows(kTimelineTempoFields);

// Named as the item reader of the timeline's tempo list.
Read<TimelineTempo> read_tempo(JsonValue v) {
  return read_record(v, "TimelineTempo", kTimelineTempoRows);
}

// numerator and denominator are read as 64-bit integers, while the times are read as numbers.
constexpr std::array kTimelineSignatureFields{
    field::required<&TimelineSignature::at_sec, read_number>("at_sec"),
    field::required<&TimelineSignature::position, read_number>("position"),
    field::required<&TimelineSignature::numerator, read_i64>("numerator"),
    field::required<&TimelineSignature::denominator, read_i64>("denominator"),
};
constexpr auto kTimelineSignatureRows = field::rows(kTimelineSignatureFields);

Read<TimelineSignature> read_signature(JsonValue v) {
  return read_record(v, "TimelineSignature", kTimelineSignatureRows);
}

// beat_sec is a list of numbers; position and beat use read_ratio instead of read_number.
constexpr std::array kTimelineBarFields{
    field::required<&TimelineBar::number, read_i64>("number"),
    field::required<&TimelineBar::at_sec, read_number>("at_sec"),
    field::required<&TimelineBar::beats, read_i64>("beats"),
    field::required<&TimelineBar::beat_sec, read_list<read_number>>("beat_sec"),
    field::required<&TimelineBar::position, read_ratio>("position"),
    field::required<&TimelineBar::beat, read_ratio>("beat"),
};
constexpr auto kTimelineBarRows = field::rows(kTimelineBarFields);

// Item reader of the timeline's bars list.
Read<TimelineBar> read_bar(JsonValue v) {
  return read_record(v, "TimelineBar", kTimelineBarRows);
}

// The smallest table here: a name and a time, both required.
constexpr std::array kTimelineMarkerFields{
    field::required<&TimelineMarker::name, read_string>("name"),
    field::required<&TimelineMarker::at_sec, read_number>("at_sec"),
};
constexpr auto kTimelineMarkerRows = field::rows(kTimelineMarkerFields);

Read<TimelineMarker> read_marker(JsonValue v) {
  return read_record(v, "TimelineMarker", kTimelineMarkerRows);
}

// start and duration use read_ratio while start_sec and end_sec are numbers; every row, the span
// ones included, is required.
constexpr std::array kTimelineNoteFields{
    field::required<&TimelineNote::index, read_i64>("index"),
    field::required<&TimelineNote::added, read_bool>("added"),
    field::required<&TimelineNote::start_sec, read_number>("start_sec"),
    field::required<&TimelineNote::end_sec, read_number>("end_sec"),
    field::required<&TimelineNote::pitch, read_number>("pitch"),
    field::required<&TimelineNote::velocity, read_number>("velocity"),
    field::required<&TimelineNote::voice, read_i64>("voice"),
    field::required<&TimelineNote::start, read_ratio>("start"),
    field::required<&TimelineNote::duration, read_ratio>("duration"),
    field::required<&TimelineNote::span_start, read_i64>("span_start"),
    field::required<&TimelineNote::span_end, read_i64>("span_end"),
    field::required<&TimelineNote::span_file, read_string>("span_file"),
};
constexpr auto kTimelineNoteRows = field::rows(kTimelineNoteFields);

// Item reader of each track's notes list.
Read<TimelineNote> read_note(JsonValue v) {
  return read_record(v, "TimelineNote", kTimelineNoteRows);
}

// length_sec is optional: missing or null reads as absent and is then left out when written,
// though the hash still mixes it.
constexpr std::array kTimelineClipFields{
    field::required<&TimelineClip::asset, read_string>("asset"),
    field::required<&TimelineClip::start_sec, read_number>("start_sec"),
    field::required<&TimelineClip::offset_sec, read_number>("offset_sec"),
    field::optional<&TimelineClip::length_sec, read_number>("length_sec"),
    field::required<&TimelineClip::gain_db, read_number>("gain_db"),
};
constexpr auto kTimelineClipRows = field::rows(kTimelineClipFields);

Read<TimelineClip> read_clip(JsonValue v) {
  return read_record(v, "TimelineClip", kTimelineClipRows);
}

// Shared by tracks, buses and the master; preset is optional and params is read with
// read_number_map.
constexpr std::array kTimelineEffectFields{
    field::required<&TimelineEffect::kind, read_string>("kind"),
    field::optional<&TimelineEffect::preset, read_string>("preset"),
    field::required<&TimelineEffect::mix, read_number>("mix"),
    field::required<&TimelineEffect::bypass, read_bool>("bypass"),
    field::required<&TimelineEffect::params, read_number_map>("params"),
};
constexpr auto kTimelineEffectRows = field::rows(kTimelineEffectFields);

// Named as the item reader of three effect lists: track, bus and master.
Read<TimelineEffect> read_effect(JsonValue v) {
  return read_record(v, "TimelineEffect", kTimelineEffectRows);
}

// step is a required boolean on every point.
constexpr std::array kTimelineAutomationPointFields{
    field::required<&TimelineAutomationPoint::at_sec, read_number>("at_sec"),
    field::required<&TimelineAutomationPoint::value, read_number>("value"),
    field::required<&TimelineAutomationPoint::step, read_bool>("step"),
};
constexpr auto kTimelineAutomationPointRows = field::rows(kTimelineAutomationPointFields);

Read<TimelineAutomationPoint> read_automation_point(JsonValue v) {
  return read_record(v, "TimelineAutomationPoint", kTimelineAutomationPointRows);
}

// Points are read through read_automation_point, so a point with a missing key is reported under
// TimelineAutomationPoint.
constexpr std::array kTimelineAutomationFields{
    field::required<&TimelineAutomation::target, read_string>("target"),
    field::required<&TimelineAutomation::points, read_list<read_automation_point>>("points"),
};
constexpr auto kTimelineAutomationRows = field::rows(kTimelineAutomationFields);

Read<TimelineAutomation> read_automation(JsonValue v) {
  return read_record(v, "TimelineAutomation", kTimelineAutomationRows);
}

using Tk = TimelineTrack;
// The largest table: mixer settings plus four nested lists, notes, clips, effects and automation,
// each read by its own reader above.
constexpr std::array kTimelineTrackFields{
    field::required<&Tk::id, read_i64>("id"),
    field::required<&Tk::name, read_string>("name"),
    field::required<&Tk::kind, read_string>("kind"),
    field::required<&Tk::instrument, read_string>("instrument"),
    field::required<&Tk::model, read_string>("model"),
    field::required<&Tk::gain_db, read_number>("gain_db"),
    field::required<&Tk::pan, read_number>("pan"),
    field::required<&Tk::mute, read_bool>("mute"),
    field::required<&Tk::solo, read_bool>("solo"),
    field::required<&Tk::output, read_string>("output"),
    field::required<&Tk::notes, read_list<read_note>>("notes"),
    field::required<&Tk::clips, read_list<read_clip>>("clips"),
    field::required<&Tk::effects, read_list<read_effect>>("effects"),
    field::required<&Tk::automation, read_list<read_automation>>("automation"),
    field::required<&Tk::span_start, read_i64>("span_start"),
    field::required<&Tk::span_end, read_i64>("span_end"),
    field::required<&Tk::lowest_pitch, read_number>("lowest_pitch"),
    field::required<&Tk::highest_pitch, read_number>("highest_pitch"),
};
constexpr auto kTimelineTrackRows = field::rows(kTimelineTrackFields);

// Item reader of the timeline's tracks list.
Read<TimelineTrack> read_track(JsonValue v) {
  return read_record(v, "TimelineTrack", kTimelineTrackRows);
}

using Bs = TimelineBus;
// Shares the mixer and effect rows of a track but has no solo, notes, clips or automation.
constexpr std::array kTimelineBusFields{
    field::required<&Bs::id, read_i64>("id"),
    field::required<&Bs::name, read_string>("name"),
    field::required<&Bs::gain_db, read_number>("gain_db"),
    field::required<&Bs::pan, read_number>("pan"),
    field::required<&Bs::mute, read_bool>("mute"),
    field::required<&Bs::output, read_string>("output"),
    field::required<&Bs::effects, read_list<read_effect>>("effects"),
};
constexpr auto kTimelineBusRows = field::rows(kTimelineBusFields);

Read<TimelineBus> read_bus(JsonValue v) {
  return read_record(v, "TimelineBus", kTimelineBusRows);
}

// sample_rate is an integer; peak_limit_db is optional and is left out of the written JSON when
// absent.
constexpr std::array kTimelineMasterFields{
    field::required<&TimelineMaster::sample_rate, read_i64>("sample_rate"),
    field::required<&TimelineMaster::gain_db, read_number>("gain_db"),
    field::optional<&TimelineMaster::peak_limit_db, read_number>("peak_limit_db"),
    field::required<&TimelineMaster::effects, read_list<read_effect>>("effects"),
};
constexpr auto kTimelineMasterRows = field::rows(kTimelineMasterFields);

// Named directly, not through read_list, since a timeline has one master.
Read<TimelineMaster> read_master(JsonValue v) {
  return read_record(v, "TimelineMaster", kTimelineMasterRows);
}

}  // namespace

using Tl = Timeline;
// seed is read as an unsigned 64-bit integer, unlike the other integers here; key is the only
// optional row at this level.
constexpr std::array kTimelineFields{
    field::required<&Tl::title, read_string>("title"),
    field::required<&Tl::duration_sec, read_number>("duration_sec"),
    field::optional<&Tl::key, read_string>("key"),
    field::required<&Tl::seed, read_u64>("seed"),
    field::required<&Tl::tempo, read_list<read_tempo>>("tempo"),
    field::required<&Tl::signatures, read_list<read_signature>>("signatures"),
    field::required<&Tl::bars, read_list<read_bar>>("bars"),
    field::required<&Tl::markers, read_list<read_marker>>("markers"),
    field::required<&Tl::tracks, read_list<read_track>>("tracks"),
    field::required<&Tl::buses, read_list<read_bus>>("buses"),
    field::required<&Tl::master, read_master>("master"),
};
constexpr auto kTimelineRows = field::rows(kTimelineFields);

// The entry point; a failure anywhere below surfaces here as the string error of the expected.
std::expected<Timeline, std::string> read_timeline(JsonValue v) {
  return read_record(v, "Timeline", kTimelineRows);
}

// Keys come out in table order, and absent optional members such as key, length_sec, preset and
// peak_limit_db are left out.
void write_json(JsonWriter& w, const TimelineTempo& r) { field::write(w, r, kTimelineTempoFields); }
void write_json(JsonWriter& w, const TimelineSignature& r) { field::write(w, r, kTimelineSignatureFields); }
void write_json(JsonWriter& w, const TimelineBar& r) { field::write(w, r, kTimelineBarFields); }
void write_json(JsonWriter& w, const TimelineMarker& r) { field::write(w, r, kTimelineMarkerFields); }
void write_json(JsonWriter& w, const TimelineNote& r) { field::write(w, r, kTimelineNoteFields); }
void write_json(JsonWriter& w, const TimelineClip& r) { field::write(w, r, kTimelineClipFields); }
void write_json(JsonWriter& w, const TimelineEffect& r) { field::write(w, r, kTimelineEffectFields); }
void write_json(JsonWriter& w, const TimelineAutomationPoint& r) { field::write(w, r, kTimelineAutomationPointFields); }
void write_json(JsonWriter& w, const TimelineAutomation& r) { field::write(w, r, kTimelineAutomationFields); }
void write_json(JsonWriter& w, const TimelineTrack& r) { field::write(w, r, kTimelineTrackFields); }
void write_json(JsonWriter& w, const TimelineBus& r) { field::write(w, r, kTimelineBusFields); }
void write_json(JsonWriter& w, const TimelineMaster& r) { field::write(w, r, kTimelineMasterFields); }
void write_json(JsonWriter& w, const Timeline& r) { field::write(w, r, kTimelineFields); }

// The seed starts at the row count, then each row is mixed in table order: a marker's hash starts
// at 2 and mixes name, then at_sec.
std::size_t hash_value(const TimelineTempo& r) { return field::hash(r, kTimelineTempoFields); }
std::size_t hash_value(const TimelineSignature& r) { return field::hash(r, kTimelineSignatureFields); }
std::size_t hash_value(const TimelineBar& r) { return field::hash(r, kTimelineBarFields); }
std::size_t hash_value(const TimelineMarker& r) { return field::hash(r, kTimelineMarkerFields); }
std::size_t hash_value(const TimelineNote& r) { return field::hash(r, kTimelineNoteFields); }
std::size_t hash_value(const TimelineClip& r) { return field::hash(r, kTimelineClipFields); }
std::size_t hash_value(const TimelineEffect& r) { return field::hash(r, kTimelineEffectFields); }
std::size_t hash_value(const TimelineAutomationPoint& r) { return field::hash(r, kTimelineAutomationPointFields); }
std::size_t hash_value(const TimelineAutomation& r) { return field::hash(r, kTimelineAutomationFields); }
std::size_t hash_value(const TimelineTrack& r) { return field::hash(r, kTimelineTrackFields); }
std::size_t hash_value(const TimelineBus& r) { return field::hash(r, kTimelineBusFields); }
std::size_t hash_value(const TimelineMaster& r) { return field::hash(r, kTimelineMasterFields); }
std::size_t hash_value(const Timeline& r) { return field::hash(r, kTimelineFields); }

}  // namespace tonvel_bridge
