#include "instrument_lab/live_session.hpp"

#include <QPointer>

#include "tonvel_ui/core/instrument_lab/instrument_file.hpp"

namespace tonvel_ui::models {

void LiveSession::compile(std::string source, CompilerPort::Reply<CompilerPort::CompileAnswer> reply) {
  port_->compile(std::string(core::kLiveModuleName), std::move(source), {}, std::move(reply));
}

void LiveSession::load(std::shared_ptr<tonvel_bridge::TonvelEngineHandle> engine,
                       CompilerPort::Reply<CompilerPort::LoadAnswer> reply) {
  ++pending_loads_;
  port_->load(std::move(engine), [self = QPointer<LiveSession>(this), reply = std::move(reply)](auto answer) {
    reply(std::move(answer));
    if (!self) return;
    --self->pending_loads_;
    // Deleted later: this runs inside the port's own answer.
    if (self->retired_ && self->pending_loads_ == 0) self->deleteLater();
  });
}

void LiveSession::retire() {
  retired_ = true;
  if (pending_loads_ == 0) deleteLater();
}

}  // namespace tonvel_ui::models
