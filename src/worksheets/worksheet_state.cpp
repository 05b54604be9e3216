/*
 * Defines the screen's values and maps a text's identifier to its writable buffer, in whichever
 * copy is passed, and to its width.
 */
#include "worksheets/worksheet_state.h"

#include <stdexcept>

worksheet_values values;

char* text_of(worksheet_values& v, rule::text t) {
    switch (t) {
    case rule::text::station: return v.station;
    case rule::text::transmitter: return v.transmitter;
    case rule::text::device: return v.device;
    case rule::text::resistance_source: return v.r_data;
    case rule::text::f_source: return v.factor_src;
    case rule::text::count: break;
    }
    // Reached for count, which has no buffer, or a value outside the enumeration.
    throw std::logic_error("a text without a field");
}

int text_width(rule::text t) { return t == rule::text::station ? station_width : name_width; }
