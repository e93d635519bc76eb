/*
 * Tests the package archive format from both sides: write turns a FileMap of paths and bytes into
 * 512-byte ustar blocks, and read turns bytes back into a FileMap or a single error string. The
 * helpers at the top build raw headers by hand, so the reader can be fed entries the writer never
 * produces, such as folders, links, devices and forged sizes. archive_of and read_error unwrap the
 * expected results and record a test failure when the outcome is not the one wanted. Most checks
 * compare exact bytes or exact message text, so any change to a library message must be made here
 * too.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "tonvel_pkg/archive.hpp"
#include "tonvel_pkg/package_path.hpp"

namespace tonvel_pkg::archive {
namespace {

// Returns the index-th whole block, so index 1 is bytes 512 to 1023; kBlock is 512, as the
// two-block, 1024-byte empty archive below shows.
std::string block_at(const std::string& archive, std::size_t index) { return archive.substr(index * kBlock, kBlock); }

// Rewrites a header's checksum after a test changed its fields.
void fix_checksum(std::string& archive, std::size_t header_offset) {
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < kBlock; ++i) {
    // The ustar checksum is the sum of all 512 header bytes as unsigned values, with the eight
    // checksum bytes 148 to 155 counted as spaces, so the old checksum does not affect the new
    // one.
    sum += (i >= 148 && i < 156) ? 32u : static_cast<unsigned char>(archive[header_offset + i]);
  }
  // Six zero-padded octal digits are always enough: the largest possible sum, 512 times 255 =
  // 130560, is 377000 in octal, and a sum of 4000 is written as 007640.
  const std::string chksum = fmt::format("{:06o}", sum);
  archive.replace(header_offset + 148, 6, chksum);
  // The field ends with a NUL and then a space, the same layout the writer's own headers are
  // expected to have below.
  archive[header_offset + 154] = '\0';
  archive[header_offset + 155] = ' ';
}

// A header as another tool might write it, for entry kinds we never write.
std::string header(std::string_view name, char type, std::size_t size = 0) {
  std::string h(kBlock, '\0');
  h.replace(0, name.size(), name);
  // Size field at offset 124: eleven octal digits and a NUL, so a size of 5000 becomes
  // "00000011610".
  h.replace(124, 12, fmt::format("{:011o}", size) + std::string(1, '\0'));
  // The ustar type flag: '0' is a regular file, '1' a hard link, '2' a symbolic link, '3' a
  // character device, '5' a directory and '6' a FIFO.
  h[156] = type;
  // Only the magic is set; mode, owner, time and the version bytes at 263 stay NUL, unlike the
  // "00" the writer puts there.
  h.replace(257, 6, std::string("ustar\0", 6));
  // The checksum goes last because it covers every other byte of the header.
  fix_checksum(h, 0);
  return h;
}

// Two zero blocks end an archive.
std::string terminator() { return std::string(2 * kBlock, '\0'); }

std::string archive_of(const FileMap& files) {
  std::expected<std::string, std::string> bytes = write(files);
  // On failure this records the writer's message and returns an empty string, so the test goes on
  // and fails at its own comparisons.
  EXPECT_TRUE(bytes.has_value()) << bytes.error();
  return bytes.value_or("");
}

std::string read_error(std::string_view bytes) {
  std::expected<FileMap, std::string> files = read(bytes);
  EXPECT_FALSE(files.has_value());
  // An unexpected success has already been recorded as a failure; the empty string then fails the
  // caller's message comparison too.
  return files ? std::string() : files.error();
}

TEST(ArchiveWrite, EmptyMapIsTwoZeroBlocksAndReadsBackEmpty) {
  const std::string bytes = archive_of({});
  EXPECT_EQ(bytes, std::string(1024, '\0'));
  ASSERT_TRUE(read(bytes).has_value());
  EXPECT_TRUE(read(bytes)->empty());
}

// Four blocks: the header, one data block for the five bytes, and the two-block terminator.
TEST(ArchiveWrite, HeaderIsWrittenByteForByte) {
  const std::string bytes = archive_of({{"src/main.tonvel", "hello"}});
  ASSERT_EQ(bytes.size(), 4 * kBlock);
  std::string expected(kBlock, '\0');
  auto put = [&](std::size_t offset, std::string_view text) { expected.replace(offset, text.size(), text); };
  put(0, "src/main.tonvel");
  put(100, std::string_view("0000644\0", 8));
  put(108, std::string_view("0000000\0", 8));
  put(116, std::string_view("0000000\0", 8));
  put(124, std::string_view("00000000005\0", 12));
  // mtime is zero, so the bytes do not depend on the clock.
  put(136, std::string_view("00000000000\0", 12));
  put(156, "0");
  put(257, std::string_view("ustar\0", 6));
  put(263, "00");
  std::uint64_t sum = 0;
  // The expected checksum is computed the same way fix_checksum does it, over every field filled
  // in above.
  for (std::size_t i = 0; i < kBlock; ++i) sum += (i >= 148 && i < 156) ? 32u : static_cast<unsigned char>(expected[i]);
  put(148, fmt::format("{:06o}", sum) + std::string("\0 ", 2));
  EXPECT_EQ(block_at(bytes, 0), expected);
  // File data is padded with NULs to a whole block.
  EXPECT_EQ(block_at(bytes, 1), "hello" + std::string(kBlock - 5, '\0'));
  EXPECT_EQ(bytes.substr(2 * kBlock), terminator());
}

TEST(ArchiveWrite, LongPathsSplitIntoPrefixAndName) {
  // 4 + 89 + 7 = 100 bytes, which fills the name field exactly, so the prefix field at 345 must
  // stay empty.
  const std::string exactly_100 = "src/" + std::string(89, 'a') + ".tonvel";
  ASSERT_EQ(exactly_100.size(), 100u);
  std::string h = block_at(archive_of({{exactly_100, ""}}), 0);
  EXPECT_EQ(h.substr(0, 100), exactly_100);
  EXPECT_EQ(h.substr(345, 155), std::string(155, '\0'));

  // Split at the first "/" leaving at most 100 bytes after it: not the one
  // after "src", which leaves 108.
  const std::string deep = "src/" + std::string(60, 'b') + "/" + std::string(40, 'c') + ".tonvel";
  // 4 + 60 + 1 + 40 + 7 = 112. Splitting after "src" would leave 108 bytes for the name, so the
  // split falls at the slash at index 64: a 64-byte prefix and a 47-byte name.
  ASSERT_EQ(deep.size(), 112u);
  h = block_at(archive_of({{deep, ""}}), 0);
  EXPECT_EQ(h.substr(345, 65), deep.substr(0, 64) + std::string(1, '\0'));
  EXPECT_EQ(h.substr(0, 48), deep.substr(65) + std::string(1, '\0'));
  // Reading joins prefix and name with "/", giving the original path back.
  std::expected<FileMap, std::string> back = read(archive_of({{deep, "x"}}));
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(back->begin()->first, deep);

  const std::string unsplittable = "src/" + std::string(119, 'd') + ".tonvel";
  // 4 + 119 + 7 = 130; the only slash leaves 126 bytes after it, more than the 100 that fit, so no
  // split works.
  ASSERT_EQ(unsplittable.size(), 130u);
  EXPECT_EQ(write({{unsplittable, ""}}).error(), fmt::format("'{}' is too long", unsplittable));
}

TEST(ArchiveWrite, RefusesWhatAPackageMayNotHold) {
  EXPECT_EQ(write({{"assets/x.wav", ""}}).error(), "'assets/x.wav' is not allowed in a package");
  // The size limit is inclusive: kMaxFileBytes passes and one byte more is refused.
  EXPECT_TRUE(write({{"src/big.tonvel", std::string(kMaxFileBytes, 'x')}}).has_value());
  EXPECT_EQ(write({{"src/big.tonvel", std::string(kMaxFileBytes + 1, 'x')}}).error(),
            "'src/big.tonvel' is larger than 4 MiB");
  FileMap many;
  // Exactly kMaxFiles entries are written and read back; a single extra entry is refused.
  for (std::size_t i = 0; i < kMaxFiles; ++i) many[fmt::format("src/m{}.tonvel", i)] = "";
  const std::string full = archive_of(many);
  std::expected<FileMap, std::string> back = read(full);
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(back->size(), kMaxFiles);
  many["src/one_more.tonvel"] = "";
  EXPECT_EQ(write(many).error(), "the package has too many files");
}

TEST(ArchiveWrite, WholeArchiveIsLimitedTo64MiB) {
  // Fifteen 4 MiB files and one that fills the archive to exactly 64 MiB
  // with its sixteen headers and the terminator.
  FileMap files;
  for (int i = 0; i < 15; ++i) files[fmt::format("src/f{:02}.tonvel", i)] = std::string(kMaxFileBytes, 'x');
  std::string& last = files["src/f15.tonvel"];
  // 4 MiB is 8192 blocks, so this file holds 8174 blocks. In all, 15 times 8193 plus 8175 plus 2
  // terminator blocks is 131072 blocks, which is exactly 64 MiB.
  last = std::string(kMaxFileBytes - 16 * kBlock - 2 * kBlock, 'x');
  std::expected<std::string, std::string> exact = write(files);
  ASSERT_TRUE(exact.has_value()) << exact.error();
  EXPECT_EQ(exact->size(), kMaxArchiveBytes);
  // One byte more takes one more block.
  last += 'x';
  EXPECT_EQ(write(files).error(), "the package is larger than 64 MiB");
}

TEST(ArchiveRead, LengthsAndTerminator) {
  const std::string one = archive_of({{"README", "x"}});
  // Header, one data block and two terminator blocks: 4 times 512.
  ASSERT_EQ(one.size(), 2048u);
  // Only the first terminator block is kept, and one zero block is enough for the reader to stop.
  const std::string with_one_zero_block = one.substr(0, 1536);
  std::expected<FileMap, std::string> files = read(with_one_zero_block);
  ASSERT_TRUE(files.has_value()) << files.error();
  EXPECT_EQ(files->at("README"), "x");
  // Without any zero block after the data, the archive is reported as unterminated.
  EXPECT_EQ(read_error(one.substr(0, 1024)), "the archive ends without its terminator");
  // 1000 and 1025 are not multiples of 512.
  EXPECT_EQ(read_error(std::string(1000, '\0')), "not a package archive (bad length)");
  EXPECT_EQ(read_error(std::string(1025, '\0')), "not a package archive (bad length)");
  // Even though its first block is a zero block, an archive over the limit is refused by size
  // alone.
  EXPECT_EQ(read_error(std::string(kMaxArchiveBytes + kBlock, '\0')), "the archive is larger than 64 MiB");
  // Whatever follows the first zero block is ignored.
  files = read(one + std::string(kBlock, 'x'));
  EXPECT_TRUE(files.has_value());
}

TEST(ArchiveRead, FolderEntriesAreSkippedWhenSafe) {
  // Folder entries with safe names and size zero add nothing to the map.
  std::expected<FileMap, std::string> files = read(header("src/", '5') + header("src/a/", '5') + terminator());
  ASSERT_TRUE(files.has_value()) << files.error();
  EXPECT_TRUE(files->empty());
  EXPECT_EQ(read_error(header("../x/", '5') + terminator()), "unsafe directory entry '../x/'");
  // A folder entry is refused whenever it claims data, even with a safe name.
  EXPECT_EQ(read_error(header("src/", '5', 1) + terminator()), "unsafe directory entry 'src/'");
}

// Hostile archives are refused whole with their own message, whatever the
// entries before them were, so nothing of them can ever be written.
TEST(ArchiveRead, HostileArchivesAreRefused) {
  const std::string good = archive_of({{"package.json", "{}"}, {"src/a.tonvel", "a"}});
  // good without its terminator, so cases appended to it follow two real entries.
  const std::string good_entries = good.substr(0, good.size() - 2 * kBlock);
  std::string bad_checksum = good;
  // The name changes but the checksum is left stale.
  bad_checksum[0] = 'P';
  std::string blank_checksum = good;
  blank_checksum[148] = ' ';
  std::string corrupt_size = good;
  // '9' is not an octal digit; the checksum is recomputed, so the size parse is what fails.
  corrupt_size[124] = '9';
  fix_checksum(corrupt_size, 0);
  // 5000 bytes need 10 data blocks, but only 3 blocks follow the header.
  std::string past_end = header("src/b.tonvel", '0', 5000) + std::string(kBlock, 'x') + terminator();
  // The size limit is checked from the header alone, before any data is looked for.
  std::string five_mib = header("src/big.tonvel", '0', 5 * 1024 * 1024) + terminator();
  std::string not_ustar = good;
  // The checksum is left stale here too, yet the expected message is about the magic.
  not_ustar[257] = 'X';
  struct Case {
    std::string name;
    std::string bytes;
    std::string error;
  } cases[] = {
      {"parent", header("../x", '0') + terminator(), "'../x' is not allowed in a package"},
      {"absolute", header("/etc/x", '0') + terminator(), "'/etc/x' is not allowed in a package"},
      {"climbing", header("a/../../x", '0') + terminator(), "'a/../../x' is not allowed in a package"},
      {"hard link", header("src/l.tonvel", '1') + terminator(), "'src/l.tonvel' is a link; packages may not contain links"},
      {"symbolic link", header("src/l.tonvel", '2') + terminator(),
       "'src/l.tonvel' is a link; packages may not contain links"},
      {"device", header("src/d.tonvel", '3') + terminator(),
       "'src/d.tonvel' has an entry type that packages may not contain (3)"},
      {"fifo", header("src/p.tonvel", '6') + terminator(),
       "'src/p.tonvel' has an entry type that packages may not contain (6)"},
      {"size past the end", past_end, "the archive is truncated"},
      {"truncated", good.substr(0, kBlock) + terminator().substr(0, kBlock), "the archive ends without its terminator"},
      {"bad checksum", bad_checksum, "corrupt header (checksum mismatch)"},
      {"checksum beginning with a blank", blank_checksum, "corrupt header (checksum mismatch)"},
      {"corrupt size", corrupt_size, "corrupt size"},
      {"five MiB file", five_mib, "'src/big.tonvel' is larger than 4 MiB"},
      {"not ustar", not_ustar, "not a package archive (not ustar)"},
      {"twice", header("README", '0') + header("README", '0') + terminator(), "'README' appears twice"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_error(c.bytes), c.error) << c.name;
    // The same entry after good ones.
    if (c.bytes.starts_with(good.substr(0, kBlock))) continue;
    EXPECT_EQ(read_error(good_entries + c.bytes), c.error) << c.name << " after good entries";
  }
}

TEST(ArchiveRead, TooManyFiles) {
  std::string bytes;
  // kMaxFiles + 1 empty entries; the reader's message differs from the writer's.
  for (std::size_t i = 0; i <= kMaxFiles; ++i) bytes += header(fmt::format("src/m{}.tonvel", i), '0');
  EXPECT_EQ(read_error(bytes + terminator()), "the package has too many or too large files");
}

TEST(Octal, ReadsHeaderNumbers) {
  struct Case {
    std::string_view field;
    std::optional<std::uint64_t> value;
  } cases[] = {
      {std::string_view("00000000005\0", 12), 5},
      {std::string_view("0000644\0", 8), 0644},
      {std::string_view("\0\0\0\0", 4), 0},
      {" 12", 0},
      {"", 0},
      {"+17", 017},
      {"\t17\t", 017},
      {"+", std::nullopt},
      {"\t", std::nullopt},
      {"18", std::nullopt},
      {"-1", std::nullopt},
      {"1a", std::nullopt},
      {"1777777777777777777777", 0xFFFFFFFFFFFFFFFF},
      {"2000000000000000000000", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(octal(c.field), c.value) << c.field;
}

TEST(PackagePaths, SafeAndAllowed) {
  for (std::string_view ok : {"src/main.tonvel", "src/a/b/c.tonvel", "tests/t1.md", "examples/e.tonvel",
                              "docs/guide.txt", "README", "README.md", "LICENSE-MIT", "CHANGELOG.md",
                              "package.json", "MANIFEST.sha256"}) {
    EXPECT_TRUE(allowed_in_package(ok)) << ok;
  }
  // Refused for their folder or extension, their letter case, a dot file, an empty segment, a
  // space, a leading or trailing slash, a parent step, a bare folder name and non-ASCII bytes.
  for (std::string_view bad : {"src/notes.md", "docs/a.tonvel", "assets/x.wav", "Readme.md", "CHANGELOG.txt",
                               "src/.hidden.tonvel", "src//a.tonvel", "src/a b.tonvel", "/src/a.tonvel",
                               "src/../a.tonvel", "src/a.tonvel/", "src", "notes.txt", "src/\xc3\xa9.tonvel"}) {
    EXPECT_FALSE(allowed_in_package(bad)) << bad;
  }
  // 200 bytes is the longest name safe_name accepts.
  EXPECT_TRUE(safe_name(std::string(200, 'a')));
  EXPECT_FALSE(safe_name(std::string(201, 'a')));
  EXPECT_FALSE(safe_name(""));
  EXPECT_FALSE(safe_name("a/./b"));
  // safe_name judges only the shape of a path; whether the folder is allowed is a separate check.
  EXPECT_TRUE(safe_name("assets/x.wav"));
}

}  // namespace
}  // namespace tonvel_pkg::archive
