# The determinations of `telvanix determine --method meter --nominal 10 --antenna da --readings FILE` for
# the benchmark's file (columns time, voltage, current, power), in awk: the same arithmetic in doubles,
# the same bound comparison, the same output byte for byte. A peer to measure against, not a tool.
BEGIN {
    FS = ","
    authorized = 10 * 1.053
    slack = 16 * 2.220446049250313e-16  # the program's bound slack: 16 machine epsilons
}

function magnitude(x) { return x < 0 ? -x : x }

# -1 below the bound, 0 at it, +1 above it, as the program decides it.
function against(value, bound,    larger, s) {
    larger = magnitude(bound)
    if (magnitude(value) > larger) larger = magnitude(value)
    s = slack * larger
    if (value > bound + s) return 1
    if (value < bound - s) return -1
    return 0
}

{ sub(/\r$/, "") }
NR == 1 {
    print $0 ",dc_input_power_kw,f,f_above_0_99,authorized_power_kw,percent_of_authorized,within_tolerance"
    next
}
$0 == "" { next }
{
    dc = $2 * $3 / 1000
    f = $4 / dc
    percent = $4 / authorized * 100
    within = against(percent, 90) >= 0 && against(percent, 105) <= 0
    f_above = against(f, 0.99) > 0
    printf("%s,%.3f,%.3f,%s,%.3f,%.1f,%s\n", $0, dc, f, f_above ? "yes" : "no", authorized, percent,
           within ? "yes" : "no")
}
