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

double decimal_value(const char* text, const char** end) {
    char number[64];  // the decimal part alone, for the standard conversion; longer input is cut
    int n = 0;
    const char* p = text;
    auto take = [&] {
        if (n < static_cast<int>(sizeof number) - 1) number[n++] = *p;
        ++p;
    };
    auto take_digits = [&] {
        bool any = false;
        for (; *p >= '0' && *p <= '9'; any = true) take();
        return any;
    };
    if (end) *end = text;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '+' || *p == '-') take();
    bool digits = take_digits();
    if (*p == '.') {
        take();
        digits = take_digits() || digits;
    }
    if (!digits) return 0;
    if (*p == 'e' || *p == 'E') {
        // The exponent counts only with digits of its own: "5e" is 5.
        int before = n;
        const char* mark = p;
        take();
        if (*p == '+' || *p == '-') take();
        if (!take_digits()) n = before, p = mark;
    }
    number[n] = '\0';
    if (end) *end = p;
    return std::strtod(number, nullptr);
}

bool entry_value(const char* text, double& value) {
    const char* end;
    value = decimal_value(text, &end);
    if (end == text) return false;
    for (const char* p = end; *p; ++p)
        if ((*p >= '0' && *p <= '9') || *p == ',' || *p == '.') return false;
    return true;
}

void text_input(const char* data_str, char* text_str, int length) {
    show_prompt(data_str);
    get_kybrd(text_str, length);
    if (is_empty(text_str)) beep();
}

double data_input(const char* data_str, double lo, double hi) {
    for (;;) {
        show_prompt(data_str);
        char buf[130];
        get_kybrd(buf, number_entry_limit);
        if (is_empty(buf)) {
            beep();
            return 0;
        }
        // Text that is not wholly a number is refused like a number out of its limits.
        double value;
        if (entry_value(buf, value) && lo <= value && value <= hi) return value;
        refuse();
    }
}
