/*
 * Implements the pkg subcommands; cmd_pkg dispatches on the first positional word and passes the
 * remaining words on. Archives given by path go through read_package, which caps their size and
 * verifies them. pack builds an archive from a folder, verifies it and compiles its sources before
 * writing anything. install and resolve put packages into the project (--project, by default the
 * current folder) and end with the installed-package check that check also runs. list and remove
 * work from the project's lock. Errors from the package library are wrapped as Io failures, and
 * argument mistakes as Usage.
 */
#include "tonvel_cli/commands/pkg.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <span>
#include <system_error>

#include <nlohmann/json.hpp>

#include "tonvel_cli/output.hpp"
#include "tonvel_cli/read_source.hpp"
#include "tonvel_cli/report.hpp"
#include "tonvel_driver/compile.hpp"
#include "tonvel_driver/module_source.hpp"
#include "tonvel_pkg/check_installed.hpp"
#include "tonvel_pkg/install.hpp"
#include "tonvel_pkg/lock.hpp"
#include "tonvel_pkg/package.hpp"
#include "tonvel_pkg/resolve.hpp"

namespace tonvel_cli {
namespace {

namespace fs = std::filesystem;
using Words = std::span<const std::string>;

// Package files larger than this are refused unread.
constexpr std::uintmax_t kMaxPackageBytes = 67108864;

fs::path project_of(const Args& args) { return args.value("project").value_or("."); }

Io io(std::string text) { return Io{std::move(text)}; }

// A size failure from read_limited is passed on unchanged, and a verify failure is prefixed with
// the archive path.
[[nodiscard]] std::expected<tonvel_pkg::Package, Failure> read_package(const std::string& path) {
  auto bytes = read_limited(path, kMaxPackageBytes, "larger than a package may be");
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  auto package = tonvel_pkg::verify(*bytes);
  if (!package) return std::unexpected(io(fmt::format("{}: {}", path, package.error())));
  return std::move(*package);
}

// Prints "packages: ok" when there are no problems. Otherwise it prints each problem as "name:
// message" on stderr and fails, so install or resolve can place every package and still end with a
// failure.
[[nodiscard]] Outcome report_package_problems(const fs::path& project) {
  auto problems = tonvel_pkg::check_installed(project);
  if (!problems) return std::unexpected(io(std::move(problems.error())));
  if (problems->empty()) return write_stdout_shown("packages: ok\n");
  for (const auto& p : *problems) write_stderr(fmt::format("{}: {}\n", p.package, p.message));
  return std::unexpected(Failed{});
}

// Every source file of the package compiled with the package's own files
// as its modules; the first file with errors stops the pack.
[[nodiscard]] Outcome compile_package(const tonvel_pkg::Package& package) {
  // No root folder is given to ModuleSource.
  const std::optional<fs::path> no_root;
  for (const auto& [path, bytes] : package.files) {
    // Only .tonvel files under src/ are compiled: "src/main.tonvel" is compiled, while
    // "lib/x.tonvel" and "README.md" are skipped.
    if (!path.starts_with("src/") || !path.ends_with(".tonvel")) continue;
    // Each file gets its own module base folder, derived from its path, and a fresh Session, so
    // nothing carries over between files.
    tonvel_driver::ModuleSource modules(tonvel_driver::ModuleSource::base_folder(path), package.files, no_root);
    tonvel_driver::Session session;
    const auto compiled = tonvel_driver::compile(session, path, bytes, modules, std::nullopt);
    // Diagnostics that are not errors neither stop the pack nor get printed.
    if (!tonvel_ir::diag::has_errors(compiled.diagnostics())) continue;
    for (const auto& d : compiled.diagnostics()) write_stderr(render_diagnostic(d, compiled.sources));
    return std::unexpected(Failed{});
  }
  return {};
}

[[nodiscard]] Outcome pack(const Args& args, Words words) {
  if (words.size() != 1) return std::unexpected(Usage{"tonvel pkg pack <dir>"});
  // The bytes just packed are verified again; a failure there is reported as Internal, not Io,
  // since the archive came from pack itself.
  auto bytes = tonvel_pkg::pack(words[0]);
  if (!bytes) return std::unexpected(io(std::move(bytes.error())));
  auto package = tonvel_pkg::verify(*bytes);
  if (!package) return std::unexpected(Internal{std::move(package.error())});
  // Compiling happens before the write, so a package with errors leaves no archive behind.
  if (auto compiled = compile_package(*package); !compiled) return compiled;
  const auto& m = package->manifest;
  // The default name comes from the manifest, e.g. "drums-1.2.0.tonvelpkg".
  const std::string output = args.value("output").value_or(fmt::format("{}-{}.tonvelpkg", m.name, m.version));
  if (auto written = write_output_file(output, *bytes, args.has("force")); !written) return written;
  return write_stdout_shown(fmt::format("{}: {} {} — {} files, {} bytes, sha256 {}\n", output, m.name, m.version,
                                  package->files.size(), bytes->size(), package->sha256));
}

[[nodiscard]] Outcome verify(Words words) {
  if (words.size() != 1) return std::unexpected(Usage{"tonvel pkg verify <file.tonvelpkg>"});
  auto package = read_package(words[0]);
  if (!package) return std::unexpected(std::move(package.error()));
  const auto& m = package->manifest;
  std::string text = fmt::format("{}: ok — {} {} ({}), {} files, sha256 {}\n", words[0], m.name, m.version, m.license,
                                 package->files.size(), package->sha256);
  // Each dependency gets its own indented line after the summary.
  for (const auto& [name, requirement] : m.dependencies) text += fmt::format("  needs {} {}\n", name, requirement);
  return write_stdout_shown(text);
}

[[nodiscard]] Outcome install(const Args& args, Words words) {
  if (words.empty()) return std::unexpected(Usage{"tonvel pkg install <file.tonvelpkg>..."});
  std::vector<tonvel_pkg::Package> packages;
  // Every archive is read and verified before any is installed, so one bad archive among several
  // installs none. A failure during the later install loop still leaves the earlier packages
  // installed.
  for (const std::string& path : words) {
    auto package = read_package(path);
    if (!package) return std::unexpected(std::move(package.error()));
    packages.push_back(std::move(*package));
  }
  const fs::path project = project_of(args);
  for (const auto& package : packages) {
    auto folder = tonvel_pkg::install(package, project, args.has("force"));
    if (!folder) return std::unexpected(io(std::move(folder.error())));
    if (auto written = write_stdout_shown(fmt::format("installed {} {} in {}\n", package.manifest.name,
                                                package.manifest.version, folder->string()));
        !written) {
      return written;
    }
  }
  return report_package_problems(project);
}

// Turns "name@requirement" words into a map, where a word without '@' means "*": "drums@^1.2"
// gives drums → "^1.2" and "bass" gives bass → "*". A later word for the same name wins. If any
// words are given, dependencies.json is not read. Otherwise the project's dependencies.json is
// read, and if it cannot be read at all (missing or too large) the map comes back empty, which
// resolve reports as a usage error. Bad JSON or a non-string value is an Io failure.
[[nodiscard]] std::expected<std::map<std::string, std::string>, Failure> requirements(const fs::path& project,
                                                                                      Words words) {
  std::map<std::string, std::string> wanted;
  for (const std::string& word : words) {
    const std::size_t at = word.find('@');
    wanted[word.substr(0, at)] = at == std::string::npos ? "*" : word.substr(at + 1);
  }
  if (!words.empty()) return wanted;
  auto text = read_limited((project / "dependencies.json").string(), kMaxSourceBytes, "larger than 4 MiB");
  if (!text) return wanted;
  try {
    for (const auto& [name, requirement] : nlohmann::json::parse(*text).items()) {
      wanted[name] = requirement.get<std::string>();
    }
  } catch (const nlohmann::json::exception& e) {
    return std::unexpected(io(fmt::format("dependencies.json: {}", e.what())));
  }
  return wanted;
}

[[nodiscard]] Outcome resolve(const Args& args, Words words) {
  const std::optional<std::string> from = args.value("from");
  if (!from) return std::unexpected(Usage{"tonvel pkg resolve --from <dir-of-packages>"});
  const fs::path project = project_of(args);
  auto wanted = requirements(project, words);
  if (!wanted) return std::unexpected(std::move(wanted.error()));
  if (wanted->empty()) {
    return std::unexpected(
        Usage{"tonvel pkg resolve: give name@requirement arguments or a dependencies.json in the project"});
  }
  std::vector<fs::path> archives;
  std::error_code ec;
  // Lists one folder without recursing, stopping at the first iteration error. Only the exact
  // extension ".tonvelpkg" is taken.
  for (fs::directory_iterator it(*from, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() == ".tonvelpkg") archives.push_back(it->path());
  }
  if (ec) return std::unexpected(io(fmt::format("{}: {}", *from, ec.message())));
  // Sorting makes the candidate order independent of the order in which the folder is listed.
  std::sort(archives.begin(), archives.end());
  std::vector<tonvel_pkg::Package> available;
  for (const fs::path& path : archives) {
    auto package = read_package(path.string());
    if (package) {
      available.push_back(std::move(*package));
    } else if (const Io* failure = std::get_if<Io>(&package.error())) {
      write_warning(fmt::format("ignored {}", failure->text));
    }
  }
  auto chosen = tonvel_pkg::resolve(*wanted, available);
  if (!chosen) return std::unexpected(io(std::move(chosen.error())));
  for (const auto& package : *chosen) {
    // Resolved packages are always installed with overwrite on, whether or not --force is given.
    auto folder = tonvel_pkg::install(package, project, true);
    if (!folder) return std::unexpected(io(std::move(folder.error())));
    if (auto written = write_stdout_shown(fmt::format("installed {} {} (sha256 {})\n", package.manifest.name,
                                                package.manifest.version, package.sha256));
        !written) {
      return written;
    }
  }
  return report_package_problems(project);
}

[[nodiscard]] Outcome list(const Args& args) {
  const fs::path project = project_of(args);
  auto lock = tonvel_pkg::Lock::read(project);
  if (!lock) return std::unexpected(io(std::move(lock.error())));
  if (lock->packages.empty()) return write_stdout_shown(fmt::format("no package is installed in {}\n", project.string()));
  std::string text;
  for (const auto& entry : lock->packages) {
    // One line per lock entry, in the lock's order.
    text += fmt::format("{} {} sha256 {}\n", entry.name, entry.version, entry.sha256);
  }
  return write_stdout_shown(text);
}

[[nodiscard]] Outcome remove(const Args& args, Words words) {
  if (words.size() != 1) return std::unexpected(Usage{"tonvel pkg remove <name>"});
  if (auto removed = tonvel_pkg::remove(words[0], project_of(args)); !removed) {
    return std::unexpected(io(std::move(removed.error())));
  }
  return write_stdout_shown(fmt::format("removed {}\n", words[0]));
}

}  // namespace

Outcome cmd_pkg(const Args& args) {
  if (args.positional.empty()) {
    return std::unexpected(Usage{"tonvel pkg: pack, verify, install, resolve, list, check or remove"});
  }
  const std::string& sub = args.positional.front();
  // subspan(1) is valid here because positional was checked to be non-empty.
  const Words words = Words(args.positional).subspan(1);
  if (sub == "pack") return pack(args, words);
  if (sub == "verify") return verify(words);
  if (sub == "install") return install(args, words);
  if (sub == "resolve") return resolve(args, words);
  if (sub == "list") return list(args);
  // check and list take no words, and any extra words are ignored.
  if (sub == "check") return report_package_problems(project_of(args));
  if (sub == "remove") return remove(args, words);
  return std::unexpected(Usage{fmt::format("tonvel pkg: unknown subcommand '{}'", sub)});
}

}  // namespace tonvel_cli
