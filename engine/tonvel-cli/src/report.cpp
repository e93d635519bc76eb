#include "tonvel_cli/report.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "json_text.hpp"
#include "tonvel_base/utf8.hpp"
#include "tonvel_cli/output.hpp"
#include "tonvel_driver/diagnostic_json.hpp"
#include "tonvel_driver/diagnostic_place.hpp"

namespace tonvel_cli {
namespace {

using tonvel_ir::diag::Diagnostic;
using tonvel_ir::diag::Severity;

// Line `number` (from 1) of the text: the pieces between line feeds, a
// carriage return before the feed belonging to the break; a final line feed
// starts no line.
std::optional<std::string_view> source_line(std::string_view text, std::uint64_t number) {
  std::size_t start = 0;
  for (std::uint64_t line = 1; start < text.size(); ++line) {
    std::size_t end = text.find('\n', start);
    std::string_view piece = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (line == number) {
      if (end != std::string_view::npos && piece.ends_with('\r')) piece.remove_suffix(1);
      return piece;
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return std::nullopt;
}

void append_excerpt(std::string& out, const tonvel_driver::DiagnosticPlace& place, std::string_view line_text) {
  std::string shown(line_text);
  for (char& c : shown) {
    if (c == '\t') c = ' ';
  }
  const std::string gutter = fmt::format("{}", place.line);
  fmt::format_to(std::back_inserter(out), "{} | {}\n", gutter, shown);
  // A span that goes on past its first line is underlined to that line's end.
  const std::uint64_t end =
      place.end_line == place.line ? place.end_column : tonvel_base::count_chars(line_text) + 1;
  const std::uint64_t carets = end > place.column ? end - place.column : 1;
  out.append(gutter.size(), ' ');
  out += " | ";
  out.append(place.column - 1, ' ');
  out.append(carets, '^');
  out += '\n';
}

}  // namespace

nlohmann::json diagnostic_object(const Diagnostic& diagnostic, const tonvel_driver::SourceList& sources) {
  std::string text;
  tonvel_base::JsonWriter w(text, tonvel_base::JsonLayout::Compact);
  tonvel_driver::diagnostic_json(w, diagnostic, sources);
  return nlohmann::json::parse(text);
}

std::string render_diagnostic(const Diagnostic& diagnostic, const tonvel_driver::SourceList& sources) {
  const tonvel_driver::DiagnosticPlace place = tonvel_driver::place_of(diagnostic, sources);
  std::string out = fmt::format("{}:{}:{}: {}[{}]: {}\n", tonvel_base::replace_invalid_utf8(place.file), place.line,
                                place.column, tonvel_ir::diag::severity_name(diagnostic.severity), diagnostic.code,
                                diagnostic.message);
  if (diagnostic.span.file < sources.size()) {
    if (std::optional<std::string_view> text = source_line(place.text, place.line)) {
      append_excerpt(out, place, *text);
    }
  }
  if (diagnostic.suggestion) fmt::format_to(std::back_inserter(out), "  help: {}\n", *diagnostic.suggestion);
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
    for (const Diagnostic& d : diagnostics) text += render_diagnostic(d, unit.compiled.sources);
    if (errors + warnings != 0) {
      fmt::format_to(std::back_inserter(text), "{}: {} error(s), {} warning(s)\n", unit.name, errors, warnings);
    }
    write_stderr(text);
    return errors;
  }

  nlohmann::json document = nlohmann::json::object();
  nlohmann::json& list = document["diagnostics"] = nlohmann::json::array();
  for (const Diagnostic& d : diagnostics) list.push_back(diagnostic_object(d, unit.compiled.sources));
  document["errors"] = errors;
  document["file"] = unit.name;
  document["ok"] = errors == 0;
  document["warnings"] = warnings;
  if (extra.is_object()) {
    for (const auto& [key, value] : extra.items()) document[key] = value;
  }
  if (Outcome written = write_stdout(json_text(document)); !written) return std::unexpected(written.error());
  return errors;
}

}  // namespace tonvel_cli
