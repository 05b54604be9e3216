#!/usr/bin/python3
"""The summary of `telvanix review` for the benchmark's log, in pandas, as an engineer would write it
for the same question: the counts, each day's lowest, mean and highest percent in each mode, the
excursions and the gaps. It prints them as one JSON object with the members of the review's own JSON
that it has, so that the benchmark can compare the two. A peer to measure against, not a tool: it knows
the benchmark's profile (two modes, power in watts) and nothing else.

    review_pandas.py LOG
"""
import json
import sys

import pandas as pd

AUTHORIZED_W = {"day": 50_000 * 1.0, "night": 10_000 * 1.053}
LOW, HIGH = 90, 105


def main():
    log = pd.read_csv(sys.argv[1], dtype={"Date": str, "Time": str, "Pattern": str, "TX": str},
                      usecols=["Date", "Time", "Pattern", "TX", "Fwd Pwr"])
    local = pd.to_datetime(log["Date"] + " " + log["Time"], format="%m/%d/%Y %H:%M")
    log["at"] = local.dt.tz_localize("America/Chicago", ambiguous="infer")
    log["date"] = local.dt.strftime("%Y-%m-%d")
    on = log["TX"] == "ON"
    usable = log[on & log["Fwd Pwr"].notna()].copy()
    usable["percent"] = usable["Fwd Pwr"] / usable["Pattern"].map(AUTHORIZED_W) * 100
    below, above = usable["percent"] < LOW, usable["percent"] > HIGH
    outside = below | above

    days = (usable.groupby(["date", "Pattern"], sort=False)["percent"]
            .agg(["min", "mean", "max", "count"]).reset_index())

    # An excursion: a run of readings outside, from its first reading to the first back within.
    run = (outside != outside.shift(fill_value=False)).cumsum()
    excursions = usable[outside].groupby(run[outside]).agg(start=("at", "first"),
                                                          worst_low=("percent", "min"),
                                                          worst_high=("percent", "max"))

    # A gap: longer than three usual steps between two readings, unless the transmitter was logged off
    # in between.
    steps = usable["at"].diff().dt.total_seconds() / 60
    step = steps.median()
    offs_so_far = (~on).cumsum()[usable.index]
    gaps = steps[(steps > 3 * step) & (offs_so_far == offs_so_far.shift())]

    print(json.dumps({
        "readings": int(len(usable)),
        "within": int((~outside).sum()),
        "outside": int(outside.sum()),
        "missing": int((on & log["Fwd Pwr"].isna()).sum()),
        "off": int((~on).sum()),
        "median_step_minutes": float(step),
        "days": [{"date": r.date, "mode": r.Pattern, "lowest": "%.2f" % r.min, "mean": "%.2f" % r.mean,
                  "highest": "%.2f" % r.max, "readings": int(r.count)} for r in days.itertuples()],
        "excursions": len(excursions),
        "gaps": len(gaps),
    }))


if __name__ == "__main__":
    main()
