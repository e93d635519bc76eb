/*
 * Computes MD5 incrementally through OpenSSL's EVP interface. The constructor creates and starts a
 * context, update feeds bytes in any number of pieces, and finish writes the fixed-size Digest.
 * The context is released by the Free deleter, and every failing OpenSSL call ends in
 * internal_fault.
 */
#include "tonvel_base/md5.hpp"

#include <openssl/evp.h>

#include "tonvel_base/fault.hpp"

namespace tonvel_base::md5 {
namespace {

EVP_MD_CTX* as_ctx(void* p) { return static_cast<EVP_MD_CTX*>(p); }

}  // namespace

void Md5::Free::operator()(void* ctx) const { EVP_MD_CTX_free(as_ctx(ctx)); }

Md5::Md5() : ctx_(EVP_MD_CTX_new()) {
  if (!ctx_ || EVP_DigestInit_ex(as_ctx(ctx_.get()), EVP_md5(), nullptr) != 1) {
    tonvel_base::internal_fault("cannot start an MD5 digest");
  }
}

void Md5::update(const uint8_t* data, size_t size) {
  // Empty pieces skip the OpenSSL call.
  if (size == 0) return;
  if (EVP_DigestUpdate(as_ctx(ctx_.get()), data, size) != 1) {
    tonvel_base::internal_fault("MD5 digest update failed");
  }
}

Digest Md5::finish() {
  Digest digest{};
  unsigned int length = 0;
  // The written length must equal the Digest's size.
  if (EVP_DigestFinal_ex(as_ctx(ctx_.get()), digest.data(), &length) != 1 || length != digest.size()) {
    tonvel_base::internal_fault("MD5 digest finish failed");
  }
  return digest;
}

}  // namespace tonvel_base::md5
