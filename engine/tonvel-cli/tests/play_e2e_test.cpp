// play as a process, with stand-in players on PATH: the file handed to the
// player, its exit status, no player at all, and the private folder removed.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "program_run.hpp"
#include "sources.hpp"

namespace tonvel_cli::testing {
namespace {

namespace fs = std::filesystem;

class Play : public TempFolder {
 protected:
  // A player that notes the file it was given (and whether it was a
  // non-empty file in a private folder), then exits with `status`.
  void player(std::string_view name, int status) const {
    const std::string script = "#!/bin/sh\n"
                               "[ -s \"$1\" ] && echo \"$1\" > played.txt\n"
                               "stat -c %a \"$(dirname \"$1\")\" > mode.txt\n"
                               "exit " + std::to_string(status) + "\n";
    write(fmt_path(name), script);
    ::chmod((dir_ / fmt_path(name)).c_str(), 0755);
  }
  static std::string fmt_path(std::string_view name) { return "bin/" + std::string(name); }
  RunOptions on_path() const {
    RunOptions options;
    options.path = (dir_ / "bin").string() + ":/usr/bin:/bin";
    return options;
  }
};

TEST_F(Play, PlaysTheRenderedFileAndCleansUp) {
  write("song.tonvel", kSong);
  player("paplay", 0);
  // pw-play comes first when both are there.
  player("pw-play", 0);
  ::chmod((dir_ / "bin/paplay").c_str(), 0644);
  Ran ran = run({"play", "song.tonvel", "--to", "0.5"}, on_path());
  EXPECT_EQ(ran.code, 0) << ran.err;
  EXPECT_EQ(ran.out, "");
  // Half a second and the tail.
  EXPECT_TRUE(ran.err.starts_with("playing \"Song\" — 0.8 s, peak ")) << ran.err;
  EXPECT_TRUE(ran.err.ends_with(" dBFS (Ctrl-C to stop)\n")) << ran.err;
  std::string played = read("played.txt");
  ASSERT_FALSE(played.empty()) << "the player got no file";
  played.pop_back();
  EXPECT_EQ(fs::path(played).filename(), "play.wav");
  EXPECT_TRUE(fs::path(played).parent_path().filename().string().starts_with("tonvel-play-"));
  EXPECT_EQ(read("mode.txt"), "700\n");
  EXPECT_FALSE(fs::exists(fs::path(played).parent_path()));
}

TEST_F(Play, PlayerFailureAndNoPlayer) {
  write("song.tonvel", kSong);
  player("aplay", 7);
  Ran failed = run({"play", "song.tonvel", "--to", "0.25"}, on_path());
  EXPECT_EQ(failed.code, 3);
  EXPECT_TRUE(failed.err.ends_with("tonvel: the player ended with status 7\n")) << failed.err;

  // A range outside the piece is refused before anything is rendered.
  Ran late = run({"play", "song.tonvel", "--from", "2"}, on_path());
  EXPECT_EQ(late.code, 2);
  EXPECT_EQ(late.err,
            "tonvel: --from 2 s is not before the end of the piece, which is 1.000 s long\nTry `tonvel help`.\n");

  fs::remove(dir_ / "bin/aplay");
  RunOptions none;
  none.path = (dir_ / "bin").string();
  Ran missing = run({"play", "song.tonvel"}, none);
  EXPECT_EQ(missing.code, 3);
  EXPECT_EQ(missing.err, "tonvel: no audio player found (install pipewire, pulseaudio-utils or alsa-utils)\n");
}

}  // namespace
}  // namespace tonvel_cli::testing
