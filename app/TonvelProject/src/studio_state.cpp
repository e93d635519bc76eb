#include "tonvel_project/studio_state.hpp"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "tonvel_project/json_values.hpp"

namespace tonvel_project {
namespace {

using json_values::Json;

// ---- Writing ----------------------------------------------------------------

// Writing stops at the first value that is not finite: JSON cannot hold it
// and a silent null would change the meaning of the edit.
struct Writer {
  std::optional<std::string> error;

  Json number(double v, const char* what) {
    if (!std::isfinite(v) && !error) error = fmt::format("{} is not a finite number", what);
    return v;
  }
  // A velocity is a 32-bit float: written in its shortest text so that the
  // file says 0.8 rather than the double 0.800000011920929.
  Json velocity(float v) {
    if (!std::isfinite(v)) return number(v, "a velocity");
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    double shortest = 0.0;
    std::from_chars(text, end, shortest);
    return shortest;
  }
  static Json rational(const RationalValue& r) { return Json{{"num", r.num}, {"den", r.den}}; }

  Json overrides(const Overrides& o) {
    Json strips = Json::array(), notes = Json::array(), added = Json::array();
    for (const auto& s : o.strips) {
      Json j{{"strip", s.strip}};
      if (s.gain_db) j["gain_db"] = number(*s.gain_db, "a gain");
      if (s.pan) j["pan"] = number(*s.pan, "a pan");
      if (s.mute) j["mute"] = *s.mute;
      if (s.solo) j["solo"] = *s.solo;
      strips.push_back(std::move(j));
    }
    for (const auto& n : o.notes) {
      Json j{{"track", n.track},
             {"index", n.index},
             {"original_start", rational(n.original_start)},
             {"original_pitch", number(n.original_pitch, "a pitch")},
             {"deleted", n.deleted}};
      if (n.start) j["start"] = rational(*n.start);
      if (n.duration) j["duration"] = rational(*n.duration);
      if (n.pitch) j["pitch"] = number(*n.pitch, "a pitch");
      if (n.velocity) j["velocity"] = velocity(*n.velocity);
      notes.push_back(std::move(j));
    }
    for (const auto& a : o.added) {
      added.push_back(Json{{"track", a.track},
                           {"start", rational(a.start)},
                           {"duration", rational(a.duration)},
                           {"pitch", number(a.pitch, "a pitch")},
                           {"velocity", velocity(a.velocity)}});
    }
    return Json{{"strips", std::move(strips)}, {"notes", std::move(notes)}, {"added", std::move(added)}};
  }
};

// ---- Reading ----------------------------------------------------------------

// Reads one object's fields; the first problem is kept as the reason and the
// whole document is then refused.
class FieldReader {
 public:
  FieldReader(const Json& object, std::string where, std::optional<std::string>& error)
      : object_(object), where_(std::move(where)), error_(error) {}

  // A present, non-null value, or null when absent or null.
  const Json* optional(const char* key) const {
    auto it = object_.find(key);
    return it == object_.end() || it->is_null() ? nullptr : &*it;
  }
  const Json* required(const char* key) {
    auto it = object_.find(key);
    if (it == object_.end()) fail(fmt::format("missing key \"{}\" in {}", key, where_));
    return it == object_.end() ? nullptr : &*it;
  }
  template <typename T, typename Read>
  std::optional<T> read(const Json* v, const char* key, const char* expected, Read read_value) {
    if (!v) return std::nullopt;
    std::optional<T> value = read_value(*v);
    if (!value) fail(fmt::format("\"{}\" in {} must be {}", key, where_, expected));
    return value;
  }
  void fail(std::string reason) {
    if (!error_) error_ = std::move(reason);
  }
  const std::string& where() const { return where_; }

 private:
  const Json& object_;
  std::string where_;
  std::optional<std::string>& error_;
};

std::optional<std::string> as_string(const Json& v) {
  return v.is_string() ? std::optional(v.get<std::string>()) : std::nullopt;
}
std::optional<bool> as_bool(const Json& v) { return v.is_boolean() ? std::optional(v.get<bool>()) : std::nullopt; }
std::optional<double> as_double(const Json& v) { return json_values::number(v); }
std::optional<float> as_float(const Json& v) {
  const auto d = json_values::number(v);
  return d ? std::optional(static_cast<float>(*d)) : std::nullopt;
}
std::optional<std::uint32_t> as_index(const Json& v) {
  const auto n = json_values::whole_number(v);
  if (!n || *n < 0 || *n > 4294967295LL) return std::nullopt;
  return static_cast<std::uint32_t>(*n);
}
std::optional<RationalValue> as_rational(const Json& v) {
  if (!v.is_object()) return std::nullopt;
  auto num = v.find("num"), den = v.find("den");
  if (num == v.end() || den == v.end()) return std::nullopt;
  const auto n = json_values::whole_number(*num), d = json_values::whole_number(*den);
  if (!n || !d) return std::nullopt;
  return RationalValue{*n, *d};
}

constexpr const char* kRational = "a rational {\"num\", \"den\"} of whole numbers";

struct Reader {
  std::optional<std::string> error;
  std::vector<std::string> warnings;

  const Json* array(const Json& parent, const char* key) {
    auto it = parent.find(key);
    if (it == parent.end() || it->is_null()) return nullptr;
    if (!it->is_array()) fail(fmt::format("\"{}\" must be an array", key));
    return it->is_array() ? &*it : nullptr;
  }
  void fail(std::string reason) {
    if (!error) error = std::move(reason);
  }
  bool object_or_fail(const Json& v, const std::string& where) {
    if (!v.is_object()) fail(where + " must be an object");
    return v.is_object();
  }

  std::optional<StripOverride> strip(const Json& v, const std::string& where) {
    if (!object_or_fail(v, where)) return std::nullopt;
    FieldReader f(v, where, error);
    StripOverride s;
    s.strip = f.read<std::string>(f.required("strip"), "strip", "a string", as_string).value_or("");
    s.gain_db = f.read<double>(f.optional("gain_db"), "gain_db", "a number", as_double);
    s.pan = f.read<double>(f.optional("pan"), "pan", "a number", as_double);
    s.mute = f.read<bool>(f.optional("mute"), "mute", "a boolean", as_bool);
    s.solo = f.read<bool>(f.optional("solo"), "solo", "a boolean", as_bool);
    return s;
  }

  std::optional<NoteOverride> note(const Json& v, const std::string& where) {
    if (!object_or_fail(v, where)) return std::nullopt;
    FieldReader f(v, where, error);
    NoteOverride n;
    n.track = f.read<std::string>(f.required("track"), "track", "a string", as_string).value_or("");
    n.index = f.read<std::uint32_t>(f.required("index"), "index", "a whole number from 0 to 4294967295",
                                    as_index)
                  .value_or(0);
    n.original_start =
        f.read<RationalValue>(f.required("original_start"), "original_start", kRational, as_rational).value_or(RationalValue{});
    n.original_pitch = f.read<double>(f.required("original_pitch"), "original_pitch", "a number", as_double).value_or(0);
    n.start = f.read<RationalValue>(f.optional("start"), "start", kRational, as_rational);
    n.duration = f.read<RationalValue>(f.optional("duration"), "duration", kRational, as_rational);
    n.pitch = f.read<double>(f.optional("pitch"), "pitch", "a number", as_double);
    n.velocity = f.read<float>(f.optional("velocity"), "velocity", "a number", as_float);
    n.deleted = f.read<bool>(f.required("deleted"), "deleted", "a boolean", as_bool).value_or(false);
    return n;
  }

  std::optional<AddedNote> added(const Json& v, const std::string& where) {
    if (!object_or_fail(v, where)) return std::nullopt;
    FieldReader f(v, where, error);
    AddedNote a;
    a.track = f.read<std::string>(f.required("track"), "track", "a string", as_string).value_or("");
    a.start = f.read<RationalValue>(f.required("start"), "start", kRational, as_rational).value_or(RationalValue{});
    a.duration =
        f.read<RationalValue>(f.required("duration"), "duration", kRational, as_rational).value_or(RationalValue{});
    a.pitch = f.read<double>(f.required("pitch"), "pitch", "a number", as_double).value_or(0);
    a.velocity = f.read<float>(f.required("velocity"), "velocity", "a number", as_float).value_or(0);
    return a;
  }

  // The engine refuses a whole overrides document for one zero denominator,
  // which would silently drop every studio edit at the next compile; such an
  // edit is left out here instead, with a warning.
  bool keep_times(const std::string& track, std::initializer_list<const RationalValue*> times) {
    for (const RationalValue* t : times) {
      if (t && t->den == 0) {
        warnings.push_back(fmt::format("Skipped a studio edit of track {}: a time has a zero denominator.", track));
        return false;
      }
    }
    return true;
  }

  Overrides overrides(const Json& v) {
    Overrides o;
    if (!object_or_fail(v, "\"overrides\"")) return o;
    if (const Json* strips = array(v, "strips")) {
      for (std::size_t i = 0; i < strips->size() && !error; ++i) {
        if (auto s = strip((*strips)[i], fmt::format("strips[{}]", i))) o.strips.push_back(std::move(*s));
      }
    }
    if (const Json* notes = array(v, "notes")) {
      for (std::size_t i = 0; i < notes->size() && !error; ++i) {
        auto n = note((*notes)[i], fmt::format("notes[{}]", i));
        if (n && keep_times(n->track, {&n->original_start, n->start ? &*n->start : nullptr,
                                       n->duration ? &*n->duration : nullptr})) {
          o.notes.push_back(std::move(*n));
        }
      }
    }
    if (const Json* added_notes = array(v, "added")) {
      for (std::size_t i = 0; i < added_notes->size() && !error; ++i) {
        auto a = added((*added_notes)[i], fmt::format("added[{}]", i));
        if (a && keep_times(a->track, {&a->start, &a->duration})) o.added.push_back(std::move(*a));
      }
    }
    return o;
  }
};

}  // namespace

std::expected<std::string, EncodingError> encode_overrides(const Overrides& overrides) {
  Writer w;
  Json document = w.overrides(overrides);
  if (w.error) return std::unexpected(EncodingError{*w.error});
  return json_values::compact(document);
}

std::expected<std::string, EncodingError> encode_studio_state(const StudioState& s) {
  Writer w;
  Json document{{"overrides", w.overrides(s.overrides)},
                {"loopEnabled", s.loop_enabled},
                {"metronome", s.metronome},
                {"trackColors", Json::object()},
                {"trackHeights", Json::object()}};
  if (s.loop_start) document["loopStart"] = w.number(*s.loop_start, "the loop start");
  if (s.loop_end) document["loopEnd"] = w.number(*s.loop_end, "the loop end");
  for (const auto& [track, color] : s.track_colors) document["trackColors"][track] = color;
  for (const auto& [track, height] : s.track_heights) {
    document["trackHeights"][track] = w.number(height, "a track height");
  }
  if (w.error) return std::unexpected(EncodingError{*w.error});
  return json_values::pretty(document);
}

std::expected<DecodedStudio, std::string> decode_studio_state(std::string_view bytes) {
  const Json document = json_values::parse(bytes);
  if (document.is_discarded() || !document.is_object()) return std::unexpected("not a JSON object");
  Reader r;
  DecodedStudio out;
  FieldReader top(document, "studio.json", r.error);
  if (const Json* o = top.optional("overrides")) out.state.overrides = r.overrides(*o);
  out.state.loop_start = top.read<double>(top.optional("loopStart"), "loopStart", "a number", as_double);
  out.state.loop_end = top.read<double>(top.optional("loopEnd"), "loopEnd", "a number", as_double);
  out.state.loop_enabled =
      top.read<bool>(top.optional("loopEnabled"), "loopEnabled", "a boolean", as_bool).value_or(false);
  out.state.metronome = top.read<bool>(top.optional("metronome"), "metronome", "a boolean", as_bool).value_or(false);
  if (const Json* colors = top.optional("trackColors")) {
    if (!colors->is_object()) r.fail("\"trackColors\" must be an object");
    else {
      for (const auto& [track, value] : colors->items()) {
        const auto n = json_values::whole_number(value);
        if (!n) r.fail(fmt::format("the colour of track \"{}\" must be a whole number", track));
        else out.state.track_colors[track] = *n;
      }
    }
  }
  if (const Json* heights = top.optional("trackHeights")) {
    if (!heights->is_object()) r.fail("\"trackHeights\" must be an object");
    else {
      for (const auto& [track, value] : heights->items()) {
        const auto h = json_values::number(value);
        if (!h) r.fail(fmt::format("the height of track \"{}\" must be a number", track));
        else out.state.track_heights[track] = *h;
      }
    }
  }
  if (r.error) return std::unexpected(*r.error);
  out.warnings = std::move(r.warnings);
  return out;
}

}  // namespace tonvel_project
