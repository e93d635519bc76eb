#include "instrument_lab/live_session.hpp"

#include <QPointer>

#include "tonvel_ui/core/instrument_lab/instrument_file.hpp"
#include "tonvel_ui/models/document_model.hpp"

namespace tonvel_ui::models {

LiveSession::LiveSession(std::unique_ptr<CompilerPort> port, EngineLender& lender, DocumentModel& document)
    : QObject(&document), port_(std::move(port)), lender_(lender), document_(&document) {}

LiveSession::~LiveSession() { lender_.forget(*this); }

void LiveSession::compile(std::string source, CompilerPort::Reply<CompilerPort::CompileAnswer> reply) {
  port_->compile(std::string(core::kLiveModuleName), std::move(source), {}, std::move(reply));
}

void LiveSession::load(std::shared_ptr<tonvel_bridge::TonvelEngineHandle> engine,
                       CompilerPort::Reply<CompilerPort::LoadAnswer> reply) {
  ++pending_loads_;
  port_->load(std::move(engine), [self = QPointer<LiveSession>(this), reply = std::move(reply)](auto answer) {
    // The draft is in the engine now, whether or not the lab is still there.
    if (self && answer && answer->ok) self->lender_.borrow(*self);
    reply(std::move(answer));
    if (!self) return;
    --self->pending_loads_;
    if (self->retired_ && self->pending_loads_ == 0) self->retire();
  });
}

void LiveSession::retire() {
  retired_ = true;
  if (pending_loads_ > 0) return;
  give_back();
  // Deleted later: this may run inside the port's own answer.
  deleteLater();
}

}  // namespace tonvel_ui::models
