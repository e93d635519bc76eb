/*
 * Turns project errors into messages for the user. error_description switches on kind, putting
 * text (a path, a file name or a reason) or the found and supported format numbers into a fixed
 * sentence. describe visits the PackageError variant: project errors go through error_description,
 * while file-system and encoding errors pass their message through unchanged.
 */
#include "tonvel_project/project_error.hpp"

#include <fmt/format.h>

namespace tonvel_project {

std::string ProjectError::error_description() const {
  switch (kind) {
    case Case::NotABundle:
      return fmt::format("\u201c{}\u201d is not a Tonvel project.", text);
    case Case::ManifestUnreadable:
      return "project.json cannot be read: " + text;
    case Case::NewerFormat:
      return fmt::format(
          "This project was saved by a newer version of ZUPH Tonvel (format {}; this version reads up "
          "to {}).",
          found, supported);
    case Case::UnsafePath:
      return "The project refers to a path outside itself: " + text;
    case Case::MainSourceMissing:
      return fmt::format("The main source {} is missing from the project.", text);
    case Case::TooLarge:
      return text + " is larger than this version accepts.";
    case Case::ManifestMissing:
      return "The project has no project.json.";
  }
  // This is reached only when kind holds a value that none of the cases above lists.
  return "The project cannot be used.";
}

std::string describe(const PackageError& error) {
  struct {
    std::string operator()(const ProjectError& e) const { return e.error_description(); }
    std::string operator()(const FileSystemError& e) const { return e.message; }
    std::string operator()(const EncodingError& e) const { return e.message; }
  } visitor;
  return std::visit(visitor, error);
}

}  // namespace tonvel_project
