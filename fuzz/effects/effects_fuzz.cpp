// Drives one effect of the registry with random parameter values (NaN,
// infinities, huge and tiny numbers among them) and random blocks, then sets
// every parameter back to its default and feeds silence: once input and
// parameters are finite again, the output must become finite and stay so.
// Input: byte 0 picks the effect, the rest is a list of operations.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "tonvel_dsp/effects/convolution/convolution.hpp"
#include "tonvel_dsp/effects/registry.hpp"

namespace {

using tonvel_dsp::effects::EffectDesc;

constexpr float kRate = 48000.0f;
constexpr uint32_t kMaxBlock = 256;
// Silence fed after the defaults are restored before the output must be
// finite, on top of the effect's latency and the convolution's response.
constexpr uint32_t kSettleFrames = 24000;
// Silence that must then stay finite.
constexpr uint32_t kCheckFrames = 12000;
// The convolution's `decay` parameter.
constexpr uint32_t kConvolutionDecay = 1;

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;

  bool empty() const { return pos >= size; }
  uint8_t byte() { return pos < size ? data[pos++] : 0; }
  float number() {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits = (bits << 8) | byte();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
};

// A parameter value: mostly a special or extreme one, sometimes raw bits.
float value(Reader& in, const tonvel_ir::registry::ParamDesc& p) {
  constexpr float kSpecial[] = {std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity(),
                                std::numeric_limits<float>::max(),
                                -std::numeric_limits<float>::max(),
                                1e30f,
                                -1e30f,
                                1e-30f,
                                -1e-30f,
                                std::numeric_limits<float>::denorm_min(),
                                0.0f};
  const uint8_t kind = in.byte();
  if (kind < 128) return kSpecial[kind % std::size(kSpecial)];
  if (kind < 192) return in.number();
  // A value within the parameter's range.
  const double t = in.byte() / 255.0;
  return static_cast<float>(p.min + t * (p.max - p.min));
}

float sample(Reader& in) {
  const uint8_t kind = in.byte();
  if (kind < 8) return std::numeric_limits<float>::quiet_NaN();
  if (kind < 12) return kind & 1 ? std::numeric_limits<float>::infinity() : -1e30f;
  if (kind < 64) return in.number();
  return (static_cast<float>(kind) - 160.0f) / 96.0f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<EffectDesc> descs = tonvel_dsp::effects::descriptors();
  Reader in{data, size};
  const EffectDesc& desc = descs[in.byte() % descs.size()];
  auto fx = tonvel_dsp::effects::create(desc.kind);
  // The convolution's response is fixed once it runs; the shortest one keeps
  // each input fast (a full one is seconds of partitioned convolution).
  if (desc.kind == "convolution") fx->set_param(kConvolutionDecay, 0.0f);
  fx->prepare(kRate, kMaxBlock);
  fx->reset();

  std::vector<float> left(kMaxBlock), right(kMaxBlock);
  for (int ops = 0; ops < 64 && !in.empty(); ++ops) {
    const uint8_t op = in.byte();
    const auto index = static_cast<uint32_t>(in.byte() % desc.params.size());
    const auto& p = desc.params[index];
    switch (op % 4) {
      case 0:
        if (p.unit == tonvel_ir::registry::ParamUnit::Choice)
          fx->set_choice(index, in.byte() % 8);
        else
          fx->set_param(index, value(in, p));
        break;
      case 1:
      case 2: {
        const uint32_t frames = 1 + in.byte() % kMaxBlock;
        for (uint32_t i = 0; i < frames; ++i) {
          left[i] = sample(in);
          right[i] = sample(in);
        }
        fx->process(std::span<float>(left).first(frames), std::span<float>(right).first(frames));
        break;
      }
      default:
        if (in.byte() == 0) fx->reset();
        break;
    }
  }

  tonvel_dsp::effects::apply_defaults(*fx, desc);
  uint32_t settle = kSettleFrames + fx->latency();
  if (auto* conv = dynamic_cast<tonvel_dsp::effects::convolution::Convolution*>(fx.get()))
    settle += conv->response_length();
  for (uint32_t done = 0; done < settle + kCheckFrames; done += kMaxBlock) {
    std::fill(left.begin(), left.end(), 0.0f);
    std::fill(right.begin(), right.end(), 0.0f);
    fx->process(left, right);
    if (done < settle) continue;
    for (uint32_t i = 0; i < kMaxBlock; ++i) {
      if (!std::isfinite(left[i]) || !std::isfinite(right[i])) std::abort();
    }
  }
  return 0;
}
