#include "worksheets/worksheet_state.h"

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
