#include "platform/terminfo.h"

#include <cstring>

#include <term.h>

namespace {

bool is_padding(const char* s) {
    // $<digits[.digit][*][/]>
    if (s[0] != '$' || s[1] != '<') return false;
    const char* p = s + 2;
    while ((*p >= '0' && *p <= '9') || *p == '.' || *p == '*' || *p == '/') ++p;
    return *p == '>' && p > s + 2;
}

// The parameterised strings of the terminals the program meets (cursor address, scroll region, moves by
// n, the repeat) use only %i, %%, and a parameter pushed, perhaps with a constant added or taken away,
// then printed as a number or a character: %p1%d, %p2%{1}%-%d, %p1%c. Those are expanded here at once:
// tiparm's general interpreter and its printf took most of the time a key's answer needed. Any other
// operation returns nullptr, and the caller hands the string to tiparm.
const char* expand_plain(const char* s, int p1, int p2, char (&text)[64]) {
    int params[2] = {p1, p2};
    std::size_t n = 0;
    for (const char* p = s; *p; ++p) {
        if (n + 12 > sizeof text) return nullptr;
        if (*p != '%') {
            text[n++] = *p;
            continue;
        }
        if (p[1] == '%') {
            text[n++] = '%';
            ++p;
            continue;
        }
        if (p[1] == 'i') {
            ++params[0], ++params[1];
            ++p;
            continue;
        }
        if (p[1] != 'p' || (p[2] != '1' && p[2] != '2') || p[3] != '%') return nullptr;
        int value = params[p[2] - '1'];
        const char* op = p + 3;  // at the '%' after the push
        // %{k}%- or %{k}%+: a constant taken away or added.
        if (op[1] == '{') {
            int k = 0;
            const char* digit = op + 2;
            for (; *digit >= '0' && *digit <= '9' && k < 1000; ++digit) k = k * 10 + (*digit - '0');
            if (digit == op + 2 || digit[0] != '}' || digit[1] != '%' ||
                (digit[2] != '-' && digit[2] != '+') || digit[3] != '%')
                return nullptr;
            value = digit[2] == '-' ? value - k : value + k;
            op = digit + 3;
        }
        if (op[1] == 'd') {
            if (value < 0) return nullptr;
            char digits[12];
            int d = 0;
            do digits[d++] = static_cast<char>('0' + value % 10);
            while ((value /= 10) > 0);
            while (d > 0) text[n++] = digits[--d];
        } else if (op[1] == 'c') {
            if (value <= 0 || value > 255) return nullptr;  // tiparm's own way with a 0 byte
            text[n++] = static_cast<char>(value);
        } else {
            return nullptr;
        }
        p = op + 1;
    }
    text[n] = '\0';
    return text;
}

}  // namespace

const char* terminfo_string(const char* name) {
    const char* s = tigetstr(name);
    return s == reinterpret_cast<const char*>(-1) ? nullptr : s;
}

std::size_t expand_cap(const char* s, char* out, std::size_t room, int p1, int p2) {
    if (s == nullptr) return 0;
    // Only a capability with parameters is expanded: the rest is copied as it stands.
    char plain[64];
    if (std::strchr(s, '%') != nullptr) {
        const char* expanded = expand_plain(s, p1, p2, plain);
        s = expanded ? expanded : tiparm(s, p1, p2);
    }
    if (s == nullptr) return 0;
    std::size_t n = 0;
    for (const char* p = s; *p;) {
        if (is_padding(p)) {
            p = std::strchr(p, '>') + 1;
            continue;
        }
        if (n == room) return 0;
        out[n++] = *p++;
    }
    return n;
}

bool read_terminal_description(int fd, terminal_description& d) {
    int err = 0;
    if (setupterm(nullptr, fd, &err) != 0) return false;
    terminal_caps& c = d.caps;
    struct named {
        const char** slot;
        const char* name;
    };
    const named strings[] = {
        {&c.cup, "cup"},     {&c.clear, "clear"}, {&c.el, "el"},       {&c.csr, "csr"},
        {&c.ind, "ind"},     {&c.ri, "ri"},       {&c.indn, "indn"},   {&c.rin, "rin"},
        {&c.cr, "cr"},       {&c.cud1, "cud1"},   {&c.cuu1, "cuu1"},   {&c.cub1, "cub1"},
        {&c.cuf1, "cuf1"},   {&c.cud, "cud"},     {&c.cuu, "cuu"},     {&c.cub, "cub"},
        {&c.cuf, "cuf"},     {&c.hpa, "hpa"},     {&c.vpa, "vpa"},     {&c.rep, "rep"},
        {&c.sgr0, "sgr0"},   {&c.bold, "bold"},   {&c.blink, "blink"}, {&c.rev, "rev"},
        {&c.smul, "smul"},   {&c.setaf, "setaf"}, {&c.setab, "setab"}, {&c.op, "op"},
        {&c.smacs, "smacs"}, {&c.rmacs, "rmacs"}, {&c.acsc, "acsc"},   {&c.bel, "bel"},
        {&d.smcup, "smcup"}, {&d.rmcup, "rmcup"}, {&d.enacs, "enacs"}, {&d.cnorm, "cnorm"},
    };
    for (const named& s : strings) *s.slot = terminfo_string(s.name);
    if (c.bel == nullptr) c.bel = terminfo_string("flash");  // a visible bell where there is no sound
    c.am = tigetflag("am") > 0;
    c.xenl = tigetflag("xenl") > 0;
    c.msgr = tigetflag("msgr") > 0;
    d.colours = tigetnum("colors") >= 8 && c.setaf != nullptr && c.setab != nullptr;
    d.rows = tigetnum("lines");
    d.cols = tigetnum("cols");
    return true;
}
