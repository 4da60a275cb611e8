"""Runs the real dolmira under its own Xvfb and drives it like a person.

A Viewer starts a private X server, starts the program in a fresh folder
with the data/ files given, waits for its window, sends keys and mouse input
with xdotool, takes screenshots and collects the console output and exit
status. Every wait is bounded, and only processes started here are ended.

The program is DOLMIRA_EXE, started through the command prefix
DOLMIRA_RUNNER when it has one: `wine` for the Windows build, whose console
lines end in CR LF and name paths with backslashes, and whose window frame
Wine draws itself around a child window holding the GL client area.

The Linux program runs with the frame log preloaded (FRAME_LOG_LIBRARY,
built beside it): a line for every buffer swap and every reshape (and, in a
view log of its own, every gluLookAt and gluPerspective: see views). With it a
test waits for a frame drawn after its input was handled, and a picture is
still when frames went on being drawn without changing it; a picture that
merely stopped changing for a while proves nothing, as a program that falls
behind draws nothing at all.
"""

import contextlib
import os
import re
import shlex
import shutil
import signal
import subprocess
import tempfile
import time

EXE = os.environ.get("DOLMIRA_EXE", os.path.join(os.path.dirname(__file__), "../../build/dolmira"))
RUNNER = shlex.split(os.environ.get("DOLMIRA_RUNNER", ""))
WINDOWS = EXE.lower().endswith(".exe")
LINE_END = "\r\n" if WINDOWS else "\n"
SEP = "\\" if WINDOWS else "/"  # in the paths the console lines name: data\sam.3ds on Windows
WAIT = 20.0  # seconds, for anything that should happen "soon"
FRAME_LOG_LIBRARY = os.path.join(os.path.dirname(os.path.abspath(EXE)), "libdolmira_frame_log.so")
STILL_FRAMES = 10  # frames a picture must outlast unchanged to count as still
STILL_SECONDS = 0.5  # the same without a frame log, where no input precedes the picture


class Image:
    """A screenshot as RGB triples; (0, 0) is the top-left pixel."""

    def __init__(self, path):
        self.path = path
        ppm = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True,
                             capture_output=True).stdout
        # P6 header: magic, width, height, maxval, each followed by whitespace.
        fields, pos = [], 0
        while len(fields) < 4:
            while ppm[pos:pos + 1].isspace():
                pos += 1
            end = pos
            while not ppm[end:end + 1].isspace():
                end += 1
            fields.append(ppm[pos:end])
            pos = end
        self.width, self.height = int(fields[1]), int(fields[2])
        self.data = ppm[pos + 1:]

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.data[i:i + 3])

    def count(self, predicate, box=None):
        """Pixels within box (x0, y0, x1, y1, exclusive ends) that satisfy predicate."""
        x0, y0, x1, y1 = box or (0, 0, self.width, self.height)
        return sum(1 for y in range(y0, y1) for x in range(x0, x1) if predicate(self.pixel(x, y)))


def near(rgb, expected, tolerance=3):
    return all(abs(a - b) <= tolerance for a, b in zip(rgb, expected))


def process_state(pid):
    """The one-letter scheduling state of a process ("R", "S", "T", ...)."""
    with open("/proc/%d/stat" % pid) as f:
        return f.read().rpartition(")")[2].split()[0]


BACKGROUND = (51, 51, 255)  # the clear colour (0.2, 0.2, 1.0)


class FrameLog:
    """The preloaded frame log's lines as ("swap", n, width, height) and
    ("reshape", width, height), read as they are written."""

    def __init__(self, path):
        self.path = path
        self.events = []
        self.swaps = 0
        self._offset = 0
        self._partial = b""

    def read(self):
        try:
            with open(self.path, "rb") as f:
                f.seek(self._offset)
                chunk = f.read()
        except FileNotFoundError:
            return self.events
        self._offset += len(chunk)
        *lines, self._partial = (self._partial + chunk).split(b"\n")
        for line in lines:
            kind, *numbers = line.decode().split()
            self.events.append((kind, *map(int, numbers)))
            if kind == "swap":
                self.swaps = int(numbers[0])
        return self.events


class Viewer:
    """with Viewer(data={"a.3ds": bytes, ...}) as v: v.key("Escape"); v.wait_exit()

    A data value is the file's bytes, None for a folder, or a function that
    makes the entry at the path it is given."""

    def __init__(self, data=None, data_dir=None, args=(), screen="1280x1024x24", make_data_folder=True,
                 program=EXE, workdir=None, stop_at_frame=None, env=None, launcher=()):
        """Starts `program` in `workdir` (removed at the end), by default in a
        fresh folder. With stop_at_frame (and a frame log), the program stops
        itself once that frame is on the screen: see run_to_frame. env holds
        variables to set for the program, or to leave out (None); an LD_PRELOAD
        there comes ahead of the frame log. launcher is a command that starts
        the program (ahead of DOLMIRA_RUNNER), such as setpriv with its options."""
        self.program = program
        self.launcher = list(launcher)
        self.extra_env = dict(env or {})
        self.workdir = workdir or tempfile.mkdtemp(prefix="dolmira-e2e-")
        data_path = os.path.join(self.workdir, "data")
        if data_dir is not None:
            shutil.copytree(data_dir, data_path)
        elif make_data_folder:
            os.makedirs(data_path)
        for name, content in (data or {}).items():
            path = os.path.join(data_path, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            if content is None:
                os.makedirs(path)  # a folder
            elif callable(content):
                content(path)  # makes an entry of another kind: a named pipe, a link
            else:
                with open(path, "wb") as f:
                    f.write(content)
        self.args = list(args)
        self.screen = screen
        self.xvfb = None
        self.process = None
        self.window = None
        self.display = None
        self._stdout_path = os.path.join(self.workdir, "stdout.txt")
        self._shots = 0
        self.frame_log = None
        self.input_frame = 0  # see paused()
        self.stop_at_frame = stop_at_frame

    # -- life cycle ---------------------------------------------------------

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.close()

    def start(self, wait_for_window=True):
        read_fd, write_fd = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", self.screen, "-nolisten", "tcp", "-noreset",
             "-r"],  # no autorepeat: a slow xdotool must not turn one key press into several
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        number = b""
        deadline = time.monotonic() + WAIT
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            chunk = os.read(read_fd, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_fd)
        if not number.strip():
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.display)
        for name, value in self.extra_env.items():
            if value is None:
                self.env.pop(name, None)
            else:
                self.env[name] = value
        if not WINDOWS and os.path.exists(FRAME_LOG_LIBRARY):
            self.frame_log = FrameLog(os.path.join(self.workdir, "frames.log"))
            self.env["DOLMIRA_FRAME_LOG"] = self.frame_log.path
            self.env["LD_PRELOAD"] = " ".join(filter(None, [self.env.get("LD_PRELOAD"), FRAME_LOG_LIBRARY]))
            self._view_log = os.path.join(self.workdir, "views.log")
            self.env["DOLMIRA_VIEW_LOG"] = self._view_log
            self._stop_file = os.path.join(self.workdir, "stop-frame")
            self.env["DOLMIRA_FRAME_STOP"] = self._stop_file
            self._set_stop(self.stop_at_frame or 0)
        elif self.stop_at_frame is not None:
            raise RuntimeError("stop_at_frame needs the frame log, which %s is not run with" % self.program)
        self.stdout_file = open(self._stdout_path, "wb")
        self.stderr_file = open(os.path.join(self.workdir, "stderr.txt"), "wb")
        # A session of its own: a program stopped at its stop frame (or while
        # paused) is then never sent SIGHUP, as it would be in the tests' own
        # process group once that group lost its last parent in the session,
        # as when the shell that started the tests in the background exits.
        self.process = subprocess.Popen(self.launcher + RUNNER + [os.path.abspath(self.program)] + self.args, cwd=self.workdir, env=self.env,
                                        stdout=self.stdout_file, stderr=self.stderr_file, start_new_session=True)
        if wait_for_window:
            self.window = self.wait_window()
        return self

    def close(self):
        if self.process is not None and self.process.poll() is None:
            self.process.kill()
            self.process.wait(timeout=WAIT)
        if self.xvfb is not None and self.xvfb.poll() is None:
            self.xvfb.send_signal(signal.SIGTERM)
            try:
                self.xvfb.wait(timeout=WAIT)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
        for f in (getattr(self, "stdout_file", None), getattr(self, "stderr_file", None)):
            if f is not None:
                f.close()
        if os.environ.get("DOLMIRA_KEEP_E2E") is None:
            shutil.rmtree(self.workdir, ignore_errors=True)

    # -- X helpers ----------------------------------------------------------

    def xdotool(self, *args, check=True):
        result = subprocess.run(["xdotool", *map(str, args)], env=self.env, capture_output=True, text=True,
                                timeout=WAIT)
        if check and result.returncode != 0:
            raise RuntimeError("xdotool %s failed: %s" % (args, result.stderr))
        return result.stdout

    def wait_window(self, title="Dolmira"):
        deadline = time.monotonic() + WAIT
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError("dolmira ended before its window showed: %s" % self.output())
            found = self.xdotool("search", "--onlyvisible", "--name", "^%s$" % title, check=False).split()
            if found:
                return found[0]
            time.sleep(0.1)
        raise RuntimeError("no window titled %r within %s s" % (title, WAIT))

    def xwininfo(self, *args):
        return subprocess.run(["xwininfo", *args], env=self.env, capture_output=True, text=True, timeout=WAIT,
                              check=True).stdout

    def client(self):
        """The X window showing the client area: the program's window itself, or
        under Wine, which draws the frame itself, the largest child window."""
        tree = self.xwininfo("-children", "-id", self.window)
        children = [(int(w) * int(h), child) for child, w, h in
                    re.findall(r"^\s+(0x[0-9a-f]+) .*?(\d+)x(\d+)[+-]-?\d+[+-]-?\d+ ", tree, re.M)]
        return max(children)[1] if children else self.window

    def _geometry(self, window):
        # xwininfo, as xdotool misplaces child windows.
        info = self.xwininfo("-id", str(window))
        return tuple(int(re.search(r"^\s*%s:\s*(-?\d+)" % field, info, re.M).group(1))
                     for field in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))

    def geometry(self):
        """(x, y, width, height) of the client area on the screen."""
        return self._geometry(self.client())

    def frame_geometry(self):
        """(x, y, width, height) of the whole window, frame included, on the screen."""
        return self._geometry(self.window)

    def title(self):
        return self.xdotool("getwindowname", self.window).strip()

    def focus(self):
        self.xdotool("windowfocus", "--sync", self.window)

    def key(self, *keys, delay_ms=30):
        """Types keys (X keysym names) into the focused window."""
        self.focus()
        self.xdotool("key", "--delay", delay_ms, *keys)

    def mouse_move(self, x, y):
        """Moves the pointer to (x, y) in window coordinates."""
        self.xdotool("mousemove", "--window", self.client(), x, y)

    def mouse_down(self, button, x, y):
        self.mouse_move(x, y)
        self.xdotool("mousedown", button)

    def mouse_up(self, button):
        self.xdotool("mouseup", button)

    def resize(self, width, height):
        self.xdotool("windowsize", "--sync", self.window, width, height)

    def screenshot(self, name=None):
        """Saves the window's content as a PNG and returns it as an Image."""
        self._shots += 1
        path = os.path.join(self.workdir, name or "shot%03d.png" % self._shots)
        subprocess.run(["import", "-window", self.client(), path], env=self.env, check=True, timeout=WAIT,
                       capture_output=True)
        return Image(path)

    def screenshot_screen(self):
        self._shots += 1
        path = os.path.join(self.workdir, "screen%03d.png" % self._shots)
        subprocess.run(["import", "-window", "root", path], env=self.env, check=True, timeout=WAIT,
                       capture_output=True)
        return Image(path)

    def wait_until(self, condition, timeout=WAIT, interval=0.2):
        """Polls condition() until it returns something true; returns it or None."""
        deadline = time.monotonic() + timeout
        while True:
            value = condition()
            if value or time.monotonic() >= deadline:
                return value
            time.sleep(interval)

    # -- the program --------------------------------------------------------

    def wait_exit(self, timeout=WAIT):
        """The exit status, or None when the program is still running after timeout."""
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    @contextlib.contextmanager
    def paused(self):
        """Holds the program stopped for the body of a with statement.

        Input sent meanwhile waits in the program's connection and, when it
        goes on, is handled all at once before the next frame is drawn: keys
        typed while paused act as if typed between two frames, however fast
        the frames come. With a frame log, input_frame is then the number of
        the first frame sure to show the input's effect: the frame the program
        may have been stopped in finishes first."""
        pid = self.process.pid
        os.kill(pid, signal.SIGSTOP)
        try:
            deadline = time.monotonic() + WAIT
            while process_state(pid) not in ("T", "t"):
                if time.monotonic() >= deadline:
                    raise RuntimeError("dolmira did not stop")
                time.sleep(0.01)
            yield
            # A request of a later client answered: the server has gone past
            # the input and sent its events to the program.
            self.xdotool("getwindowname", self.window)
            if self.frame_log is not None:
                self.input_frame = self.frames() + 2
        finally:
            os.kill(pid, signal.SIGCONT)

    # -- frames -------------------------------------------------------------

    def _log(self):
        if self.frame_log is None:
            raise RuntimeError("no frame log: %s is not run with %s" % (self.program, FRAME_LOG_LIBRARY))
        return self.frame_log

    def frames(self):
        """Frames drawn so far."""
        log = self._log()
        log.read()
        return log.swaps

    def events(self):
        """Every swap and reshape so far, in order."""
        return list(self._log().read())

    def views(self, kind="look"):
        """The view log's complete lines of one kind, each as (frame, numbers...):
        "look" gives the eye and the point looked at of every frame (frame,
        ex, ey, ez, cx, cy, cz), "perspective" every projection set (frame,
        fovy, aspect, near, far)."""
        self._log()
        try:
            with open(self._view_log) as f:
                text = f.read()
        except FileNotFoundError:
            return []
        views = []
        for line in text.split("\n")[:-1]:  # the last one may be half written
            name, frame, *numbers = line.split()
            if name == kind:
                views.append((int(frame), *map(float, numbers)))
        return views

    def wait_frame(self, number, timeout=WAIT):
        """Whether frame `number` was drawn within timeout."""
        return bool(self.wait_until(lambda: self.frames() >= number, timeout=timeout, interval=0.05))

    def _set_stop(self, frame):
        # Written whole before it is renamed into place: the program reads it every frame.
        with open(self._stop_file + ".new", "w") as f:
            f.write("%d\n" % frame)
        os.replace(self._stop_file + ".new", self._stop_file)

    def stopped(self):
        return process_state(self.process.pid) in ("T", "t")

    def run_to_frame(self, number, timeout=WAIT):
        """Lets the program draw up to frame `number` and stop there by itself,
        then returns: the screen shows exactly that frame, and keys typed now
        act before the next one. The program must be stopped (stop_at_frame,
        or a previous run_to_frame) at an earlier frame."""
        if not self.wait_until(self.stopped, timeout=timeout, interval=0.05):
            raise RuntimeError("dolmira did not stop at its stop frame")
        if self.frames() >= number:
            raise RuntimeError("frame %d is drawn already: the program stopped at frame %d" % (number, self.frames()))
        self._set_stop(number)
        self.xdotool("getwindowname", self.window)  # input typed meanwhile has reached the program
        os.kill(self.process.pid, signal.SIGCONT)
        if not self.wait_until(lambda: self.frames() >= number and self.stopped(), timeout=timeout, interval=0.05):
            raise RuntimeError("dolmira did not stop at frame %d (%d drawn)" % (number, self.frames()))

    def run_on(self, timeout=WAIT):
        """Lets a program stopped at its stop frame go on drawing, without a
        stop frame any more."""
        if not self.wait_until(self.stopped, timeout=timeout, interval=0.05):
            raise RuntimeError("dolmira did not stop at its stop frame: state %s, exit status %s, %d frames drawn"
                               % (process_state(self.process.pid), self.process.poll(), self.frames()))
        self._set_stop(0)
        os.kill(self.process.pid, signal.SIGCONT)

    def settled(self, condition=None, since=0, timeout=WAIT):
        """The first screenshot, of frame `since` or later, that satisfies
        condition (if given) and that STILL_FRAMES further frames leave
        unchanged; or None. Without a frame log: one that stays unchanged
        for STILL_SECONDS, which proves nothing about input sent before it."""
        deadline = time.monotonic() + timeout
        if self.frame_log is not None:
            clock, still = self.frames, STILL_FRAMES
            if not self.wait_frame(since, timeout):
                return None
        else:
            clock, still = time.monotonic, STILL_SECONDS
        candidate = candidate_end = None
        while time.monotonic() < deadline:
            begin = clock()  # the screenshot shows this frame or a later one
            shot = self.screenshot()
            end = clock()  # ... and this one or an earlier one
            if candidate is not None and (shot.width, shot.height, shot.data) == \
                    (candidate.width, candidate.height, candidate.data):
                if begin >= candidate_end + still:
                    return candidate
                if self.frame_log is not None:
                    self.wait_frame(candidate_end + still, max(0.0, deadline - time.monotonic()))
                continue
            matches = condition is None or condition(shot)
            candidate, candidate_end = (shot, end) if matches else (None, None)
        return None

    def running(self):
        return self.process.poll() is None

    def output(self):
        self.stdout_file.flush()
        with open(self._stdout_path, "rb") as f:
            return f.read().decode("latin-1")

    def lines(self):
        """The console lines without their line ends (LINE_END, and nothing
        else: a stray CR or LF stays in the line)."""
        lines = self.output().split(LINE_END)
        if lines[-1] == "":
            lines.pop()  # the end of the last complete line, or no output at all
        return lines
