#pragma once
// Sources for the code editor's benchmarks: Tonvel text of a given number of
// lines (patterns of notes with comments, a few of them holding accented,
// CJK and astral characters), and mixed text of a given size in bytes.

#include <cstddef>
#include <string>

namespace tonvel_bench {

inline std::string editor_source(std::size_t lines) {
  static const char* const kBody[] = {
      "    play root duration 1/8 velocity mf\n",
      "    play root + major_third duration 1/8 velocity mp\n",
      "    play root + perfect_fifth duration 1/8 velocity mp\n",
      "    play root + octave_up duration 1/8 velocity f // r\xC3\xA9sonance \xE2\x99\xAA\n",
      "    rest 1/8\n",
      "    play [root, root + major_third] duration 1/4 velocity p\n",
  };
  std::string s = "tonvel 0.1\n\nimport std.music\n";
  std::size_t count = 3;
  for (std::size_t p = 0; count < lines; ++p) {
    s += "// Figure " + std::to_string(p) + ": \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x8E\xB5\n";
    s += "pattern figure" + std::to_string(p) + "(root) {\n";
    count += 2;
    for (std::size_t i = 0; i < 12 && count < lines; ++i, ++count) s += kBody[(p + i) % std::size(kBody)];
    s += "}\n";
    ++count;
  }
  return s;
}

// Text of about `bytes` bytes whose characters are one to four bytes long,
// one in three of them outside ASCII.
inline std::string mixed_text(std::size_t bytes) {
  static const char* const kPieces[] = {"let ", "x", "\xC3\xA9", "= ", "\xE2\x99\xAA", "1\n", "\xF0\x9F\x8E\xB5", "ab",
                                        "\xE4\xB8\xAD"};
  std::string s;
  s.reserve(bytes + 8);
  for (std::size_t i = 0; s.size() < bytes; ++i) s += kPieces[i % std::size(kPieces)];
  return s;
}

}  // namespace tonvel_bench
