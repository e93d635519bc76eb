#pragma once
// The description of the Tonvel language that every conversation and every
// composition carries: one Markdown text assembled from files that ship
// among the application's resources (the language's normative description, grammar
// and diagnostics, the standard modules, four reference chapters of the
// manual and three example programs), with the files that could not be read.

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tonvel_ui::core {

// One file of the description: the heading the model reads above it, and
// its path relative to the resource folder.
struct KnowledgeSource {
  std::string_view title;
  std::string_view path;
};

// In the order they appear in the text.
inline constexpr std::array<KnowledgeSource, 13> kKnowledgeSources = {{
    {"Tonvel language specification (normative)", "spec/tonvel-language.md"},
    {"Grammar (EBNF)", "spec/grammar.ebnf"},
    {"Diagnostics reference", "spec/diagnostics.md"},
    {"Standard library source: std.music", "StandardLibrary/std/music.tonvel"},
    {"Standard library source: std.instruments", "StandardLibrary/std/instruments.tonvel"},
    {"Standard library source: std.effects", "StandardLibrary/std/effects.tonvel"},
    {"Reference: standard instruments", "manual/reference/std-instruments.md"},
    {"Reference: instrument engines and their parameters", "manual/reference/instruments.md"},
    {"Reference: effects and their parameters", "manual/reference/effects.md"},
    {"Reference: patch nodes", "manual/reference/patch-nodes.md"},
    {"Example: a short multitrack piece", "Examples/aurora.tonvel"},
    {"Example: functions, patterns and modules", "Examples/uses_modules.tonvel"},
    {"Example: a patch-graph instrument", "Examples/subtractive_patch.tonvel"},
}};

// The text's first heading and paragraph, before any file.
inline constexpr std::string_view kKnowledgePreamble =
    "# What you know about Tonvel\n\nEverything below is the authoritative description of the Tonvel "
    "language, version 0.1, as implemented by the compiler in this application. Where your memory of "
    "other music languages disagrees with it, this text is right.\n";

struct LanguageKnowledge {
  // The assembled description; empty without a resource folder.
  std::string text;
  // The paths (as in kKnowledgeSources) of the files that could not be read
  // (absent, unreadable or not UTF-8), in table order.
  std::vector<std::string> missing;

  // The description from the files under `folder`: the preamble, then for
  // each file that reads "\n\n---\n\n## " + title + "\n\n" and its text,
  // ".tonvel" and ".ebnf" files fenced as code of that language. Nothing is
  // shortened. A folder that does not exist gives an empty text and every
  // path missing.
  static LanguageKnowledge load(const std::filesystem::path& folder);

  // The description from this program's resources, assembled on first use
  // and kept for the life of the process (files changed later are not
  // seen). Safe to call from any thread.
  static const LanguageKnowledge& bundled();

  bool operator==(const LanguageKnowledge&) const = default;
};

// The warning shown while composing when files are missing: "Part of the
// language description is missing from this build (a, b); the model will
// know less." English; the view translates it with the paths as argument.
std::string missing_knowledge_warning(const std::vector<std::string>& missing);

}  // namespace tonvel_ui::core
