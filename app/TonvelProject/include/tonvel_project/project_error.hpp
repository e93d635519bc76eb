#pragma once
// What can go wrong with a project package, in the words the user sees.
// `ProjectError` holds the package model's own failures; a failure of the
// file system or of an encoder carries that layer's description instead.

#include <cstdint>
#include <string>
#include <variant>

namespace tonvel_project {

struct ProjectError {
  enum class Case {
    NotABundle,         // text: the name of the file or folder
    ManifestUnreadable, // text: the reason
    NewerFormat,        // found, supported
    UnsafePath,         // text: the offending path
    MainSourceMissing,  // text: the main path
    TooLarge,           // text: the file name
    ManifestMissing,
  };

  Case kind = Case::ManifestMissing;
  std::string text;
  std::int64_t found = 0;
  std::int64_t supported = 0;

  static ProjectError not_a_bundle(std::string name) { return {Case::NotABundle, std::move(name)}; }
  static ProjectError manifest_unreadable(std::string reason) {
    return {Case::ManifestUnreadable, std::move(reason)};
  }
  static ProjectError newer_format(std::int64_t found, std::int64_t supported) {
    return {Case::NewerFormat, {}, found, supported};
  }
  static ProjectError unsafe_path(std::string path) { return {Case::UnsafePath, std::move(path)}; }
  static ProjectError main_source_missing(std::string path) {
    return {Case::MainSourceMissing, std::move(path)};
  }
  static ProjectError too_large(std::string name) { return {Case::TooLarge, std::move(name)}; }
  static ProjectError manifest_missing() { return {Case::ManifestMissing, {}}; }

  // The text shown to the user; never empty.
  std::string error_description() const;

  friend bool operator==(const ProjectError&, const ProjectError&) = default;
};

// The file system refused something (its description, naming the path).
struct FileSystemError {
  std::string message;
  friend bool operator==(const FileSystemError&, const FileSystemError&) = default;
};

// A record could not be written as JSON (a value that is not finite).
struct EncodingError {
  std::string message;
  friend bool operator==(const EncodingError&, const EncodingError&) = default;
};

using PackageError = std::variant<ProjectError, FileSystemError, EncodingError>;

std::string describe(const PackageError& error);

}  // namespace tonvel_project
