"""A picture without a window: `dolmira --output FILE.png PATH ...`, run
with no DISPLAY at all. Its picture against the window's first picture at
the same size (the window's second frame: its first records the display
lists and shows nothing), pixel for pixel; the console lines and statuses
of missing, broken and special files and of an output that cannot be
written; the time limit on a model too large for it; and the thumbnailer
(desktop/dolmira.thumbnailer) run as a file manager runs it."""

import array
import os
import shlex
import shutil
import subprocess
import tempfile
import time
import unittest

import harness
from harness import Image, Viewer
from test_hostile import COLOUR_BYTES, DIFFUSE, FACES, GROUP, MATERIAL, MATERIAL_NAME, MESH, OBJECT, VERTICES, \
    chunk, model, name, named_pipe, u16

BUILD = os.path.dirname(os.path.abspath(harness.EXE))
DATA = os.environ.get("DOLMIRA_DATA", os.path.join(BUILD, "data"))
HILLS_DATA = os.path.join(BUILD, "examples", "hills", "data")
PICTURE = os.path.join(BUILD, "dolmira-picture")
THUMBNAILER = os.path.join(os.path.dirname(__file__), "..", "..", "desktop", "dolmira.thumbnailer")
BOUND = 30.0  # seconds any run may take here: a hang fails the test, never stalls it


def without_display(**extra):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "LD_PRELOAD")}
    env.update(extra)
    return env


def run(args, cwd, env=None):
    """dolmira with `args`, no display; (status, stdout lines, stderr, seconds)."""
    began = time.monotonic()
    done = subprocess.run([harness.EXE, *args], cwd=cwd, env=env or without_display(), capture_output=True,
                          text=True, timeout=BOUND)
    return done.returncode, done.stdout.splitlines(), done.stderr, time.monotonic() - began


def window_picture(args, workdir, size):
    """The window's first picture of `args` at `size`, as the screen shows
    it: its second frame at 640 x 480, else a frame drawn at `size` after the
    window was made that size (the eye stays where it starts until moved)."""
    if size == (640, 480):
        with Viewer(args=args, workdir=workdir, make_data_folder=False, stop_at_frame=2) as viewer:
            if not viewer.wait_until(viewer.stopped):
                raise RuntimeError("the window did not stop at its second frame")
            return viewer.screenshot("window.png")
    with Viewer(args=args, workdir=workdir, make_data_folder=False) as viewer:
        viewer.wait_frame(2)
        viewer.resize(*size)

        def drawn_at_size():
            events = viewer.events()
            reshaped = [i for i, e in enumerate(events) if e == ("reshape", *size)]
            return reshaped and any(e[0] == "swap" and e[2:] == size for e in events[reshaped[-1]:])
        if not viewer.wait_until(drawn_at_size):
            raise RuntimeError("no frame drawn at %s" % (size,))
        return viewer.settled()


def big_model(objects=12, side=180):
    """A model of `objects` grids of side x side squares (some 770 000
    triangles in all), each a mesh of its own."""
    parts = []
    for k in range(objects):
        points = array.array("f")
        for i in range(side + 1):
            for j in range(side + 1):
                points.extend((i, j, k * 0.5 + (i * j % 7) * 0.01))
        faces = array.array("H")
        for i in range(side):
            for j in range(side):
                a = i * (side + 1) + j
                faces.extend((a, a + 1, a + side + 2, 0, a, a + side + 2, a + side + 1, 0))
        count = 2 * side * side
        vertices = chunk(VERTICES, u16((side + 1) ** 2), points.tobytes())
        group = chunk(GROUP, name("paint"), u16(count), array.array("H", range(count)).tobytes())
        triangles = chunk(FACES, u16(count), faces.tobytes(), group)
        parts.append(chunk(OBJECT, name("grid%d" % k), chunk(MESH, vertices, triangles)))
    paint = chunk(MATERIAL, chunk(MATERIAL_NAME, name("paint")), chunk(DIFFUSE, chunk(COLOUR_BYTES, bytes((200, 100, 50)))))
    return model(paint, *parts)


class OutputTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="dolmira-output-")
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)

    def path(self, *names):
        return os.path.join(self.work, *names)

    def test_the_picture_is_the_windows_first_picture(self):
        # A model with a TGA and a BMP map at the window's size; a folder of
        # models, one of them mapped, at another size (the window resized to it).
        cases = [
            ("one model, its maps", [os.path.join(DATA, "zbiornik1.3ds")], [], 640, 480),
            ("a folder of models", [HILLS_DATA], ["--size", "320x200"], 320, 200),
        ]
        for what, paths, size, width, height in cases:
            with self.subTest(what):
                out = self.path("picture.png")
                status, lines, errors, _ = run(["--output", out, *size, *paths], self.work)
                self.assertEqual(status, 0, (lines, errors))
                self.assertEqual(lines[-1], "[PNG] Picture '%s' saved" % out)
                picture = Image(out)
                self.assertEqual((picture.width, picture.height), (width, height))
                self.assertGreater(picture.count(lambda p: p != harness.BACKGROUND), width * height // 50,
                                   "the models are in the picture")
                shown = window_picture(paths, tempfile.mkdtemp(prefix="dolmira-window-"), (width, height))
                self.assertEqual((shown.width, shown.height), (width, height))
                differing = sum(1 for i in range(0, len(shown.data), 3) if shown.data[i:i + 3] != picture.data[i:i + 3])
                self.assertEqual(differing, 0, "pixels that differ from the window's")

    def test_an_existing_picture_is_replaced_whole(self):
        out = self.path("picture.png")
        with open(out, "wb") as f:
            f.write(b"old")
        status, lines, errors, _ = run(["--output", out, "--size", "64", os.path.join(DATA, "sam.3ds")], self.work)
        self.assertEqual(status, 0, (lines, errors))
        self.assertEqual((Image(out).width, Image(out).height), (64, 48))
        self.assertEqual(sorted(os.listdir(self.work)), ["picture.png"], "nothing left beside it")

    def test_nothing_written_when_nothing_can_be_drawn(self):
        os.makedirs(self.path("folder"))
        with open(self.path("broken.3ds"), "wb") as f:
            f.write(b"PK\x03\x04 not a model at all")
        with open(self.path("empty.3ds"), "wb") as f:
            pass
        named_pipe(self.path("pipe.3ds"))
        model_file = os.path.join(DATA, "sam.3ds")
        cases = [  # paths, output, the lines expected at the end
            ([self.path("missing.3ds")], "a.png",
             ["[3DS] ERROR: Could not open '%s'" % self.path("missing.3ds"),
              "[OUTPUT] ERROR: Model '%s' not drawn: 'a.png' not written" % self.path("missing.3ds")]),
            ([self.path("broken.3ds")], "a.png",
             ["[3DS] ERROR: Model '%s' is not a valid 3DS file" % self.path("broken.3ds"),
              "[OUTPUT] ERROR: Model '%s' not drawn: 'a.png' not written" % self.path("broken.3ds")]),
            ([self.path("empty.3ds")], "a.png",
             ["[3DS] ERROR: Model '%s' is empty" % self.path("empty.3ds"),
              "[OUTPUT] ERROR: Model '%s' not drawn: 'a.png' not written" % self.path("empty.3ds")]),
            ([self.path("pipe.3ds")], "a.png",
             ["[3DS] ERROR: Could not open '%s'" % self.path("pipe.3ds"),
              "[OUTPUT] ERROR: Model '%s' not drawn: 'a.png' not written" % self.path("pipe.3ds")]),
            ([model_file, self.path("missing.3ds")], "a.png",
             ["[3DS] ERROR: Could not open '%s'" % self.path("missing.3ds"),
              "[OUTPUT] ERROR: Model '%s' not drawn: 'a.png' not written" % self.path("missing.3ds")]),
            ([self.path("folder")], "a.png",
             ["[OPEN] WARNING: Folder '%s' holds no models" % self.path("folder"),
              "[OUTPUT] ERROR: No model to draw: 'a.png' not written"]),
            ([os.path.join(BUILD, "examples", "hills")], "a.png",
             ["[OUTPUT] ERROR: '%s' is a scene folder, drawn only in a window: 'a.png' not written"
              % os.path.join(BUILD, "examples", "hills")]),
            ([model_file], "no-such-folder/a.png", ["[PNG] ERROR: Could not write 'no-such-folder/a.png'"]),
            ([model_file], "folder", ["[PNG] ERROR: Could not write 'folder'"]),
        ]
        for paths, out, expected in cases:
            with self.subTest(paths=paths, out=out):
                status, lines, errors, _ = run(["--output", out, *paths], self.work)
                self.assertEqual(status, 1, (lines, errors))
                self.assertEqual(lines[-len(expected):], expected)
                self.assertEqual(sorted(os.listdir(self.work)), ["broken.3ds", "empty.3ds", "folder", "pipe.3ds"])
                self.assertEqual(os.listdir(self.path("folder")), [])

    def test_the_window_program_is_not_needed_but_the_picture_program_is(self):
        # dolmira hands the picture over to the program beside it: a copy of
        # dolmira alone says that it cannot, and needs no display to say it.
        shutil.copy(harness.EXE, self.path("dolmira"))
        done = subprocess.run([self.path("dolmira"), "--output", "a.png", os.path.join(DATA, "sam.3ds")],
                              cwd=self.work, env=without_display(), capture_output=True, text=True, timeout=BOUND)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stdout, "[OUTPUT] ERROR: Could not start '%s': no picture without a window\n"
                         % self.path("dolmira-picture"))

    def test_a_model_too_large_for_the_time_limit_ends_in_time(self):
        with open(self.path("big.3ds"), "wb") as f:
            f.write(big_model())
        status, lines, errors, seconds = run(["--output", "a.png", "--time-limit", "0.2", "big.3ds"], self.work)
        self.assertEqual(status, 3, (lines, errors))
        self.assertEqual(lines[-1], "[OUTPUT] ERROR: No picture after 0.2 seconds: 'a.png' not written")
        self.assertLess(seconds, 10.0)
        self.assertEqual(os.listdir(self.work), ["big.3ds"], "no picture, not even half of one")
        # Without the limit the same model is drawn: the limit, not the file, ended it.
        status, lines, errors, _ = run(["--output", "a.png", "big.3ds"], self.work)
        self.assertEqual(status, 0, (lines, errors))


class ThumbnailerTest(unittest.TestCase):
    """The thumbnailer's Exec line with its %-fields filled in, run with no
    display and `dolmira` found on PATH, as a file manager runs it."""

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="dolmira-thumbnail-")
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)
        entry = {}
        with open(THUMBNAILER) as f:
            for line in f:
                key, sep, value = line.rstrip("\n").partition("=")
                if sep:
                    entry[key] = value
        self.entry = entry
        self.env = without_display(PATH=BUILD + os.pathsep + os.environ.get("PATH", ""))

    def thumbnail(self, source, size):
        out = os.path.join(self.work, "%s-%d.png" % (os.path.basename(source), size))
        fields = {"%i": source, "%o": out, "%s": str(size)}
        command = [fields.get(word, word) for word in shlex.split(self.entry["Exec"])]
        began = time.monotonic()
        done = subprocess.run(command, cwd="/", env=self.env, capture_output=True, timeout=BOUND)
        return done.returncode, out, time.monotonic() - began

    def test_entry(self):
        self.assertEqual(self.entry["MimeType"], "image/x-3ds;")
        self.assertEqual(shutil.which(self.entry["TryExec"], path=self.env["PATH"]), os.path.join(BUILD, "dolmira"))
        # The type a file manager gives a model, by its first bytes and its name.
        gio = shutil.which("gio")
        if gio is None:
            self.skipTest("gio is not installed: the type a file manager sees was not asked")
        for path in (os.path.join(DATA, "zbiornik1.3ds"), os.path.join(HILLS_DATA, "house.3ds")):
            with self.subTest(path):
                shown = subprocess.run([gio, "info", "-a", "standard::content-type", path], capture_output=True,
                                       text=True, check=True, timeout=BOUND).stdout
                self.assertIn("standard::content-type: image/x-3ds\n", shown)

    def test_thumbnails_take_the_largest_side_asked_for(self):
        for size in (128, 256):
            with self.subTest(size=size):
                status, out, _ = self.thumbnail(os.path.join(DATA, "zbiornik1.3ds"), size)
                self.assertEqual(status, 0)
                picture = Image(out)
                self.assertEqual((picture.width, picture.height), (size, size * 3 // 4))
                self.assertGreater(picture.count(lambda p: p != harness.BACKGROUND), size * size // 20)

    def test_hostile_and_missing_files_give_no_thumbnail_in_bounded_time(self):
        # A root chunk claiming 4 GB over an object whose mesh is cut short:
        # it loads with nothing to draw, and its thumbnail is the background
        # alone. A named pipe and a missing file give no thumbnail at all.
        hostile = os.path.join(self.work, "hostile.3ds")
        with open(hostile, "wb") as f:
            f.write(chunk(0x4D4D, chunk(0x3D3D, chunk(OBJECT, name("o"), chunk(MESH, chunk(VERTICES, u16(65535))))),
                          length=0xFFFFFFFF))
        named_pipe(os.path.join(self.work, "pipe.3ds"))
        cases = [("hostile.3ds", True), ("pipe.3ds", False), ("missing.3ds", False)]
        for source, blank in cases:
            for size in (128, 256):
                with self.subTest(source=source, size=size):
                    status, out, seconds = self.thumbnail(os.path.join(self.work, source), size)
                    self.assertLess(seconds, 21.0)
                    if blank:
                        self.assertEqual(status, 0)
                        picture = Image(out)
                        self.assertEqual(picture.count(lambda p: p != harness.BACKGROUND), 0)
                    else:
                        self.assertEqual(status, 1)
                        self.assertFalse(os.path.exists(out))

if __name__ == "__main__":
    unittest.main()
