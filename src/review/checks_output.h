// The review's checks beside the power, and the terms its figures rest on, as text for the terminal and
// as members of the review's JSON object. The page's sections share the figures' texts made here.
#pragma once

#include <cstdio>
#include <string>

#include "review/station_checks.h"

namespace review {

// What the figures rest on: the station, the zone, the method, each mode's powers.
void write_terms_text(std::FILE* out, const station_terms& t);
// The antenna monitor, the mode at the licence's hours, reduced power and F, each a section.
void write_checks_text(std::FILE* out, const checks_report& c);

// `"station": ..., "modes": [...]`, each member followed by ", ", for the front of the object.
void write_terms_json(std::FILE* out, const station_terms& t);
// `,\n "antenna_monitor": [...], ...`, for its end.
void write_checks_json(std::FILE* out, const checks_report& c);

// ==== figures as every output shows them ==================================================================
// A power in kW, to the last digit that is not zero (10.53, 11.0565), at most six decimals.
std::string kw_text(double kw);
// A deviation with its sign and two decimals; one out of tolerance is never shown at the bound it missed.
std::string deviation_text(tower_parameter p, double deviation);
// An F with three decimals; one above 0.99 is never shown as 0.990.
std::string f_text(double f);
const char* antenna_name(bool directional);  // "da", "nda"
// A tower's parameter as a person reads it: "2 ratio" or "2 phase".
std::string tower_text(const tower_run& t);
// The reduced-power run the review reports: the one reaching the end of the log, else the longest.
const reduced_run& reported_run(const reduced_power_report& r);

}  // namespace review
