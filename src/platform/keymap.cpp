#include "platform/keymap.h"

#include <algorithm>
#include <string_view>

#include "platform/glyphs.h"
#include "toolkit/terminal.h"

namespace keys {

namespace {

struct builtin {
    const char* sequence;
    int scan;
};

// Forms the terminal description may not name: the same key is sent differently by different
// terminals and cursor-key modes.
constexpr builtin builtins[] = {
    {"\x1b[A", up},    {"\x1b[B", down},  {"\x1b[C", right}, {"\x1b[D", left},    {"\x1bOA", up},
    {"\x1bOB", down},  {"\x1bOC", right}, {"\x1bOD", left},  {"\x1b[H", home},    {"\x1b[F", end},
    {"\x1bOH", home},  {"\x1bOF", end},   {"\x1b[1~", home}, {"\x1b[4~", end},    {"\x1b[7~", home},
    {"\x1b[8~", end},  {"\x1b[5~", pgup}, {"\x1b[6~", pgdn}, {"\x1b[2~", insert}, {"\x1b[3~", del},
    {"\x1bOP", f1},    {"\x1bOQ", f2},    {"\x1bOR", f3},    {"\x1bOS", f4},      {"\x1b[11~", f1},
    {"\x1b[12~", f2},  {"\x1b[13~", f3},  {"\x1b[14~", f4},  {"\x1b[[A", f1},     {"\x1b[[B", f2},
    {"\x1b[[C", f3},   {"\x1b[[D", f4},   {"\x1b[[E", f5},   {"\x1b[15~", f5},    {"\x1b[17~", f6},
    {"\x1b[18~", f7},  {"\x1b[19~", f8},  {"\x1b[20~", f9},  {"\x1b[21~", f10},   {"\x1b[23~", f11},
    {"\x1b[24~", f12},
};

// The keys a terminal description may name, by their terminfo capability.
struct described {
    const char* capability;
    int scan;
};
constexpr described described_keys[] = {
    {"khome", home}, {"kend", end},    {"kpp", pgup},     {"knp", pgdn},  {"kcuu1", up}, {"kcud1", down},
    {"kcub1", left}, {"kcuf1", right}, {"kich1", insert}, {"kdch1", del}, {"kf1", f1},   {"kf2", f2},
    {"kf3", f3},     {"kf4", f4},      {"kf5", f5},       {"kf6", f6},    {"kf7", f7},   {"kf8", f8},
    {"kf9", f9},     {"kf10", f10},    {"kf11", f11},     {"kf12", f12},
};

// A terminal that sends Meta as the eighth bit (a stock xterm) sends Alt+K as 0x80 | 'k': the byte 0xEB,
// or the character U+00EB in a UTF-8 locale. The program asks for Esc instead, but a terminal may not
// listen; Alt+K is the one Alt key the program uses, so its 8-bit form is read as well. With Shift or
// Caps Lock it is 0x80 | 'K'.
constexpr char32_t meta_k_forms[] = {0x80 | 'k', 0x80 | 'K'};

bool is_meta_k(char32_t c) {
    for (char32_t form : meta_k_forms)
        if (c == form) return true;
    return false;
}

// Alt with the letters a to z and the digits 1 to 9 and 0, as the PC keyboard reports them.
constexpr unsigned char alt_letters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                           49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

constexpr int utf8_length(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2) return 2;
    return 1;  // a stray continuation byte or an invalid lead stands alone
}

// A typed character outside ASCII: Alt+K in its 8-bit form; else its code page 437 byte where it has
// one, else another code of 128 or more (the program ignores them all alike).
int non_ascii_key(char32_t c) {
    if (is_meta_k(c)) return con::extended(alt_scan('k'));
    unsigned char b = glyphs::from_unicode(c);
    return b ? b : 0xFE;
}

// A control sequence at the front of an escape sequence: ESC [, parameter and intermediate bytes, one
// final byte; or ESC O and one byte. Its length when it is whole, unfinished while more may come, or
// 0 when the bytes are no control sequence.
constexpr int unfinished = -1;
int control_sequence_length(const unsigned char* bytes, int n) {
    if (n < 2 || (bytes[1] != '[' && bytes[1] != 'O')) return 0;
    if (bytes[1] == 'O') return n >= 3 ? 3 : unfinished;
    for (int i = 2; i < n; ++i) {
        if (bytes[i] >= 0x40 && bytes[i] <= 0x7E) return i + 1;
        if (bytes[i] < 0x20 || bytes[i] > 0x3F) return 0;
    }
    return unfinished;
}

char32_t utf8_value(const unsigned char* s, int len) {
    char32_t c = s[0] & (0xFF >> (len + 1));
    for (int i = 1; i < len; ++i) c = (c << 6) | (s[i] & 0x3F);
    return c;
}

}  // namespace

int alt_scan(unsigned char c) {
    if (c >= 'a' && c <= 'z') return alt_letters[c - 'a'];
    if (c >= 'A' && c <= 'Z') return alt_letters[c - 'A'];
    if (c >= '1' && c <= '9') return 120 + (c - '1');
    if (c == '0') return 129;
    return 0;
}

key_decoder::key_decoder() {
    for (const builtin& b : builtins) add(b.sequence, con::extended(b.scan));
}

// The table is kept in the order of its sequences, so that the ones a key can be are found together.
void key_decoder::add(const std::string& sequence, int key) {
    if (sequence.size() < 2 || sequence[0] != '\x1b') return;
    const auto at = beginning_with(sequence).first;
    if (at != table_.cend() && at->sequence == sequence)
        table_[static_cast<std::size_t>(at - table_.cbegin())].key = key;
    else
        table_.insert(at, {sequence, key});
}

key_decoder::const_range key_decoder::beginning_with(std::string_view prefix) const {
    auto first =
        std::lower_bound(table_.begin(), table_.end(), prefix,
                         [](const entry& e, std::string_view p) { return std::string_view(e.sequence) < p; });
    auto last = first;
    while (last != table_.end() && std::string_view(last->sequence).starts_with(prefix)) ++last;
    return {first, last};
}

void key_decoder::add_described_keys(const char* (*describe)(const char* capability)) {
    for (const described& k : described_keys)
        if (const char* sequence = describe(k.capability)) add(sequence, con::extended(k.scan));
}

decoded key_decoder::decode(const unsigned char* bytes, int n, bool no_more, bool utf8) const {
    const unsigned char b = bytes[0];
    if (b == 0x1b) {
        const char* have = reinterpret_cast<const char*>(bytes);
        const std::size_t have_length = static_cast<std::size_t>(n);
        const entry* best = nullptr;
        bool longer_possible = false;
        // A key the bytes can be begins with their first three bytes (or with all of them, when fewer came),
        // or is a sequence of two bytes that begins them.
        const std::string_view input(have, have_length);
        const std::size_t front = std::min<std::size_t>(have_length, 3);
        const auto [first, last] = beginning_with(input.substr(0, front));
        for (auto e = first; e != last; ++e) {
            const std::size_t length = e->sequence.size();
            if (have_length < length) {
                if (std::string_view(e->sequence).starts_with(input)) longer_possible = true;
            } else if (input.starts_with(e->sequence) && (!best || length > best->sequence.size())) {
                best = &*e;
            }
        }
        if (!best && front == 3) {
            const auto [two, two_end] = beginning_with(input.substr(0, 2));
            if (two != two_end && two->sequence.size() == 2) best = &*two;
        }
        if (longer_possible && !no_more) return {decoded::partial, 0, 0};
        if (best) return {decoded::complete, best->key, static_cast<int>(best->sequence.size())};
        int length = control_sequence_length(bytes, n);
        if (length > 0) return {decoded::ignored, 0, length};
        if (length == unfinished && !no_more) return {decoded::partial, 0, 0};
        if (n == 1) return no_more ? decoded{decoded::complete, 27, 1} : decoded{decoded::partial, 0, 0};
        if (int scan = alt_scan(bytes[1])) return {decoded::complete, con::extended(scan), 2};
        return {decoded::complete, 27, 1};
    }
    if (b == 0x7f || b == 0x08) return {decoded::complete, 8, 1};
    if (b < 0x80) return {decoded::complete, b, 1};
    if (!utf8) return {decoded::complete, is_meta_k(b) ? con::extended(alt_scan('k')) : b, 1};
    int len = utf8_length(b);
    if (len == 1) return {decoded::complete, 0xFE, 1};
    if (n < len) {
        if (!no_more) return {decoded::partial, 0, 0};
        return {decoded::complete, 0xFE, n};
    }
    return {decoded::complete, non_ascii_key(utf8_value(bytes, len)), len};
}

}  // namespace keys
