// The evaluation's "Logbook" menu: REGION MANIPULATION (choose a region of the
// log book by channel or keV, view or delete it), PEAK MANIPULATION (the
// PeakList: view a peak's region, delete a peak, insert one, load a list) and
// ADD PEAK. Channels are shown counted from 1; positions are held counted from 0.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "fit/commands/eval_dialogs.h"
#include "fit/commands/eval_module.h"
#include "fit/commands/eval_state.h"
#include "platform/report_message.h"
#include "qa/peak_list_files.h"
#include "shell/program_state.h"
#include "ui/builders.h"
#include "ui/file_dialog.h"
#include "view/view_state.h"

namespace fit {

namespace {

constexpr int unit_channel_code = 110, unit_kev_code = 120;
constexpr int view_code = 200, delete_code = 201, insert_code = 202, load_code = 203;

shell::ProgramState& program() { return shell::program(); }

// An energy calibration is in force: a gain neither 0 nor 1, switched on.
bool calibrated() {
  const model::EnergyCalibration& e = program().fit.energy;
  return e.gain != 0.0 && e.gain != 1.0 && e.mode != model::energy_none;
}

// The correction is in channels and is added to the channel before the gain applies. Without a
// nonlinearity, or with it switched off, it is 0.
double nonlinearity(double c) {
  const model::EnergyCalibration& e = program().fit.energy;
  return e.nonlinearity && e.nonlinearity->is_on() ? e.nonlinearity->correction(c) : 0.0;
}

// Channel (counted from 0) to keV and back, one value and its uncertainty.
double to_energy(double c) {
  const model::EnergyCalibration& e = program().fit.energy;
  // With gain 0.5, offset 10 and no correction, channel 100 gives 0.5 * 100 + 10 = 60 keV.
  return e.gain * (c + nonlinearity(c)) + e.offset;
}
double to_channel(double energy) {
  const model::EnergyCalibration& e = program().fit.energy;
  if (e.gain == 0.0) return energy;
  const double c = (energy - e.offset) / e.gain;
  // The correction is taken at the linear estimate c, in one step without iteration. With the
  // numbers above, 60 keV gives (60 - 10) / 0.5 = 100.
  return c - nonlinearity(c);
}

// The region index of the selected half: its first entry and count.
int half_start() {
  // In a dual spectrum the entries of half 0 follow the region_count() entries of the other half.
  // With 5 regions per half, row 2 of the list is then entry 7 of the index; in all other cases
  // row and entry are equal.
  return dual_half() > 0 && program().spectrum.selected_half == 0 ? region_count() : 0;
}
// Channels to take off a region's limits, so that half 0, which lies above the other half, also
// counts from its own first channel.
int half_shift() { return dual_half() > 0 && program().spectrum.selected_half == 0 ? dual_half() : 0; }

std::string region_line(const RegionIndexEntry& r, int unit) {
  const int shift = half_shift();
  char b[64];
  // Unit 2 is keV, 1 is channels. to_energy() takes the channel counted from 0, so only the other
  // branch adds 1. The cast cuts the decimals: 661.7 shows as 661. With a shift of 4096, il = 4100
  // shows as channel 5.
  if (unit == 2)
    std::snprintf(b, sizeof b, " %5d - %5d %c", static_cast<int>(to_energy(r.il - shift)),
                  static_cast<int>(to_energy(r.ir - shift)), r.mark);
  else
    std::snprintf(b, sizeof b, " %5d - %5d %c", r.il - shift + 1, r.ir - shift + 1, r.mark);
  return b;
}

void fill_regions(ui::ListBox& list, int unit) {
  // Both units list the same regions in the same order, so the row kept here still fits after the
  // rebuild. Without a selection row 0 is taken; an empty list gets -1 from count() - 1.
  const int selected = std::max(0, list.selected());
  list.clear();
  const std::vector<RegionIndexEntry>& regions = eval().log.regions();
  for (int i = 0; i < region_count(); ++i)
    list.add_line(region_line(regions[static_cast<std::size_t>(half_start() + i)], unit));
  list.select(std::min(selected, list.count() - 1));
  list.draw();
}

// Radio buttons of a unit frame; a change rebuilds the list.
struct UnitButtons {
  ui::CheckBox* channel = nullptr;
  ui::CheckBox* kev = nullptr;
};
// Both buttons work on the caller's int, so it must live as long as the dialog. Once they are
// linked, selection() of the channel button answers for the pair: 1 for channels, 2 for keV.
UnitButtons add_unit_frame(ui::Dialog& d, int* unit, int fx1, int fy1, int fx2, int fy2, int cx, int kx, int y) {
  d.insert(ui::create_button(ui::kind_group_frame, "unit", fx1, fy1, fx2, fy2, 1000));
  UnitButtons u;
  u.channel = d.add(ui::create_check_box(cx, y, "channel", ui::CheckBox::style_radio, unit, *unit, 2,
                                         unit_channel_code));
  u.kev = d.add(ui::create_check_box(kx, y, "keV", ui::CheckBox::style_radio, unit, *unit, 1, unit_kev_code,
                                     calibrated() ? 0 : 1));
  ui::link_radio_buttons(u.channel, u.kev);
  return u;
}

// Deletes region `index` of the selected half by the log book's rule and shows
// what follows.
void delete_region_at(int index) {
  EvalState& ev = eval();
  model::PeakList& peaks = program().peaks;
  const int global = half_start() + index;
  // Only delete_region() can fill this. After a pair delete it is still no_link, so the step back
  // to the region before applies.
  std::int32_t reactivated = no_link;
  LogStatus st;
  if (dual_half() > 0) {
    // The pair: the region of the same index in the second half goes first.
    const int first = global >= region_count() ? global - region_count() : global;
    // Either half leads to the same pair: with 5 regions per half, entries 2 and 7 both give first
    // = 2.
    st = ev.log.delete_region_pair(first, peaks);
  } else {
    st = ev.log.delete_region(global, peaks, &reactivated);
  }
  if (st != LogStatus::ok) {
    platform::report_message(platform::message_error, log_status_message(st, ev.log.path()));
    return;
  }
  ev.current = index;
  const bool version_active = reactivated != no_link;
  // A region is shown again only if one was on display and there is a successor: the reactivated
  // one, or else the one before. Deleting row 3 then shows row 2; deleting row 0 leaves nothing
  // before it and hides the region.
  if (ev.showing_region && (version_active || ev.current > 0)) {
    if (version_active) {
      // Looked up after the delete, because the index entries may have moved. A negative result
      // keeps the row of the deleted region.
      const int at = ev.log.find_region(reactivated);
      ev.current = at >= 0 ? at - half_start() : ev.current;
    } else {
      --ev.current;
    }
    ev.block_offset = no_link;
    refresh_after_log_change();
    if (!show_region(ev.current)) hide_region();
  } else {
    ev.current = std::max(-1, ev.current - 1);
    refresh_after_log_change();
    hide_region();
  }
}

std::optional<qa::PeakFileChoice> choose_peak_file(const qa::PeakFileRequest& request) {
  ui::GSheet kinds;
  // The row picked in the file dialog is cast to PeakFileKind below, so type_texts must follow the
  // order of that enum.
  for (const std::string& t : request.type_texts) kinds.append(t);
  std::string path;
  int kind = 0;
  if (ui::open_file_dialog(request.title, path, request.mask, peak_manipulation_help_topic, 0, &kinds, 0, &kind) !=
          ui::dialog_accepted ||
      path.empty())
    return std::nullopt;
  return qa::PeakFileChoice{path, static_cast<qa::PeakFileKind>(std::clamp(kind, 0, qa::peak_file_kind_count - 1))};
}

}  // namespace

void region_manipulation_command(int) {
  EvalState& ev = eval();
  const int n = region_count();
  const int requested = ev.showing_region && ev.current >= 0 ? ev.current : 0;
  if (n == 0 || requested >= n) {
    platform::report_message(platform::message_warning, "No more regions!");
    return;
  }
  int unit = calibrated() ? 2 : 1;
  ui::Dialog d(region_manipulation_help_topic, 240, 15, 520, 235, "REGION MANIPULATION");
  ui::ListBox* list = d.add(ui::create_list_box(20, 30, 180, 150, 0, 1000));
  const UnitButtons units = add_unit_frame(d, &unit, 20, 170, 160, 200, 25, 105, 180);
  d.insert(ui::create_button(ui::kind_push_button, "View", 205, 60, 265, 77, view_code));
  d.insert(ui::create_button(ui::kind_push_button, "Delete", 205, 94, 265, 111, delete_code));
  d.insert(ui::create_button(ui::kind_cancel_button, "Cancel", 205, 128, 265, 145, 1000));
  fill_regions(*list, unit);
  list->select(requested);
  int shown_unit = unit;
  // The handler holds references to locals of this function, which outlive run(). It returns false
  // for what it does not take, so View and Delete are left to the dialog and come back through
  // closing_code().
  d.set_command_handler([&](ui::Dialog&, ui::Control& c, ui::Notice what) {
    if (what == ui::Notice::double_clicked && &c == list) {
      d.end(ui::dialog_accepted, view_code);
      return true;
    }
    if (what != ui::Notice::activated || (c.code() != unit_channel_code && c.code() != unit_kev_code)) return false;
    const int now = units.channel->selection();
    if (now != shown_unit) {
      shown_unit = now;
      fill_regions(*list, now);
    }
    return true;
  });
  d.set_focus(list);
  if (d.run() != ui::dialog_accepted || list->selected() < 0) return;
  const int chosen = list->selected();
  if (d.closing_code() == delete_code) {
    delete_region_at(chosen);
    return;
  }
  show_region(chosen);
}

void peak_manipulation_command(int) {
  EvalState& ev = eval();
  shell::ProgramState& p = program();
  model::PeakList& peaks = p.peaks;
  const int half = p.spectrum.channels;
  const bool uncorrected = p.spectrum.dual && p.spectrum.selected_half == 0;
  // With 4096 channels per half, half 0 lists the positions 4096 to 8192 and every other case 0 to
  // 4096. Both bounds count as inside.
  const double start = uncorrected ? half : 0.0, end = uncorrected ? 2.0 * half : half;
  int unit = calibrated() ? 2 : 1;

  // The listed entries: their index in the PeakList.
  std::vector<int> listed;
  int skipped_before = 0;
  for (int i = 0; i < peaks.count(); ++i) {
    const double pos = peaks.entry(i).position;
    if (pos >= start && pos <= end)
      listed.push_back(i);
    else if (pos < start)
      ++skipped_before;
  }
  // Positions are shown relative to the start of the half: with start = 4096, position 4196.5
  // becomes 100.5 and shows as channel 101.500.
  const auto line_of = [&](int index, int u) {
    const model::PeakEntry& e = peaks.entry(index);
    const double pos = e.position - start;
    // 'u' marks a preset entry, '*' one whose area does not exceed its own uncertainty. The preset
    // test comes first, so a preset entry gets no '*'.
    const char mark = e.is_preset() ? 'u' : (e.area <= e.area_sigma ? '*' : ' ');
    char b[48];
    std::snprintf(b, sizeof b, "%9.3f%c", u == 2 ? to_energy(pos) : pos + 1.0, mark);
    return std::string(b);
  };

  ui::Dialog d(peak_manipulation_help_topic, 240, 15, 500, 220, "PEAK MANIPULATION");
  ui::ListBox* list = d.add(ui::create_list_box(20, 30, 130, 150, 0, 1000));
  const UnitButtons units = add_unit_frame(d, &unit, 10, 160, 150, 190, 20, 100, 170);
  d.insert(ui::create_button(ui::kind_push_button, "View", 165, 35, 245, 52, view_code));
  d.insert(ui::create_button(ui::kind_push_button, "Delete", 165, 69, 245, 86, delete_code));
  d.insert(ui::create_button(ui::kind_push_button, "Insert", 165, 103, 245, 120, insert_code));
  d.insert(ui::create_button(ui::kind_push_button, "Load list", 165, 137, 245, 154, load_code));
  d.insert(ui::create_button(ui::kind_cancel_button, "Cancel", 165, 171, 245, 188, 1000));
  const auto fill = [&](int u) {
    const int selected = std::max(0, list->selected());
    list->clear();
    for (int index : listed) list->add_line(line_of(index, u));
    list->select(std::min(selected, list->count() - 1));
    list->draw();
  };
  fill(unit);
  // Preselection: the last listed entry that equals or precedes the cursor.
  model::PeakEntry probe;
  probe.position = static_cast<float>(view::state().cursor_channel + start);
  probe.sigma = 1.0f;
  int pre = 0;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    const model::PeakEntry& e = peaks.entry(listed[i]);
    // Later matches overwrite earlier ones, so the last one wins. If all listed peaks lie behind
    // the cursor, row 0 stays.
    if (model::same_peak(e, probe) || model::comes_before(e, probe)) pre = static_cast<int>(i);
  }
  if (!listed.empty()) list->select(pre);
  int shown_unit = unit;
  d.set_command_handler([&](ui::Dialog&, ui::Control& c, ui::Notice what) {
    if (what == ui::Notice::double_clicked && &c == list) {
      d.end(ui::dialog_accepted, view_code);
      return true;
    }
    if (what != ui::Notice::activated || (c.code() != unit_channel_code && c.code() != unit_kev_code)) return false;
    const int now = units.channel->selection();
    if (now != shown_unit) {
      shown_unit = now;
      fill(now);
    }
    return true;
  });
  d.set_focus(list);
  if (d.run() != ui::dialog_accepted) return;
  const int code = d.closing_code();
  const int final_unit = units.channel->selection();
  // Insert and load are handled before the check for a selected row, since they also work on an
  // empty list. add_peak_dialog() refreshes a shown region itself.
  if (code == insert_code) {
    (void)add_peak_dialog();
    return;
  }
  if (code == load_code) {
    qa::LoadOptions options;
    options.dual_half_channels = p.spectrum.dual ? half : 0;
    if (final_unit == 2)
      (void)qa::select_and_load_energies(choose_peak_file, "SELECT PEAK ENERGY FILE", qa::ModuleTag::none, 4, peaks,
                                         p.fit.energy, options);
    else
      (void)qa::select_and_load_positions(choose_peak_file, peaks, p.fit.energy, options);
    if (ev.showing_region) view_region();
    return;
  }
  if (list->selected() < 0 || listed.empty()) return;
  const int index = listed[static_cast<std::size_t>(list->selected())];
  // A copy, not a reference: it must still hold the peak's values after the partner has been
  // removed from the list.
  const model::PeakEntry chosen = peaks.entry(index);
  if (code == delete_code) {
    // With the dual option the partner in the other half goes first.
    if (p.spectrum.dual) {
      // The partner is expected one half away: with 4096 channels, a peak at 4196 in half 0 looks
      // for 100, and one at 100 looks for 4196.
      const double target = chosen.position + (uncorrected ? -half : half);
      int partner = -1;
      // Starting at half means that a peak farther off than that is not considered. Of two equally
      // near ones the first is kept.
      double best = half;
      for (int i = 0; i < peaks.count(); ++i) {
        if (i == index) continue;
        const double dist = std::abs(peaks.entry(i).position - target);
        if (dist < best) {
          best = dist;
          partner = i;
        }
      }
      if (partner >= 0) {
        const model::PeakEntry& q = peaks.entry(partner);
        // Three times the combined uncertainty: sigmas of 3 and 4 give 3 * 5 = 15, so a partner 12
        // channels off the target goes too and one 15 off stays.
        const double limit = 3.0 * std::sqrt(static_cast<double>(chosen.sigma) * chosen.sigma +
                                             static_cast<double>(q.sigma) * q.sigma);
        if (best < limit) peaks.remove(partner);
      }
    }
    // Removing the partner can shift the list, so index may no longer fit and the peak is searched
    // again by its values. Exact comparison works because chosen is an unchanged copy. The loop
    // stops at the first match, so a second identical entry would stay.
    for (int i = 0; i < peaks.count(); ++i) {
      const model::PeakEntry& e = peaks.entry(i);
      if (e.position == chosen.position && e.log_offset == chosen.log_offset && e.sigma == chosen.sigma) {
        peaks.remove(i);
        break;
      }
    }
    if (ev.showing_region) view_region();
    return;
  }
  // View: the region whose record holds the peak.
  if (chosen.is_preset()) return;
  const int global = ev.log.find_region(chosen.log_offset);
  if (global < 0) return;
  (void)show_region(global - half_start());
  (void)skipped_before;
}

bool add_peak_dialog() {
  EvalState& ev = eval();
  shell::ProgramState& p = program();
  const int channels = p.spectrum.channels;
  const double cursor = view::state().cursor_channel + 1.0;  // shown counted from 1
  int unit = calibrated() ? 2 : 1;
  double position = cursor, sigma = ev.peak_add_error;
  const model::EnergyCalibration& e = p.fit.energy;
  if (unit == 2) {
    // to_energy() counts from 0, hence the - 1. Sigma takes the gain alone, as an offset moves a
    // position but does not widen it.
    position = to_energy(cursor - 1.0);
    sigma = e.gain * sigma;
  }
  ui::Dialog d(add_peak_help_topic, 250, 15, 510, 135, "ADD PEAK");
  const ui::FieldData pos_data = ui::FieldData::real(position, "%.3lf", 12);
  const ui::FieldData sig_data = ui::FieldData::real(sigma, "%.3lf", 12);
  ui::EditField* f_pos = d.add(ui::create_edit_field("Position:", 15, 30, 150, 45, 1000, &pos_data));
  ui::EditField* f_sig = d.add(ui::create_edit_field("Sigma   :", 15, 50, 150, 65, 1000, &sig_data));
  const UnitButtons units = add_unit_frame(d, &unit, 15, 80, 150, 110, 25, 105, 90);
  d.insert(ui::create_button(ui::kind_ok_button, "OK", 185, 41, 245, 58, 1000));
  d.insert(ui::create_button(ui::kind_cancel_button, "Cancel", 185, 75, 245, 92, 1000));
  int shown_unit = unit;
  const auto put = [](ui::EditField* f, double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.3lf", v);
    f->set_content(b);
    f->draw();
  };
  d.set_command_handler([&](ui::Dialog&, ui::Control& c, ui::Notice what) {
    if (what != ui::Notice::activated || (c.code() != unit_channel_code && c.code() != unit_kev_code)) return false;
    const int now = units.channel->selection();
    if (now == shown_unit) return true;
    double pv = 0.0, sv = 0.0;
    // The buttons go back to shown_unit, so that they keep naming the unit the fields are in.
    if (!ui::parse_field_real(f_pos->content(), pv) || !ui::parse_field_real(f_sig->content(), sv)) {
      units.channel->set_selection(shown_unit);  // refused while a field holds no number
      return true;
    }
    // With gain 0.5 and offset 10, channel 101 becomes 0.5 * 100 + 10 = 60 keV and a sigma of 2
    // becomes 1.
    if (now == 2) {
      put(f_pos, to_energy(pv - 1.0));
      put(f_sig, e.gain * sv);
    } else {
      put(f_pos, cursor);
      put(f_sig, ev.peak_add_error);
    }
    shown_unit = now;
    return true;
  });
  d.set_close_query([&](ui::Dialog& dialog, int result) {
    if (result != ui::dialog_accepted) return true;
    double pv = 0.0;
    if (!ui::parse_field_real(f_pos->content(), pv)) return true;  // the field reports it
    const double ch = units.channel->selection() == 2 ? to_channel(pv) : pv - 1.0;
    // ch counts from 0: with 4096 channels, an entered 4096 gives 4095 and passes, while 4096.5
    // gives 4095.5 and is refused.
    if (ch < 0.0 || ch > channels - 1) {
      platform::report_message(platform::message_error,
                               "The position must lie in the spectrum (channels 1 to " + std::to_string(channels) +
                                   ")!");
      dialog.set_focus(f_pos);
      return false;
    }
    return true;
  });
  d.set_focus(f_pos);
  if (d.run() != ui::dialog_accepted) return false;
  // The floor applies in the unit chosen in the dialog, before the conversion below: 0.1 keV at a
  // gain of 0.5 is stored as 0.2 channels.
  if (sigma < 0.1) {
    platform::report_message(platform::message_warning, "'Position sigma' is corrected to 0.1!");
    sigma = 0.1;
  }
  double ch = position - 1.0, sc = sigma;
  if (unit == 2) {
    ch = to_channel(position);
    sc = e.gain != 0.0 ? sigma / e.gain : sigma;
  }
  model::PeakEntry entry;
  entry.position = static_cast<float>(ch);
  entry.sigma = static_cast<float>(sc);
  (void)p.peaks.insert(entry);
  // A dual spectrum gets the peak in both halves: with 4096 channels, ch = 100 is entered at 100
  // and 4196. This is the distance at which the Delete of PEAK MANIPULATION looks for the partner.
  if (p.spectrum.dual) {
    entry.position = static_cast<float>(ch + channels);
    (void)p.peaks.insert(entry);
  }
  if (ev.showing_region) view_region();
  return true;
}

}  // namespace fit
