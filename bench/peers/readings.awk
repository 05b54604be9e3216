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

# value with the decimals of scale (10 to the decimals); a value beyond the bound on its side (-1 below,
# +1 above) is never printed as the bound or inside it: the count of last decimals then steps away.
function beyond(value, decimals, scale, bound, side,    count) {
    if ((side < 0 && value < bound) || (side > 0 && value > bound)) {
        count = int(value * scale + 0.5)
        if (side < 0 && !(count / scale < bound)) {
            while (count / scale > value) count -= 1
            value = count / scale
        } else if (side > 0 && !(count / scale > bound)) {
            while (count / scale < value) count += 1
            value = count / scale
        }
    }
    return sprintf("%." decimals "f", value)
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
    side = against(percent, 90) < 0 ? -1 : against(percent, 105) > 0 ? 1 : 0
    f_above = against(f, 0.99) > 0
    printf("%s,%.3f,%s,%s,%.3f,%s,%s\n", $0, dc, beyond(f, 3, 1000, 0.99, f_above), f_above ? "yes" : "no",
           authorized, beyond(percent, 1, 10, side < 0 ? 90 : 105, side), side == 0 ? "yes" : "no")
}
