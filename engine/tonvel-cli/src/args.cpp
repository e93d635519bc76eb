/*
 * Parses the words after the command word into positional words and a map of options, checked
 * against one fixed table of long options plus the short forms -o and -h. read_args walks the
 * words once and stops at the first word it cannot place. value and number then read the map, with
 * number going through value.
 */
#include "tonvel_cli/args.hpp"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace tonvel_cli {
namespace {

enum class OptionKind { Flag, Valued };

struct OptionSpec {
  std::string_view name;
  OptionKind kind;
};

// Every long option the tool knows, whatever the command.
constexpr std::array kOptions{
    OptionSpec{"emit", OptionKind::Valued},        OptionSpec{"output", OptionKind::Valued},
    OptionSpec{"composition", OptionKind::Valued}, OptionSpec{"format", OptionKind::Valued},
    OptionSpec{"bits", OptionKind::Valued},        OptionSpec{"rate", OptionKind::Valued},
    OptionSpec{"normalize", OptionKind::Valued},   OptionSpec{"target", OptionKind::Valued},
    OptionSpec{"from", OptionKind::Valued},        OptionSpec{"to", OptionKind::Valued},
    OptionSpec{"instrument", OptionKind::Valued},  OptionSpec{"seconds", OptionKind::Valued},
    OptionSpec{"project", OptionKind::Valued},     OptionSpec{"force", OptionKind::Flag},
    OptionSpec{"json", OptionKind::Flag},          OptionSpec{"no-studio", OptionKind::Flag},
    OptionSpec{"check", OptionKind::Flag},         OptionSpec{"stdout", OptionKind::Flag},
    OptionSpec{"float", OptionKind::Flag},         OptionSpec{"no-tail", OptionKind::Flag},
    OptionSpec{"no-dither", OptionKind::Flag},     OptionSpec{"stems", OptionKind::Flag},
    OptionSpec{"help", OptionKind::Flag},
};

const OptionSpec* find_option(std::string_view name) {
  for (const OptionSpec& spec : kOptions) {
    if (spec.name == name) return &spec;
  }
  return nullptr;
}

}  // namespace

// A flag is stored with no value, so it reads as nothing here, just as an absent option does; has
// tells the two apart.
std::optional<std::string> Args::value(std::string_view name) const {
  auto it = options.find(name);
  if (it == options.end()) return std::nullopt;
  return it->second;
}

std::expected<std::optional<double>, std::string> Args::number(std::string_view name) const {
  std::optional<std::string> text = value(name);
  if (!text) return std::nullopt;
  auto refuse = [&] { return std::unexpected(fmt::format("--{}: '{}' is not a number", name, *text)); };
  std::string_view digits = *text;
  // from_chars takes a leading "-" but not "+".
  if (digits.starts_with('+')) {
    digits.remove_prefix(1);
    if (digits.starts_with('-')) return refuse();
  }
  double v = 0.0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, std::chars_format::general);
  // The whole text must be consumed and the result finite: '5x' stops early, '1e400' is out of
  // range, 'inf' parses but fails isfinite, and an empty value does not parse at all.
  if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(v)) return refuse();
  return v;
}

std::expected<Args, std::string> read_args(std::span<const std::string> words) {
  Args args;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // A lone '-' and the empty word are positional.
    if (word.size() <= 1) {
      args.positional.push_back(word);
      continue;
    }
    if (word.starts_with("--")) {
      std::string_view rest = std::string_view(word).substr(2);
      // Splits at the first '=': '--output=a=b' gives 'a=b', '--from=' gives an empty value rather
      // than none, and a bare '--' gives the empty name, which is unknown.
      std::size_t eq = rest.find('=');
      std::string name(rest.substr(0, eq));
      std::optional<std::string> inline_value;
      if (eq != std::string_view::npos) inline_value = std::string(rest.substr(eq + 1));
      const OptionSpec* spec = find_option(name);
      if (!spec) return std::unexpected(fmt::format("unknown option --{}", name));
      if (spec->kind == OptionKind::Flag) {
        if (inline_value) return std::unexpected(fmt::format("--{} takes no value", name));
        args.options.insert_or_assign(std::move(name), std::nullopt);
        continue;
      }
      if (!inline_value) {
        // The next word is taken whatever it is, so '--output --json' sets output to '--json'.
        if (i + 1 == words.size()) return std::unexpected(fmt::format("--{} needs a value", name));
        inline_value = words[++i];
      }
      args.options.insert_or_assign(std::move(name), std::move(inline_value));
      continue;
    }
    if (word == "-o") {
      if (i + 1 == words.size()) return std::unexpected(std::string("-o needs a value"));
      args.options.insert_or_assign("output", words[++i]);
      continue;
    }
    if (word == "-h") {
      args.options.insert_or_assign("help", std::nullopt);
      continue;
    }
    // Other dash words such as '-5' or '-oX' are refused rather than taken as positional.
    if (word.starts_with('-')) return std::unexpected(fmt::format("unknown option {}", word));
    args.positional.push_back(word);
  }
  return args;
}

}  // namespace tonvel_cli
