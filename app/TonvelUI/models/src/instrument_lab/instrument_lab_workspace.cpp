#include "tonvel_ui/models/instrument_lab/instrument_lab_workspace.hpp"

#include <utility>

#include "tonvel_ui/models/instrument_lab/instrument_lab_model.hpp"

namespace tonvel_ui::models {

InstrumentLabWorkspace::InstrumentLabWorkspace(MakeLab make_lab, QObject* parent)
    : QObject(parent), make_lab_(std::move(make_lab)) {}

// A lab still here is a child: it goes with the model.
InstrumentLabWorkspace::~InstrumentLabWorkspace() = default;

InstrumentLabModel* InstrumentLabWorkspace::lab() const { return lab_.data(); }

InstrumentLabModel& InstrumentLabWorkspace::start(const core::LabRegistry& registry) {
  if (!lab_) {
    lab_ = make_lab_(registry).release();
    lab_->setParent(this);
  }
  return *lab_;
}

void InstrumentLabWorkspace::reset() {
  InstrumentLabModel* ended = lab_.data();
  if (!ended) return;
  lab_.clear();
  ended->restore_document();
  // The views over the lab may be on their way out still (a view goes
  // after the next visit's is made): the lab goes after them.
  ended->deleteLater();
}

}  // namespace tonvel_ui::models
