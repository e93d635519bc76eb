#pragma once
// The one error of the bridge. Its description is the sentence the
// application shows: a library message exactly as the library wrote it, the
// ABI refusal, or the note that an answer could not be read.

#include <cstdint>
#include <string>

namespace tonvel_bridge {

class TonvelError {
 public:
  enum class Kind : std::uint8_t {
    // The library answered with an error document, or an operation failed
    // with a sentence of its own.
    Library,
    // tonvel_abi_version is not the number this application was built for.
    AbiMismatch,
    // An answer is neither the expected record nor an error document.
    Decoding,
  };

  static TonvelError library(std::string message);
  static TonvelError abi_mismatch(std::uint32_t expected, std::uint32_t found);
  static TonvelError decoding(const std::string& detail);

  Kind kind() const { return kind_; }
  const std::string& description() const { return description_; }

  bool operator==(const TonvelError&) const = default;

 private:
  TonvelError(Kind kind, std::string description) : kind_(kind), description_(std::move(description)) {}

  Kind kind_;
  std::string description_;
};

}  // namespace tonvel_bridge
