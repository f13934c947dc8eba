#pragma once
// A stand-in enclave for test builds only (never compiled into a release). It produces and
// opens WrappedVaultKey blobs with the real layout and key agreement: a fresh P-256 "enclave"
// key per wrap, whose private half is kept only inside the blob, sealed under a per-process
// device secret that never leaves this file, so a blob from another process or from before a
// reset fails to open, as one from another machine would.
#include <cstdint>
#include <vector>

#include "native/lock/wrapped_key.h"

namespace orvane {

// On when the environment has ORVANE_TEST_SOFTWARE_ENCLAVE=1.
bool software_enclave_enabled();
// Replaces the device secret: every blob made before can no longer be opened.
void software_enclave_reset();
// 0 with the blob in out, or 1.
int32_t software_enclave_wrap(const uint8_t* key, size_t size, std::vector<uint8_t>& out);
// 0 with the key bytes in out, or 1. The caller has already authenticated the owner.
int32_t software_enclave_unwrap(const WrappedKeyParts& parts, std::vector<uint8_t>& out);

}  // namespace orvane
