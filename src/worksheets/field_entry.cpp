#include "worksheets/field_entry.h"

#include <cstdlib>
#include <cstring>

#include "toolkit/console.h"
#include "toolkit/prompt.h"

namespace {

// The prompt's own cells in reverse video, then its text over them and a normal ": " after it; the
// typing is echoed from the third column after the prompt.
void show_prompt(const char* data_str) {
    clr_cmd_line();
    clr_kybrd();
    for (std::size_t i = 0; i < std::strlen(data_str); ++i) rev_printf(" ");
    con::gotoxy(1, cmd_row);
    con::printf("%s: ", data_str);
}

bool is_empty(const char* entry) { return entry[0] == ' '; }

void refuse() {
    beep();
    clr_cmd_line();
    con::printf("%s", range_message);
    con::delay(range_message_ms);  // keys typed meanwhile are dropped by the next prompt
}

}  // namespace

void text_input(const char* data_str, char* text_str, int length) {
    show_prompt(data_str);
    get_kybrd(text_str, length);
    if (is_empty(text_str)) beep();
}

double data_input(const char* data_str, double lo, double hi, std::optional<rule::quantity> measures) {
    for (;;) {
        show_prompt(data_str);
        char buf[130];
        get_kybrd(buf, number_entry_limit);
        if (is_empty(buf)) {
            beep();
            return 0;
        }
        // Text that is not wholly a number in the field's unit, or a scale of it, is refused like a
        // number out of its limits: nothing typed is taken as another number without a word.
        double value;
        if (rule::read_in_unit(buf, measures, value) == rule::unit_reading::ok && lo <= value && value <= hi)
            return value;
        refuse();
    }
}
