/*
 * Builds the output status line. While running it shows the device and the sample rate in Hz, on
 * failure the host's message, and otherwise idle or disabled, depending on whether the device is
 * enabled.
 */
#include "tonvel_ui/models/engine_port.hpp"

#include "tonvel_base/saturate.hpp"

namespace tonvel_ui::models {

QString AudioPort::output_description() const {
  const HostState& state = host_state();
  switch (state.kind) {
    case HostState::Kind::Running:
      return QString::fromStdString(state.device) + QString::fromUtf8(" · ") +
             QString::number(tonvel_base::saturating_cast<long long>(state.sample_rate)) + " Hz";
    case HostState::Kind::Failed:
      return QString::fromStdString(state.message);
    case HostState::Kind::Stopped:
      break;
  }
  return device_enabled() ? tr("Output idle") : tr("Output disabled");
}

}  // namespace tonvel_ui::models
