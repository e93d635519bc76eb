#pragma once
// The services a document window lends its workspaces and their models, as
// typed calls: a compiler session of the caller's own, the one output that
// finished audio plays on, the folder that private scratch folders go in,
// and the opener of files as documents. The application's window answers
// them over the library, the audio service and the document controller;
// tests answer them with fakes, so that a fake compiler or output reaches
// every workspace alike.

#include <expected>
#include <filesystem>
#include <memory>
#include <string>

namespace tonvel_bridge {
class SoundOutput;
}

namespace tonvel_ui::models {

class CompilerPort;

class DocumentOpener {
 public:
  virtual ~DocumentOpener() = default;
  // Opens `path` as a document in a window of its own, or raises the window
  // that shows it already; the reader's message when it cannot be read,
  // which the caller shows where the user asked.
  [[nodiscard]] virtual std::expected<void, std::string> open_document(const std::filesystem::path& path) = 0;
};

class WindowServices {
 public:
  virtual ~WindowServices() = default;
  // A new compiler session of the caller's own.
  virtual std::unique_ptr<CompilerPort> new_compiler() = 0;
  // The application's one output for finished audio (a rendered example, a
  // composed piece): chosen as the engine's output is, the device when
  // there is one, else the null output, which plays silently.
  virtual tonvel_bridge::SoundOutput& sound_output() = 0;
  // Where scratch folders go (ScratchFolder's rule).
  virtual std::filesystem::path temporary_folder() const = 0;
  virtual DocumentOpener& document_opener() = 0;
};

}  // namespace tonvel_ui::models
