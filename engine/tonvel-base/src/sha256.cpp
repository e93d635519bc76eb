/*
 * Computes SHA-256 incrementally through OpenSSL's EVP interface and returns it as lower-case hex.
 * The constructor creates and starts a context, update adds bytes in any number of pieces, and
 * finish_hex completes the digest and encodes it. The Free deleter releases the context, and every
 * failing OpenSSL call ends in internal_fault. sha256_hex runs the three steps for one buffer.
 */
#include "tonvel_base/sha256.hpp"

#include <openssl/evp.h>

#include "tonvel_base/fault.hpp"

namespace tonvel_base::sha256 {
namespace {

EVP_MD_CTX* as_ctx(void* p) { return static_cast<EVP_MD_CTX*>(p); }

}  // namespace

void Sha256::Free::operator()(void* ctx) const { EVP_MD_CTX_free(as_ctx(ctx)); }

Sha256::Sha256() : ctx_(EVP_MD_CTX_new()) {
  if (!ctx_ || EVP_DigestInit_ex(as_ctx(ctx_.get()), EVP_sha256(), nullptr) != 1) {
    tonvel_base::internal_fault("cannot start a SHA-256 digest");
  }
}

void Sha256::update(std::string_view bytes) {
  if (bytes.empty()) return;
  if (EVP_DigestUpdate(as_ctx(ctx_.get()), bytes.data(), bytes.size()) != 1) {
    tonvel_base::internal_fault("SHA-256 digest update failed");
  }
}

std::string Sha256::finish_hex() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // A SHA-256 digest is 32 bytes, so a successful finish yields 64 hex characters.
  if (EVP_DigestFinal_ex(as_ctx(ctx_.get()), digest, &length) != 1 || length != 32) {
    tonvel_base::internal_fault("SHA-256 digest finish failed");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex(2 * length, '0');
  for (unsigned int i = 0; i < length; ++i) {
    // The high nibble comes first, so byte 0xA5 becomes "a5".
    hex[2 * i] = kHex[digest[i] >> 4];
    hex[2 * i + 1] = kHex[digest[i] & 0xF];
  }
  return hex;
}

std::string sha256_hex(std::string_view bytes) {
  Sha256 digest;
  digest.update(bytes);
  return digest.finish_hex();
}

}  // namespace tonvel_base::sha256
