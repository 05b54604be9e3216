// The worksheet values: one copy for the whole run, shared by the three worksheets and never reset by
// the program. A number of 0 means "not entered"; a text, once entered, always holds its full width
// (the typed characters filled up with blanks), so printing it covers its whole value cell.
#pragma once

constexpr int station_width = 12;  // station call letters
constexpr int name_width = 21;     // every other text field

// ---- numbers ----------------------------------------------------------------------------------------
extern double nom_power;      // kW, nominal (licensed) power
extern double meas_power;     // kW, operating power: measured, or computed from RF data or from F
extern double voltage;        // volts, DC input voltage of the final stage (Ep)
extern double current;        // amperes, DC input current of the final stage (Ip)
extern double input_power;    // kW, voltage x current / 1000
extern double f_factor;       // efficiency factor F: computed by the direct methods, entered in the indirect
extern double da;             // 0 until the first complete calculation, then 1.0, 1.08 or 1.053
extern double rf_current;     // amperes, unmodulated RF antenna current
extern double rf_resistance;  // ohms, antenna or common point resistance

// ---- antenna kind -----------------------------------------------------------------------------------
// 'D' directional, 'N' non-directional, ' ' selection cleared, '\0' never selected.
extern char ant;

// ---- texts ------------------------------------------------------------------------------------------
extern char station[station_width + 1];
extern char device[name_width + 1];       // power device name, model or serial number
extern char r_data[name_width + 1];       // source and date of the resistance value
extern char factor_src[name_width + 1];   // source or method of the F factor
extern char transmitter[name_width + 1];  // transmitter name, model or serial number

// Every value as at the start of the program: nothing entered. The screens never call it, since the
// values stay for the whole run; a determination from the command line starts from it.
void clear_worksheet_state();
