#pragma once
// What a document is doing, as the status bar and toolbar show it.

namespace tonvel_ui::core {

struct RunState {
  enum class Kind { Idle, Compiling, Ready, Playing, Rendering, Failed };

  Kind kind = Kind::Idle;
  // From 0 to 1 while rendering; 0 otherwise.
  double progress = 0;

  static RunState idle() { return {Kind::Idle, 0}; }
  static RunState compiling() { return {Kind::Compiling, 0}; }
  static RunState ready() { return {Kind::Ready, 0}; }
  static RunState playing() { return {Kind::Playing, 0}; }
  static RunState rendering(double progress) { return {Kind::Rendering, progress}; }
  static RunState failed() { return {Kind::Failed, 0}; }

  bool is(Kind k) const { return kind == k; }
  bool operator==(const RunState&) const = default;
};

}  // namespace tonvel_ui::core
