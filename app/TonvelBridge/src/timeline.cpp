#include "tonvel_bridge/timeline.hpp"

#include <array>

#include "tonvel_bridge/json_readers.hpp"

namespace tonvel_bridge {

namespace {

using namespace json;

Read<TimelineTempo> read_tempo(JsonValue v) {
  using T = TimelineTempo;
  static constexpr std::array fields{
      required_field<&T::at_sec, read_number>("at_sec"),
      required_field<&T::position, read_number>("position"),
      required_field<&T::bpm, read_number>("bpm"),
      required_field<&T::beat_unit, read_number>("beat_unit"),
      required_field<&T::ramp, read_bool>("ramp"),
  };
  return read_record(v, "TimelineTempo", fields);
}

Read<TimelineSignature> read_signature(JsonValue v) {
  using S = TimelineSignature;
  static constexpr std::array fields{
      required_field<&S::at_sec, read_number>("at_sec"),
      required_field<&S::position, read_number>("position"),
      required_field<&S::numerator, read_i64>("numerator"),
      required_field<&S::denominator, read_i64>("denominator"),
  };
  return read_record(v, "TimelineSignature", fields);
}

Read<TimelineBar> read_bar(JsonValue v) {
  using B = TimelineBar;
  static constexpr std::array fields{
      required_field<&B::number, read_i64>("number"),
      required_field<&B::at_sec, read_number>("at_sec"),
      required_field<&B::beats, read_i64>("beats"),
      required_field<&B::beat_sec, read_list<read_number>>("beat_sec"),
      required_field<&B::position, read_ratio>("position"),
      required_field<&B::beat, read_ratio>("beat"),
  };
  return read_record(v, "TimelineBar", fields);
}

Read<TimelineMarker> read_marker(JsonValue v) {
  static constexpr std::array fields{
      required_field<&TimelineMarker::name, read_string>("name"),
      required_field<&TimelineMarker::at_sec, read_number>("at_sec"),
  };
  return read_record(v, "TimelineMarker", fields);
}

Read<TimelineNote> read_note(JsonValue v) {
  using N = TimelineNote;
  static constexpr std::array fields{
      required_field<&N::index, read_i64>("index"),
      required_field<&N::added, read_bool>("added"),
      required_field<&N::start_sec, read_number>("start_sec"),
      required_field<&N::end_sec, read_number>("end_sec"),
      required_field<&N::pitch, read_number>("pitch"),
      required_field<&N::velocity, read_number>("velocity"),
      required_field<&N::voice, read_i64>("voice"),
      required_field<&N::start, read_ratio>("start"),
      required_field<&N::duration, read_ratio>("duration"),
      required_field<&N::span_start, read_i64>("span_start"),
      required_field<&N::span_end, read_i64>("span_end"),
      required_field<&N::span_file, read_string>("span_file"),
  };
  return read_record(v, "TimelineNote", fields);
}

Read<TimelineClip> read_clip(JsonValue v) {
  using C = TimelineClip;
  static constexpr std::array fields{
      required_field<&C::asset, read_string>("asset"),
      required_field<&C::start_sec, read_number>("start_sec"),
      required_field<&C::offset_sec, read_number>("offset_sec"),
      optional_field<&C::length_sec, read_number>("length_sec"),
      required_field<&C::gain_db, read_number>("gain_db"),
  };
  return read_record(v, "TimelineClip", fields);
}

Read<TimelineEffect> read_effect(JsonValue v) {
  using E = TimelineEffect;
  static constexpr std::array fields{
      required_field<&E::kind, read_string>("kind"),
      optional_field<&E::preset, read_string>("preset"),
      required_field<&E::mix, read_number>("mix"),
      required_field<&E::bypass, read_bool>("bypass"),
      required_field<&E::params, read_number_map>("params"),
  };
  return read_record(v, "TimelineEffect", fields);
}

Read<TimelineAutomationPoint> read_automation_point(JsonValue v) {
  using P = TimelineAutomationPoint;
  static constexpr std::array fields{
      required_field<&P::at_sec, read_number>("at_sec"),
      required_field<&P::value, read_number>("value"),
      required_field<&P::step, read_bool>("step"),
  };
  return read_record(v, "TimelineAutomationPoint", fields);
}

Read<TimelineAutomation> read_automation(JsonValue v) {
  static constexpr std::array fields{
      required_field<&TimelineAutomation::target, read_string>("target"),
      required_field<&TimelineAutomation::points, read_list<read_automation_point>>("points"),
  };
  return read_record(v, "TimelineAutomation", fields);
}

Read<TimelineTrack> read_track(JsonValue v) {
  using T = TimelineTrack;
  static constexpr std::array fields{
      required_field<&T::id, read_i64>("id"),
      required_field<&T::name, read_string>("name"),
      required_field<&T::kind, read_string>("kind"),
      required_field<&T::instrument, read_string>("instrument"),
      required_field<&T::model, read_string>("model"),
      required_field<&T::gain_db, read_number>("gain_db"),
      required_field<&T::pan, read_number>("pan"),
      required_field<&T::mute, read_bool>("mute"),
      required_field<&T::solo, read_bool>("solo"),
      required_field<&T::output, read_string>("output"),
      required_field<&T::notes, read_list<read_note>>("notes"),
      required_field<&T::clips, read_list<read_clip>>("clips"),
      required_field<&T::effects, read_list<read_effect>>("effects"),
      required_field<&T::automation, read_list<read_automation>>("automation"),
      required_field<&T::span_start, read_i64>("span_start"),
      required_field<&T::span_end, read_i64>("span_end"),
      required_field<&T::lowest_pitch, read_number>("lowest_pitch"),
      required_field<&T::highest_pitch, read_number>("highest_pitch"),
  };
  return read_record(v, "TimelineTrack", fields);
}

Read<TimelineBus> read_bus(JsonValue v) {
  using B = TimelineBus;
  static constexpr std::array fields{
      required_field<&B::id, read_i64>("id"),
      required_field<&B::name, read_string>("name"),
      required_field<&B::gain_db, read_number>("gain_db"),
      required_field<&B::pan, read_number>("pan"),
      required_field<&B::mute, read_bool>("mute"),
      required_field<&B::output, read_string>("output"),
      required_field<&B::effects, read_list<read_effect>>("effects"),
  };
  return read_record(v, "TimelineBus", fields);
}

Read<TimelineMaster> read_master(JsonValue v) {
  using M = TimelineMaster;
  static constexpr std::array fields{
      required_field<&M::sample_rate, read_i64>("sample_rate"),
      required_field<&M::gain_db, read_number>("gain_db"),
      optional_field<&M::peak_limit_db, read_number>("peak_limit_db"),
      required_field<&M::effects, read_list<read_effect>>("effects"),
  };
  return read_record(v, "TimelineMaster", fields);
}

}  // namespace

std::expected<Timeline, std::string> read_timeline(JsonValue v) {
  using T = Timeline;
  static constexpr std::array fields{
      required_field<&T::title, read_string>("title"),
      required_field<&T::duration_sec, read_number>("duration_sec"),
      optional_field<&T::key, read_string>("key"),
      required_field<&T::seed, read_u64>("seed"),
      required_field<&T::tempo, read_list<read_tempo>>("tempo"),
      required_field<&T::signatures, read_list<read_signature>>("signatures"),
      required_field<&T::bars, read_list<read_bar>>("bars"),
      required_field<&T::markers, read_list<read_marker>>("markers"),
      required_field<&T::tracks, read_list<read_track>>("tracks"),
      required_field<&T::buses, read_list<read_bus>>("buses"),
      required_field<&T::master, read_master>("master"),
  };
  return read_record(v, "Timeline", fields);
}

}  // namespace tonvel_bridge
