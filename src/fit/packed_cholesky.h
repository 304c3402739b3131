// Cholesky factorisation of symmetric matrices stored packed (lower triangle,
// packed_index), as the fit keeps J^T W J and the inverse Hessian.
#pragma once

#include <span>

namespace fit {

// In-place Cholesky factor L (lower, packed) of the packed n x n matrix a; false
// when a pivot is not positive.
bool cholesky(std::span<double> a, int n);

// Solves L L^T x = b in place (b holds n values, x on return) from the packed
// factor L of cholesky.
void cholesky_solve(std::span<const double> l, int n, std::span<double> b);

}  // namespace fit
