#pragma once
// The package manifest, package.json at the root of every package: its name,
// version, licence and dependencies. The package manager only reads it.

#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tonvel_pkg {

struct Manifest {
  std::string name;
  // As the author wrote it; parsed where it is checked or used.
  std::string version;
  std::string description;
  std::string license;
  std::vector<std::string> authors;
  // The language version the package is written for.
  std::string tonvel;
  // Package name to requirement text, ordered by the names' bytes.
  std::map<std::string, std::string> dependencies;

  // The bytes of a package.json in; a checked manifest or the first problem
  // ("package.json: …") out.
  [[nodiscard]] static std::expected<Manifest, std::string> parse(std::string_view bytes);
  // The checks after reading, in a fixed order; the first failing one wins.
  [[nodiscard]] std::expected<void, std::string> validate() const;
};

// A package name: 1 to 40 bytes of [a-z][a-z0-9_]*, not "std" or "src".
bool valid_name(std::string_view name);

// The language version a manifest without "tonvel" is written for.
std::string_view default_language();

}  // namespace tonvel_pkg
