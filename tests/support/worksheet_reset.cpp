#include "worksheet_reset.h"

#include <initializer_list>

#include "worksheets/worksheet_state.h"

void reset_worksheet_state() {
    for (double* number : {&nom_power, &meas_power, &voltage, &current, &input_power, &f_factor, &da,
                           &rf_current, &rf_resistance})
        *number = 0;
    ant = '\0';
    for (char* text : {station, device, r_data, factor_src, transmitter}) text[0] = '\0';
}
