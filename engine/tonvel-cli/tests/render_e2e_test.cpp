// render as a process: every container and bit depth read back by sox and
// flac, stems and ranges, normalisation, the JSON report, an existing output,
// the option checks, and an interrupt in the middle of a render.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "program_run.hpp"
#include "sources.hpp"

// Declared here so posix_spawnp can hand the reference tools this process's own environment.
extern char** environ;

namespace tonvel_cli::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Two tracks and a bus: three mixer strips besides the master.
constexpr std::string_view kDuo =
    "composition \"Duo\" {\n"
    "    tempo 120bpm\n"
    "    bus hall {\n        effects { reverb }\n    }\n"
    "    instrument lead: synth {\n"
    "        send hall -6dB\n"
    "        play C4 duration 1/4\n"
    "        play E4 duration 1/4\n"
    "    }\n"
    "    instrument low: synth {\n"
    "        play C2 duration 1/2\n"
    "    }\n"
    "}\n";

// A reference tool's standard output, or nothing when it failed.
std::optional<std::string> tool(std::vector<std::string> words) {
  // Returns std::nullopt when the pipe, the spawn or the tool fails, so an EXPECT_EQ against a
  // string fails instead of matching empty output.
  int fds[2];
  if (::pipe(fds) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output goes to the pipe's write end, and its chatter on standard error is
  // discarded.
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  // `words` is taken by value so that data() yields writable char* for argv, which must end in a
  // null pointer.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // The p variant searches PATH, so "sox" and "flac" need no full path.
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  std::string out;
  char buffer[4096];
  // The parent closed its write end just before, so read returns 0 once the child exits; otherwise
  // this loop would never end. When the spawn failed, nothing is read.
  for (ssize_t n; spawned == 0 && (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  ::close(fds[0]);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  // waitpid is retried if a signal interrupts it, so the child is always reaped.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A non-zero exit or a death by signal counts as failure, even if the tool printed something.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  // Trailing newlines and spaces are already trimmed, so sox's "24\n" compares equal to "24".
  return out;
}

class Render : public TempFolder {};

TEST_F(Render, EveryContainerAndDepthReadsBack) {
  write("song.tonvel", kSong);
  struct Case {
    const char* output;
    std::vector<std::string> options;
    const char* bits;
    const char* encoding;
  };
  // Each case gives the bits and encoding sox must report. With no --bits, the default is 24.
  // "+32" is accepted. --float alone gives 32 bits. The extension is matched without regard to
  // case. With no extension the file is WAV, and --rate 44100.9 reads back as 44100.
  const Case cases[] = {
      {"a.wav", {"--bits", "16"}, "16", "Signed Integer PCM"},
      {"b.wav", {}, "24", "Signed Integer PCM"},
      {"c.wav", {"--bits", "+32"}, "32", "Signed Integer PCM"},
      {"d.wav", {"--float"}, "32", "Floating Point PCM"},
      {"d64.wav", {"--float", "--bits", "64"}, "64", "Floating Point PCM"},
      {"e.AIF", {"--bits", "16"}, "16", "Signed Integer PCM"},
      {"f.aiff", {"--bits", "24"}, "24", "Signed Integer PCM"},
      {"g.aiff", {"--bits", "32"}, "32", "Signed Integer PCM"},
      {"h.flac", {"--bits", "16"}, "16", "FLAC"},
      {"i.flac", {}, "24", "FLAC"},
      // Without an extension the data are WAV under the given name.
      {"j", {"--rate", "44100.9"}, "24", "Signed Integer PCM"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"render", "song.tonvel", "-o", c.output};
    args.insert(args.end(), c.options.begin(), c.options.end());
    Ran ran = run(args);
    ASSERT_EQ(ran.code, 0) << c.output << ": " << ran.err;
    // Standard error is not a terminal: no progress text.
    EXPECT_EQ(ran.err, "") << c.output;
    const std::string path = (dir_ / c.output).string();
    EXPECT_EQ(tool({"sox", "--i", "-b", path}), c.bits) << c.output;
    EXPECT_EQ(tool({"sox", "--i", "-e", path}), c.encoding) << c.output;
    // With no --rate, files are written at 48000 Hz.
    EXPECT_EQ(tool({"sox", "--i", "-r", path}), std::string(c.output) == "j" ? "44100" : "48000") << c.output;
    if (std::string_view(c.output).ends_with(".flac")) {
      // `flac -t` decodes the whole file and exits non-zero on a corrupt stream; `-s` keeps it
      // quiet.
      EXPECT_TRUE(tool({"flac", "-t", "-s", path})) << c.output;
    }
    // The summary begins with the output name as given, then rate, channels and peak, and ends
    // with the real-time factor.
    ASSERT_TRUE(ran.out.starts_with(std::string(c.output) + ": ")) << ran.out;
    EXPECT_NE(ran.out.find(" Hz, 2 ch, peak "), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("\nrendered in "), std::string::npos) << ran.out;
    EXPECT_TRUE(ran.out.ends_with("x real time)\n")) << ran.out;
  }
  // The upper-case name is written as given, not folded to lower case.
  EXPECT_EQ(tool({"sox", "--i", "-b", (dir_ / "e.AIF").string()}), "16");
}

TEST_F(Render, StemsRangeAndJson) {
  write("duo.tonvel", kDuo);
  // --stems writes the mix plus files for the strips. --no-tail stops the reverb from lengthening
  // the range, and --no-dither is included in the run.
  Ran ran = run({"render", "duo.tonvel", "-o", "duo.wav", "--stems", "--from", "0.25", "--to", "0.75", "--no-tail",
                 "--no-dither", "--json"});
  ASSERT_EQ(ran.code, 0) << ran.err;
  EXPECT_EQ(ran.err, "");
  const json report = json::parse(ran.out);
  EXPECT_EQ(report["ok"], true);
  EXPECT_TRUE(report["seconds"].is_number());
  EXPECT_TRUE(report["realtime_factor"].is_number());
  ASSERT_GE(report["files"].size(), 3u) << ran.out;
  // The mix comes first in the report, under the exact path given with -o.
  EXPECT_EQ(report["files"][0]["path"], "duo.wav");
  for (const json& file : report["files"]) {
    // Exactly the half second asked for, without a tail.
    EXPECT_EQ(file["frames"], 24000) << file;
    EXPECT_EQ(file["sample_rate"], 48000);
    EXPECT_EQ(file["channels"], 2);
    EXPECT_TRUE(fs::exists(dir_ / file["path"].get<std::string>())) << file;
    for (const char* key : {"peak_db", "true_peak_db", "lufs"}) EXPECT_TRUE(file.contains(key)) << key;
  }
  // Keys in alphabetical order, two spaces of indentation.
  EXPECT_TRUE(ran.out.starts_with("{\n  \"files\": [")) << ran.out;
}

TEST_F(Render, NormalisationMeetsItsTarget) {
  write("song.tonvel", kSong);
  // Normalising to a peak of −3 dB; --json puts the measured levels in the report.
  Ran peak = run({"render", "song.tonvel", "-o", "peak.wav", "--normalize", "peak", "--target", "-3", "--json"});
  ASSERT_EQ(peak.code, 0) << peak.err;
  // Peak normalisation aims at the true (inter-sample) peak.
  const json peak_file = json::parse(peak.out)["files"][0];
  EXPECT_NEAR(peak_file["true_peak_db"].get<double>(), -3.0, 0.05);
  // The sample peak can never exceed the true peak, so it must sit at or under the target.
  EXPECT_LE(peak_file["peak_db"].get<double>(), -3.0);

  Ran lufs = run({"render", "song.tonvel", "-o", "lufs.wav", "--normalize", "lufs", "--target", "-20", "--json"});
  ASSERT_EQ(lufs.code, 0) << lufs.err;
  // Loudness normalisation must land within 0.1 LU of the requested −20 LUFS.
  EXPECT_NEAR(json::parse(lufs.out)["files"][0]["lufs"].get<double>(), -20.0, 0.1);
}

TEST_F(Render, ExistingOutputIsReplacedOnlyWithForce) {
  write("song.tonvel", kSong);
  // The placeholder text shows whether the refused render touched the file.
  write("out.wav", "keep me");
  Ran refused = run({"render", "song.tonvel", "-o", "out.wav"});
  EXPECT_EQ(refused.code, 3);
  EXPECT_TRUE(refused.err.ends_with(" (use --force to replace it)\n")) << refused.err;
  EXPECT_NE(refused.err.find("already exists"), std::string::npos);
  // The refusal comes before anything is written, so the old contents survive.
  EXPECT_EQ(read("out.wav"), "keep me");

  Ran forced = run({"render", "song.tonvel", "-o", "out.wav", "--force"});
  EXPECT_EQ(forced.code, 0) << forced.err;
  // With --force the placeholder is replaced by a real 24-bit WAV.
  EXPECT_EQ(tool({"sox", "--i", "-b", (dir_ / "out.wav").string()}), "24");
}

TEST_F(Render, OptionChecks) {
  write("song.tonvel", kSong);
  write("lib.tonvel", kModule);
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err;
  };
  // Usage failures exit with 2 and add the help hint. The file-based refusals print "tonvel:"
  // without the command name. Each keeps standard output empty. "--bits -16" is refused even
  // though "+32" was accepted earlier. The range checks use kSong's length of 1 s.
  const Case cases[] = {
      {{"render", "song.tonvel"}, 2, "tonvel render: --output <path> is required\nTry `tonvel help`.\n"},
      {{"render", "-o", "x.wav"}, 2, "tonvel render: no input file\nTry `tonvel help`.\n"},
      {{"render", "a", "b", "-o", "x.wav"}, 2, "tonvel render: expected one input file\nTry `tonvel help`.\n"},
      {{"render", "lib.tonvel", "-o", "x.wav"},
       2,
       "tonvel: lib.tonvel: the file has no composition to render\nTry `tonvel help`.\n"},
      {{"render", "song.tonvel", "-o", "x.wav", "--bits", "-16"},
       2,
       "tonvel: --bits -16: expected 16, 24, 32 or 64\nTry `tonvel help`.\n"},
      {{"render", "song.tonvel", "-o", "x.wav", "--bits", "24k"},
       2,
       "tonvel: --bits 24k: expected 16, 24, 32 or 64\nTry `tonvel help`.\n"},
      {{"render", "song.tonvel", "-o", "x.wav", "--rate", "fast"},
       2,
       "tonvel: --rate: 'fast' is not a number\nTry `tonvel help`.\n"},
      // A range with nothing of the one-second piece in it names the end
      // that is wrong and the piece's length.
      {{"render", "song.tonvel", "-o", "x.wav", "--from", "5"},
       2,
       "tonvel: --from 5 s is not before the end of the piece, which is 1.000 s long\nTry `tonvel help`.\n"},
      {{"render", "song.tonvel", "-o", "x.wav", "--to", "0"},
       2,
       "tonvel: --to 0 s is not after the start of the piece, which is 1.000 s long\nTry `tonvel help`.\n"},
      {{"render", "song.tonvel", "-o", "x.wav", "--from", "0.5", "--to", "0.25"},
       2,
       "tonvel: --to 0.25 s is not after --from 0.5 s (the piece is 1.000 s long)\nTry `tonvel help`.\n"},
  };
  for (const Case& c : cases) {
    Ran ran = run(c.args);
    EXPECT_EQ(ran.code, c.code) << c.args.back();
    EXPECT_EQ(ran.err, c.err);
    EXPECT_EQ(ran.out, "");
  }
  // Options that would fail the render at its end, or write the wrong kind
  // of file, are refused before the file is compiled: a source with errors
  // gives the usage failure, not its diagnostics.
  write("broken.tonvel", kBroken);
  // Each case runs on kBroken: if the source were compiled first, its diagnostics and exit code 1
  // would show instead of the usage failure.
  const Case early[] = {
      {{"-o", "x.wav", "--normalize", "lfus"}, 2, "tonvel: unknown normalisation 'lfus' (none, peak, lufs)\nTry `tonvel help`.\n"},
      {{"-o", "x.wav", "--target", "-14"}, 2, "tonvel: --target needs --normalize peak or --normalize lufs\nTry `tonvel help`.\n"},
      {{"-o", "x.wav", "--normalize", "none", "--target", "-14"},
       2,
       "tonvel: --target needs --normalize peak or --normalize lufs\nTry `tonvel help`.\n"},
      {{"-o", "mix.MP3"},
       2,
       "tonvel: cannot render to '.mp3': use .wav, .aiff or .flac, or name the format with --format\n"
       "Try `tonvel help`.\n"},
  };
  for (const Case& c : early) {
    std::vector<std::string> args{"render", "broken.tonvel"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Ran ran = run(args);
    EXPECT_EQ(ran.code, c.code) << c.args[2];
    EXPECT_EQ(ran.err, c.err);
  }
  // The refused extension leaves no file behind.
  EXPECT_FALSE(fs::exists(dir_ / "mix.MP3"));
  // An explicit format wins over the extension.
  Ran named = run({"render", "song.tonvel", "-o", "mix.mp3", "--format", "flac", "--to", "0.25", "--no-tail"});
  EXPECT_EQ(named.code, 0) << named.err;
  EXPECT_TRUE(tool({"flac", "-t", "-s", (dir_ / "mix.mp3").string()}));

  // The renderer's own refusals are Io failures.
  for (std::vector<std::string> args : {std::vector<std::string>{"--format", "FLAC"}, {"--bits", "20"}, {"--rate", "-1"}}) {
    // The options go after the output, so args[4] and args[5] name the option and value in a
    // failure message. Upper-case "FLAC", 20 bits and a negative rate pass the early checks but
    // are refused by the renderer, with exit code 3.
    args.insert(args.begin(), {"render", "song.tonvel", "-o", "x.wav"});
    Ran ran = run(args);
    EXPECT_EQ(ran.code, 3) << args[4] << " " << args[5] << ": " << ran.err;
  }
  // None of those refusals leaves a partial x.wav.
  EXPECT_FALSE(fs::exists(dir_ / "x.wav"));
}

TEST_F(Render, InterruptLeavesNoFile) {
  // Long enough that the interrupt lands while it renders.
  write("long.tonvel",
        "composition \"Long\" {\n    tempo 120bpm\n    instrument lead: synth {\n"
        "        repeat 600 {\n            play C4 duration 1/4\n            play E4 duration 1/4\n"
        "        }\n    }\n}\n");
  RunOptions options;
  options.interrupt_after_ms = 1500;
  Ran ran = run({"render", "long.tonvel", "-o", "long.wav"}, options);
  // 130 is 128 plus SIGINT's number, 2.
  EXPECT_EQ(ran.code, 130) << ran.err;
  EXPECT_EQ(ran.out, "");
  // Only the source may remain: no partial output and no temporary file.
  for (const auto& entry : fs::directory_iterator(dir_)) {
    EXPECT_EQ(entry.path().filename(), "long.tonvel") << "left behind: " << entry.path();
  }
}

}  // namespace
}  // namespace tonvel_cli::testing
