#include "worksheets/worksheet_state.h"

#include <initializer_list>

double nom_power = 0;
double meas_power = 0;
double voltage = 0;
double current = 0;
double input_power = 0;
double f_factor = 0;
double da = 0;
double rf_current = 0;
double rf_resistance = 0;

char ant = '\0';

char station[station_width + 1] = "";
char device[name_width + 1] = "";
char r_data[name_width + 1] = "";
char factor_src[name_width + 1] = "";
char transmitter[name_width + 1] = "";

void clear_worksheet_state() {
    for (double* number : {&nom_power, &meas_power, &voltage, &current, &input_power, &f_factor, &da,
                           &rf_current, &rf_resistance})
        *number = 0;
    ant = '\0';
    for (char* text : {station, device, r_data, factor_src, transmitter}) text[0] = '\0';
}
