#!/usr/bin/env python3
"""Soak run of the real program under Xvfb: random switch presses (double
clicks among them) on the window background and the target panel, with a
file dialog, a save question and the About box opened and closed now and
then. Prints figures against targets; it passes or fails nothing.

Usage: soak.py [--minutes N] [--program PATH] [--seed N] [--keep DIR]
"""

import argparse
import os
import random
import subprocess
import sys
import tempfile
import time

import soak_analysis
import soak_x11

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_PROGRAM = os.path.join(HERE, "..", "..", "build", "src", "app", "trazolo")

# Nominal tick intervals with both sliders at their fastest (ms):
# scan 5000 / 10, drawing 1000 / 25.
NOMINAL = {"timer2": 500, "timer1": 40}

# Where a left click is a switch press, in client-area pixels
# (left, top, right, bottom, inclusive): the target panel, and strips of bare
# background between the controls.
TARGET_PANEL = (210, 50, 782, 78)
BACKGROUND = [
    (1, 44, 6, 520),      # left of the sliders and the scan panel
    (203, 44, 206, 520),  # between the scan panel and the drawing frame
    (20, 43, 190, 53),    # above the first label
    (155, 57, 200, 68),   # right of the first label
    (20, 167, 190, 174),  # between the second slider and the scan panel
    (300, 43, 700, 46),   # between the tool bar and the target panel
]


def parse_args():
    parser = argparse.ArgumentParser(description="Soak the real program under Xvfb.")
    parser.add_argument("--minutes", type=float, default=10.0)
    parser.add_argument("--program", default=DEFAULT_PROGRAM)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--keep", default=None, help="folder for the event log and notes")
    return parser.parse_args()


def random_point(rng):
    """A point where a click is a switch press; the panel half the time."""
    box = TARGET_PANEL if rng.random() < 0.5 else rng.choice(BACKGROUND)
    return rng.randint(box[0], box[2]), rng.randint(box[1], box[3])


class Soak:
    def __init__(self, x, app_pid, rng, record):
        self.x = x
        self.pid = app_pid
        self.rng = rng
        self.record = record

    def rss_kb(self):
        with open(f"/proc/{self.pid}/status", encoding="ascii") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return 0

    def press(self):
        double = self.rng.random() < 0.3
        x, y = random_point(self.rng)
        self.x.move(x, y)
        self.record.press_times.append(time.monotonic_ns())
        self.record.double_flags.append(double)
        self.x.click(2 if double else 1)

    def modal(self):
        """Opens one modal window, clicks the main window behind it, closes it."""
        kind = self.rng.choice(["file dialog", "save question", "About box"])
        self.x.focus(self.x.main)
        opened = time.monotonic_ns()
        if kind == "file dialog":
            self.x.key("ctrl+o")
        elif kind == "save question":
            self.x.key("ctrl+n")
        else:
            self.x.open_about()
        window = self.x.wait_other_window(timeout=3.0)
        if window is None:
            self.record.modal_missed[kind] = self.record.modal_missed.get(kind, 0) + 1
            return
        title = self.x.window_name(window)
        # Ctrl+O on a changed picture asks the save question first: "Non"
        # drops the changes and the file dialog follows.
        if kind == "file dialog" and title == "Confirmation":
            self.click_behind(window)
            self.x.focus(window)
            self.x.key("alt+n")
            self.record.modal_spans.append(("save question", opened, time.monotonic_ns()))
            opened = time.monotonic_ns()
            window = self.x.wait_other_window(timeout=3.0, besides=window)
            if window is None:
                self.record.modal_missed[kind] = self.record.modal_missed.get(kind, 0) + 1
                self.x.wait_closed(timeout=5.0)
                return
            title = self.x.window_name(window)
        self.click_behind(window)
        self.x.focus(window)
        self.x.key("Return" if kind == "About box" else "Escape")
        if not self.x.wait_closed(timeout=5.0):
            self.record.unexpected_windows.append(f"{kind} did not close: {title}")
            self.x.close_others()
        self.record.modal_spans.append((kind, opened, time.monotonic_ns()))

    def click_behind(self, window):
        """Clicks on the main window's switch surfaces while a modal window
        is open: none of them may count as a press. Only where the modal
        window does not cover them: a click on the dialog itself would work
        it (a new folder, a file opened) instead of testing the main window."""
        cover = self.x.geometry(window)
        client = self.x.client_on_screen()
        if cover is None or client is None:
            return
        for _ in range(self.rng.randint(1, 3)):
            time.sleep(self.rng.uniform(0.1, 0.6))
            point = self.uncovered_point(cover, client)
            if point is None:
                continue
            self.x.move(*point)
            self.x.click(2 if self.rng.random() < 0.3 else 1)
            self.record.modal_clicks += 1

    def uncovered_point(self, cover, client):
        """A switch-press point of the main window outside `cover` (a screen
        rectangle, with 4 pixels of margin; `client` is where the client area
        starts on the screen), or None when none was found."""
        for _ in range(200):
            x, y = random_point(self.rng)
            sx, sy = client[0] + x, client[1] + y
            if not (cover[0] - 4 <= sx <= cover[2] + 4 and cover[1] - 4 <= sy <= cover[3] + 4):
                return x, y
        return None

    def check_unexpected(self):
        """A window nobody asked for (an error message, say) is noted and closed."""
        other = self.x.other_window()
        if other is not None:
            self.record.unexpected_windows.append(self.x.window_name(other) or "(untitled)")
            self.x.close_others()

    def run(self, minutes):
        end = time.monotonic_ns() + int(minutes * 60e9)
        next_rss = 0
        while time.monotonic_ns() < end:
            now = time.monotonic_ns()
            if now >= next_rss:
                self.record.rss_samples.append((now, self.rss_kb()))
                next_rss = now + 60_000_000_000
            self.check_unexpected()
            if self.rng.random() < 0.03:
                self.modal()
            else:
                self.press()
            time.sleep(self.rng.uniform(0.25, 2.5))
        time.sleep(1.0)
        self.record.rss_samples.append((time.monotonic_ns(), self.rss_kb()))
        self.record.end = time.monotonic_ns()


def main():
    args = parse_args()
    seed = args.seed if args.seed is not None else int(time.time())
    rng = random.Random(seed)
    work = args.keep or tempfile.mkdtemp(prefix="trazolo-soak-")
    os.makedirs(work, exist_ok=True)
    log = os.path.join(work, "events.log")
    if os.path.exists(log):
        os.remove(log)
    program = os.path.abspath(args.program)
    if not os.access(program, os.X_OK):
        sys.exit(f"soak: no program at {program} (build the trazolo target first)")

    with soak_x11.Display(work) as display:
        home = os.path.join(work, "home")
        os.makedirs(home, exist_ok=True)
        env = dict(os.environ, DISPLAY=display.name, HOME=home, TRAZOLO_EVENT_LOG=log)
        app = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL,
                               stderr=open(os.path.join(work, "program.err"), "w"))
        try:
            x = soak_x11.Driver(display.name, app.pid)
            x.attach()
            x.set_fastest_speeds()
            record = soak_analysis.SoakRecord(measure_from=time.monotonic_ns())
            print(f"soak: seed {seed}, {args.minutes:g} min, log {log}", flush=True)
            Soak(x, app.pid, rng, record).run(args.minutes)
            alive = app.poll() is None
        finally:
            app.kill()
            app.wait()
    events = soak_analysis.read_event_log(log)
    load = " ".join(open("/proc/loadavg", encoding="ascii").read().split()[:3])
    print(soak_analysis.report(record, events, NOMINAL, load))
    print(f"  program still running at the end: {'yes' if alive else 'NO (crashed)'}")


if __name__ == "__main__":
    main()
