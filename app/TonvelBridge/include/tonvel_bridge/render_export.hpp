#pragma once
// Offline render and file export across the flat interface: the render
// request the bridge writes, and the render and export answers it reads.

#include <atomic>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tonvel_base/json_read.hpp"
#include "tonvel_bridge/record_hash.hpp"
#include "tonvel_bridge/record_json.hpp"
#include "tonvel_bridge/tonvel_error.hpp"

namespace tonvel_bridge {

struct RenderOptions {
  // Every other field at its default.
  explicit RenderOptions(std::string output_path) : path(std::move(output_path)) {}

  std::string path;
  // "wav", "aif"/"aiff" or "flac".
  std::string format = "wav";
  std::int64_t bit_depth = 24;
  bool floating_point = false;
  std::optional<std::int64_t> sample_rate;
  std::optional<double> start_sec;
  std::optional<double> end_sec;
  bool tail = true;
  bool dither = true;
  // "none", "peak" or "lufs".
  std::string normalize = "none";
  std::optional<double> target;
  bool stems = false;
  bool overwrite = false;

  // The request document, keys in the order above, absent optionals left
  // out. A value that JSON cannot hold (a non-finite time or target) makes
  // the document "{}", which the library refuses with its own message.
  std::string json() const;

  bool operator==(const RenderOptions&) const = default;
};

struct RenderedFile {
  std::string path;
  std::int64_t frames = 0;
  std::int64_t sample_rate = 0;
  std::int64_t channels = 0;
  double peak_db = 0;
  double true_peak_db = 0;
  double lufs = 0;

  bool operator==(const RenderedFile&) const = default;
};

// A failed or cancelled render is also this record, with ok false.
struct RenderResult {
  bool ok = false;
  // The mix first, then one file per stem.
  std::vector<RenderedFile> files;
  double seconds = 0;
  double realtime_factor = 0;
  bool cancelled = false;
  std::optional<std::string> error;

  bool operator==(const RenderResult&) const = default;
};

struct ExportResult {
  bool ok = false;
  std::vector<std::string> warnings;
  std::optional<std::string> error;

  bool operator==(const ExportResult&) const = default;
};

// The cancel flag of one render: any thread may cancel at any time, and it
// stays cancelled. The library reads the word between its steps.
class RenderCancellation {
 public:
  void cancel() { std::atomic_ref<std::int32_t>(word_).store(1, std::memory_order_relaxed); }
  bool is_cancelled() const {
    return std::atomic_ref<std::int32_t>(word_).load(std::memory_order_relaxed) != 0;
  }
  const std::int32_t* word() const { return &word_; }

 private:
  alignas(std::atomic_ref<std::int32_t>::required_alignment) mutable std::int32_t word_ = 0;
};

// The paths a render with stems writes the stems of strips with these
// names to (in the library's strip order) beside a mix at `mix_path` in
// `format`, as the library names them: one per name, equal file names
// told apart with "-2", "-3"… in order. Touches no file.
[[nodiscard]] std::expected<std::vector<std::string>, TonvelError> stem_paths(
    const std::string& mix_path, const std::string& format, const std::vector<std::string>& strip_names);

[[nodiscard]] std::expected<RenderResult, std::string> read_render_result(tonvel_base::JsonValue v);
[[nodiscard]] std::expected<ExportResult, std::string> read_export_result(tonvel_base::JsonValue v);

void write_json(JsonWriter& w, const RenderOptions& r);
void write_json(JsonWriter& w, const RenderedFile& r);
void write_json(JsonWriter& w, const RenderResult& r);
void write_json(JsonWriter& w, const ExportResult& r);

std::size_t hash_value(const RenderOptions& r);
std::size_t hash_value(const RenderedFile& r);
std::size_t hash_value(const RenderResult& r);
std::size_t hash_value(const ExportResult& r);

}  // namespace tonvel_bridge
