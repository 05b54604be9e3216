// The results of the direct and the indirect method, the F warning mark and the DA notice.
#pragma once

// The DA factor: how far the operating power of a directional antenna must exceed the nominal power.
// da is only ever assigned one of these, because the notice tells them apart by equality.
constexpr double nda_factor = 1.0;
constexpr double da_factor_up_to_5kw = 1.08;
constexpr double da_factor_above_5kw = 1.053;
constexpr double da_threshold_kw = 5;
constexpr double highest_plain_f = 0.99;  // an F above it draws the warning mark

void calc_direct();    // DC input power and direct F factor, or blanks while an input is missing
void clr_direct();
void da_factor();      // sets da from ant and nom_power
void da_notice();      // rows 19 to 22: the notice for a DA, cleared for an NDA
void calc_indirect();  // DC input power and operating power F x Ep x Ip, or blanks
void clr_indirect();

constexpr const char* da_notice_border =
    "++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++";
constexpr const char* da_notice_8_percent =
    "+ For a DA with nominal power < or = to 5 kW, output power should be 8 percent +";
constexpr const char* da_notice_5_3_percent =
    "+ For a DA with a nominal power > 5 kW, the output power should be 5.3 percent +";
constexpr const char* da_notice_power_format =
    "+ HIGHER.  Accordingly, the OPERATING OUTPUT POWER should be %8.3f kW       +";
