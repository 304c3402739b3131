/*
 * Converts fitted channel positions to energies and gives the expected peak width at a channel.
 * Both calibrations are lines through two stored points, the width one in squared FWHM. energy_of
 * uses the coefficients that set_energy_points last derived, so that function must run after a
 * point or the nonlinearity changes. update_fitted_energy_points shifts the points onto fitted
 * peaks, searching within a window taken from the width calibration, and then derives them again.
 */
#include "model/calibration.h"

#include <algorithm>
#include <cmath>

namespace model {

namespace {
class NoCorrection final : public NonlinearityCorrection {
 public:
  bool is_on() const override { return false; }
  double correction(double) const override { return 0.0; }
  double variance(double) const override { return 0.0; }
};

bool correction_on(const EnergyCalibration& e) { return e.nonlinearity != nullptr && e.nonlinearity->is_on(); }
}  // namespace

const NonlinearityCorrection& no_nonlinearity_correction() {
  static const NoCorrection none;
  return none;
}

// The default points (400, 3) and (8000, 5) give b = 16/7600, about 0.0021, and a = 9 - 400*b,
// about 8.16.
WidthCalibration::WidthCalibration() { set_width_points(*this, c1, w1, c2, w2); }

double fwhm_at(const WidthCalibration& w, double c) {
  const double square = w.a + w.b * c;
  return square > 0.0 ? std::sqrt(square) : square;
}

bool set_width_points(WidthCalibration& w, double c1, double w1, double c2, double w2) {
  w.c1 = c1;
  w.w1 = w1;
  w.c2 = c2;
  w.w2 = w2;
  if (c2 == c1) return false;
  const double b = (w2 * w2 - w1 * w1) / (c2 - c1);
  // Written as a negation so that a NaN slope is refused too.
  if (!(b > 0.0)) return false;
  w.b = b;
  w.a = w1 * w1 - b * c1;
  return true;
}

EnergyCalibration::EnergyCalibration() { set_energy_points(*this); }

void set_energy_points(EnergyCalibration& e) {
  if (e.c2 == e.c1) {
    // Zero gain makes has_energy false, so energy_of never reaches the offset and variances left
    // from before.
    e.gain = 0.0;  // no energy scale
    return;
  }
  double var1 = 0.0, var2 = 0.0;
  if (correction_on(e)) {
    // Remove the straight line through the corrections at the two points, so that the
    // corrected position p + p*d + e + Delta(p) leaves c1 and c2 where they are.
    const double d1 = e.nonlinearity->correction(e.c1);
    const double d2 = e.nonlinearity->correction(e.c2);
    // With c1 = 0, c2 = 1000 and corrections 1 and 3, d is -0.002 and e is -1, so the shift at c2
    // is -2 - 1 + 3 = 0.
    const double d = (d1 - d2) / (e.c2 - e.c1);
    e.nonlin_d = static_cast<float>(d);
    e.nonlin_e = static_cast<float>(-(e.c1 * d + d1));
    var1 = e.nonlinearity->variance(e.c1);
    var2 = e.nonlinearity->variance(e.c2);
  } else {
    e.nonlin_d = 0.0f;
    e.nonlin_e = 0.0f;
  }
  e.gain = (e.e2 - e.e1) / (e.c2 - e.c1);
  e.offset = e.e1 - e.c1 * e.gain;
  const double dd = 1.0 / ((e.c2 - e.c1) * (e.c2 - e.c1));
  const double g = std::pow((e.e2 - e.e1) * dd, 2);
  // v1 is multiplied by the squared distance from c1, so it carries the second point's
  // uncertainty; at c2 the v2 term vanishes.
  e.v1 = (e.sigma_c2 * e.sigma_c2 + var2) * g + e.sigma_e2 * e.sigma_e2 * dd;
  e.v2 = (e.sigma_c1 * e.sigma_c1 + var1) * g + e.sigma_e1 * e.sigma_e1 * dd;
}

bool has_energy(const EnergyCalibration& e) { return e.gain > 0.0 && e.gain != 1.0 && e.mode != energy_none; }

EnergyValue energy_of(const EnergyCalibration& e, double p, double sigma_p) {
  EnergyValue out;
  if (!has_energy(e)) return out;
  double corrected = p;
  double var_delta = 0.0;
  if (correction_on(e)) {
    corrected = p + p * e.nonlin_d + e.nonlin_e + e.nonlinearity->correction(p);
    var_delta = e.nonlinearity->variance(corrected);
  }
  out.exists = true;
  out.energy = e.gain * corrected + e.offset;
  out.sigma = std::sqrt(e.v1 * (corrected - e.c1) * (corrected - e.c1) + e.v2 * (corrected - e.c2) * (corrected - e.c2) +
                        e.gain * e.gain * (sigma_p * sigma_p + var_delta));
  return out;
}

bool update_fitted_energy_points(EnergyCalibration& e, const WidthCalibration& w,
                                 const std::vector<FittedPosition>& peaks) {
  if (e.mode != energy_fitted) return false;
  bool moved = false;
  auto follow = [&](double& c, double& sigma_c) {
    const FittedPosition* best = nullptr;
    double best_distance = 0.0;
    for (const FittedPosition& p : peaks) {
      // The window depends on the peak: a FWHM of 3 gives 6 channels, and the floor of 4 also
      // replaces a zero or negative fwhm_at.
      const double window = std::max(2.0 * fwhm_at(w, p.position), 4.0);
      const double distance = std::fabs(p.position - c);
      if (distance <= window && (best == nullptr || distance < best_distance)) {
        best = &p;
        best_distance = distance;
      }
    }
    if (best != nullptr) {
      c = best->position;
      sigma_c = best->sigma;
      moved = true;
    }
  };
  follow(e.c1, e.sigma_c1);
  follow(e.c2, e.sigma_c2);
  set_energy_points(e);
  return moved;
}

}  // namespace fit
