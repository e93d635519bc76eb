#include "tonvel_ui/core/assistant/language_knowledge.hpp"

#include <optional>
#include <system_error>

#include "tonvel_base/read_file.hpp"
#include "tonvel_base/utf8.hpp"
#include "tonvel_ui/core/bundled_examples.hpp"

namespace tonvel_ui::core {
namespace {

// Far beyond any file of the description (the normative language description is the largest,
// a few hundred kilobytes); it only keeps a wrong file (a device, a huge
// blob put there by mistake) from being read whole.
constexpr std::size_t kMaxKnowledgeFileBytes = 64u << 20;

std::optional<std::string> read_knowledge_file(const std::filesystem::path& path) {
  auto bytes = tonvel_base::read_whole_file(path, kMaxKnowledgeFileBytes);
  if (!bytes || !tonvel_base::valid_utf8(*bytes)) return std::nullopt;
  return std::move(*bytes);
}

// The fence language of a file, or "" for Markdown that goes in as it is.
std::string_view fence_language(std::string_view path) {
  if (path.ends_with(".tonvel")) return "tonvel";
  if (path.ends_with(".ebnf")) return "ebnf";
  return {};
}

}  // namespace

LanguageKnowledge LanguageKnowledge::load(const std::filesystem::path& folder) {
  LanguageKnowledge knowledge;
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    for (const KnowledgeSource& source : kKnowledgeSources) knowledge.missing.emplace_back(source.path);
    return knowledge;
  }
  knowledge.text = kKnowledgePreamble;
  for (const KnowledgeSource& source : kKnowledgeSources) {
    const std::optional<std::string> file = read_knowledge_file(folder / source.path);
    if (!file) {
      knowledge.missing.emplace_back(source.path);
      continue;
    }
    knowledge.text.append("\n\n---\n\n## ").append(source.title).append("\n\n");
    const std::string_view language = fence_language(source.path);
    if (language.empty()) {
      knowledge.text.append(*file);
    } else {
      knowledge.text.append("```").append(language).append("\n").append(*file).append("\n```");
    }
  }
  return knowledge;
}

const LanguageKnowledge& LanguageKnowledge::bundled() {
  static const LanguageKnowledge knowledge = [] {
    const auto resources = BundledExamples::resources();
    return load(resources ? *resources : std::filesystem::path());
  }();
  return knowledge;
}

std::string missing_knowledge_warning(const std::vector<std::string>& missing) {
  std::string text = "Part of the language description is missing from this build (";
  for (std::size_t i = 0; i < missing.size(); ++i) {
    if (i > 0) text.append(", ");
    text.append(missing[i]);
  }
  return text.append("); the model will know less.");
}

}  // namespace tonvel_ui::core
