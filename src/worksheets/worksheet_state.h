// The worksheet values: shared by the three worksheets and never reset by the program. The screen has
// its one copy for the whole run (`values`); a determination from the command line fills a copy of its
// own and draws its record from that. A number of 0 means "not entered"; a text, once entered, always
// holds its full width (the typed characters filled up with blanks), so printing it covers its whole
// value cell.
#pragma once

#include "rule/determination.h"

constexpr int station_width = 12;  // station call letters
constexpr int name_width = 21;     // every other text field

struct worksheet_values {
    // ---- numbers ------------------------------------------------------------------------------------
    double nom_power = 0;      // kW, nominal (licensed) power
    double meas_power = 0;     // kW, operating power: measured, or computed from RF data or from F
    double voltage = 0;        // volts, DC input voltage of the final stage (Ep)
    double current = 0;        // amperes, DC input current of the final stage (Ip)
    double input_power = 0;    // kW, voltage x current / 1000
    double f_factor = 0;       // efficiency factor F: computed by the direct methods, entered in the indirect
    double da = 0;             // 0 until the first complete calculation, then 1.0, 1.08 or 1.053
    double rf_current = 0;     // amperes, unmodulated RF antenna current
    double rf_resistance = 0;  // ohms, antenna or common point resistance

    // ---- antenna kind -------------------------------------------------------------------------------
    // 'D' directional, 'N' non-directional, ' ' selection cleared, '\0' never selected.
    char ant = '\0';

    // ---- texts --------------------------------------------------------------------------------------
    char station[station_width + 1] = "";
    char device[name_width + 1] = "";       // power device name, model or serial number
    char r_data[name_width + 1] = "";       // source and date of the resistance value
    char factor_src[name_width + 1] = "";   // source or method of the F factor
    char transmitter[name_width + 1] = "";  // transmitter name, model or serial number
};

// A text of the values, and the width of its field.
char* text_of(worksheet_values& v, rule::text t);
int text_width(rule::text t);

// The screen's values. The screens never reset them: they stay for the whole run.
extern worksheet_values values;
