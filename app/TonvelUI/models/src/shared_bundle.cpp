/*
 * Converts between a plain project bundle and a form whose source and instrument texts are held as
 * SharedText. The constructor moves every text into share_text and moves the other fields across.
 * bundle() builds a plain bundle again by copying each text out. source and main_source give read
 * access by path.
 */
#include "tonvel_ui/models/shared_bundle.hpp"

namespace tonvel_ui::models {
namespace {

SharedTexts share_all(std::map<std::string, std::string>&& texts) {
  SharedTexts out;
  // The input map is walked in key order, so each insertion is hinted at the end.
  for (auto& [path, text] : texts) out.emplace_hint(out.end(), path, share_text(std::move(text)));
  return out;
}

std::map<std::string, std::string> copy_all(const SharedTexts& texts) {
  std::map<std::string, std::string> out;
  for (const auto& [path, text] : texts) out.emplace_hint(out.end(), path, *text);
  return out;
}

}  // namespace

SharedBundle::SharedBundle(tonvel_project::TonvelProjectBundle b)
    : manifest(std::move(b.manifest)),
      studio(std::move(b.studio)),
      sources(share_all(std::move(b.sources))),
      instruments(share_all(std::move(b.instruments))),
      migrated_from_format(b.migrated_from_format),
      keys_as_read(std::move(b.keys_as_read)) {}

tonvel_project::TonvelProjectBundle SharedBundle::bundle() const {
  tonvel_project::TonvelProjectBundle b;
  b.manifest = manifest;
  b.studio = studio;
  b.sources = copy_all(sources);
  b.instruments = copy_all(instruments);
  b.migrated_from_format = migrated_from_format;
  b.keys_as_read = keys_as_read;
  return b;
}

const std::string* SharedBundle::source(const std::string& path) const {
  auto it = sources.find(path);
  // Gives null for a path that has no source.
  return it == sources.end() ? nullptr : it->second.get();
}

std::string SharedBundle::main_source() const {
  const std::string* text = source(manifest.main);
  // A manifest whose main path has no source yields an empty string.
  return text ? *text : std::string{};
}

}  // namespace tonvel_ui::models
