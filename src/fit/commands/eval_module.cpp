/*
 * Runs the evaluation mode, in which a spectrum's fitted regions are kept in a log file, shown
 * over the expanded view and stepped through. eval_command opens the log and enter_module then
 * saves the view and installs the module's menus, view hook and information pages; return_command
 * closes the log and leave_module puts the old view and menus back. In between, nearly everything
 * works on the shared EvalState: show_region reads a block from the log into it, and view_region
 * makes the view and pages draw from that block. A shown region is identified by its block offset
 * in the log, because indexes depend on the half shown and on the log's contents. The fitting code
 * reports back through the callbacks of fit_environment.
 */
#include "fit/commands/eval_module.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "fit/commands/eval_dialogs.h"
#include "fit/commands/eval_state.h"
#include "fit/log_session.h"
#include "fit/peak_model.h"
#include "fit/record_model.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/paths.h"
#include "platform/report_message.h"
#include "platform/scan_codes.h"
#include "qa/efficiency.h"
#include "shell/main_menus.h"
#include "shell/module_menus.h"
#include "shell/program_state.h"
#include "ui/builders.h"
#include "ui/file_dialog.h"
#include "ui/menu_engine.h"
#include "ui/status_line.h"
#include "view/spectrum_view.h"
#include "view/view_drawing.h"

namespace fit {

namespace {

using namespace platform;
namespace layout = view::layout;

constexpr const char* plus_minus = "\xF1";  // code page 437
constexpr int residual_band = 46;           // rows of the residual plot below the region display

// Rows of the refits read-out in the information panel, and its two halves.
constexpr int refits_y = 404;
// status_click tests the same constants that draw_peak_page draws with, so the read-out and its
// clickable area move together.
constexpr int refits_x = layout::X - 100;  // the panel passes clicks right of X - 105 on
constexpr int refits_split_x = refits_x + 8 * 5;  // left of it "<<", right of it ">>"

shell::ProgramState& program() { return shell::program(); }

// --- region display ---------------------------------------------------------------

// Row of a (fractional) count in the expanded window, as view::ExpandedMapping
// computes it for whole counts, so that the curves run through the points.
class RowMapping {
 public:
  // The box rows y1 and y2 are rows of the full view; the count shown there at y1 must land on row
  // 5 of the window and the one at y2 on row h + 5. The caller must keep y2 above y1 in value,
  // since the differences are divisors.
  RowMapping(const view::ExpandBox& rows, std::uint32_t full_scale, bool log_scale, double u)
      : h_(layout::expanded_height), log_(log_scale) {
    const double h = h_, f = full_scale;
    if (!log_) {
      // Negative because y1 < y2, so larger counts get smaller row numbers, that is, higher places
      // on the screen.
      a_ = h * h / (f * (rows.y1 - rows.y2));
      b_ = (h * h - h * (rows.y1 - 5.0)) / (rows.y1 - rows.y2) - 5.0;
    } else {
      // Inverts full_row_of's log scale: cb and ct are the counts whose full-view rows are y2 and
      // y1.
      const double cb = std::pow(f, (h + 5.0 - rows.y2) / h);
      const double ct = std::pow(f, (h + 5.0 - rows.y1) / h);
      // The offset k_ makes log(cb + k_) equal to u. With u = 5 and cb = 20, exp(5) is about 148.4
      // and k_ about 128.4; the scale s_ then spreads u to l_ over h rows.
      k_ = std::exp(u) - cb;
      l_ = std::log(ct + k_);
      s_ = h / (l_ - u);
    }
  }
  double row(double c) const {
    double y;
    if (!log_) {
      y = c * a_ - b_;
    } else {
      // The logarithm does not exist here; such a count lies below the window and gets the row
      // just under it, as the clamp further down gives for other low counts.
      if (c + k_ <= 0.0) return h_ + 6;
      y = (l_ - std::log(c + k_)) * s_ + 5.0;
    }
    if (y <= 0.0) return 1.0;
    if (y > h_ + 5) return h_ + 6;
    return y;
  }

 private:
  int h_;
  bool log_;
  double a_ = 0, b_ = 0, k_ = 0, l_ = 0, s_ = 0;
};

// Full-view row (fractional) of a count.
double full_row_of(double c, std::uint32_t full_scale, bool log_scale) {
  const double h = layout::expanded_height;
  // A count equal to the full scale falls on row 5 and a count of 0 on row h + 5. Negative counts
  // are accepted and fall further down, which region_rows makes use of.
  if (!log_scale) return h + 5.0 - h * c / full_scale;
  // The floor of 0.001 keeps the logarithm finite for zero and negative counts. A count of 1 falls
  // on row h + 5.
  return h + 5.0 - h * std::log(std::max(c, 1e-3)) / std::log(static_cast<double>(full_scale));
}

class EvalView;
// Declared ahead because the static draw_overlay has no object of its own and needs the shared
// instance for region_colour.
EvalView& eval_view();

// With the dual option a region of the second half lies a half length above the
// channels the view shows (the selected half's).
int display_shift() {
  // With halves of 2048 channels a region starting at 3000 gives a shift of 2048 and is drawn from
  // channel 952 of the shown half.
  const model::Spectrum& sp = shell::program().spectrum;
  return sp.dual && eval().block.region.il >= sp.channels ? sp.channels : 0;
}

// Answers the view's questions about the region on display. It holds no data of its own: each
// answer is read from EvalState at the time of the call, so replacing the block and redrawing is
// enough to change the picture.
class EvalView : public view::EvaluationView {
 public:
  bool shows_region() const override { return eval().showing_region && !eval().block.peaks.empty(); }

  void region_window(view::ExpandedWindow& window, view::ExpandBox& rows) const override {
    // The region with a margin on both sides, so that its edges show.
    const FitRegion& r = eval().block.region;
    // A region from 100 to 160 gets a margin of 60 / 6 = 10, so the window starts at 90 and has
    // width 80; a region from 100 to 112 would get 2 and is raised to 3.
    const int margin = std::max(3, (r.ir - r.il) / 6);
    const int last = std::max(0, view::shown_spectrum().channels - 1);
    const int shift = display_shift();
    const int first = std::clamp(r.il - shift - margin, 0, last);
    window.first = first;
    // The width is last minus first, so the drawing loops run to first + width inclusive. It is
    // kept at 1 or more because draw_overlay divides by it.
    window.width = std::max(1, std::min(last, r.ir - shift + margin) - first);
    rows = region_rows();
  }

  std::uint8_t region_colour(int channel) const override {
    const EvalState& ev = eval();
    // The clamp below needs at least one peak; with none its upper bound would be -1.
    if (ev.block.peaks.empty()) return colour::white;
    const PeakResult& p = ev.block.peaks[static_cast<std::size_t>(
        std::clamp(ev.selected_peak, 0, static_cast<int>(ev.block.peaks.size()) - 1))];
    // Half the coloured span is a whole FWHM, at least one channel. A peak at 500 with FWHM 4.2
    // colours channels 496 to 504.
    const double half = std::max(1.0, static_cast<double>(p.fwhm));
    // Stored positions are counted from 0, like the channels drawn.
    return std::abs(channel + display_shift() - p.position) <= half ? colour::light_blue : colour::white;
  }

  void draw_region_overlay() override { draw_overlay(); }
  // After a dual-option change: the region of the same index in the half now shown.
  void redraw_region_display() override {
    // show_region returns false for an index the shown half does not have or a block that cannot
    // be read; the old block is then drawn again.
    if (!eval().showing_region || !show_region(eval().current)) view_region();
  }

  void set_region(int first, int last) override {
    EvalState& ev = eval();
    ev.marks = true;
    ev.mark_first = first;
    ev.mark_last = last;
  }

  // True means the key was used, also when there was nothing further to step to. The steps stop at
  // both ends without wrapping, and before any region is shown `current` is -1, so '+' opens
  // region 0.
  bool character_key(unsigned char c) override {
    EvalState& ev = eval();
    const int peaks = static_cast<int>(ev.block.peaks.size());
    switch (c) {
      case '+':
        if (ev.current + 1 < region_count()) show_region(ev.current + 1);
        return true;
      case '-':
        if (ev.current > 0) show_region(ev.current - 1);
        return true;
      case ']':
        if (ev.selected_peak + 1 < peaks) ++ev.selected_peak;
        view_region();
        return true;
      case '[':
        if (ev.selected_peak > 0) --ev.selected_peak;
        view_region();
        return true;
      case 'i':
        add_peak_dialog();
        return true;
      case 'd':
        remove_selected_peak();
        return true;
      default:
        return false;
    }
  }

  // The main loop has waited for the release.
  bool status_click(int x, int y) override {
    // The residual plot takes rows from the curves, so the whole region is drawn again with new
    // box rows.
    if (y >= layout::status_top && x >= layout::region_field_left && x < layout::region_field_right) {
      eval().residual = !eval().residual;
      view_region();
      return true;
    }
    // The area is 80 pixels wide: the first 40 step to the older version, the other 40 to the
    // newer one.
    if (y >= refits_y - 2 && y <= refits_y + 10 && x >= refits_x && x < refits_x + 8 * 10) {
      step_version(x < refits_split_x ? VersionStep::older : VersionStep::newer);
      return true;
    }
    // Clicks that hit neither field are reported as handled as well.
    return true;
  }

 private:
  // The rows of the box that put the region's display range into the window,
  // leaving room for the residual plot when it is on.
  static view::ExpandBox region_rows() {
    const EvalState& ev = eval();
    const view::ViewState& v = view::state();
    const FitRegion& r = ev.block.region;
    // Leaves 8 % of room on both ends: a display range of 100 to 1000 becomes 92 to 1080.
    double top = std::max<double>(r.display_max, 1.0) * 1.08;
    double bottom = std::max<double>(r.display_min, 0.0) * 0.92;
    // Zero has no place on a logarithmic scale, so the lower end stops at half a count.
    if (v.log_scale) bottom = std::max(bottom, 0.5);
    // An empty or inverted range would give a box without height.
    if (top <= bottom) top = bottom + 10.0;
    view::ExpandBox rows;
    rows.x1 = 0;
    rows.x2 = layout::columns - 1;
    rows.y1 = static_cast<float>(full_row_of(top, v.full_scale, v.log_scale));
    const int h = layout::expanded_height;
    const double band = ev.residual ? residual_band : 0.0;
    if (!v.log_scale) {
      // The bottom count lands at h + 5 - band: extend the range below it.
      const double c0 = top - (top - bottom) * h / (h - band);
      // With the residual band on, c0 lies below `bottom` and may be negative; that just puts the
      // box's end under the row of zero counts. Without the band c0 equals `bottom`.
      rows.y2 = static_cast<float>(full_row_of(c0, v.full_scale, false));
    } else {
      // Search the box bottom that puts `bottom` at row h + 5 - band.
      double lo = rows.y1 + 1.0, hi = rows.y1 + 4000.0;
      for (int i = 0; i < 60; ++i) {
        const double mid = 0.5 * (lo + hi);
        view::ExpandBox trial = rows;
        trial.y2 = static_cast<float>(mid);
        RowMapping m(trial, v.full_scale, true, v.upper_log_adj);
        if (m.row(bottom) > h + 5 - band) hi = mid; else lo = mid;
        if (band == 0.0 && m.row(bottom) >= h + 4.5 && m.row(bottom) <= h + 5.0) break;
      }
      rows.y2 = static_cast<float>(std::max(lo, rows.y1 + 1.0));
    }
    // RowMapping divides by y1 - y2, so the box is kept at least one row high.
    if (rows.y2 <= rows.y1 + 1.0f) rows.y2 = rows.y1 + 1.0f;
    return rows;
  }

  static void draw_overlay() {
    const EvalState& ev = eval();
    const view::ViewState& v = view::state();
    Framebuffer& fb = screen();
    view::ExpandedWindow w;
    view::ExpandBox rows;
    // The window and rows are taken from the view, not computed anew, so that the curves match the
    // points already drawn.
    view::current_expanded_window(w, rows);
    const RowMapping map(rows, v.full_scale, v.log_scale, v.upper_log_adj);
    // The model counts the region's channels from 1, hence ch - il + 1 throughout: with il = 952,
    // channel 952 is model channel 1.
    const RegionModel m = region_model_from_record(ev.block.region, ev.block.peaks);
    const int shift = display_shift();
    const int il = ev.block.region.il - shift;  // in the shown half's channels
    const auto column = [&](int ch) { return view::expanded_column(w, ch); };
    const auto channel_model = [&](int ch) { return evaluate_region_model(m, ch - il + 1); };

    set_write_mode(fb, WriteMode::copy);
    // Each peak's component on the background.
    set_line_style(fb, LineStyle::dotted);
    set_colour(fb, colour::cyan);
    // A lone peak gets no component curve; the background and fit curves below already show it.
    if (m.peaks > 1) {
      for (int k = 0; k < m.peaks; ++k) {
        // A px of -1 means there is no previous point yet, so the first channel inside the region
        // sets the start of the curve without drawing a line.
        int px = -1, py = 0;
        for (int ch = w.first; ch <= w.first + w.width; ++ch) {
          const int i = ch - il + 1;
          // The window's margin lies outside the fitted channels, where no curve is drawn.
          if (i < 1 || i > m.channels) continue;
          const ChannelValue cv = channel_model(ch);
          const PeakTerms t = evaluate_peak_terms(m, k, i - m.position[static_cast<std::size_t>(k)]);
          const int x = column(ch), y = static_cast<int>(map.row(cv.background + t.peak));
          if (px >= 0) line(fb, px, py, x, y);
          px = x;
          py = y;
        }
      }
    }
    set_line_style(fb, LineStyle::solid);
    // The background with its steps and long tails, then the whole fit.
    for (int pass = 0; pass < 2; ++pass) {
      set_colour(fb, pass == 0 ? colour::light_green : colour::yellow);
      int px = -1, py = 0;
      for (int ch = w.first; ch <= w.first + w.width; ++ch) {
        const int i = ch - il + 1;
        if (i < 1 || i > m.channels) continue;
        const ChannelValue cv = channel_model(ch);
        const int x = column(ch), y = static_cast<int>(map.row(pass == 0 ? cv.background : cv.fit));
        if (px >= 0) line(fb, px, py, x, y);
        px = x;
        py = y;
      }
    }
    // Peak marks: a line from the top of the window to the fit at each position,
    // the selected peak in light red.
    for (std::size_t k = 0; k < ev.block.peaks.size(); ++k) {
      const PeakResult& p = ev.block.peaks[k];
      const int ch = static_cast<int>(std::lround(p.position)) - shift;
      // The mark uses the fractional position, spreading the width over 511 columns: position
      // 130.25 in a window from 90 of width 80 gives 40.25 * 511 / 80 + 0.5 = 257.6, column 257.
      // The height of the fit is taken at the nearest whole channel.
      const double x = (p.position - shift - w.first) * 511.0 / w.width + 0.5;
      const ChannelValue cv = channel_model(ch);
      set_colour(fb, static_cast<int>(k) == ev.selected_peak ? colour::light_red : colour::light_magenta);
      set_line_style(fb, LineStyle::dashed);
      // The mark stops 3 rows above the fit, and for a peak reaching the top it shrinks to row 3
      // instead of running upwards.
      line(fb, static_cast<int>(x), 3, static_cast<int>(x), std::max(3, static_cast<int>(map.row(cv.fit)) - 3));
      set_line_style(fb, LineStyle::solid);
      set_text_style(fb, Font::bitmap, TextDirection::horizontal, 1);
      set_text_justify(fb, HorizontalJustify::left, VerticalJustify::top);
      out_text_xy(fb, static_cast<int>(x) + 2, 3, std::to_string(k + 1));
    }
    // The region's edges, then the counts again on top of the curves.
    set_colour(fb, colour::dark_grey);
    set_line_style(fb, LineStyle::dotted);
    for (int edge : {il, static_cast<int>(ev.block.region.ir) - shift}) {
      const int x = column(edge);
      line(fb, x, 1, x, layout::expanded_height + 5);
    }
    set_line_style(fb, LineStyle::solid);
    // The view's own mapping places whole counts, so the points fall where they were before the
    // overlay.
    const view::ExpandedMapping points = view::current_expanded_mapping(rows);
    const bool block = w.width < view::block_drawing_below;
    for (int ch = w.first; ch <= w.first + w.width; ++ch)
      view::plot_expanded_point(column(ch), points.row(view::count_at(ch)), block, eval_view().region_colour(ch));
    if (ev.residual) draw_residuals(w, m, il);
  }

  // Normalised residuals (y - f)/sqrt(max(y, 1)) of each channel, +-4 over the band.
  static void draw_residuals(const view::ExpandedWindow& w, const RegionModel& m, int il) {
    Framebuffer& fb = screen();
    const int h = layout::expanded_height;
    const int top = h + 5 - residual_band + 6, bottom = h + 5;
    const int mid = (top + bottom) / 2;
    // The band is 40 rows high, so one sigma takes 5 rows. A channel with 100 counts and a fit of
    // 80 has the residual 20 / 10 = 2 and is drawn 10 rows above the middle.
    const double per_sigma = (bottom - top) / 8.0;
    // Clears what the curves and edge lines left in the band, which is why the residuals come last
    // in draw_overlay.
    set_fill_style(fb, FillStyle::solid, colour::black);
    bar(fb, 0, top - 2, layout::columns - 1, bottom + 1);
    set_colour(fb, colour::dark_grey);
    line(fb, 0, top - 2, layout::columns - 1, top - 2);
    set_line_style(fb, LineStyle::dotted);
    line(fb, 0, mid, layout::columns - 1, mid);
    set_line_style(fb, LineStyle::solid);
    set_colour(fb, colour::light_grey);
    set_text_style(fb, Font::bitmap, TextDirection::horizontal, 1);
    set_text_justify(fb, HorizontalJustify::left, VerticalJustify::top);
    out_text_xy(fb, 2, top, "RESID");
    set_colour(fb, colour::light_red);
    int px = -1, py = 0;
    for (int ch = w.first; ch <= w.first + w.width; ++ch) {
      const int i = ch - il + 1;
      if (i < 1 || i > m.channels) continue;
      const double y = view::count_at(ch);
      // The floor of 1 keeps an empty channel from dividing by zero.
      const double r = (y - evaluate_region_model(m, i).fit) / std::sqrt(std::max(y, 1.0));
      const int x = view::expanded_column(w, ch);
      const int row = static_cast<int>(std::lround(mid - std::clamp(r, -4.0, 4.0) * per_sigma));
      if (px >= 0) line(fb, px, py, x, row);
      px = x;
      py = row;
    }
  }

  // Takes the selected peak out of the program's peak list; the log and the block on display keep
  // it. selected_peak is used as an index without a clamp, so whoever changes the block must keep
  // it in range.
  static void remove_selected_peak() {
    EvalState& ev = eval();
    if (ev.block.peaks.empty()) return;
    model::PeakList& list = program().peaks;
    const PeakResult& p = ev.block.peaks[static_cast<std::size_t>(ev.selected_peak)];
    for (int i = 0; i < list.count(); ++i) {
      const model::PeakEntry& e = list.entry(i);
      // One region may hold several peaks, so the block offset alone does not identify an entry.
      // The positions are compared for exact equality and must therefore be the same stored
      // number.
      if (e.log_offset == ev.block_offset && e.position == p.position) {
        list.remove(i);
        break;
      }
    }
    view_region();
  }
};

// One instance for the life of the program, since ViewState keeps its address while the module is
// active.
EvalView& eval_view() {
  static EvalView v;
  return v;
}

// --- information pages --------------------------------------------------------------

struct PanelWriter {
  // Counted in screen rows; the drawing calls subtract the viewport's origin from it.
  int y = layout::page_name_top;
  PanelWriter(const char* title) {
    view::draw_display_panel();
    Framebuffer& fb = screen();
    set_viewport(fb, layout::panel_left + 1, layout::area_top + 1, max_x - 1, layout::panel_line_y - 1, true);
    set_text_style(fb, Font::bitmap, TextDirection::horizontal, 1);
    set_text_justify(fb, HorizontalJustify::centre, VerticalJustify::top);
    set_colour(fb, colour::yellow);
    out_text_xy(fb, layout::page_name_centre_x - layout::panel_left - 1, y - layout::area_top - 1, title);
    y += 16;
  }
  // The panel's viewport stays set as long as the writer lives, so a page must keep the writer in
  // scope until its last output, including text it draws itself.
  ~PanelWriter() { view::use_screen_viewport(); }
  void line(const std::string& text, int colour = colour::white) {
    Framebuffer& fb = screen();
    set_text_justify(fb, HorizontalJustify::left, VerticalJustify::top);
    set_colour(fb, colour);
    // Longer text is cut at 15 characters to stay inside the panel. The plus-minus sign is a
    // single byte in code page 437 and counts as one.
    out_text_xy(fb, layout::page_text_x - layout::panel_left - 1, y - layout::area_top - 1, text.substr(0, 15));
    y += 10;
  }
  void gap() { y += 4; }
};

std::string fmt(const char* f, double a) {
  char b[64];
  // The format must hold one conversion for a double, which is why callers print whole numbers
  // with "%.0f" and why integers may be passed.
  std::snprintf(b, sizeof b, f, a);
  return b;
}
std::string fmt2(const char* f, double a, double b2) {
  char b[64];
  std::snprintf(b, sizeof b, f, a, b2);
  return b;
}

void draw_calibration_page() {
  const shell::ProgramState& p = program();
  const model::WidthCalibration& w = p.fit.width;
  const model::EnergyCalibration& e = p.fit.energy;
  PanelWriter out("CALIBRATION");
  out.line("Width:", colour::yellow);
  out.line(" " + w.source);
  out.line(fmt2(" %.1f:%.3f", w.c1 + 1.0, w.w1));
  out.line(fmt2(" %.1f:%.3f", w.c2 + 1.0, w.w2));
  out.gap();
  out.line("Energy:", colour::yellow);
  out.line(" " + e.source);
  static const char* modes[] = {"No energy", "Fixed  position", "Fitted position"};
  // The clamp keeps a mode outside 0..2 from reading past the names.
  out.line(" " + std::string(modes[std::clamp(e.mode, 0, 2)]));
  out.line(fmt2(" %.1f:%.2f", e.c1 + 1.0, e.e1));
  out.line(fmt2(" %.1f:%.2f", e.c2 + 1.0, e.e2));
  if (model::has_energy(e)) {
    out.line(fmt(" gain %.5f", e.gain));
    out.line(fmt(" off. %.3f", e.offset));
  } else {
    out.line(" no energies");
  }
  out.gap();
  out.line("CORRECTIONS:", colour::yellow);
  out.line(" none");
  out.gap();
  out.line("LOG FILE:", colour::yellow);
  out.line(" " + platform::file_name_of(eval().log_path));
  out.line(fmt(" %.0f regions", region_count()));
}

void draw_peak_page() {
  const EvalState& ev = eval();
  const shell::ProgramState& p = program();
  PanelWriter out("EVALUATION");
  if (!ev.showing_region || ev.block.peaks.empty()) {
    out.line(fmt(" %.0f regions", region_count()));
    out.line(" in the log");
    out.gap();
    out.line(ev.rates ? " area: cps" : " area: counts");
    return;
  }
  const FitRegion& r = ev.block.region;
  const int half = dual_half();
  // selected_half 0 stands for the second half here, as in show_region. Stored channel 3000 with
  // halves of 2048 is then printed as 3000 + 1 - 2048 = 953.
  const int shift = half > 0 && p.spectrum.selected_half == 0 ? half : 0;
  const int n = region_count();
  char mark = ' ';
  // A block that the log's index no longer lists gives a negative result, and the mark stays
  // blank.
  const int global = ev.log.find_region(ev.block_offset);
  if (global >= 0) mark = ev.log.regions()[static_cast<std::size_t>(global)].mark;
  out.line(fmt2("REGION %.0f/%.0f", ev.current + 1.0, n) + (mark == '*' ? " *" : ""));
  out.line(fmt2(" %.0f-%.0f", r.il + 1.0 - shift, r.ir + 1.0 - shift));
  const PeakResult& pk = ev.block.peaks[static_cast<std::size_t>(ev.selected_peak)];
  out.line(fmt2("PEAK %.0f/%.0f", ev.selected_peak + 1.0, static_cast<double>(ev.block.peaks.size())));
  out.gap();
  out.line("POSITION [ch]:", colour::yellow);
  // The second argument is there for fmt2's signature; printf ignores surplus arguments. substr(1)
  // drops the leading blank so that the sigma follows the sign directly.
  out.line(fmt2(" %.2f", pk.position + 1.0 - shift, 0) + plus_minus + fmt(" %.3f", pk.sigma_position).substr(1));
  // Without the +1 of the printed position, because the calibration works with channels from 0.
  const double pos_in_half = pk.position - shift;
  const model::EnergyValue en = model::energy_of(p.fit.energy, pos_in_half, pk.sigma_position);
  if (en.exists) {
    out.line("ENERGY [keV]:", colour::yellow);
    out.line(fmt(" %.2f", en.energy) + plus_minus + fmt("%.3f", en.sigma));
    out.line("FWHM [keV]:", colour::yellow);
    // The gain is keV per channel: a width of 4 channels at gain 0.5 prints as 2.000.
    out.line(fmt(" %.3f", pk.fwhm * p.fit.energy.gain) + plus_minus + fmt("%.3f", pk.sigma_fwhm * p.fit.energy.gain));
  } else {
    out.line("FWHM [ch]:", colour::yellow);
    out.line(fmt(" %.3f", pk.fwhm) + plus_minus + fmt("%.3f", pk.sigma_fwhm));
  }
  // Without an energy 0 is passed, which switches the efficiency correction off in area_readout.
  const AreaReadout area =
      area_readout(pk, en.exists ? en.energy : 0.0, ev.rates, ev.live_time, qa::efficiency_correction());
  out.line(area.label, colour::yellow);
  out.line(" " + area.value);
  out.gap();
  out.line("CHI2 / LIMIT:", colour::yellow);
  out.line(fmt2(" %.2f / %.2f", r.chi2r, r.chi2_limit), r.chi2r > r.chi2_limit ? colour::light_red : colour::white);
  // The version read-out, clickable: "<<" older, ">>" newer.
  std::int32_t previous = r.previous, next = r.next;
  (void)ev.log.links_of(ev.block_offset, previous, next);
  const RefitsMarks marks = refits_marks(previous, next < 0 ? -next : next);
  // Goes to a fixed row, however many lines the page has printed, because status_click looks for
  // the read-out there.
  out.y = refits_y;
  Framebuffer& fb = screen();
  set_colour(fb, colour::light_green);
  set_text_justify(fb, HorizontalJustify::left, VerticalJustify::top);
  out_text_xy(fb, refits_x - layout::panel_left - 1, refits_y - layout::area_top - 1, marks.left);
  out_text_xy(fb, refits_split_x + 8 * 3 - layout::panel_left - 1, refits_y - layout::area_top - 1, marks.right);
}

void draw_skew_page() {
  const EvalState& ev = eval();
  PanelWriter out("SKEW PARAM.");
  if (!ev.showing_region || ev.block.peaks.empty()) {
    out.line(" no region");
    return;
  }
  const FitRegion& r = ev.block.region;
  const auto pm = [](const char* name, double v, double s) {
    return std::string(name) + fmt("%.3f", v) + plus_minus + fmt("%.3f", s);
  };
  out.line(pm("A ", r.skew_a, r.sigma_a));
  out.line(pm("B ", r.skew_b, r.sigma_b));
  out.line("s " + fmt("%.3f", r.skew_edge));
  out.gap();
  out.line("BACKGROUND:", colour::yellow);
  out.line(pm("b ", r.bkg, r.sigma_bkg));
  out.line(pm("sl", r.slope, r.sigma_slope));
  // Terms the fit did not use get no line, so the rows below move up.
  if (r.has_curvature()) out.line(pm("cu", r.curv, r.sigma_curv));
  if (r.has_step()) out.line(pm("St", r.step, r.sigma_step));
  if (r.has_tail()) {
    out.line(pm("T ", r.tail, r.sigma_tail));
    out.line(pm("v ", r.v, r.sigma_v));
  }
  out.gap();
  out.line(fmt("W   %.3f", r.width));
  out.line(fmt("tries %.0f", r.attempts));
}

// --- entry and exit -----------------------------------------------------------------

void enter_module() {
  // Saves the view first, before anything here alters it, so that leave_module can restore it. The
  // dialog defaults are copied from the configuration on each entry, so changes made during an
  // earlier evaluation do not carry over.
  EvalState& ev = eval();
  shell::ProgramState& p = program();
  view::ViewState& v = view::state();
  ev.active = true;
  ev.saved_view = view::save_view();
  ev.residual = p.config.fit_residual;
  ev.peak_add_error = p.config.peak_add_error;
  ev.tries = p.config.fit_try;
  ev.auto_box = p.config.fit_auto;
  ev.fix_box = p.config.fit_fix;
  ev.roi_box = p.config.fit_roi;
  ev.dialog_il = 1;
  ev.dialog_ir = p.spectrum.channels;
  ev.driver = DriverState{};
  ev.showing_region = false;
  ev.current = -1;
  ev.marks = false;
  const model::SpectrumHeader& hd = p.spectrum.header;
  // The header holds hundredths of a second: 12345 becomes 123.45 s. A missing start time gives 0,
  // and area_readout then refuses to show rates.
  ev.live_time = hd.start_time() != 0 ? hd.live_time_cs() / 100.0 : 0.0;
  ev.rates = false;

  // "Dual opt." opens its pull-down only with the dual option.
  ui::MenuItem* setting = ui::pulldown_items(shell::eval_menu_set(), 1);
  // Set at each entry because the spectrum may have changed since the last one; wire_eval_menus
  // leaves this entry alone.
  if (p.spectrum.dual)
    ui::set_entry_action(setting[7], ui::open_pulldown_action, 10);
  else
    ui::set_entry_action(setting[7], ui::disabled_action, 10);
  ui::install_menu_set(shell::eval_menu_set());
  v.evaluation = &eval_view();
  view::add_info_page(page_calibration, draw_calibration_page);
  view::add_info_page(page_peak, draw_peak_page);
  view::add_info_page(page_skew, draw_skew_page);
  // Pages are indexed from 0, so after three additions size - 2 is the middle one.
  v.pages.current = static_cast<int>(v.pages.pages.size()) - 2;  // the peak page
  view::recompute_scale(true);
  view::draw_current_page();
}

void leave_module() {
  EvalState& ev = eval();
  view::ViewState& v = view::state();
  // The flag and the view hook are cleared before the redraw at the end, so that the restored view
  // is drawn without a region.
  ev.showing_region = false;
  ev.active = false;
  v.evaluation = nullptr;
  view::restore_view(ev.saved_view);
  ui::restore_menu_set();
  view::recompute_scale(true);
  view::draw_current_page();
}

}  // namespace

// Length of one half, or 0 without the dual option; callers use "> 0" as the test for it.
int dual_half() {
  const model::Spectrum& s = program().spectrum;
  return s.dual ? s.channels : 0;
}

// With the dual option the log's index lists the regions of the first half and then their partners
// in the second, in the same order. Ten entries thus mean five regions, and this number is also
// the distance between partners.
int region_count() {
  const int n = static_cast<int>(eval().log.regions().size());
  return dual_half() > 0 ? n / 2 : n;
}

AreaReadout area_readout(const PeakResult& p, double energy, bool rates, double live_time,
                         const qa::EfficiencyCorrection& efficiency) {
  AreaReadout out;
  const bool intensity = efficiency.is_on() && energy > 0.0;
  // A rate needs a positive live time; without one the call falls back to counts or intensity.
  rates = rates && live_time > 0.0;
  out.label = rates ? "CNT RATE [cps]:" : intensity ? "INTENSITY:" : "AREA [cnt]:";
  // An area that is not positive takes the ratio 10 and leaves through the next test, as does an
  // uncertainty of 1000 % or more. The code below can therefore rely on a positive area.
  double r = p.area > 0.0f ? p.sigma_area / p.area : 10.0;
  if (r >= 10.0) {
    out.value = std::string("0 ") + plus_minus + " inf. %";
    return out;
  }
  double value = p.area;
  if (intensity) {
    value /= efficiency.efficiency(energy);
    // Independent relative errors add in squares: 0.03 with a relative variance of 0.0016 gives
    // the root of 0.0025, printed as 5.0%.
    r = std::sqrt(r * r + efficiency.relative_variance(energy));
  }
  if (rates) value /= live_time;
  char b[64];
  // Corrected values and rates are seldom whole numbers and get four significant digits; plain
  // areas are rounded to counts. An area of 1234.4 with sigma 61.72 prints 1234 and 5.0%.
  if (rates || intensity)
    std::snprintf(b, sizeof b, "%.4g%s%.1f%%", value, plus_minus, 100.0 * r);
  else
    std::snprintf(b, sizeof b, "%lu%s%.1f%%", static_cast<unsigned long>(std::lround(value)), plus_minus, 100.0 * r);
  out.value = b;
  return out;
}

void eval_command(int) {
  EvalState& ev = eval();
  shell::ProgramState& p = program();
  if (ev.active) return;
  if (!spectrum_is_loaded(p.spectrum)) {
    report_message(message_error, log_status_message(LogStatus::no_spectrum, ""));
    return;
  }
  std::string path;
  if (ui::save_file_dialog("SPECIFY LOG FILE", path, "*.log", log_dialog_help_topic) != ui::dialog_accepted ||
      path.empty())
    return;
  // Describes the last file dialog, so it must be read before another one runs.
  const bool new_file = ui::file_dialog_last_result() == ui::last_result_ok_new;
  ui::show_status("Loading log file...");
  OpenLogRequest request{path, new_file, p.config_read.setting_file_path};
  const LogStatus st = open_log(ev.log, request, p.spectrum, p.fit.settings, p.fit.width, p.fit.energy, p.peaks);
  ui::clear_status();
  // The module is entered only with an open log; settings, calibrations and peak list were handed
  // to open_log and are in use from here on.
  if (st != LogStatus::ok) return;
  ev.log_path = path;
  enter_module();
}

void return_command(int) {
  EvalState& ev = eval();
  int choice = 1;  // 1 keep, 2 delete
  ui::Dialog d(log_dialog_help_topic, 220, 150, 420, 270, "QUIT EVAL");
  d.insert(ui::create_button(ui::kind_group_frame, "Log file", 15, 25, 110, 85, 1000));
  ui::CheckBox* keep = d.add(ui::create_check_box(25, 40, "keep", ui::CheckBox::style_radio, &choice, 1, 2, 1000));
  ui::CheckBox* del = d.add(ui::create_check_box(25, 60, "delete", ui::CheckBox::style_radio, &choice, 1, 1, 1000));
  ui::link_radio_buttons(keep, del);
  d.insert(ui::create_button(ui::kind_ok_button, "OK", 125, 30, 185, 47, 1000));
  d.insert(ui::create_button(ui::kind_cancel_button, "Cancel", 125, 65, 185, 82, 1000));
  // Cancel returns to the evaluation with the log still open.
  if (d.run() != ui::dialog_accepted) return;
  (void)close_log(ev.log, choice == 2, program().peaks);
  // The module is left whatever closing the log returned.
  leave_module();
}

// The index counts the regions of the shown half from 0. False means that nothing was changed or
// drawn.
bool show_region(int index) {
  EvalState& ev = eval();
  if (index < 0 || index >= region_count()) return false;
  const int half = dual_half();
  // With five regions per half, region 2 of the second half is entry 7 of the log's index.
  const int global = index + (half > 0 && program().spectrum.selected_half == 0 ? region_count() : 0);
  const RegionIndexEntry& entry = ev.log.regions()[static_cast<std::size_t>(global)];
  // Read into a local block first, so a failed read leaves the region on display intact.
  RegionBlock block;
  if (ev.log.read_region(entry.offset, block) != LogStatus::ok) return false;
  // Must be decided before block_offset is overwritten. Showing the same block again keeps the
  // selected peak, while another block starts at its first peak.
  const bool same = ev.showing_region && ev.block_offset == entry.offset;
  ev.block = std::move(block);
  ev.block_offset = entry.offset;
  ev.current = index;
  if (!same) ev.selected_peak = 0;
  // Holds the index inside the new block, or at 0 when it has no peaks; the pages and
  // remove_selected_peak index with it directly.
  ev.selected_peak = std::clamp(ev.selected_peak, 0, std::max(0, static_cast<int>(ev.block.peaks.size()) - 1));
  ev.showing_region = true;
  view_region();
  return true;
}

void view_region() {
  EvalState& ev = eval();
  view::ViewState& v = view::state();
  if (!ev.showing_region) return;
  if (!v.expanded) {
    v.expanded = true;
    view::reset_expand_box();
  }
  // The peak page shows the region's read-out.
  for (std::size_t i = 0; i < v.pages.pages.size(); ++i)
    if (v.pages.pages[i].number == page_peak || v.pages.pages[i].number == page_skew ||
        v.pages.pages[i].number == page_calibration) {
      // The loop stops at the first evaluation page, the calibration page, so i + 1 is the peak
      // page. The switch is made only when the current page is none of the three, so a user
      // reading the skew page stays there while stepping.
      if (v.pages.pages[static_cast<std::size_t>(std::clamp(v.pages.current, 0, (int)v.pages.pages.size() - 1))]
                  .number < page_calibration ||
          v.pages.pages[static_cast<std::size_t>(v.pages.current)].number > page_skew)
        v.pages.current = static_cast<int>(i) + 1;
      break;
    }
  view::recompute_scale(false);
  view::draw_full_view();
  // The residual switch in the status line.
  Framebuffer& fb = screen();
  // The switch is placed in screen coordinates, so the full-screen viewport must be set before it
  // is drawn.
  view::use_screen_viewport();
  set_fill_style(fb, FillStyle::solid, ev.residual ? colour::light_green : colour::light_grey);
  bar(fb, layout::region_field_left, layout::status_top + 1, layout::region_field_right - 1, max_y - 1);
  set_colour(fb, colour::red);
  set_text_style(fb, Font::bitmap, TextDirection::horizontal, 1);
  set_text_justify(fb, HorizontalJustify::left, VerticalJustify::top);
  out_text_xy(fb, layout::region_field_left + 4, max_y - 9, "RESID");
  view::draw_current_page();
}

void hide_region() {
  EvalState& ev = eval();
  // The block itself stays in memory; readers must go by this flag and not by the presence of
  // peaks alone.
  ev.showing_region = false;
  view::recompute_scale(true);
  view::draw_current_page();
}

void refresh_after_log_change() {
  EvalState& ev = eval();
  shell::ProgramState& p = program();
  // In fitted mode the energy calibration rests on the peak list, so it is renewed before anything
  // is redrawn. Preset entries are left out, as their positions were not fitted.
  if (p.fit.energy.mode == model::energy_fitted) {
    std::vector<model::FittedPosition> fitted;
    for (const model::PeakEntry& e : p.peaks.entries())
      if (!e.is_preset()) fitted.push_back({e.position, e.sigma});
    (void)model::update_fitted_energy_points(p.fit.energy, p.fit.width, fitted);
  }
  if (!ev.showing_region) {
    view::draw_current_page();
    return;
  }
  // The log's index may have been rearranged, so the region is looked up by its offset, not by its
  // old index.
  const int global = ev.log.find_region(ev.block_offset);
  const int offset = dual_half() > 0 && p.spectrum.selected_half == 0 ? region_count() : 0;
  // A region of the other half gives an index outside 0..region_count() - 1, which show_region
  // turns away.
  if (global >= 0) show_region(global - offset);
}

void step_version(VersionStep step) {
  EvalState& ev = eval();
  if (!ev.showing_region) return;
  const int global = ev.log.find_region(ev.block_offset);
  if (global < 0) return;
  const int half = dual_half();
  model::PeakList& peaks = program().peaks;
  LogStatus st;
  std::int32_t active = no_link;
  if (half > 0) {
    // Partners in both halves change version together, addressed by the first-half index. With
    // five regions per half, entry 7 belongs to pair 2, and its new offset is read from entry 7
    // again after the step.
    const int first = global >= region_count() ? global - region_count() : global;
    st = ev.log.show_version_pair(first, step, peaks);
    if (st == LogStatus::ok) {
      const int n = region_count();
      active = ev.log.regions()[static_cast<std::size_t>(global >= n ? first + n : first)].offset;
    }
  } else {
    st = ev.log.show_version(global, step, peaks, &active);
  }
  // Reaching the oldest or newest version is no error, so it passes without a message.
  if (st == LogStatus::no_version) return;
  if (st != LogStatus::ok) {
    report_message(message_error, log_status_message(st, ev.log.path()));
    return;
  }
  // Has to be set before the refresh, which finds the region by this offset.
  ev.block_offset = active;
  refresh_after_log_change();
}

FitEnvironment fit_environment() {
  shell::ProgramState& p = program();
  EvalState& ev = eval();
  // Gathers what the fit works on; the three callbacks below let it reach the screen and keyboard
  // without knowing this module.
  FitEnvironment env{p.spectrum, p.fit.settings, p.fit.width, p.fit.energy, p.peaks, ev.log, p.config.weight_line};
  env.progress = [](char symbol) {
    static std::uint32_t last = 0;
    const std::uint32_t now = ticks_ms();
    // Limits the redraws to one in 40 ms. The unsigned difference stays right when the tick
    // counter wraps: from 4294967290 to 10 is 16.
    if (now - last < 40) return;
    last = now;
    ui::show_status(std::string("Fitting  ") + symbol);
    // Puts the text on the screen at once, while the fit is still computing.
    present();
  };
  // Esc between the regions of Auto; other keys typed ahead stay waiting, and
  // the end of scripted input is no request to stop.
  env.stop_requested = [] {
    // The order matters: peek_key is reached only when a key is waiting. Only Esc is then read
    // from the queue.
    if (input_ended() || !key_available() || peek_key().scan != scan::esc) return false;
    (void)read_key();
    return true;
  };
  env.region_stored = [](const StoredRegion& r) {
    EvalState& e = eval();
    // The block just fitted becomes the shown region directly, without reading it back from the
    // log, and its first peak is selected.
    e.block = r.block;
    e.block_offset = r.offset;
    e.selected_peak = 0;
    e.showing_region = true;
    const int global = e.log.find_region(r.offset);
    const int first_of_half = dual_half() > 0 && program().spectrum.selected_half == 0 ? region_count() : 0;
    e.current = global - first_of_half;
    // Intermediate results appear as each region is stored; the status text is then put up again,
    // so it is still there after the redraw.
    if (global >= 0) view_region();
    ui::show_status("Fitting   ");
  };
  return env;
}

// Ties commands to menu entries by position, so the numbers must follow the layout of the two menu
// sets. The last argument of each call is the value given to the command; most commands here
// ignore it.
void wire_eval_menus() {
  ui::MenuSet& main = shell::main_menu_set();
  ui::set_entry_action(main.bar[shell::pulldown_eval], eval_command, 0);
  ui::MenuSet& set = shell::eval_menu_set();
  ui::set_entry_action(set.bar[0], return_command, 0);
  ui::set_entry_action(set.bar[2], fit_command, 0);
  ui::set_entry_action(set.bar[3], advance_command, 0);
  ui::MenuItem* setting = ui::pulldown_items(set, 1);
  ui::set_entry_action(setting[0], load_settings_command, 0);
  ui::set_entry_action(setting[1], save_settings_command, 0);
  ui::set_entry_action(setting[2], calibration_command, 0);
  ui::set_entry_action(setting[4], experts_command, 0);
  ui::set_entry_action(setting[8], rates_command, 0);
  // Pull-down 10 is the one enter_module opens from entry 7 of the Setting menu, so both numbers
  // must change together.
  ui::MenuItem* dual = ui::pulldown_items(set, 10);
  ui::set_entry_action(dual[0], shell::dual_mode_command, 1);
  ui::set_entry_action(dual[1], shell::dual_mode_command, 2);
  ui::MenuItem* logbook = ui::pulldown_items(set, 5);
  ui::set_entry_action(logbook[0], region_manipulation_command, 0);
  ui::set_entry_action(logbook[1], peak_manipulation_command, 0);
  ui::MenuItem* fine = ui::pulldown_items(set, 7);
  ui::set_entry_action(fine[0], sigma_limits_command, 0);
  ui::set_entry_action(fine[1], peak_shapes_command, 0);
  ui::set_entry_action(fine[2], background_shapes_command, 0);
}

}  // namespace fit
