/*
 * Computes MD5 or SHA-256 digests through OpenSSL's EVP interface. A Digest owns an EVP context,
 * takes data over any number of update calls and writes the result in finish. hex renders the
 * bytes as lowercase text. Any OpenSSL failure raises an internal fault instead of returning a
 * status.
 */
#include "tonvel_base/digest.hpp"

#include <openssl/evp.h>

#include <algorithm>

#include "tonvel_base/fault.hpp"

namespace tonvel_base::digest {
namespace {

EVP_MD_CTX* as_ctx(void* p) { return static_cast<EVP_MD_CTX*>(p); }

// Every algorithm other than Md5 selects SHA-256, matching digest_size.
const EVP_MD* evp_of(Algorithm algorithm) {
  return algorithm == Algorithm::Md5 ? EVP_md5() : EVP_sha256();
}

}  // namespace

size_t digest_size(Algorithm algorithm) { return algorithm == Algorithm::Md5 ? 16 : 32; }

void Digest::Free::operator()(void* ctx) const { EVP_MD_CTX_free(as_ctx(ctx)); }

Digest::Digest(Algorithm algorithm) : ctx_(EVP_MD_CTX_new()), algorithm_(algorithm) {
  if (!ctx_ || EVP_DigestInit_ex(as_ctx(ctx_.get()), evp_of(algorithm), nullptr) != 1) {
    tonvel_base::internal_fault("cannot start a message digest");
  }
}

void Digest::update(const void* data, size_t size) {
  if (size == 0) return;
  if (EVP_DigestUpdate(as_ctx(ctx_.get()), data, size) != 1) {
    tonvel_base::internal_fault("message digest update failed");
  }
}

// out must hold digest_size bytes; a length that differs from it is treated as a failure.
void Digest::finish(uint8_t* out) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(as_ctx(ctx_.get()), digest, &length) != 1 || length != digest_size(algorithm_)) {
    tonvel_base::internal_fault("message digest finish failed");
  }
  std::copy(digest, digest + length, out);
}

// Each byte becomes two digits, high nibble first: 0x3A gives "3a".
std::string hex(const uint8_t* bytes, size_t size) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(2 * size, '0');
  for (size_t i = 0; i < size; ++i) {
    out[2 * i] = kHex[bytes[i] >> 4];
    out[2 * i + 1] = kHex[bytes[i] & 0xF];
  }
  return out;
}

}  // namespace tonvel_base::digest
