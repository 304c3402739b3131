// Finishing a minimisation with Gauss-Newton steps damped as Levenberg and
// Marquardt damp them. The quasi-Newton minimiser steers by a secant inverse
// Hessian built along its path; where that estimate no longer describes F (a
// parameter wandered into a flat direction, a long tail that turned into a
// second step) its restarts can run out short of the minimum. For a
// least-squares objective F = 0.5*sum(r^2) the Hessian near the minimum is
// J^T W J, which the model gives exactly at any point; steps on it reach the
// minimum in a few iterations from nearby and tell, by the decrease they
// predict, whether there is any left to reach.
//
// The steps are taken in the physical parameters, not in q: at an end of its
// range a parameter's d(physical)/dq is 0 and a step in q would be meaningless
// there (it wraps around the sine, or crosses the root of a square), while its
// physical column says what the counts want of it. A parameter at an end of its
// range that the counts would take beyond it is held there, and every step is
// projected onto the ranges; the result is expressed in q again.
#pragma once

#include "fit/least_squares.h"

namespace fit {

struct FinishSummary {
  int steps = 0;          // accepted steps
  int evaluations = 0;    // objective evaluations
  double decrease = 0.0;  // F before minus F after (>= 0)
};

// From the workspace's state: steps while the decrease the undamped step
// predicts is at least `tolerance`, at most `max_steps` of them. Only a step
// that lowers F is taken; the state's q and F, and the workspace's model values,
// are left at the best point. The inverse Hessian is not touched.
FinishSummary gauss_newton_finish(FitWorkspace& ws, double tolerance, int max_steps);

}  // namespace fit
