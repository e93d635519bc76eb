#include "tonvel_cli/report.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "json_text.hpp"
#include "tonvel_base/utf8.hpp"
#include "tonvel_cli/output.hpp"
#include "tonvel_driver/diagnostic_json.hpp"

namespace tonvel_cli {
namespace {

using tonvel_ir::diag::Diagnostic;
using tonvel_ir::diag::Severity;

// A whole number of the object, or 1 when it is missing or not whole.
std::uint64_t position(const nlohmann::json& object, const char* key, std::uint64_t fallback = 1) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_number_unsigned()) return fallback;
  return it->get<std::uint64_t>();
}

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

void append_excerpt(std::string& out, const nlohmann::json& object, std::string_view line_text,
                    std::uint64_t line, std::uint64_t column) {
  std::string shown(line_text);
  for (char& c : shown) {
    if (c == '\t') c = ' ';
  }
  const std::string gutter = fmt::format("{}", line);
  fmt::format_to(std::back_inserter(out), "{} | {}\n", gutter, shown);
  std::uint64_t end = position(object, "end_line", 0) == line
                          ? position(object, "end_column", column + 1)
                          : tonvel_base::count_chars(line_text) + 1;
  std::uint64_t carets = end > column ? end - column : 1;
  out.append(gutter.size(), ' ');
  out += " | ";
  out.append(column - 1, ' ');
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
  const nlohmann::json object = diagnostic_object(diagnostic, sources);
  auto file = object.find("file");
  const std::string name = file != object.end() && file->is_string() ? file->get<std::string>() : std::string();
  const std::uint64_t line = position(object, "line");
  const std::uint64_t column = std::max<std::uint64_t>(position(object, "column"), 1);

  std::string out = fmt::format("{}:{}:{}: {}[{}]: {}\n", name, line, column,
                                tonvel_ir::diag::severity_name(diagnostic.severity), diagnostic.code,
                                diagnostic.message);
  if (diagnostic.span.file < sources.size()) {
    if (std::optional<std::string_view> text = source_line(sources[diagnostic.span.file].second, line)) {
      append_excerpt(out, object, *text, line, column);
    }
  }
  if (diagnostic.suggestion) fmt::format_to(std::back_inserter(out), "  help: {}\n", *diagnostic.suggestion);
  return out;
}

std::expected<std::size_t, Failure> report(const Unit& unit, bool json, const nlohmann::json& extra) {
  const std::vector<Diagnostic>& diagnostics = unit.compiled.diagnostics;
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
