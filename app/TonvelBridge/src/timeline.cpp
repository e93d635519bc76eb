#include "tonvel_bridge/timeline.hpp"

#include <array>

#include "record_fields.hpp"

namespace tonvel_bridge {

namespace {

using namespace json;

using T = TimelineTempo;
constexpr std::array kTimelineTempoFields{
    field::required<&T::at_sec, read_number>("at_sec"),
    field::required<&T::position, read_number>("position"),
    field::required<&T::bpm, read_number>("bpm"),
    field::required<&T::beat_unit, read_number>("beat_unit"),
    field::required<&T::ramp, read_bool>("ramp"),
};
constexpr auto kTimelineTempoRows = field::rows(kTimelineTempoFields);

Read<TimelineTempo> read_tempo(JsonValue v) {
  return read_record(v, "TimelineTempo", kTimelineTempoRows);
}

using S = TimelineSignature;
constexpr std::array kTimelineSignatureFields{
    field::required<&S::at_sec, read_number>("at_sec"),
    field::required<&S::position, read_number>("position"),
    field::required<&S::numerator, read_i64>("numerator"),
    field::required<&S::denominator, read_i64>("denominator"),
};
constexpr auto kTimelineSignatureRows = field::rows(kTimelineSignatureFields);

Read<TimelineSignature> read_signature(JsonValue v) {
  return read_record(v, "TimelineSignature", kTimelineSignatureRows);
}

using B = TimelineBar;
constexpr std::array kTimelineBarFields{
    field::required<&B::number, read_i64>("number"),
    field::required<&B::at_sec, read_number>("at_sec"),
    field::required<&B::beats, read_i64>("beats"),
    field::required<&B::beat_sec, read_list<read_number>>("beat_sec"),
    field::required<&B::position, read_ratio>("position"),
    field::required<&B::beat, read_ratio>("beat"),
};
constexpr auto kTimelineBarRows = field::rows(kTimelineBarFields);

Read<TimelineBar> read_bar(JsonValue v) {
  return read_record(v, "TimelineBar", kTimelineBarRows);
}

constexpr std::array kTimelineMarkerFields{
    field::required<&TimelineMarker::name, read_string>("name"),
    field::required<&TimelineMarker::at_sec, read_number>("at_sec"),
};
constexpr auto kTimelineMarkerRows = field::rows(kTimelineMarkerFields);

Read<TimelineMarker> read_marker(JsonValue v) {
  return read_record(v, "TimelineMarker", kTimelineMarkerRows);
}

using N = TimelineNote;
constexpr std::array kTimelineNoteFields{
    field::required<&N::index, read_i64>("index"),
    field::required<&N::added, read_bool>("added"),
    field::required<&N::start_sec, read_number>("start_sec"),
    field::required<&N::end_sec, read_number>("end_sec"),
    field::required<&N::pitch, read_number>("pitch"),
    field::required<&N::velocity, read_number>("velocity"),
    field::required<&N::voice, read_i64>("voice"),
    field::required<&N::start, read_ratio>("start"),
    field::required<&N::duration, read_ratio>("duration"),
    field::required<&N::span_start, read_i64>("span_start"),
    field::required<&N::span_end, read_i64>("span_end"),
    field::required<&N::span_file, read_string>("span_file"),
};
constexpr auto kTimelineNoteRows = field::rows(kTimelineNoteFields);

Read<TimelineNote> read_note(JsonValue v) {
  return read_record(v, "TimelineNote", kTimelineNoteRows);
}

using C = TimelineClip;
constexpr std::array kTimelineClipFields{
    field::required<&C::asset, read_string>("asset"),
    field::required<&C::start_sec, read_number>("start_sec"),
    field::required<&C::offset_sec, read_number>("offset_sec"),
    field::optional<&C::length_sec, read_number>("length_sec"),
    field::required<&C::gain_db, read_number>("gain_db"),
};
constexpr auto kTimelineClipRows = field::rows(kTimelineClipFields);

Read<TimelineClip> read_clip(JsonValue v) {
  return read_record(v, "TimelineClip", kTimelineClipRows);
}

using E = TimelineEffect;
constexpr std::array kTimelineEffectFields{
    field::required<&E::kind, read_string>("kind"),
    field::optional<&E::preset, read_string>("preset"),
    field::required<&E::mix, read_number>("mix"),
    field::required<&E::bypass, read_bool>("bypass"),
    field::required<&E::params, read_number_map>("params"),
};
constexpr auto kTimelineEffectRows = field::rows(kTimelineEffectFields);

Read<TimelineEffect> read_effect(JsonValue v) {
  return read_record(v, "TimelineEffect", kTimelineEffectRows);
}

using P = TimelineAutomationPoint;
constexpr std::array kTimelineAutomationPointFields{
    field::required<&P::at_sec, read_number>("at_sec"),
    field::required<&P::value, read_number>("value"),
    field::required<&P::step, read_bool>("step"),
};
constexpr auto kTimelineAutomationPointRows = field::rows(kTimelineAutomationPointFields);

Read<TimelineAutomationPoint> read_automation_point(JsonValue v) {
  return read_record(v, "TimelineAutomationPoint", kTimelineAutomationPointRows);
}

constexpr std::array kTimelineAutomationFields{
    field::required<&TimelineAutomation::target, read_string>("target"),
    field::required<&TimelineAutomation::points, read_list<read_automation_point>>("points"),
};
constexpr auto kTimelineAutomationRows = field::rows(kTimelineAutomationFields);

Read<TimelineAutomation> read_automation(JsonValue v) {
  return read_record(v, "TimelineAutomation", kTimelineAutomationRows);
}

using Tk = TimelineTrack;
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

Read<TimelineTrack> read_track(JsonValue v) {
  return read_record(v, "TimelineTrack", kTimelineTrackRows);
}

using Bs = TimelineBus;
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

using M = TimelineMaster;
constexpr std::array kTimelineMasterFields{
    field::required<&M::sample_rate, read_i64>("sample_rate"),
    field::required<&M::gain_db, read_number>("gain_db"),
    field::optional<&M::peak_limit_db, read_number>("peak_limit_db"),
    field::required<&M::effects, read_list<read_effect>>("effects"),
};
constexpr auto kTimelineMasterRows = field::rows(kTimelineMasterFields);

Read<TimelineMaster> read_master(JsonValue v) {
  return read_record(v, "TimelineMaster", kTimelineMasterRows);
}

}  // namespace

using Tl = Timeline;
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

std::expected<Timeline, std::string> read_timeline(JsonValue v) {
  return read_record(v, "Timeline", kTimelineRows);
}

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
