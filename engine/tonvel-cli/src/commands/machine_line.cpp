/*
 * Describes the host in one line for benchmark output. Each part is read separately: the first CPU
 * model line, the online core count, total physical memory from sysconf, and the system name and
 * version. No part causes an error: a missing CPU model becomes "unknown CPU", and any other
 * missing part becomes empty text between the commas.
 */
#include "machine_line.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string_view>

namespace tonvel_cli {
namespace {

// Strips spaces and tabs from both ends, and '\r' only from the end, so lines from files with CRLF
// endings compare cleanly.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// The value of the first "key<sep>value" line of a file, trimmed and
// without surrounding double quotes.
std::optional<std::string> file_value(const char* path, std::string_view key, char separator) {
  // A file that cannot be opened makes getline fail at once, so the result is nullopt.
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    const std::size_t at = line.find(separator);
    // The key is trimmed before comparing, so "model name\t: X" matches the key "model name".
    if (at == std::string::npos || trimmed(std::string_view(line).substr(0, at)) != key) continue;
    std::string_view value = trimmed(std::string_view(line).substr(at + 1));
    // Quotes are removed only when both are present, e.g. NAME="Foo" gives Foo, while a lone '"'
    // is kept.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return std::string(value);
  }
  return std::nullopt;
}

std::string system_name() {
  const auto name = file_value("/etc/os-release", "NAME", '=');
  const auto version = file_value("/etc/os-release", "VERSION_ID", '=');
  // The version is shown only next to a name; with no name the result is "".
  if (name && version) return fmt::format("{} {}", *name, *version);
  return name.value_or("");
}

}  // namespace

std::string machine_line() {
  // Only the first "model name" line is used, which is the first processor listed.
  std::string cpu = file_value("/proc/cpuinfo", "model name", ':').value_or("");
  if (cpu.empty()) cpu = "unknown CPU";
  const long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGESIZE);
  // sysconf returns -1 when it cannot tell, which leaves the count empty.
  const std::string cores_text = cores > 0 ? std::to_string(cores) : "";
  const std::string memory =
      pages > 0 && page_size > 0
          ? fmt::format("{} GB", static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(page_size) >> 30)
          : "";
  return fmt::format("{}, {} cores, {}, {}", cpu, cores_text, memory, system_name());
}

}  // namespace tonvel_cli
