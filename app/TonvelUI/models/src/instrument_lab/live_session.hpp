#pragma once
// The instrument lab's live compiler session, held by the window's document
// rather than by the lab: a load into the shared engine that lands after
// the lab has gone must still tell the document that its program is no
// longer there. The lab retires the session when it goes; the session then
// stays only until its pending loads have answered.

#include <QObject>
#include <memory>
#include <utility>

#include "tonvel_ui/models/compiler_port.hpp"

namespace tonvel_ui::models {

class LiveSession final : public QObject {
 public:
  LiveSession(std::unique_ptr<CompilerPort> port, QObject* document) : QObject(document), port_(std::move(port)) {}

  void compile(std::string source, CompilerPort::Reply<CompilerPort::CompileAnswer> reply);
  void load(std::shared_ptr<tonvel_bridge::TonvelEngineHandle> engine,
            CompilerPort::Reply<CompilerPort::LoadAnswer> reply);
  // The lab has gone: the session goes once no load is pending.
  void retire();

 private:
  std::unique_ptr<CompilerPort> port_;
  int pending_loads_ = 0;
  bool retired_ = false;
};

}  // namespace tonvel_ui::models
