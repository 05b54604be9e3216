#include "rule/number_text.h"

#include <cstdlib>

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
