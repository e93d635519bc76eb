#pragma once
// What a document window lends its workspaces and their models, faked: each
// compiler session asked for is a fake the test answers by hand (or what
// the test's own maker makes, e.g. the library's session), the output that
// players open lets them start and plays nothing, scratch folders go where
// the test says, and every file asked to be opened as a document is noted.

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tonvel_bridge/sound_output.hpp"
#include "tonvel_ui/models/scratch_folder.hpp"
#include "tonvel_ui/models/window_services.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"

namespace tonvel_ui::models::testing {

class RecordedOpener final : public DocumentOpener {
 public:
  // Every file asked for, in order.
  std::vector<std::filesystem::path> opened;
  // What the next opens answer; none opens.
  std::optional<std::string> failure;

  [[nodiscard]] std::expected<void, std::string> open_document(const std::filesystem::path& path) override {
    opened.push_back(path);
    if (failure) return std::unexpected(*failure);
    return {};
  }
};

class FakeWindowServices final : public WindowServices {
 public:
  // Makes each session when set; otherwise a fake, noted in `compilers`.
  std::function<std::unique_ptr<CompilerPort>()> make_compiler = nullptr;
  // The fakes made so far, oldest first (each lives as long as its owner).
  std::vector<FakeCompiler*> compilers;
  int compilers_made = 0;
  std::unique_ptr<tonvel_bridge::SoundOutput> output = std::make_unique<SilentSoundOutput>();
  std::filesystem::path folder = ScratchFolder::system_temporary_folder();
  RecordedOpener opener;

  // Sessions over the library, for the tests that compile for real.
  static FakeWindowServices over_library() {
    FakeWindowServices services;
    services.make_compiler = [] { return library_compiler(); };
    return services;
  }

  std::unique_ptr<CompilerPort> new_compiler() override {
    ++compilers_made;
    if (make_compiler) return make_compiler();
    auto made = std::make_unique<FakeCompiler>();
    compilers.push_back(made.get());
    return made;
  }
  tonvel_bridge::SoundOutput& sound_output() override { return *output; }
  std::filesystem::path temporary_folder() const override { return folder; }
  DocumentOpener& document_opener() override { return opener; }
};

}  // namespace tonvel_ui::models::testing
