#include "fit/commands/eval_state.h"

#include <memory>

namespace fit {

namespace {
std::unique_ptr<EvalState> instance;
}  // namespace

EvalState& eval() {
  if (!instance) instance = std::make_unique<EvalState>();
  return *instance;
}

// Dropping the state closes an open log book (its file is kept).
void reset_eval_state() { instance = std::make_unique<EvalState>(); }

}  // namespace fit
