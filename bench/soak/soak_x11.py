"""A private Xvfb display and an xdotool driver for the soak.

There is no window manager: the focused window is the one Qt activated, and
a modal window of the program shows as the focus leaving the main window.
"""

import os
import subprocess
import time

# Where the picture's top-left pixel sits in the client area (the drawing
# frame at 208, 88 and the picture 8, 8 inside it), and its width.
PICTURE_LEFT, PICTURE_TOP, PICTURE_WIDTH = 216, 96, 561


class Display:
    """Xvfb on a free display number, stopped on exit."""

    def __init__(self, work):
        self.work = work
        self.proc = None
        self.name = None

    def __enter__(self):
        read_end, write_end = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.name = f":{number}"
        return self

    def __exit__(self, *exc):
        self.proc.terminate()
        self.proc.wait()


def _xdotool(display, *args, timeout=10.0):
    """xdotool's output; empty when it hangs (e.g. --sync on a window that
    went away)."""
    try:
        result = subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=display),
                                capture_output=True, text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return ""
    return result.stdout.strip()


def _find_picture(ppm):
    """Top-left of the picture in a P6 screenshot, from its one-pixel black
    frame: the top row is a run of black pixels as wide as the picture (its
    first pixels may lie under the cursor marker, so the run's end counts)."""
    fields = ppm.split(maxsplit=4)
    if len(fields) < 5 or fields[0] != b"P6" or fields[3] != b"255":
        return None
    width, height = int(fields[1]), int(fields[2])
    data = fields[4]
    black = b"\0\0\0"
    stride = width * 3
    for y in range(height):
        row = data[y * stride:(y + 1) * stride]
        at = row.find(black * (PICTURE_WIDTH - 20))
        while at >= 0 and at % 3:
            at = row.find(black * (PICTURE_WIDTH - 20), at + 1)
        if at < 0:
            continue
        x = at // 3
        while x + 1 < width and row[3 * x + 3:3 * x + 6] == black:
            x += 1
        return x - (PICTURE_WIDTH - 1), y
    return None


class Driver:
    def __init__(self, display, pid):
        self.display = display
        self.pid = pid
        self.main = None
        self.origin = (0, 0)   # client area's top-left in the main window
        self.baseline = set()  # the program's windows once the main one shows

    def _x(self, *args, timeout=10.0):
        return _xdotool(self.display, *args, timeout=timeout)

    def attach(self):
        """Waits for the main window and finds its client area."""
        end = time.monotonic() + 30
        while time.monotonic() < end and not self.main:
            found = self._x("search", "--onlyvisible", "--pid", str(self.pid), "--name", "^Trazolo")
            self.main = found.split()[0] if found else None
            time.sleep(0.05)
        if not self.main:
            raise RuntimeError("no main window")
        self.focus(self.main)
        # Qt's hidden group leader is visible to xdotool too.
        self.baseline = self.program_windows()
        while time.monotonic() < end:
            shot = subprocess.run(["import", "-window", self.main, "-depth", "8", "ppm:-"], capture_output=True,
                                  env=dict(os.environ, DISPLAY=self.display)).stdout
            corner = _find_picture(shot) if shot else None
            if corner:
                self.origin = (corner[0] - PICTURE_LEFT, corner[1] - PICTURE_TOP)
                return
            time.sleep(0.2)
        raise RuntimeError("picture frame not found in the main window")

    def set_fastest_speeds(self):
        """The scan-speed slider has the focus at start; Tab reaches the
        drawing-speed slider. End moves each to its maximum."""
        self.focus(self.main)
        self.key("End")
        self.key("Tab")
        self.key("End")

    def geometry(self, window):
        """(left, top, right, bottom) of a window on the screen, or None."""
        fields = dict(line.split("=", 1) for line in
                      self._x("getwindowgeometry", "--shell", window).splitlines() if "=" in line)
        try:
            x, y, w, h = (int(fields[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        except (KeyError, ValueError):
            return None
        return x, y, x + w - 1, y + h - 1

    def client_on_screen(self):
        """Screen position of the main window's client area, or None."""
        main = self.geometry(self.main)
        return None if main is None else (main[0] + self.origin[0], main[1] + self.origin[1])

    def focus(self, window):
        self._x("windowfocus", "--sync", window)

    def focused(self):
        return self._x("getwindowfocus")

    def move(self, x, y):
        self._x("mousemove", "--window", self.main, str(self.origin[0] + x), str(self.origin[1] + y))

    def click(self, count):
        self._x("click", "--repeat", str(count), "--delay", "60", "1")

    def key(self, keys):
        self._x("key", keys)

    def open_about(self):
        """Aide > A propos by keyboard: Alt enters the menu bar on its first
        menu, Left wraps round to the last one (Aide), Down opens it and Up
        wraps round to its last item (A propos)."""
        for key in ("alt", "Left", "Down", "Up", "Return"):
            self.key(key)
            time.sleep(0.15)

    def window_name(self, window):
        return self._x("getwindowname", window)

    def program_windows(self):
        found = self._x("search", "--onlyvisible", "--pid", str(self.pid), "--name", ".*")
        return set(found.split())

    def other_window(self, besides=None):
        """A window of the program that was not there at start (a dialog, a
        message box, a menu) other than `besides`, or None."""
        others = self.program_windows() - self.baseline - {besides}
        if not others:
            return None
        focus = self.focused()
        return focus if focus in others else sorted(others)[0]

    def wait_other_window(self, timeout, besides=None):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            other = self.other_window(besides)
            if other:
                return other
            time.sleep(0.02)
        return None

    def wait_closed(self, timeout):
        """Waits until only the start windows are left, then gives the main
        window the focus back (no window manager does it for us)."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if self.other_window() is None:
                self.focus(self.main)
                return True
            time.sleep(0.02)
        return False

    def close_others(self):
        """Escape on each extra window until only the start windows are left."""
        for _ in range(4):
            other = self.other_window()
            if other is None:
                break
            self.focus(other)
            self.key("Escape")
            time.sleep(0.3)
        self.focus(self.main)
