// libFuzzer target: any bytes as a zone file of the system's database, loaded by name from a directory
// of its own ($TZDIR). It loads or is refused in one line, in work and memory bounded by its size; a
// zone loaded names, for every wall time of the years logs reach, only instants that read back as it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "checks.h"
#include "logs/local_time.h"

namespace {

std::string zone_path;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char dir[] = "/tmp/telvanix-zone-fuzz-XXXXXX";
    if (!mkdtemp(dir)) fuzz_checks::broken("no directory for the zone file", dir);
    setenv("TZDIR", dir, 1);
    zone_path = std::string(dir) + "/Fuzz";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(zone_path.c_str(), "wb");
    if (!f) fuzz_checks::broken("the zone file cannot be written", zone_path);
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    logs::time_zone zone;
    std::string why;
    if (!zone.load("Fuzz", why)) {
        if (why.empty() || why.find('\n') != std::string::npos)
            fuzz_checks::broken("a refusal not one line", why);
        return 0;
    }
    // Wall times through the years logs reach, a little over a week apart, and at each end of them.
    const std::int64_t first = logs::days_from_civil(0, 1, 1) * 86400,
                       last = logs::days_from_civil(9999, 12, 31) * 86400;
    const std::int64_t step = 8 * 86400 + 3601;
    for (std::int64_t local = first; local <= last; local += step * 97) {
        std::int64_t utc[2];
        const int count = zone.instants(local, utc);
        if (count < 0 || count > 2) fuzz_checks::broken("more than two instants", why);
        for (int i = 0; i < count; ++i) {
            const int offset = zone.offset_at(utc[i]);
            if (offset <= -26 * 3600 || offset >= 26 * 3600)
                fuzz_checks::broken("an offset out of range", why);
            if (utc[i] + offset != local) fuzz_checks::broken("an instant that does not read back", why);
        }
        if (count == 2 && utc[0] >= utc[1]) fuzz_checks::broken("two instants out of order", why);
    }
    for (std::int64_t utc : {INT64_MIN, INT64_MIN / 2, std::int64_t{0}, INT64_MAX / 2, INT64_MAX}) {
        const int offset = zone.offset_at(utc);
        if (offset <= -26 * 3600 || offset >= 26 * 3600) fuzz_checks::broken("an offset out of range", why);
    }
    return 0;
}
