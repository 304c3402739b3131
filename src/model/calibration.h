// The two calibrations of the evaluation: width (FWHM in channels at a channel,
// FWHM^2 = a + b*channel) and energy (keV at a channel, linear through two points,
// optionally after a nonlinearity correction).
#pragma once

#include <string>
#include <vector>

namespace model {

struct WidthCalibration {
  double c1 = 400.0, w1 = 3.0;   // first point: channel, FWHM in channels
  double c2 = 8000.0, w2 = 5.0;  // second point
  double a = 0.0, b = 0.0;       // FWHM^2 = a + b*c, derived from the points
  std::string source = "Default";

  WidthCalibration();
};

// Expected FWHM in channels at channel c: sqrt(a + b*c) when positive, else a + b*c.
double fwhm_at(const WidthCalibration& w, double c);

// Takes the two points; refuses them (false, a and b unchanged) when c1 = c2 or
// b = (w2^2 - w1^2)/(c2 - c1) <= 0. The points themselves are stored either way.
bool set_width_points(WidthCalibration& w, double c1, double w1, double c2, double w2);

// Nonlinearity correction of the energy scale: the correction in channels at a
// channel and its variance. Reports "off" until a nonlinearity curve is loaded.
class NonlinearityCorrection {
 public:
  virtual ~NonlinearityCorrection() = default;
  virtual bool is_on() const = 0;
  virtual double correction(double channel) const = 0;  // Delta(c), channels
  virtual double variance(double channel) const = 0;    // var Delta(c), channels^2
};

// The correction that is always off.
const NonlinearityCorrection& no_nonlinearity_correction();

enum EnergyMode : int {
  energy_none = 0,   // "No energy"
  energy_fixed = 1,  // "Fixed  position"
  energy_fitted = 2, // "Fitted position": points follow the fitted peaks
};

struct EnergyCalibration {
  double c1 = 0.0, e1 = 0.0;             // first point: channel, keV
  double sigma_c1 = 0.0, sigma_e1 = 0.0;  // their uncertainties
  double c2 = 1000.0, e2 = 1000.0;       // second point
  double sigma_c2 = 0.0, sigma_e2 = 0.0;
  int mode = energy_none;
  double gain = 1.0, offset = 0.0;  // E(c) = gain*c + offset
  double v1 = 0.0, v2 = 0.0;        // variance terms of the two points
  float nonlin_d = 0.0f, nonlin_e = 0.0f;  // linear part taken out of the correction
  std::string source = "Default";
  const NonlinearityCorrection* nonlinearity = nullptr;  // null: no correction

  EnergyCalibration();
};

// Recomputes gain, offset, the variance terms and the nonlinearity line from the points.
void set_energy_points(EnergyCalibration& e);

struct EnergyValue {
  bool exists = false;  // false: "no energy"; energy and sigma are then 0
  double energy = 0.0;  // keV
  double sigma = 0.0;   // keV
};

// Energy of a fitted position p (channels) with uncertainty sigma_p.
EnergyValue energy_of(const EnergyCalibration& e, double p, double sigma_p);

// True when energies exist at all: gain > 0, gain != 1 and mode != 0.
bool has_energy(const EnergyCalibration& e);

// A fitted peak as the "Fitted position" update sees it.
struct FittedPosition {
  double position;  // channels
  double sigma;     // channels
};

// "Fitted position" mode: each energy point moves to the nearest fitted peak within
// max(2*fwhm_at(peak), 4) channels, then the points are recomputed. Does nothing
// unless the mode is energy_fitted. Returns true when a point moved.
bool update_fitted_energy_points(EnergyCalibration& e, const WidthCalibration& w,
                                 const std::vector<FittedPosition>& peaks);

}  // namespace fit
