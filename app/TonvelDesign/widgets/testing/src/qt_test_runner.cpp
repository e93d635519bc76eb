#include "tonvel_design/testing/qt_test_runner.hpp"

#include <fmt/format.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_design/testing/qt_test_registry.hpp"

namespace tonvel_design::qt_testing {

namespace {

// The comma-separated classes a run is limited to.
constexpr const char* kSelectionVariable = "TONVEL_QT_TEST_CLASSES";

std::vector<QtTestClass>& registry() {
  static std::vector<QtTestClass> classes;
  return classes;
}

const QtTestClass* find_class(std::string_view name) {
  for (const QtTestClass& c : registry()) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The names TONVEL_QT_TEST_CLASSES lists; none when it is unset or empty.
std::vector<std::string> selection() {
  std::vector<std::string> names;
  const char* raw = std::getenv(kSelectionVariable);
  if (raw == nullptr) return names;
  std::string_view rest(raw);
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    const std::string_view name = trimmed(rest.substr(0, comma));
    if (!name.empty()) names.emplace_back(name);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return names;
}

// The offscreen and minimal platforms draw into memory and make no OpenGL
// context; a display server (xcb, wayland) may.
bool platform_offers_opengl() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform != nullptr && *platform != '\0') {
    const std::string_view name(platform);
    return !name.starts_with("offscreen") && !name.starts_with("minimal");
  }
  return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

// Why a class cannot run here; none when it can.
std::optional<std::string> unmet_need(const QtTestClass& c) {
  switch (c.need) {
    case QtTestNeed::nothing:
      return std::nullopt;
    case QtTestNeed::opengl:
      if (platform_offers_opengl()) return std::nullopt;
      return std::string("needs OpenGL, which this platform does not offer");
  }
  return std::nullopt;
}

// Arguments that make QtTest list rather than run (no totals follow).
bool only_lists(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg(argv[i]);
    if (arg == "-functions" || arg == "-datatags" || arg == "-help" || arg == "--help") return true;
  }
  return false;
}

struct Totals {
  long passed = 0;
  long failed = 0;
  long skipped = 0;
};

// Reads "Totals: 3 passed, 0 failed, 1 skipped, ..." from QtTest's text log
// (initTestCase and cleanupTestCase count among the passed).
std::optional<Totals> parse_totals(std::string_view line) {
  constexpr std::string_view kPrefix = "Totals: ";
  const std::size_t at = line.find(kPrefix);
  if (at == std::string_view::npos) return std::nullopt;
  line.remove_prefix(at + kPrefix.size());
  Totals totals;
  const auto field = [&line](std::string_view word, long& out) {
    const char* first = line.data();
    const char* last = line.data() + line.size();
    const auto [end, ec] = std::from_chars(first, last, out);
    if (ec != std::errc()) return false;
    std::string_view after(end, static_cast<std::size_t>(last - end));
    if (!after.starts_with(word)) return false;
    after.remove_prefix(word.size());
    if (after.starts_with(", ")) after.remove_prefix(2);
    line = after;
    return true;
  };
  if (!field(" passed", totals.passed) || !field(" failed", totals.failed) || !field(" skipped", totals.skipped)) {
    return std::nullopt;
  }
  return totals;
}

// Whether a line of QtTest's text log reports a test function that passed:
// "PASS   : Class::function(tag)", not initTestCase or cleanupTestCase.
bool passed_function(std::string_view line) {
  constexpr std::string_view kPass = "PASS   : ";
  if (!line.starts_with(kPass)) return false;
  line.remove_prefix(kPass.size());
  const std::size_t scope = line.find("::");
  if (scope == std::string_view::npos) return false;
  line.remove_prefix(scope + 2);
  return !line.starts_with("initTestCase(") && !line.starts_with("cleanupTestCase(");
}

struct ChildResult {
  std::optional<Totals> totals;
  // Test functions (and data rows) that passed.
  long functions_passed = 0;
  int exit_code = 0;
  int signal = 0;
  std::string error;  // the child could not be started
};

void read_line(std::string_view line, ChildResult& result) {
  if (passed_function(line)) ++result.functions_passed;
  if (auto totals = parse_totals(line)) result.totals = totals;
}

// Runs the class `c` in a child process, a copy of this one made before
// any QtTest or application state exists: copies its standard output to
// ours line by line as it comes and keeps the totals it printed. (A fork
// rather than a new start: this binary spends about two seconds resolving
// its relocations at every start.)
ChildResult run_child(const QtTestClass& c, int argc, char** argv, const QtTestApplication& application) {
  ChildResult result;
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) {
    result.error = fmt::format("could not make a pipe (errno {})", errno);
    return result;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    result.error = fmt::format("could not start a process (errno {})", errno);
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    return result;
  }
  if (pid == 0) {
    // A child that outlives a killed parent (a timed-out test) would keep
    // the test's output open: it goes with its parent.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::dup2(pipe_ends[1], STDOUT_FILENO);
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    const int code = application(argc, argv, c.run);
    std::fflush(stdout);
    std::exit(code);
  }
  ::close(pipe_ends[1]);
  std::string pending;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(pipe_ends[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    std::fwrite(buffer, 1, static_cast<std::size_t>(got), stdout);
    pending.append(buffer, static_cast<std::size_t>(got));
    std::size_t newline;
    while ((newline = pending.find('\n')) != std::string::npos) {
      read_line(std::string_view(pending).substr(0, newline), result);
      pending.erase(0, newline + 1);
    }
  }
  read_line(pending, result);
  std::fflush(stdout);
  ::close(pipe_ends[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  return result;
}

// What went wrong with one class's run; none when it passed.
std::optional<std::string> problem_of(const std::string& name, const ChildResult& r) {
  if (!r.error.empty()) return fmt::format("{}: {}", name, r.error);
  if (r.signal != 0) return fmt::format("{} crashed (signal {})", name, r.signal);
  if (!r.totals) return fmt::format("{} ended without its totals (exit code {})", name, r.exit_code);
  const Totals& t = *r.totals;
  if (t.failed > 0 || r.exit_code != 0) {
    return fmt::format("{} failed ({} passed, {} failed, {} skipped; exit code {})", name, t.passed, t.failed,
                       t.skipped, r.exit_code);
  }
  if (r.functions_passed == 0) {
    return fmt::format("{} ran no test function (its totals: {} passed, {} failed, {} skipped)", name, t.passed,
                       t.failed, t.skipped);
  }
  return std::nullopt;
}

int run_parent(int argc, char** argv, const QtTestApplication& application) {
  std::vector<std::string> problems;
  std::vector<const QtTestClass*> chosen;
  const std::vector<std::string> names = selection();
  if (names.empty()) {
    for (const QtTestClass& c : registry()) chosen.push_back(&c);
  } else {
    for (const std::string& name : names) {
      if (const QtTestClass* c = find_class(name)) {
        chosen.push_back(c);
      } else {
        problems.push_back(fmt::format("{} names {}, which this binary does not have", kSelectionVariable, name));
      }
    }
  }
  const bool listing = only_lists(argc, argv);
  std::vector<std::string> left_out;
  int ran = 0;
  for (const QtTestClass* c : chosen) {
    if (auto why = unmet_need(*c)) {
      left_out.push_back(fmt::format("{} ({})", c->name, *why));
      continue;
    }
    const ChildResult result = run_child(*c, argc, argv, application);
    ++ran;
    if (listing) continue;
    if (auto problem = problem_of(c->name, result)) {
      problems.push_back(std::move(*problem));
    } else {
      std::printf("%s passed %ld test function%s\n", c->name.c_str(), result.functions_passed,
                  result.functions_passed == 1 ? "" : "s");
    }
  }
  std::printf("QtTest classes: %d run, %zu left out\n", ran, left_out.size());
  for (const std::string& line : left_out) std::printf("  left out: %s\n", line.c_str());
  std::fflush(stdout);
  for (const std::string& line : problems) std::fprintf(stderr, "FAILED: %s\n", line.c_str());
  if (chosen.empty() && problems.empty()) {
    std::fprintf(stderr, "FAILED: this binary has no QtTest class to run\n");
    return 1;
  }
  return static_cast<int>(std::min<std::size_t>(problems.size(), 100));
}

}  // namespace

const std::vector<QtTestClass>& qt_test_classes() { return registry(); }

QtTestRegistration::QtTestRegistration(const char* name, QtTestNeed need, std::function<int(int, char**)> run) {
  registry().push_back({name, need, std::move(run)});
}

int run_qt_test_binary(int argc, char** argv, const QtTestApplication& application) {
  return run_parent(argc, argv, application);
}

}  // namespace tonvel_design::qt_testing
