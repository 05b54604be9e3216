// Work that shares nothing and touches no memory: a fixed count of multiplications in registers. Run once
// and as 20 processes at once beside the review's group of 20, it shows what the machine gives any 20
// jobs at that moment (its cores, its other load), the floor under the group's figure.
//
//     busy_loop [STEPS]
#include <cstdint>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const std::uint64_t steps = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 200'000'000;
    std::uint64_t x = 1;
    for (std::uint64_t i = 0; i < steps; ++i) x = x * 6364136223846793005u + i;
    std::printf("%llu\n", static_cast<unsigned long long>(x));  // the result used, so the loop stays
    return 0;
}
