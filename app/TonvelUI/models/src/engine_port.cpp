#include "tonvel_ui/models/engine_port.hpp"

#include "tonvel_base/saturate.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/transport.hpp"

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

void AudioPort::lend_engine(DocumentModel* model) {
  if (DocumentModel* other = owner(); other && other != model) other->transport().lost_engine();
  set_owner(model);
}

}  // namespace tonvel_ui::models
