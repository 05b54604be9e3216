// The least a program can do for the benchmark's readings file and give what
// `telvanix determine --method meter --nominal 10 --antenna da --readings FILE` gives, byte for byte:
// 1 MiB reads, lines split at commas, std::from_chars, the figures written from scaled integers
// (std::to_chars only near a rounding tie), one output buffer. A peer to measure against, not a tool: it
// knows the file's four columns and checks nothing else.
//
//     readings_loop FILE > OUT
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t block = 1 << 20;
constexpr double authorized = 10 * 1.053;
constexpr double slack = 16 * 2.220446049250313e-16;

int against(double value, double bound) {
    double larger = std::fabs(bound);
    if (std::fabs(value) > larger) larger = std::fabs(value);
    double s = slack * larger;
    return value > bound + s ? 1 : value < bound - s ? -1 : 0;
}

struct output {
    std::vector<char> buffer = std::vector<char>(block + 4096);
    std::size_t used = 0;
    void put(const char* p, std::size_t n) {
        std::memcpy(buffer.data() + used, p, n);
        used += n;
    }
    void put(const char* s) { put(s, std::strlen(s)); }
    void flush_if_full() {
        if (used >= block) flush();
    }
    void flush() {
        for (std::size_t done = 0; done < used;) {
            ssize_t n = write(1, buffer.data() + done, used - done);
            if (n <= 0) std::exit(1);
            done += static_cast<std::size_t>(n);
        }
        used = 0;
    }
    // value with `decimals` decimals: from the scaled integer, unless the scaled value is so near a
    // half that the double's rounding might have moved it.
    void fixed(double value, int decimals) {
        static constexpr double scale[] = {1, 10, 100, 1000};
        double scaled = value * scale[decimals];
        double below = std::floor(scaled);
        if (std::fabs(scaled - below - 0.5) < 1e-6 || value < 0 || scaled > 1e15) {
            auto r = std::to_chars(buffer.data() + used, buffer.data() + used + 64, value,
                                   std::chars_format::fixed, decimals);
            used = static_cast<std::size_t>(r.ptr - buffer.data());
            return;
        }
        auto n = static_cast<unsigned long long>(scaled + 0.5);
        char digits[24];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n);
        while (count <= decimals) digits[count++] = '0';
        for (int i = count - 1; i >= 0; --i) {
            buffer[used++] = digits[i];
            if (i == decimals && decimals) buffer[used++] = '.';
        }
    }
    // As fixed, but a value beyond the bound on its side (-1 below, +1 above) is never printed as the
    // bound or inside it: the count of last decimals then steps away from the bound.
    void beyond(double value, int decimals, double bound, int side) {
        if ((side < 0 && value < bound) || (side > 0 && value > bound)) {
            static constexpr double scale[] = {1, 10, 100, 1000};
            double count = std::round(value * scale[decimals]);
            if (side < 0 && !(count / scale[decimals] < bound)) {
                while (count / scale[decimals] > value) count -= 1;
                value = count / scale[decimals];
            } else if (side > 0 && !(count / scale[decimals] > bound)) {
                while (count / scale[decimals] < value) count += 1;
                value = count / scale[decimals];
            }
        }
        fixed(value, decimals);
    }
};

double number(const char* first, const char* last) {
    double v = 0;
    std::from_chars(first, last, v);
    return v;
}

void row(const char* line, const char* end, output& out) {
    const char* comma[3];
    int found = 0;
    for (const char* p = line; p < end && found < 3; ++p)
        if (*p == ',') comma[found++] = p;
    if (found < 3) return;
    double volts = number(comma[0] + 1, comma[1]), amps = number(comma[1] + 1, comma[2]);
    double kw = number(comma[2] + 1, end);
    double dc = volts * amps / 1000, f = kw / dc, percent = kw / authorized * 100;
    out.put(line, static_cast<std::size_t>(end - line));
    out.put(",");
    out.fixed(dc, 3);
    out.put(",");
    bool f_above = against(f, 0.99) > 0;
    out.beyond(f, 3, 0.99, f_above ? 1 : 0);
    out.put(f_above ? ",yes," : ",no,");
    out.fixed(authorized, 3);
    out.put(",");
    int side = against(percent, 90) < 0 ? -1 : against(percent, 105) > 0 ? 1 : 0;
    out.beyond(percent, 1, side < 0 ? 90 : 105, side);
    out.put(side == 0 ? ",yes\n" : ",no\n");
    out.flush_if_full();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    int fd = open(argv[1], O_RDONLY);
    if (fd < 0) return 1;
    std::vector<char> in(2 * block);
    std::size_t kept = 0;
    output out;
    bool header = true;
    for (;;) {
        ssize_t n = read(fd, in.data() + kept, block);
        if (n < 0) return 1;
        std::size_t have = kept + static_cast<std::size_t>(n);
        const char* p = in.data();
        const char* stop = in.data() + have;
        for (;;) {
            const char* lf =
                static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(stop - p)));
            if (!lf && n == 0 && p < stop) lf = stop;  // a last line without its end
            if (!lf) break;
            const char* end = lf > p && lf[-1] == '\r' ? lf - 1 : lf;
            if (header) {
                out.put(p, static_cast<std::size_t>(end - p));
                out.put(
                    ",dc_input_power_kw,f,f_above_0_99,authorized_power_kw,percent_of_authorized,"
                    "within_tolerance\n");
                header = false;
            } else if (end > p) {
                row(p, end, out);
            }
            p = lf < stop ? lf + 1 : stop;
        }
        kept = static_cast<std::size_t>(stop - p);
        std::memmove(in.data(), p, kept);
        if (n == 0) break;
    }
    out.flush();
    return 0;
}
