#pragma once
// How a window's model decodes the audio files its preview renders: the
// library's decoder in the application, a watched one in tests. Called on
// the model's executor, never on the main thread.

#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "tonvel_bridge/decoded_audio.hpp"

namespace tonvel_ui::models {

using DecodeAnswer = std::expected<std::shared_ptr<tonvel_bridge::DecodedAudio>, tonvel_bridge::TonvelError>;
using AudioDecoder = std::function<DecodeAnswer(const std::string& path)>;

}  // namespace tonvel_ui::models
