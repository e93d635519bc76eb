#pragma once
// The application's one real-time engine, lent to one holder at a time: a
// window's transport, which loads the window's composition into it, or a
// borrower within a window, as the instrument lab's live session loads its
// draft. Whoever takes the engine takes it from the holder before, who hears
// that it went; a borrower gives it back to the holder of its own window it
// took it from, who hears that it is back (and loads its program again).
// Who holds the engine, and so whether a window's program is in it, is
// answered here and nowhere else. Main thread only.

namespace tonvel_ui::models {

class DocumentModel;

class EngineHolder {
 public:
  // The window this holder plays for.
  virtual DocumentModel* engine_window() const = 0;
  // `taker` took the engine: this holder's program is no longer in it.
  virtual void engine_taken(const EngineHolder& taker) = 0;
  // A borrower of this holder's window gave the engine back: this holder
  // holds it again, without its program.
  virtual void engine_given_back() = 0;
  // The host rebuilt the engine (for another device rate) while this
  // holder had it: the new engine has none of its program.
  virtual void engine_replaced() = 0;

 protected:
  ~EngineHolder() = default;
};

class EngineLender {
 public:
  EngineLender() = default;
  EngineLender(const EngineLender&) = delete;
  EngineLender& operator=(const EngineLender&) = delete;

  // `holder` takes the engine from whoever held it, who hears it went.
  // When that one plays for the same window, the engine goes back to it
  // when `holder` gives it back.
  void borrow(EngineHolder& holder);
  // `holder` is done with the engine: it goes back to the holder it was
  // borrowed from within its window, who hears so; otherwise nobody holds
  // it. Nothing happens when `holder` does not hold it.
  void give_back(EngineHolder& holder);
  // `holder` lets the engine go for good (its window closes, or it is
  // destroyed): nobody holds it, nobody is told, and nothing ever goes back
  // to `holder`.
  void forget(const EngineHolder& holder);
  // The host rebuilt the engine: the holder hears so.
  void replaced();

  bool holds(const EngineHolder& holder) const { return holder_ == &holder; }
  // The holder now; none when nobody holds the engine.
  EngineHolder* holder() const { return holder_; }
  // The window the engine plays for: its holder's; none when nobody holds it.
  DocumentModel* window() const;
  // Whether a holder of `window` (its transport or a borrower of it) has
  // the engine, or a holder of another window.
  bool lent_within(const DocumentModel& window) const;
  bool lent_outside(const DocumentModel& window) const;

 private:
  EngineHolder* holder_ = nullptr;
  // Where the engine goes when the holder gives it back.
  EngineHolder* returns_to_ = nullptr;
};

}  // namespace tonvel_ui::models
