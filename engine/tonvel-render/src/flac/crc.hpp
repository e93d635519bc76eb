#pragma once
// The two checksums of a FLAC frame, shared by the encoder and the decoder:
// CRC-8 over the frame header (polynomial x^8 + x^2 + x + 1) and CRC-16 over
// the whole frame (polynomial 0x8005). Both start at 0 and are not
// reflected, as the stream format defines them.

#include <cstddef>
#include <cstdint>

namespace tonvel_render::flac {

uint8_t crc8(const uint8_t* data, size_t size);
uint16_t crc16(const uint8_t* data, size_t size);

}  // namespace tonvel_render::flac
