"""The viewer's GL calls on the demo scene, call for call, and its console
output, byte for byte, against baselines recorded from the program itself,
so that a change that must leave the built-in scene as it is can show that
it does.

The real dolmira runs under `apitrace trace` on a private Xvfb with the demo
scene (DOLMIRA_DATA), draws FRAMES frames and stops itself after the last
one (the frame log's stop file: nothing races the program), and is then
ended with SIGTERM, on which apitrace writes out its trace. The trace, cut
after its FRAMES-th buffer swap, is dumped with `apitrace dump` and
normalised (see normalise) so that two runs, on this machine or another with
the same Debian packages, give the same text: start-up (window, fixed state,
every model, texture and display list made while loading, with the GL calls
GLU makes for gluBuild2DMipmaps), the first frame, which records the display
lists, and the frames after it, which replay them while the car moves on.
The folder data/ is listed in name order (preload/sorted_dir.c): ext4 lists
a folder in an order that differs from one file system to the next, and the
order of loading decides the console lines and the numbers of textures and
display lists.

The baseline keeps every call but the vertex data: the calls between each
glBegin and glEnd of the first frame (some 160 000 glNormal3f, glTexCoord2f
and glVertex3f, 8 MB of text) are kept as one line holding their number per
function and the SHA-256 of their text, and texture images as their size
and SHA-256. On a difference the test prints a unified diff of the two
texts; every run leaves its texts, those calls included, in gl-calls/ in
the build folder.

After a deliberate change of what the built-in scene draws, write new
baselines and commit them with the change:

    DOLMIRA_UPDATE_BASELINE=1 ctest --test-dir build -R e2e_test_gl_calls

Linux only (not in DOLMIRA_WINE_E2E_MODULES): apitrace and the preloads
trace and steer the Linux program. Skipped when apitrace (Debian's
`apitrace`, installed by scripts/setup.sh) is missing.
"""

import collections
import difflib
import hashlib
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

import harness

DATA = os.environ.get("DOLMIRA_DATA", os.path.join(os.path.dirname(harness.EXE), "data"))
BUILD = os.path.dirname(os.path.abspath(harness.EXE))
SORTED_DIR = os.path.join(BUILD, "libdolmira_sorted_dir.so")
APITRACE = shutil.which("apitrace")
HERE = os.path.dirname(os.path.abspath(__file__))
BASELINE_CALLS = os.path.join(HERE, "baseline", "gl_calls.txt")
BASELINE_STDOUT = os.path.join(HERE, "baseline", "gl_calls_stdout.txt")
ACTUAL = os.path.join(BUILD, "gl-calls")  # the last run's texts
FRAMES = 4  # start-up and the recording frame, then three frames that replay the lists
DIFF_LINES = 80  # of the unified diff shown on failure


def calls_of(trace, folder):
    """The trace's calls as apitrace dump prints them, one a line, without
    call numbers; each texture image (blob) written into folder."""
    dump = subprocess.run([APITRACE, "dump", "--verbose", "--color=never", "--call-nos=no", "--multiline=no",
                           "--blobs", trace], cwd=folder, capture_output=True, text=True, timeout=120)
    if dump.returncode != 0:
        raise RuntimeError("apitrace dump failed: %s" % dump.stderr)
    return dump.stdout.splitlines()


def function(call):
    return call.partition("(")[0]


def normalise(calls, folder, frames=FRAMES):
    """The program's calls up to its frames-th buffer swap, with what differs
    between runs and machines taken out:
    - comments (the program's path) and the blank lines between frames;
    - the arguments and results of glX calls, which are X and driver objects
      (display, visual and window ids, the list of frame buffer configs,
      context handles, the extension list), but the name a function is
      looked up by; all of them are GLUT's, the program makes none;
    - glXMakeContextCurrent, which GLUT calls as it switches to the window
      while it handles its events, so that where it falls may depend on
      when the X server's events arrive (it never moved in the runs made
      here, but it is no drawing of the program), and the glViewport and
      glScissor that apitrace adds as "fake" calls when a context is first
      made current;
    - addresses (any hexadecimal number of 8 digits or more);
    - the strings glGetString returns (Mesa's version);
    - texture images, named by a file of folder: their size and SHA-256;
    - the frame log's own calls after each swap (glXGetCurrentDisplay and
      glGetIntegerv(GL_VIEWPORT), see preload/frame_log.c).
    Call numbers and thread ids are left out by apitrace dump itself.
    Returns the lines; fails when the trace holds fewer swaps."""
    calls = [c for c in calls if c.strip() and not c.startswith("//")]
    out, swaps, i = [], 0, 0
    while i < len(calls):
        call = calls[i]
        i += 1
        name = function(call)
        if name == "glXMakeContextCurrent" or call.endswith(" // fake"):
            continue
        if name.startswith("glX"):
            proc = re.search(r'procName = ("[^"]*")', call)
            out.append("%s(%s)" % (name, "procName = " + proc.group(1) if proc else ""))
            if name == "glXSwapBuffers":
                swaps += 1
                if swaps == frames:
                    return out
                following = calls[i:i + 2]
                if len(following) == 2 and function(following[0]) == "glXGetCurrentDisplay" and \
                        following[1].startswith("glGetIntegerv(pname = GL_VIEWPORT,"):
                    i += 2
            continue
        call = re.sub(r"\b0x[0-9a-fA-F]{8,}\b", "0x...", call)
        if name == "glGetString":
            call = re.sub(r' = ".*"$', ' = "..."', call)

        def blob(match):
            path = os.path.join(folder, match.group(1))
            with open(path, "rb") as f:
                data = f.read()
            os.remove(path)
            return "blob(%d bytes, sha256 %s)" % (len(data), hashlib.sha256(data).hexdigest())

        out.append(re.sub(r'blob\("([^"]+)"\)', blob, call))
    raise RuntimeError("the trace ends after %d buffer swaps, not %d" % (swaps, frames))


def fold_vertices(lines):
    """The lines with the calls between each glBegin and glEnd replaced by one
    line: their number per function and the SHA-256 of their text."""
    out, body = [], None
    for line in lines:
        name = function(line)
        if body is not None and name != "glEnd":
            body.append(line)
            continue
        if body is not None:
            counts = collections.Counter(function(c) for c in body)
            digest = hashlib.sha256("".join(c + "\n" for c in body).encode()).hexdigest()
            out.append("    ... %d calls: %s; sha256 %s" % (
                len(body), ", ".join("%d %s" % (n, f) for f, n in sorted(counts.items())), digest))
            body = None
        out.append(line)
        if name == "glBegin":
            body = []
    if body is not None:
        out.extend(body)  # no glEnd: the calls as they are
    return out


def record():
    """(normalised calls, console output as bytes) of one traced run."""
    folder = tempfile.mkdtemp(prefix="dolmira-gl-calls-")
    try:
        trace = os.path.join(folder, "dolmira.trace")
        config = os.path.join(folder, "config")  # no apitrace gltrace.conf of the user
        os.makedirs(config)
        env = {
            # Mesa's software rasteriser, whatever the host's GL variables say.
            "LIBGL_ALWAYS_SOFTWARE": "1", "GALLIUM_DRIVER": "llvmpipe",
            "MESA_GL_VERSION_OVERRIDE": None, "MESA_EXTENSION_OVERRIDE": None, "MESA_DEBUG": None,
            "XDG_CONFIG_HOME": config,
            # apitrace's tracer goes ahead of these, the frame log after them.
            "LD_PRELOAD": " ".join(filter(None, [os.environ.get("LD_PRELOAD"), SORTED_DIR])),
        }
        viewer = harness.Viewer(data_dir=DATA, program=APITRACE, stop_at_frame=FRAMES, env=env,
                                args=["trace", "--output", trace, os.path.abspath(harness.EXE)])
        with viewer:
            if viewer.frame_log is None:
                raise RuntimeError("no frame log: %s is missing" % harness.FRAME_LOG_LIBRARY)
            program = viewer.wait_until(lambda: child_of(viewer.process.pid))
            if program is None:
                raise RuntimeError("apitrace started no program")
            try:
                if not viewer.wait_until(lambda: viewer.frames() >= FRAMES and
                                         harness.process_state(program) in ("T", "t"), interval=0.05):
                    raise RuntimeError("dolmira did not stop at frame %d (%d drawn)" % (FRAMES, viewer.frames()))
                if viewer.frames() != FRAMES:
                    raise RuntimeError("dolmira drew %d frames, not %d" % (viewer.frames(), FRAMES))
                # It is stopped after its last swap: ended now, it draws nothing
                # more. SIGTERM waits for SIGCONT, then apitrace's handler writes
                # out what the trace holds and lets the signal end the program.
                os.kill(program, signal.SIGTERM)
                os.kill(program, signal.SIGCONT)
                viewer.process.wait(timeout=harness.WAIT)  # apitrace, once the program has ended
            finally:
                if viewer.process.poll() is None:  # the program did not end: end it, not only apitrace
                    os.kill(program, signal.SIGKILL)
            with open(os.path.join(viewer.workdir, "stdout.txt"), "rb") as f:
                stdout = f.read()
            blobs = os.path.join(folder, "blobs")
            os.makedirs(blobs)
            calls = normalise(calls_of(trace, blobs), blobs)
        return calls, stdout
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def child_of(pid):
    """The pid of a child process of pid, or None."""
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    fields = f.read().rpartition(")")[2].split()
            except OSError:
                continue
            if int(fields[1]) == pid:
                return int(entry)
    return None


def read_baseline(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


@unittest.skipUnless(APITRACE, "apitrace is not installed (scripts/setup.sh test installs it)")
@unittest.skipIf(harness.WINDOWS, "the GL calls are traced in the Linux build only")
class GlCalls(unittest.TestCase):
    def test_gl_calls_and_console_output_match_the_baseline(self):
        if not os.path.isfile(os.path.join(DATA, "land.3ds")):
            self.fail("no demo scene in %s: build the demo_scene_data target" % DATA)
        for library in (SORTED_DIR, harness.FRAME_LOG_LIBRARY):
            if not os.path.exists(library):
                self.fail("%s is not built" % library)
        started = time.monotonic()
        calls, stdout = record()
        folded = "".join(line + "\n" for line in fold_vertices(calls)).encode()
        # This run's texts, for a look at a difference: the vertex data is in the full one.
        write(os.path.join(ACTUAL, "gl_calls.txt"), folded)
        write(os.path.join(ACTUAL, "gl_calls_full.txt"), "".join(c + "\n" for c in calls).encode())
        write(os.path.join(ACTUAL, "stdout.txt"), stdout)
        if os.environ.get("DOLMIRA_UPDATE_BASELINE"):
            write(BASELINE_CALLS, folded)
            write(BASELINE_STDOUT, stdout)
            print("baselines written: %s, %s" % (BASELINE_CALLS, BASELINE_STDOUT))
        expected_calls, expected_stdout = read_baseline(BASELINE_CALLS), read_baseline(BASELINE_STDOUT)
        if expected_calls is None or expected_stdout is None:
            self.fail("no baseline in %s: write it with DOLMIRA_UPDATE_BASELINE=1" % os.path.dirname(BASELINE_CALLS))
        problems = []
        if stdout != expected_stdout:
            problems.append("the console output differs from %s:\n%s" % (
                os.path.relpath(BASELINE_STDOUT, HERE),
                diff(expected_stdout, stdout, "baseline", "this run", keepends=True)))
        if folded != expected_calls:
            text = diff(expected_calls, folded, "baseline", "this run")
            if re.search(r"^[-+] +\.\.\. ", text, re.M):
                text += ("\n(a '...' line stands for the calls between a glBegin and its glEnd; this run's are "
                         "in %s, and a run of the baseline's program leaves its own there)" %
                         os.path.join(ACTUAL, "gl_calls_full.txt"))
            problems.append("the GL calls differ from %s (this run's: %s):\n%s" % (
                os.path.relpath(BASELINE_CALLS, HERE), os.path.join(ACTUAL, "gl_calls.txt"), text))
        if problems:
            self.fail("\n\n".join(problems) + "\n\nAfter a deliberate change of the built-in scene, write new "
                      "baselines with DOLMIRA_UPDATE_BASELINE=1 and commit them.")
        print("%d calls in %d frames, %.1f s" % (len(calls), FRAMES, time.monotonic() - started))


def shown_line(line):
    """A diff line of a byte-exact comparison: as it is when it ends in LF
    and holds only printable characters, else its text quoted (CR, a last
    line without LF, control characters)."""
    if line.startswith(("---", "+++", "@@")):
        return line.rstrip("\n")
    text = line[1:]
    if text.endswith("\n") and text[:-1].isprintable():
        return line[:-1]
    return line[0] + repr(text)


def diff(expected, actual, expected_name, actual_name, keepends=False):
    """A unified diff of two texts (bytes), cut after DIFF_LINES lines, with
    the number of the first differing line."""
    a = expected.decode("latin-1").splitlines(keepends)
    b = actual.decode("latin-1").splitlines(keepends)
    first = next((n for n, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
    lines = list(difflib.unified_diff(a, b, expected_name, actual_name, n=3, lineterm=""))
    shown = [shown_line(line) if keepends else line for line in lines[:DIFF_LINES]]
    if len(lines) > DIFF_LINES:
        shown.append("... %d more diff lines" % (len(lines) - DIFF_LINES))
    return "first difference at line %d (of %d in the baseline, %d in this run):\n%s" % (
        first + 1, len(a), len(b), "\n".join(shown))


if __name__ == "__main__":
    unittest.main()
