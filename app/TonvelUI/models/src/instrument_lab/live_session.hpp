#pragma once
// The instrument lab's live compiler session, held by the window's document
// rather than by the lab, and the holder of the engine while the lab's
// draft plays in it. A load that lands borrows the engine from the lender
// (the window's transport hears that its program left), even when the lab
// has gone meanwhile; giving it back returns it to the window's transport,
// which loads its program again. The lab retires the session when it goes;
// the session then gives the engine back and stays only until its pending
// loads have answered.

#include <QObject>
#include <memory>
#include <utility>

#include "tonvel_ui/models/compiler_port.hpp"
#include "tonvel_ui/models/engine_lender.hpp"

namespace tonvel_ui::models {

class DocumentModel;

class LiveSession final : public QObject, public EngineHolder {
 public:
  // Plays for `document`, which owns it.
  LiveSession(std::unique_ptr<CompilerPort> port, EngineLender& lender, DocumentModel& document);
  ~LiveSession() override;

  void compile(std::string source, CompilerPort::Reply<CompilerPort::CompileAnswer> reply);
  void load(std::shared_ptr<tonvel_bridge::TonvelEngineHandle> engine,
            CompilerPort::Reply<CompilerPort::LoadAnswer> reply);
  // Whether the draft's program is in the engine, as the lender says.
  bool holds_engine() const { return lender_.holds(*this); }
  void give_back() { lender_.give_back(*this); }
  // The lab has gone: the engine goes back, and the session goes once no
  // load is pending.
  void retire();

  // EngineHolder
  DocumentModel* engine_window() const override { return document_; }
  void engine_taken(const EngineHolder&) override {}
  void engine_given_back() override {}
  // The new engine has no draft in it: the window's program goes back.
  void engine_replaced() override { give_back(); }

 private:
  std::unique_ptr<CompilerPort> port_;
  EngineLender& lender_;
  DocumentModel* document_;
  int pending_loads_ = 0;
  bool retired_ = false;
};

}  // namespace tonvel_ui::models
