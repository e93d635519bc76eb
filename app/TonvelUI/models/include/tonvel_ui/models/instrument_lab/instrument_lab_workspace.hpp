#pragma once
// The instrument lab workspace's state in a document window: the lab of the
// visit under way. The window owns it and lends it to the lab's view.
//
// A lab belongs to one visit of the workspace: its view resets this model as
// it is made and as it goes, so the drafts, the analysis and the notes end
// with the visit (the document gets its engine back), and a composer who
// comes back starts from fresh drafts of the remembered engine. A lab that
// ends is deleted once control returns to the event loop, after the views
// over it. Main thread only.

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

namespace tonvel_ui::core {
struct LabRegistry;
}

namespace tonvel_ui::models {

class InstrumentLabModel;

class InstrumentLabWorkspace final : public QObject {
  Q_OBJECT

 public:
  // Makes a lab over a registry, with the window's document, settings,
  // clock, executor and services.
  using MakeLab = std::function<std::unique_ptr<InstrumentLabModel>(const core::LabRegistry& registry)>;

  explicit InstrumentLabWorkspace(MakeLab make_lab, QObject* parent = nullptr);
  ~InstrumentLabWorkspace() override;

  // The lab of the visit under way; none between visits.
  InstrumentLabModel* lab() const;
  // The lab of this visit over `registry`, made now when there is none.
  InstrumentLabModel& start(const core::LabRegistry& registry);
  // The visit ends: its lab ends its notes, gives the document its engine
  // back, removes its scratch folder and goes.
  void reset();

 private:
  MakeLab make_lab_;
  QPointer<InstrumentLabModel> lab_;
};

}  // namespace tonvel_ui::models
