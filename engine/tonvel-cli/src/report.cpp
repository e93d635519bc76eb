#include "tonvel_cli/report.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "json_text.hpp"
#include "tonvel_base/shown_text.hpp"
#include "tonvel_base/utf8.hpp"
#include "tonvel_cli/output.hpp"
#include "tonvel_driver/diagnostic_json.hpp"
#include "tonvel_driver/diagnostic_place.hpp"

namespace tonvel_cli {
namespace {

using tonvel_ir::diag::Diagnostic;
using tonvel_ir::diag::Severity;

// A line of at most this many bytes is shown whole. A longer one is shown
// as a window around the diagnostic's column, cut with "..." where the line
// goes on, so that a report holds at most a few hundred bytes per
// diagnostic however long the line: one line of a large file can carry
// thousands of diagnostics.
constexpr std::size_t kWholeLineBytes = 160;
// Characters of a window before the column and from the column on.
constexpr std::size_t kWindowBefore = 60;
constexpr std::size_t kWindowAfter = 100;
constexpr std::string_view kCut = "...";
// Text mode hands the report to standard error in pieces of about this
// size, so that it reaches the user as it is made and is never held whole.
constexpr std::size_t kFlushBytes = 65536;

// The byte range of line `number` (from 1): the pieces between line feeds,
// a carriage return before the feed belonging to the break; a final line
// feed starts no line.
std::optional<std::pair<std::size_t, std::size_t>> line_range(const tonvel_driver::Source& source,
                                                              std::uint64_t number) {
  const std::string& text = *source.text;
  const std::vector<std::uint32_t>& starts = source.lines->line_starts();
  if (number == 0 || number > starts.size() || starts[number - 1] >= text.size()) return std::nullopt;
  const std::size_t start = starts[number - 1];
  std::size_t end = number < starts.size() ? starts[number] - 1 : text.size();
  if (end < text.size() && text[end] == '\n' && end > start && text[end - 1] == '\r') --end;
  return std::pair(start, end);
}

// The start of the character that `pos` falls in, not before `floor`.
std::size_t char_start(std::string_view text, std::size_t pos, std::size_t floor) {
  while (pos > floor && pos < text.size() && tonvel_base::is_continuation_byte(static_cast<unsigned char>(text[pos]))) {
    --pos;
  }
  return pos;
}

// `count` characters back from `pos`, not before `floor`.
std::size_t back_chars(std::string_view text, std::size_t pos, std::size_t count, std::size_t floor) {
  for (; count > 0 && pos > floor; --count) pos = char_start(text, pos - 1, floor);
  return pos;
}

// `count` characters on from `pos`, not past `ceiling`.
std::size_t on_chars(std::string_view text, std::size_t pos, std::size_t count, std::size_t ceiling) {
  for (; count > 0 && pos < ceiling; --count) pos += tonvel_base::decode_utf8(text, pos).length;
  return std::min(pos, ceiling);
}

// The excerpt and caret lines. What is shown of the line is [from, to):
// the whole line, or a window around the column. Each character is shown
// as shown_text shows it (tabs as one space), and the carets stand under
// what they mark by the width each character takes there.
void append_excerpt(std::string& out, const tonvel_driver::DiagnosticPlace& place, std::string_view text,
                    std::size_t line_start, std::size_t line_end) {
  const std::size_t mark = char_start(text, std::clamp<std::size_t>(place.start, line_start, line_end), line_start);
  // A span that goes on past its first line is underlined to that line's end.
  const std::size_t mark_end =
      place.end_line == place.line ? std::clamp<std::size_t>(place.end, mark, line_end) : line_end;
  std::size_t from = line_start;
  std::size_t to = line_end;
  if (line_end - line_start > kWholeLineBytes) {
    from = back_chars(text, mark, kWindowBefore, line_start);
    to = on_chars(text, mark, kWindowAfter, line_end);
  }

  std::string shown;
  std::size_t lead = 0;     // width before the first caret
  std::size_t carets = 0;   // width of the marked characters
  if (from > line_start) {
    shown += kCut;
    lead = kCut.size();
  }
  for (std::size_t pos = from; pos < to;) {
    const tonvel_base::Decoded d = tonvel_base::decode_utf8(text, pos);
    std::size_t width = 1;
    if (d.cp == U'\t') {
      shown += ' ';
    } else {
      width = tonvel_base::append_shown(shown, d.cp);
    }
    if (pos < mark) {
      lead += width;
    } else if (pos + d.length <= mark_end) {
      carets += width;
    }
    pos += d.length;
  }
  if (to < line_end) shown += kCut;

  const std::string gutter = fmt::format("{}", place.line);
  fmt::format_to(std::back_inserter(out), "{} | {}\n", gutter, shown);
  out.append(gutter.size(), ' ');
  out += " | ";
  out.append(lead, ' ');
  out.append(std::max<std::size_t>(carets, 1), '^');
  out += '\n';
}

// Appends the diagnostic as render_diagnostic gives it.
void append_diagnostic(std::string& out, const Diagnostic& diagnostic, const tonvel_driver::SourceList& sources) {
  const tonvel_driver::DiagnosticPlace place = tonvel_driver::place_of(diagnostic, sources);
  fmt::format_to(std::back_inserter(out), "{}:{}:{}: {}[{}]: {}\n", tonvel_base::shown_text(place.file), place.line,
                 place.column, tonvel_ir::diag::severity_name(diagnostic.severity), diagnostic.code,
                 tonvel_base::shown_text(diagnostic.message));
  if (diagnostic.span.file < sources.size()) {
    const tonvel_driver::Source& source = sources[diagnostic.span.file];
    if (auto range = line_range(source, place.line)) append_excerpt(out, place, *source.text, range->first, range->second);
  }
  if (diagnostic.suggestion) {
    fmt::format_to(std::back_inserter(out), "  help: {}\n", tonvel_base::shown_text(*diagnostic.suggestion));
  }
}

// The report document's members other than "diagnostics": the counts, the
// file and ok, with the extra value's members merged in.
nlohmann::json report_members(const Unit& unit, std::size_t errors, std::size_t warnings, const nlohmann::json& extra) {
  nlohmann::json members = nlohmann::json::object();
  members["errors"] = errors;
  members["file"] = unit.name;
  members["ok"] = errors == 0;
  members["warnings"] = warnings;
  if (extra.is_object()) {
    for (const auto& [key, value] : extra.items()) members[key] = value;
  }
  return members;
}

// The JSON report, written as it is made: the members that sort before
// "diagnostics", the diagnostics one by one, then the rest, laid out as
// json_text lays out the whole document.
[[nodiscard]] Outcome write_json_report(const Unit& unit, const nlohmann::json& members) {
  const std::vector<Diagnostic>& diagnostics = unit.compiled.diagnostics();
  // One member of the top-level object: its text in the whole document's
  // layout, which json_text gives a one-member object as "{\n" + it + "\n}\n".
  auto member_text = [](const std::string& key, const nlohmann::json& value) {
    const std::string text = json_text(nlohmann::json{{key, value}});
    return text.substr(2, text.size() - 5);
  };
  std::string out = "{\n";
  bool first = true;
  auto separate = [&] {
    if (!first) out += ",\n";
    first = false;
  };
  auto flush = [&](bool always) -> Outcome {
    if (!always && out.size() < kFlushBytes) return {};
    Outcome written = write_stdout(out);
    out.clear();
    return written;
  };
  auto rest = members.begin();
  for (; rest != members.end() && rest.key() < "diagnostics"; ++rest) {
    separate();
    out += member_text(rest.key(), rest.value());
  }
  separate();
  if (diagnostics.empty()) {
    out += "  \"diagnostics\": []";
  } else {
    out += "  \"diagnostics\": [\n";
    for (std::size_t i = 0; i < diagnostics.size(); ++i) {
      // An element is the object's own text indented by two levels.
      const std::string object = json_text(diagnostic_object(diagnostics[i], unit.compiled.sources));
      std::size_t line = 0;
      while (line < object.size() - 1) {
        const std::size_t end = object.find('\n', line);
        out += "    ";
        out.append(object, line, end - line);
        if (end + 1 < object.size()) out += '\n';
        line = end + 1;
      }
      out += i + 1 < diagnostics.size() ? ",\n" : "\n";
      if (Outcome written = flush(false); !written) return written;
    }
    out += "  ]";
  }
  for (; rest != members.end(); ++rest) {
    separate();
    out += member_text(rest.key(), rest.value());
  }
  out += "\n}\n";
  return flush(true);
}

}  // namespace

nlohmann::json diagnostic_object(const Diagnostic& diagnostic, const tonvel_driver::SourceList& sources) {
  std::string text;
  tonvel_base::JsonWriter w(text, tonvel_base::JsonLayout::Compact);
  tonvel_driver::diagnostic_json(w, diagnostic, sources);
  return nlohmann::json::parse(text);
}

std::string render_diagnostic(const Diagnostic& diagnostic, const tonvel_driver::SourceList& sources) {
  std::string out;
  append_diagnostic(out, diagnostic, sources);
  return out;
}

std::expected<std::size_t, Failure> report(const Unit& unit, bool json, const nlohmann::json& extra) {
  const std::vector<Diagnostic>& diagnostics = unit.compiled.diagnostics();
  std::size_t errors = 0;
  std::size_t warnings = 0;
  for (const Diagnostic& d : diagnostics) {
    errors += d.severity == Severity::Error;
    warnings += d.severity == Severity::Warning;
  }

  if (!json) {
    std::string text;
    for (const Diagnostic& d : diagnostics) {
      append_diagnostic(text, d, unit.compiled.sources);
      if (text.size() >= kFlushBytes) {
        write_stderr(text);
        text.clear();
      }
    }
    if (errors + warnings != 0) {
      fmt::format_to(std::back_inserter(text), "{}: {} error(s), {} warning(s)\n", unit.name, errors, warnings);
    }
    write_stderr(text);
    return errors;
  }

  const nlohmann::json members = report_members(unit, errors, warnings, extra);
  // An extra member named "diagnostics" replaces the list.
  if (members.contains("diagnostics")) {
    if (Outcome written = write_stdout(json_text(members)); !written) return std::unexpected(written.error());
    return errors;
  }
  if (Outcome written = write_json_report(unit, members); !written) return std::unexpected(written.error());
  return errors;
}

}  // namespace tonvel_cli
