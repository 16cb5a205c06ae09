"""Figures of a soak run: presses sent against presses acted on, clicks
during modal windows, resident memory, timer tick accuracy.

All times are CLOCK_MONOTONIC nanoseconds, the clock of both the program's
event log (std::chrono::steady_clock) and time.monotonic_ns() here.
"""

import math
from dataclasses import dataclass, field

MS = 1_000_000


@dataclass
class SoakRecord:
    """What the driver did, filled in while the program runs."""
    press_times: list = field(default_factory=list)    # start of each switch press sent
    double_flags: list = field(default_factory=list)   # True where that press was a double click
    modal_spans: list = field(default_factory=list)    # (kind, opened_ns, closed_ns)
    modal_clicks: int = 0                               # clicks sent while a modal window was open
    modal_missed: dict = field(default_factory=dict)   # kind -> attempts that showed no window
    unexpected_windows: list = field(default_factory=list)
    rss_samples: list = field(default_factory=list)    # (ns, kB)
    measure_from: int = 0                               # sliders set: tick figures start here
    end: int = 0


def read_event_log(path):
    """(ns, what) pairs in file order; `what` is the event's first word
    (details after it, such as the scan position, are not needed here)."""
    events = []
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 2 and parts[0].isdigit():
                events.append((int(parts[0]), parts[1]))
    return events


def match_presses(record, events):
    """Each press acted on belongs to the last press sent before it.
    Returns (acted, lost, doubled, unsent, during_modal)."""
    sent = record.press_times
    acted_times = [t for t, what in events if what == "press"]
    counts = [0] * len(sent)
    unsent = 0
    during_modal = 0
    j = -1
    for t in acted_times:
        if any(opened <= t <= closed for _, opened, closed in record.modal_spans):
            during_modal += 1
            continue
        while j + 1 < len(sent) and sent[j + 1] <= t:
            j += 1
        if j < 0:
            unsent += 1
        else:
            counts[j] += 1
    lost = sum(1 for c in counts if c == 0)
    doubled = sum(1 for c in counts if c > 1)
    return len(acted_times), lost, doubled, unsent, during_modal


def tick_intervals(events, name, start):
    """Intervals (ns) between consecutive ticks of one timer that ran
    undisturbed: no press and no tick of the other timer in between (a
    press may restart or stop the countdown)."""
    intervals = []
    last = None
    for t, what in events:
        if t < start:
            continue
        if what == name:
            if last is not None:
                intervals.append(t - last)
            last = t
        elif what == "press" or what.startswith("timer"):
            last = None
    return intervals


def percentile(values, fraction):
    """Nearest-rank percentile of a non-empty list."""
    ordered = sorted(values)
    rank = max(1, math.ceil(fraction * len(ordered)))
    return ordered[rank - 1]


def tick_figures(intervals, nominal_ms):
    """mean interval, mean |error|, p99 |error|, max |error|, all in ms."""
    if not intervals:
        return None
    errors = [abs(i / MS - nominal_ms) for i in intervals]
    mean = sum(intervals) / len(intervals) / MS
    return {
        "count": len(intervals),
        "mean": mean,
        "mean_err": sum(errors) / len(errors),
        "p99_err": percentile(errors, 0.99),
        "max_err": max(errors),
    }


def rss_growth_per_hour(samples):
    """Least-squares slope of RSS over time, in MB per hour (samples in kB)."""
    if len(samples) < 2:
        return None
    xs = [t / 3.6e12 for t, _ in samples]   # hours
    ys = [kb / 1024 for _, kb in samples]    # MB
    mx = sum(xs) / len(xs)
    my = sum(ys) / len(ys)
    sxx = sum((x - mx) ** 2 for x in xs)
    if sxx == 0:
        return None
    return sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sxx


def report(record, events, nominal, load):
    """The printed table: figure, value, target."""
    lines = []

    def row(label, value, target=""):
        lines.append(f"  {label:<38} {value:>16}   {target}")

    minutes = (record.end - record.measure_from) / 60e9
    acted, lost, doubled, unsent, during_modal = match_presses(record, events)
    doubles = sum(1 for d in record.double_flags if d)
    lines.append(f"Soak: {minutes:.1f} min of random switch presses")
    row("presses sent", f"{len(record.press_times)}")
    row("  of which double clicks", f"{doubles}")
    row("presses acted on (event log)", f"{acted}")
    row("presses lost", f"{lost}", "target 0")
    row("presses doubled", f"{doubled}", "target 0")
    row("presses not sent by the soak", f"{unsent}", "target 0")
    row("clicks during modal windows", f"{record.modal_clicks}")
    row("  acted on as presses", f"{during_modal}", "target 0")
    kinds = {}
    for kind, _, _ in record.modal_spans:
        kinds[kind] = kinds.get(kind, 0) + 1
    for kind in sorted(set(kinds) | set(record.modal_missed)):
        row(f"modal windows: {kind}", f"{kinds.get(kind, 0)} shown",
            f"{record.modal_missed.get(kind, 0)} tries showed none")
    row("unexpected windows", f"{len(record.unexpected_windows)}", "target 0")
    for title in record.unexpected_windows[:5]:
        lines.append(f"    {title}")
    if record.rss_samples:
        start_mb = record.rss_samples[0][1] / 1024
        end_mb = record.rss_samples[-1][1] / 1024
        growth = rss_growth_per_hour(record.rss_samples)
        row("RSS at start", f"{start_mb:.1f} MB")
        row("RSS at end", f"{end_mb:.1f} MB")
        row("RSS samples (one a minute)", f"{len(record.rss_samples)}")
        row("RSS growth (least squares)", "n/a" if growth is None else f"{growth:+.2f} MB/h",
            "target < 1 MB/h")
        # Caches (fonts, dialogs, pictures) fill during the first minutes.
        settled = [s for s in record.rss_samples if s[0] - record.measure_from >= 10 * 60e9]
        late = rss_growth_per_hour(settled) if len(settled) >= 3 else None
        row("RSS growth after the first 10 min", "n/a" if late is None else f"{late:+.2f} MB/h",
            "target < 1 MB/h")
    for name, label in (("timer2", "scan timer"), ("timer1", "drawing timer")):
        figures = tick_figures(tick_intervals(events, name, record.measure_from), nominal[name])
        if figures is None:
            row(f"{label} ticks", "none measured")
            continue
        row(f"{label}: intervals measured", f"{figures['count']}")
        row(f"  interval mean (nominal {nominal[name]} ms)", f"{figures['mean']:.3f} ms")
        row("  error mean", f"{figures['mean_err']:.3f} ms")
        row("  error p99", f"{figures['p99_err']:.3f} ms", "target < 2 ms")
        row("  error max", f"{figures['max_err']:.3f} ms")
    lines.append(f"  load average (1, 5, 15 min) at the end: {load}")
    return "\n".join(lines)
