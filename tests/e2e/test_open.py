"""Opening what one has: `dolmira PATH ...` with model files, folders of
models and scene folders, end to end. The command lines and their console
lines; the start view of models at three sizes, wholly in view and not cut
by the near or far plane, read from the view log; the walk's speed against
the model's size and against the frame rate (the frame log's delay, and
the classic viewer beside it); the solid box and the floor; a file
replaced while the viewer runs; F12 beside the model.

With a frame log (Linux) the eye and the projection are read from the view
log; under Wine the console lines, the window and the pictures are what is
checked."""

import math
import re
import os
import shutil
import struct
import subprocess
import tempfile
import time
import zlib
import unittest

import harness
import test_live_models
from harness import BACKGROUND, LINE_END, RUNNER, SEP, WINDOWS, Viewer, near
from start_view import cross, dot, normalise, sub
from test_solid import drag, eye_after
from test_hostile import textured_model
from test_hostile import DIFFUSE, COLOUR_BYTES, FACES, GROUP, MATERIAL, MATERIAL_NAME, MESH, OBJECT, VERTICES, \
    chunk, f32, model, name, u16

BUILD = os.path.dirname(os.path.abspath(harness.EXE))
HILLS = os.environ.get("DOLMIRA_HILLS", os.path.join(BUILD, "examples", "hills"))
FRAME_LOG = not WINDOWS and os.path.exists(harness.FRAME_LOG_LIBRARY)
EYE, RADIUS, REFERENCE = 3.0, 0.75, 20.0  # the body in walk units; the models' largest extent in them


def box(x0, x1, y0, y1, z0, z1, colour=(200, 100, 50)):
    """A closed box of 12 triangles in one plain material, given in the
    viewer's axes (y up): the file holds (x, -z, y), 3D Studio's z up."""
    corners = [(x, -z, y) for x in (x0, x1) for y in (y0, y1) for z in (z0, z1)]  # number: 4x + 2y + z
    faces = [(0, 1, 3), (0, 3, 2), (4, 7, 5), (4, 6, 7), (0, 5, 1), (0, 4, 5),
             (2, 3, 7), (2, 7, 6), (0, 2, 6), (0, 6, 4), (1, 7, 3), (1, 5, 7)]
    paint = chunk(MATERIAL, chunk(MATERIAL_NAME, name("paint")), chunk(DIFFUSE, chunk(COLOUR_BYTES, bytes(colour))))
    vertices = chunk(VERTICES, u16(len(corners)), f32(*[c for p in corners for c in p]))
    group = chunk(GROUP, name("paint"), u16(len(faces), *range(len(faces))))
    triangles = chunk(FACES, u16(len(faces), *[i for f in faces for i in (*f, 0)]), group)
    return model(paint, chunk(OBJECT, name("box"), chunk(MESH, vertices, triangles)))


def sized_box(size):
    """A box `size` wide and deep, half as high, standing 3 sizes off the origin."""
    o = 3.0 * size
    return box(o, o + size, -o, -o + size / 2, o, o + size), ((o, o + size), (-o, -o + size / 2), (o, o + size))


def folder_with(files):
    """A fresh folder holding `files` (relative path: bytes, or None for a folder)."""
    top = tempfile.mkdtemp(prefix="dolmira-open-")
    for relative, content in files.items():
        path = os.path.join(top, relative)
        if content is None:
            os.makedirs(path, exist_ok=True)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(content)
    return top


def opened(args, files, **kwargs):
    """A viewer started in a folder holding `files`, on `args`."""
    return Viewer(args=args, workdir=folder_with(files), make_data_folder=False, **kwargs)


def wait_lines(viewer, count):
    return viewer.wait_until(lambda: len(viewer.lines()) >= count)


# -- the view, as gluLookAt and gluPerspective make it ---------------------------------------


def project(look, perspective, point):
    """(x, y) from -1 to 1 across the window and the depth of `point`."""
    eye, centre = look[1:4], look[4:7]
    fovy, aspect = perspective[1], perspective[2]
    f = normalise(sub(centre, eye))
    s = normalise(cross(f, (0.0, 1.0, 0.0)))
    u = cross(s, f)
    d = sub(point, eye)
    depth = dot(f, d)
    focal = 1.0 / math.tan(math.radians(fovy) / 2)
    return focal / aspect * dot(s, d) / depth, focal * dot(u, d) / depth, depth


def view_of_frame(viewer, frame):
    """The look of `frame` and the projection in force when it was drawn."""
    look = [v for v in viewer.views() if v[0] == frame][-1]
    perspective = [p for p in viewer.views("perspective") if p[0] <= frame][-1]
    return look, perspective


def speed(viewer, first, last):
    """The eye's distance over the ground (x and z: a slope climbed adds
    nothing) per second over the frames first to last. A frame
    that came after a stall longer than the viewer counts (a quarter second,
    as on a busy machine) is left out: its step is cut short on purpose."""
    looks = {v[0]: v for v in viewer.views()}
    clocks = {c[0]: c[1] for c in viewer.views("clock")}
    distance = seconds = 0.0
    for frame in range(first, last):
        dt = clocks[frame + 1] - clocks[frame]
        if dt < 0.2:
            distance += math.dist(looks[frame][1:4:2], looks[frame + 1][1:4:2])
            seconds += dt
    return distance / seconds


class CommandLineTest(unittest.TestCase):
    def run_without_window(self, *args):
        env = dict(os.environ)
        if not WINDOWS:
            env.pop("DISPLAY", None)  # a window could not open: none is tried
        return subprocess.run(RUNNER + [os.path.abspath(harness.EXE), *args], capture_output=True, env=env,
                              timeout=harness.WAIT)

    def test_options_answer_without_a_window(self):
        cases = [
            (["--help"], 0, "Usage: dolmira [PATH ...]", ""),
            (["-h", "ignored.3ds"], 0, "Usage: dolmira [PATH ...]", ""),
            (["--version"], 0, "dolmira 0.1.0", ""),
            (["--fullscreen", "a.3ds"], 2, "",
             "dolmira: unknown option '--fullscreen'" + LINE_END + "Try 'dolmira --help' for more information." + LINE_END),
        ]
        for args, status, first_line, error in cases:
            with self.subTest(args=args):
                result = self.run_without_window(*args)
                self.assertEqual(result.returncode, status)
                out = result.stdout.decode()
                self.assertEqual(out.split(LINE_END)[0], first_line)
                if WINDOWS:  # Wine may say things of its own on standard error
                    self.assertIn(error, result.stderr.decode())
                else:
                    self.assertEqual(result.stderr.decode(), error)

    @unittest.skipUnless(WINDOWS, "the Linux build's picture program, and a copy of dolmira without it, are "
                                  "test_output's")
    def test_output_in_the_windows_build_says_it_cannot(self):
        # The Windows build has no picture program: the line names where it
        # was looked for, beside dolmira.exe, the status is 1 and nothing is
        # written, the model not even read.
        top = tempfile.mkdtemp(prefix="dolmira-output-")
        self.addCleanup(shutil.rmtree, top, ignore_errors=True)
        with open(os.path.join(top, "a.3ds"), "wb") as f:
            f.write(box(0, 1, 0, 1, 0, 1))
        result = subprocess.run(RUNNER + [os.path.abspath(harness.EXE), "--output", "a.png", "a.3ds"], cwd=top,
                                capture_output=True, timeout=harness.WAIT)
        lines = result.stdout.decode().split(LINE_END)
        self.assertEqual(result.returncode, 1, lines)
        self.assertEqual(len(lines), 2, lines)  # the line and the empty rest after its end
        found = re.fullmatch(r"\[OUTPUT\] ERROR: Could not start '(.+)': no picture without a window", lines[0])
        self.assertIsNotNone(found, lines)
        # Named as Windows names it (Z:\...\dolmira-picture.exe): Wine's own tool gives the path here.
        named = subprocess.run(["winepath", "-u", found.group(1)], capture_output=True, text=True,
                               timeout=harness.WAIT).stdout.strip()
        self.assertEqual(os.path.realpath(named), os.path.join(os.path.realpath(BUILD), "dolmira-picture.exe"))
        self.assertEqual(os.listdir(top), ["a.3ds"])

    def test_paths_give_their_lines_and_the_window_stays(self):
        good, other = box(0, 1, 0, 1, 0, 1), box(0, 2, 0, 1, 0, 1)
        m = "models" + SEP
        cases = [
            ("one file", [m + "a.3ds"], {"models/a.3ds": good},
             ["[3DS] Model '%sa.3ds' loaded" % m, "[3DS] Model 'a.3ds' stored"]),
            ("two files", [m + "a.3ds", "b.3DS"], {"models/a.3ds": good, "b.3DS": other},
             ["[3DS] Model '%sa.3ds' loaded" % m, "[3DS] Model 'a.3ds' stored",
              "[3DS] Model 'b.3DS' loaded", "[3DS] Model 'b.3DS' stored"]),
            ("a folder of models, in name order", ["models"],
             {"models/b.3ds": other, "models/A.3DS": good, "models/notes.txt": b"hi"},
             ["[3DS] Model '%sA.3DS' loaded" % m, "[3DS] Model 'A.3DS' stored",
              "[3DS] Model '%sb.3ds' loaded" % m, "[3DS] Model 'b.3ds' stored"]),
            ("an empty folder", ["models"], {"models": None},
             ["[OPEN] WARNING: Folder 'models' holds no models"]),
            ("a missing path beside a good one", ["gone.3ds", "a.3ds"], {"a.3ds": good},
             ["[3DS] ERROR: Could not open 'gone.3ds'", "[3DS] Model 'a.3ds' loaded", "[3DS] Model 'a.3ds' stored"]),
            ("a file that is not a model, alone", ["notes.3ds"], {"notes.3ds": b"just some text, long enough"},
             ["[3DS] ERROR: Model 'notes.3ds' is not a valid 3DS file"]),
        ]
        for what, args, files, lines in cases:
            with self.subTest(what), opened(args, files) as viewer:
                self.assertTrue(wait_lines(viewer, len(lines)), viewer.lines())
                if FRAME_LOG:
                    self.assertTrue(viewer.wait_frame(viewer.frames() + 3))
                self.assertEqual(viewer.lines(), lines)
                self.assertTrue(viewer.running())

    def test_a_scene_folder_runs_as_if_started_in_it(self):
        # The same lines as the classic viewer started in the folder.
        runs = []
        for args in ([], ["hills"]):
            top = tempfile.mkdtemp(prefix="dolmira-open-")
            shutil.copytree(HILLS, os.path.join(top, "hills"))
            workdir = os.path.join(top, "hills") if not args else top
            with Viewer(args=args, workdir=workdir, make_data_folder=False) as viewer:
                self.assertTrue(viewer.wait_until(lambda: any("[SCENE]" in line for line in viewer.lines())),
                                viewer.lines())
                if FRAME_LOG:
                    self.assertTrue(viewer.wait_frame(viewer.frames() + 3))
                runs.append(viewer.lines())
            shutil.rmtree(top, ignore_errors=True)
        self.assertEqual(runs[1], runs[0])
        self.assertIn("[3DS] Model 'house.3ds' stored", runs[1])


@unittest.skipUnless(FRAME_LOG, "the first frame is held with the frame log")
class SceneFolderCarTest(unittest.TestCase):
    def test_the_car_of_a_scene_folder_opened_by_path_drives_off(self):
        from test_motion import car_box, demo_data, differs
        top = tempfile.mkdtemp(prefix="dolmira-open-")
        shutil.copytree(demo_data(), os.path.join(top, "demo", "data"))
        # Held at its third frame: the car where it starts, barely moved.
        with Viewer(args=["demo"], workdir=top, make_data_folder=False, stop_at_frame=3) as viewer:
            self.assertTrue(viewer.wait_until(viewer.stopped), "the viewer never drew its third frame")
            start = viewer.screenshot()
            self.assertIsNotNone(car_box(start, opened=True), "the car is not in the start view")
            viewer.run_on()
            # Nothing else moves: a changed picture is the car driving.
            moved = viewer.wait_until(lambda: (lambda shot: shot if differs(shot, start) else None)(viewer.screenshot()))
            self.assertIsNotNone(moved, "the car stayed at its start")
            self.assertNotEqual(car_box(moved, opened=True), car_box(start, opened=True))


@unittest.skipUnless(FRAME_LOG, "the view is read from the view log, which needs the frame log")
class FramingTest(unittest.TestCase):
    def test_models_of_any_size_are_framed_and_walked_at_their_scale(self):
        speeds = {}
        for size in (0.01, 10.0, 100000.0):
            content, ranges = sized_box(size)
            with self.subTest(size=size), opened(["box.3ds"], {"box.3ds": content}) as viewer:
                self.assertTrue(viewer.wait_frame(3))
                look, perspective = view_of_frame(viewer, 3)
                xs, ys = [], []
                for x in ranges[0]:
                    for y in ranges[1]:
                        for z in ranges[2]:
                            px, py, depth = project(look, perspective, (x, y, z))
                            self.assertLess(abs(px), 1.0)
                            self.assertLess(abs(py), 1.0)
                            self.assertGreater(depth, perspective[3])
                            self.assertLess(depth, perspective[4])
                            xs.append(px), ys.append(py)
                self.assertTrue(max(xs) - min(xs) >= 2 / 3 or max(ys) - min(ys) >= 2 / 3, (xs, ys))
                # The eye stands EYE walk units over the floor (the box's lowest point).
                self.assertAlmostEqual((look[2] - ranges[1][0]) / (size / REFERENCE), EYE, places=4)
                # A drag of 10 pixels down walks backwards, away over the floor.
                drag(viewer, -10)
                first = viewer.input_frame + 2
                self.assertTrue(viewer.wait_until(lambda: (viewer.views("clock") or [(0,)])[-1][0] > first
                                                  and viewer.views("clock")[-1][1] >
                                                  dict((c[0], c[1]) for c in viewer.views("clock"))[first] + 0.5))
                last = first + 1
                clocks = dict((c[0], c[1]) for c in viewer.views("clock"))
                while clocks[last] < clocks[first] + 0.5:
                    last += 1
                speeds[size] = speed(viewer, first, last) / size
                looks = {v[0]: v for v in viewer.views()}
                self.assertEqual(looks[last][2], look[2], "the eye's height changed over the floor")
                viewer.mouse_up(1)
        # 10 pixels: 0.2 walk units a cycle, 12 a second; the size is 20 of them.
        for size, per_size in speeds.items():
            self.assertAlmostEqual(per_size, 12.0 / REFERENCE, delta=0.03 * 12.0 / REFERENCE, msg=speeds)

    def test_a_walk_is_as_fast_at_any_frame_rate_and_the_classic_one_counts_frames(self):
        content, _ = sized_box(10.0)
        results = {}
        for delay in ("0", "40"):
            with opened(["box.3ds"], {"box.3ds": content}, env={"DOLMIRA_FRAME_DELAY_MS": delay}) as viewer:
                self.assertTrue(viewer.wait_frame(3))
                drag(viewer, -10)
                first = viewer.input_frame + 2
                self.assertTrue(viewer.wait_until(lambda: len(viewer.views("clock")) > first + 3
                                                  and viewer.views("clock")[-1][1] - clock_of(viewer, first) > 1.0))
                last = viewer.views("clock")[-1][0]
                results[delay] = (speed(viewer, first, last), (last - first) / (clock_of(viewer, last) - clock_of(viewer, first)))
                viewer.mouse_up(1)
        (fast_speed, fast_rate), (slow_speed, slow_rate) = results["0"], results["40"]
        self.assertLess(slow_rate, 26.0)
        self.assertGreater(fast_rate, 2 * slow_rate, results)
        self.assertAlmostEqual(fast_speed, slow_speed, delta=0.03 * slow_speed)
        # A scene folder opened by its path counts time too: the hills, the
        # eye walking back from its start towards the walk circle.
        results = {}
        for delay in ("0", "40"):
            top = tempfile.mkdtemp(prefix="dolmira-open-")
            shutil.copytree(HILLS, os.path.join(top, "hills"))
            with Viewer(args=["hills"], workdir=top, make_data_folder=False,
                        env={"DOLMIRA_FRAME_DELAY_MS": delay}) as viewer:
                self.assertTrue(viewer.wait_frame(3))
                drag(viewer, -10)
                first = viewer.input_frame + 2
                self.assertTrue(viewer.wait_until(lambda: len(viewer.views("clock")) > first + 3
                                                  and viewer.views("clock")[-1][1] - clock_of(viewer, first) > 1.0))
                results[delay] = speed(viewer, first, viewer.views("clock")[-1][0])
                viewer.mouse_up(1)
        self.assertAlmostEqual(results["0"], 12.0, delta=0.36, msg=results)
        self.assertAlmostEqual(results["40"], 12.0, delta=0.36, msg=results)
        # The classic viewer: 0.2 a frame at either rate.
        for delay in ("0", "40"):
            with Viewer(data={}, env={"DOLMIRA_FRAME_DELAY_MS": delay}) as viewer:
                self.assertTrue(viewer.wait_frame(3))
                drag(viewer, -10)
                first = viewer.input_frame + 2
                self.assertTrue(viewer.wait_frame(first + 10))
                looks = {v[0]: v for v in viewer.views()}
                self.assertAlmostEqual(math.dist(looks[first][1:4], looks[first + 10][1:4]), 2.0, places=6)
                viewer.mouse_up(1)

    def test_a_closed_box_stops_the_eye_outside(self):
        size = 10.0
        content, ranges = sized_box(size)
        with opened(["box.3ds"], {"box.3ds": content}) as viewer:
            self.assertTrue(viewer.wait_frame(3))
            drag(viewer, 25)  # forwards, straight at the box's middle
            still = eye_after(viewer, viewer.input_frame)
            self.assertIsNotNone(still, viewer.views()[-3:])
            x, _, z = still
            u = size / REFERENCE
            start = view_of_frame(viewer, 3)[0]
            self.assertLess(math.dist((x, z), (ranges[0][0], ranges[2][0])),
                            math.dist(start[1:4:2], (ranges[0][0], ranges[2][0])), "the eye hardly walked")
            gap = max(ranges[0][0] - x, x - ranges[0][1], ranges[2][0] - z, z - ranges[2][1])
            self.assertGreaterEqual(gap, RADIUS * u * 0.999)
            self.assertLess(gap, RADIUS * u + 2 * u)
            viewer.mouse_up(1)


def replace_file(path, content):
    """Writes a new version whole under a temporary name and moves it into
    place, as a modeller's export does."""
    with open(path + ".new", "wb") as f:
        f.write(content)
    os.replace(path + ".new", path)


def only_background(shot):
    return shot.count(lambda rgb: not near(rgb, BACKGROUND)) == 0


class LiveTest(unittest.TestCase):
    def test_a_replaced_file_shows_with_the_eye_kept_and_a_removed_one_goes(self):
        m = "models" + SEP
        with opened([m + "a.3ds"], {"models/a.3ds": box(0, 4, 0, 2, 0, 4, (250, 20, 20))}) as viewer:
            path = os.path.join(viewer.workdir, "models", "a.3ds")
            self.assertTrue(wait_lines(viewer, 2))
            self.assertIsNotNone(viewer.settled(lambda shot: shot.count(lambda rgb: rgb[0] > 2 * rgb[2] + 40) > 1000))
            before = viewer.views()[-1][1:7] if FRAME_LOG else None
            # A broken version: said, and the model on screen stays.
            replace_file(path, b"not a model at all, whatever its name says")
            self.assertTrue(wait_lines(viewer, 4), viewer.lines())
            self.assertEqual(viewer.lines()[2:], ["[3DS] Model '%sa.3ds' changed" % m,
                                                  "[3DS] ERROR: Model '%sa.3ds' is not a valid 3DS file" % m])
            self.assertIsNotNone(viewer.settled(lambda shot: shot.count(lambda rgb: rgb[0] > 2 * rgb[2] + 40) > 1000))
            replace_file(path, box(0, 4, 0, 2, 0, 4, (20, 20, 250)))
            self.assertTrue(wait_lines(viewer, 7), viewer.lines())
            self.assertEqual(viewer.lines()[4:], ["[3DS] Model '%sa.3ds' changed" % m,
                                                  "[3DS] Model '%sa.3ds' loaded" % m, "[3DS] Model 'a.3ds' stored"])
            self.assertIsNotNone(viewer.settled(lambda shot: shot.count(lambda rgb: rgb[2] > 2 * rgb[0] + 40
                                                                        and not near(rgb, BACKGROUND, 30)) > 1000))
            if FRAME_LOG:
                self.assertEqual(viewer.views()[-1][1:7], before, "the eye moved")
            os.remove(path)
            self.assertTrue(wait_lines(viewer, 8), viewer.lines())
            self.assertEqual(viewer.lines()[7:], ["[3DS] Model '%sa.3ds' removed" % m])
            self.assertIsNotNone(viewer.settled(only_background))
            self.assertTrue(viewer.running())

    def test_a_file_missing_at_the_start_is_taken_up_and_framed_when_it_comes(self):
        with opened(["later.3ds"], {}) as viewer:
            self.assertTrue(wait_lines(viewer, 1))
            self.assertEqual(viewer.lines(), ["[3DS] ERROR: Could not open 'later.3ds'"])
            self.assertIsNotNone(viewer.settled(only_background))
            content, ranges = sized_box(100.0)
            replace_file(os.path.join(viewer.workdir, "later.3ds"), content)
            self.assertTrue(wait_lines(viewer, 3), viewer.lines())
            self.assertEqual(viewer.lines()[1:], ["[3DS] Model 'later.3ds' loaded", "[3DS] Model 'later.3ds' stored"])
            shot = viewer.settled(lambda shot: not only_background(shot))
            self.assertIsNotNone(shot)
            if FRAME_LOG:
                look, perspective = view_of_frame(viewer, viewer.frames())
                for corner in [(x, y, z) for x in ranges[0] for y in ranges[1] for z in ranges[2]]:
                    px, py, depth = project(look, perspective, corner)
                    self.assertLess(max(abs(px), abs(py)), 1.0)


@unittest.skipUnless(FRAME_LOG, "the view is read from the view log, which needs the frame log")
class ShapeTest(unittest.TestCase):
    def test_a_model_grown_a_hundred_times_is_seen_whole_from_where_the_eye_stands(self):
        with opened(["a.3ds"], {"a.3ds": box(0, 4, 0, 2, 0, 4)}) as viewer:
            path = os.path.join(viewer.workdir, "a.3ds")
            self.assertTrue(wait_lines(viewer, 2) and viewer.wait_frame(3), viewer.lines())
            before = viewer.views()[-1][1:7]
            replace_file(path, box(0, 400, 0, 200, 0, 400))
            self.assertTrue(wait_lines(viewer, 5), viewer.lines())
            frame = viewer.frames() + 2
            self.assertTrue(viewer.wait_frame(frame))
            look, perspective = view_of_frame(viewer, frame)
            self.assertEqual(look[1:7], before, "the eye moved")
            # Every corner of the grown box nearer than the far plane, which
            # way ever the eye turns.
            for corner in [(x, y, z) for x in (0, 400) for y in (0, 200) for z in (0, 400)]:
                self.assertLess(math.dist(look[1:4], corner), perspective[4], corner)
            # The eye, inside the grown box now, walks back into it, on past
            # where the first walk circle ended (some 12 units round the
            # first box).
            drag(viewer, -25)
            first = viewer.input_frame
            self.assertTrue(viewer.wait_until(lambda: any(v[0] > first and math.dist(v[1:4:2], before[0:3:2]) > 30.0
                                                          for v in viewer.views()), timeout=60.0),
                            viewer.views()[-1])
            viewer.mouse_up(1)

    def test_a_flat_model_is_seen_from_above_filling_the_window(self):
        # A 50 by 50 square without height, as a floor plan is.
        with opened(["plan.3ds"], {"plan.3ds": box(-25, 25, 0, 0, -25, 25)}) as viewer:
            self.assertTrue(viewer.wait_frame(3))
            look, perspective = view_of_frame(viewer, 3)
            corners = [project(look, perspective, (x, 0.0, z)) for x, z in ((-25, -25), (25, -25), (25, 25), (-25, 25))]
            for px, py, depth in corners:
                self.assertLess(max(abs(px), abs(py)), 1.0)
            twice = sum(a[0] * b[1] - b[0] * a[1] for a, b in zip(corners, corners[1:] + corners[:1]))
            # 0.02 from body height over the floor.
            self.assertGreater(abs(twice) / 2 / 4, 0.2, "a band at the horizon: %s" % corners)


def png(colour, size=8):
    """A plain RGB PNG of one colour."""
    def block(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + bytes(colour) * size for _ in range(size))
    return (b"\x89PNG\r\n\x1a\n" + block(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)) +
            block(b"IDAT", zlib.compress(rows)) + block(b"IEND", b""))


class MapTest(unittest.TestCase):
    def test_a_png_map_beside_an_opened_model_is_loaded_and_shown(self):
        m = "models" + SEP
        files = {"models/square.3ds": textured_model("skin.png"), "models/skin.png": png((20, 230, 40))}
        with opened([m + "square.3ds"], files) as viewer:
            self.assertTrue(wait_lines(viewer, 3), viewer.lines())
            self.assertEqual(viewer.lines(), ["[PNG] Texture '%sskin.png' loaded" % m,
                                              "[3DS] Model '%ssquare.3ds' loaded" % m,
                                              "[3DS] Model 'square.3ds' stored"])
            self.assertIsNotNone(viewer.settled(lambda shot: shot.count(lambda rgb: rgb[1] > 150 and rgb[0] < 80
                                                                        and rgb[2] < 80) > 1000))


GREEN = (20, 230, 40)


def bmp8(colour, size=8):
    """An 8-bit palette BMP of one colour (the classic BMP loader takes 24 and 32 bits only)."""
    row = (size + 3) & ~3
    palette = bytes((colour[2], colour[1], colour[0], 0)) + bytes(4 * 255)
    pixels = bytes(row * size)  # every pixel the first palette entry
    offset = 54 + len(palette)
    header = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    header += struct.pack("<IiiHHIIiiII", 40, size, size, 1, 8, 0, len(pixels), 2835, 2835, 256, 0)
    return header + palette + pixels


def tga_rle(colour, size=8):
    """A run-length TGA of one colour (the classic TGA loader takes uncompressed maps only)."""
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 10, 0, 0, 0, 0, 0, size, size, 24, 0)
    packet = bytes((0x80 | (size - 1),)) + bytes((colour[2], colour[1], colour[0]))
    return header + packet * size


def jpeg(colour, size=8):
    """A JPEG of one colour, made from the PNG by ImageMagick."""
    folder = tempfile.mkdtemp(prefix="dolmira-jpeg-")
    try:
        with open(os.path.join(folder, "in.png"), "wb") as f:
            f.write(png(colour, size))
        subprocess.run(["convert", os.path.join(folder, "in.png"), "-quality", "95", os.path.join(folder, "out.jpg")],
                       check=True)
        with open(os.path.join(folder, "out.jpg"), "rb") as f:
            return f.read()
    finally:
        shutil.rmtree(folder)


# A classic scene file placing one panel model, middle.3ds, before the eye.
PANEL_SCENE = b"eye 0 0 180\nwalk 300\ncar none 100 100 0 1\nplace middle.3ds 0 0 -40\n"


def assert_classic_leaves_map(test, viewer, tag, name):
    """The classic viewer, showing PANEL_SCENE's panel with the map `name` of
    kind `tag` in data/, gives no loaded line for it (for PNG and JPEG maps
    the two classic warnings first) and draws the panel untextured."""
    test.assertTrue(wait_lines(viewer, 4), viewer.lines())
    lines = viewer.lines()
    test.assertFalse(any("Texture" in line and line.endswith("loaded") for line in lines), lines)
    if tag in ("PNG", "JPG"):
        test.assertEqual(lines[:2], ["[3DS] WARNING: Could not load map 'data%s%s'" % (SEP, name),
                                     "[3DS] WARNING: (texture must be TGA or BMP)"])
    x, y = test_live_models.spot("middle.3ds")

    def drawn(shot):
        return sum(not near(shot.pixel(x + dx, y + dy), BACKGROUND)
                   for dy in range(-2, 3) for dx in range(-2, 3)) >= 20
    shot = viewer.settled(drawn)
    test.assertIsNotNone(shot, "the model was never drawn")
    # Lit from the side the panel is dark: judged by its hue, as the live models' test judges a map.
    patch = [shot.pixel(x + dx, y + dy) for dy in range(-2, 3) for dx in range(-2, 3)]
    test.assertLess(sum(test_live_models.hue(p) == test_live_models.GREEN for p in patch), 5,
                    "the classic viewer drew the %s map" % tag)


def shows_green(shot):
    return shot.count(lambda rgb: rgb[1] > 150 and rgb[0] < 80 and rgb[2] < 80) > 1000


class MapKindsTest(unittest.TestCase):
    """Each kind of map the classic loaders refuse, on a model opened by path,
    shown in its colour; the same folder as a classic data/ keeps the classic
    lines and draws the model untextured."""

    KINDS = [("PNG", "skin.png", lambda: png(GREEN)), ("JPG", "skin.jpg", lambda: jpeg(GREEN)),
             ("BMP", "skin.bmp", lambda: bmp8(GREEN)), ("TGA", "skin.tga", lambda: tga_rle(GREEN))]

    def test_each_kind_shown_opened_and_left_alone_in_the_classic_viewer(self):
        for tag, name, content in self.KINDS:
            files = {"square.3ds": textured_model(name), name: content()}
            top = folder_with(files)
            # Under Wine as the file manager hands a path over: absolute, on drive Z:.
            path = windows_path(os.path.join(top, "square.3ds")) if WINDOWS else "square.3ds"
            with self.subTest(tag, reading="opened"), \
                    Viewer(args=[path], workdir=top, make_data_folder=False) as viewer:
                self.assertTrue(wait_lines(viewer, 3), viewer.lines())
                # Map paths are printed lower-cased, as the classic lines print them.
                map_path = (path[:-len("square.3ds")] + name).lower()
                self.assertEqual(viewer.lines()[0], "[%s] Texture '%s' loaded" % (tag, map_path))
                self.assertIsNotNone(viewer.settled(shows_green), "the %s map's colour is not on screen" % tag)
            if WINDOWS:
                continue  # the classic lines under Wine are the hostile tests'
            # The classic viewer, the same model placed before the eye by a scene file.
            data = {"middle.3ds": test_live_models.panel((200, 200, 200), name), name: files[name],
                    "scene.txt": PANEL_SCENE}
            with self.subTest(tag, reading="classic"), Viewer(data=data) as viewer:
                assert_classic_leaves_map(self, viewer, tag, name)

    def test_broken_maps_give_their_line_and_the_viewer_runs_on(self):
        good = png(GREEN)
        bad_crc = bytearray(good)
        bad_crc[29] ^= 0xFF  # inside the header chunk's data: its checksum no longer fits
        bomb = bytearray(good)
        bomb[16:24] = struct.pack(">II", 100000, 100000)
        bomb[29:33] = struct.pack(">I", zlib.crc32(bytes(bomb[12:29])))
        cases = [
            ("truncated PNG", "skin.png", good[:40], ["[PNG] ERROR: Texture 'skin.png' is truncated"]),
            ("PNG with a bad checksum", "skin.png", bytes(bad_crc),
             ["[PNG] ERROR: Texture 'skin.png' is not a readable PNG image"]),
            ("a bomb", "skin.png", bytes(bomb),
             ["[PNG] ERROR: Texture 'skin.png' is 100000 x 100000, larger than the viewer takes"]),
            ("empty", "skin.png", b"", ["[PNG] ERROR: Texture 'skin.png' is empty"]),
            ("a JPEG named .png", "skin.png", jpeg(GREEN),
             ["[JPG] WARNING: Texture 'skin.png' is a JPEG image, not PNG", "[JPG] Texture 'skin.png' loaded"]),
        ]
        for what, name, content, lines in cases:
            files = {"square.3ds": textured_model(name), name: content}
            with self.subTest(what), opened(["square.3ds"], files) as viewer:
                expected = lines + ["[3DS] Model 'square.3ds' loaded", "[3DS] Model 'square.3ds' stored"]
                self.assertTrue(wait_lines(viewer, len(expected)), viewer.lines())
                if FRAME_LOG:
                    self.assertTrue(viewer.wait_frame(viewer.frames() + 3))
                self.assertEqual(viewer.lines(), expected)
                self.assertTrue(viewer.running())


class SceneFolderMapsTest(unittest.TestCase):
    """A scene folder opened by path reads its maps as an opened model does,
    and sees a repainted PNG map live; the same folder started in as a
    classic one keeps the classic lines and draws the model untextured."""

    @staticmethod
    def folder():
        # A fresh copy each time: a viewer removes its working folder on closing.
        return folder_with({"scene/data/middle.3ds": test_live_models.panel((200, 200, 200), "skin.png"),
                            "scene/data/skin.png": png(GREEN), "scene/data/scene.txt": PANEL_SCENE})

    def test_opened_by_path_its_maps_are_read_and_watched_and_classic_it_keeps_its_lines(self):
        map_line = "[PNG] Texture 'data%sskin.png' loaded" % SEP
        top = self.folder()
        path = windows_path(os.path.join(top, "scene")) if WINDOWS else "scene"
        with Viewer(args=[path], workdir=top, make_data_folder=False) as viewer:
            self.assertTrue(viewer.wait_until(lambda: map_line in viewer.lines()), viewer.lines())
            self.assertEqual(viewer.lines()[0], map_line)
            self.assertIsNotNone(viewer.settled(test_live_models.shows({"middle.3ds": test_live_models.GREEN})),
                                 "the PNG map's colour is not on screen")
            if not WINDOWS:
                replace_file(os.path.join(top, "scene", "data", "skin.png"), png(test_live_models.RED))
                self.assertTrue(viewer.wait_until(lambda: viewer.lines().count(map_line) == 2), viewer.lines())
                since = viewer.frames() + 1 if FRAME_LOG else 0
                self.assertIsNotNone(viewer.settled(test_live_models.shows({"middle.3ds": test_live_models.RED}),
                                                    since=since), "the repainted map is not on screen")
        if WINDOWS:
            return  # the classic lines under Wine are the hostile tests'
        top = self.folder()
        with Viewer(args=[], workdir=os.path.join(top, "scene"), make_data_folder=False) as viewer:
            assert_classic_leaves_map(self, viewer, "PNG", "skin.png")
        shutil.rmtree(top, ignore_errors=True)


@unittest.skipIf(WINDOWS, "platform file calls are covered by the other cases")
class NamesakeMapTest(unittest.TestCase):
    """A map the model names but that is missing, taken from its namesake
    with another extension, is watched by the file taken: a repainted
    namesake shows, for a model opened by path and in a scene folder."""

    READINGS = [("a model file", ["square.3ds"], "", {"square.3ds": textured_model("SKIN.JPG")}),
                ("a scene folder", ["scene"], "scene/data/",
                 {"scene/data/middle.3ds": test_live_models.panel((200, 200, 200), "SKIN.JPG"),
                  "scene/data/scene.txt": PANEL_SCENE})]

    def test_a_repainted_namesake_shows(self):
        for reading, args, folder, files in self.READINGS:
            files = dict(files, **{folder + "skin.png": png(GREEN)})
            shown = "data" + SEP if folder else ""  # the map path as the console gives it
            taken = "[PNG] Texture '%sskin.png' loaded" % shown
            with self.subTest(reading), opened(args, files) as viewer:
                self.assertTrue(viewer.wait_until(lambda: taken in viewer.lines()), viewer.lines())
                self.assertIn("[3DS] WARNING: Map '%sskin.jpg' not found; taking '%sskin.png'" % (shown, shown),
                              viewer.lines())
                self.assertIsNotNone(viewer.settled(lambda shot: mostly(shot, test_live_models.GREEN)))
                replace_file(os.path.join(viewer.workdir, folder, "skin.png"), png(test_live_models.RED))
                self.assertTrue(viewer.wait_until(lambda: viewer.lines().count(taken) == 2), viewer.lines())
                self.assertIsNotNone(viewer.settled(lambda shot: mostly(shot, test_live_models.RED),
                                                    since=viewer.frames() + 1 if FRAME_LOG else 0),
                                     "the repainted namesake is not on screen")


def mostly(shot, colour):
    """Whether a good part of the picture has the hue of `colour`."""
    return shot.count(lambda rgb: test_live_models.hue(rgb) == colour) > 500


class ScreenshotTest(unittest.TestCase):
    def test_f12_saves_beside_the_first_model(self):
        m = "models" + SEP
        with opened([m + "a.3ds"], {"models/a.3ds": box(0, 4, 0, 2, 0, 4)}) as viewer:
            self.assertTrue(wait_lines(viewer, 2))
            # Keys only once the window draws: before, Wine may not have taken the focus yet.
            self.assertIsNotNone(viewer.settled(lambda shot: not only_background(shot)))
            viewer.key("F12")
            self.assertTrue(wait_lines(viewer, 3), viewer.lines())
            self.assertEqual(viewer.lines()[2], "[PNG] Screenshot '%sdolmira-0001.png' saved" % m)
            self.assertTrue(os.path.isfile(os.path.join(viewer.workdir, "models", "dolmira-0001.png")))
            self.assertFalse(os.path.exists(os.path.join(viewer.workdir, "dolmira-0001.png")))


def windows_path(path):
    """A path of this machine as a Windows program under Wine is handed it
    from the file manager: drive Z:, backslashes."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


@unittest.skipUnless(WINDOWS, "Windows paths: drive letters, backslashes, the code page")
class WindowsPathTest(unittest.TestCase):
    def test_an_absolute_path_with_spaces_from_another_folder_and_f12_beside_it(self):
        top = folder_with({"My Models/house box.3ds": box(0, 4, 0, 2, 0, 4)})
        model = windows_path(os.path.join(top, "My Models", "house box.3ds"))
        with opened([model], {}) as viewer:  # started in a folder of its own, elsewhere
            self.assertTrue(wait_lines(viewer, 2), viewer.lines())
            self.assertEqual(viewer.lines(), ["[3DS] Model '%s' loaded" % model,
                                              "[3DS] Model 'house box.3ds' stored"])
            self.assertIsNotNone(viewer.settled(lambda shot: not only_background(shot)))
            viewer.key("F12")
            self.assertTrue(wait_lines(viewer, 3), viewer.lines())
            folder = windows_path(os.path.join(top, "My Models"))
            self.assertEqual(viewer.lines()[2], "[PNG] Screenshot '%s\\dolmira-0001.png' saved" % folder)
            self.assertTrue(os.path.isfile(os.path.join(top, "My Models", "dolmira-0001.png")))
        shutil.rmtree(top, ignore_errors=True)

    def test_a_scene_folder_by_its_windows_path(self):
        top = tempfile.mkdtemp(prefix="dolmira-open-")
        shutil.copytree(HILLS, os.path.join(top, "hills example"))
        with opened([windows_path(os.path.join(top, "hills example"))], {}) as viewer:
            self.assertTrue(viewer.wait_until(lambda: any(line.startswith("[SCENE]") for line in viewer.lines())),
                            viewer.lines())
            self.assertIn("[SCENE] Layout 'data\\scene.txt' loaded (4 models placed)", viewer.lines())
            self.assertIsNotNone(viewer.settled(lambda shot: not only_background(shot)))
        shutil.rmtree(top, ignore_errors=True)

    def test_cyrillic_folders_under_a_cyrillic_code_page(self):
        """Wine takes the ANSI code page from the locale: 1251 under ru_RU.
        There a Cyrillic folder of models opens as a folder, and a Cyrillic
        scene folder is entered (the console's bytes are in that code page)."""
        top = folder_with({"Модели/a.3ds": box(0, 4, 0, 2, 0, 4)})
        shutil.copytree(HILLS, os.path.join(top, "Сцена"))
        cyrillic = {"LC_ALL": "ru_RU.UTF-8", "LANG": "ru_RU.UTF-8"}

        def in_code_page(text):
            return text.encode("cp1251").decode("latin-1")  # as Viewer.lines() reads the console's bytes
        models = windows_path(os.path.join(top, "Модели"))
        with opened([models], {}, env=cyrillic) as viewer:
            self.assertTrue(wait_lines(viewer, 2), viewer.lines())
            self.assertEqual(viewer.lines(), [in_code_page("[3DS] Model '%s\\a.3ds' loaded" % models),
                                              "[3DS] Model 'a.3ds' stored"])
        with opened([windows_path(os.path.join(top, "Сцена"))], {}, env=cyrillic) as viewer:
            self.assertTrue(viewer.wait_until(lambda: any(line.startswith("[SCENE]") for line in viewer.lines())),
                            viewer.lines())
            self.assertIn("[SCENE] Layout 'data\\scene.txt' loaded (4 models placed)", viewer.lines())
        shutil.rmtree(top, ignore_errors=True)

    def test_a_path_the_code_page_cannot_hold_is_named_in_an_error(self):
        top = folder_with({"a.3ds": box(0, 1, 0, 1, 0, 1)})
        with opened([windows_path(os.path.join(top, "\u6a21\u578b.3ds")), windows_path(os.path.join(top, "a.3ds"))],
                    {}) as viewer:
            self.assertTrue(wait_lines(viewer, 3), viewer.lines())
            first = viewer.lines()[0]
            self.assertTrue(first.startswith("[OPEN] ERROR: Path 'Z:") and
                            first.endswith("' has characters this program cannot hold"), first)
            self.assertEqual(viewer.lines()[2], "[3DS] Model 'a.3ds' stored")
            self.assertTrue(viewer.running())
        shutil.rmtree(top, ignore_errors=True)


@unittest.skipUnless(FRAME_LOG, "the eye is steered by the view log, which needs the frame log")
class HouseTest(unittest.TestCase):
    """The hills example's house opened by its file alone (14.6 wide, 9.3
    high; its door on its own +z side, x -1 to 1, 4 high over a floor 0.2
    up): steered by the view log to a point before the door, turned to
    face it, and walked in."""

    def test_the_house_is_walked_into_by_its_door(self):
        house = os.path.join(HILLS, "data", "house.3ds")
        with opened([house], {}) as viewer:
            self.assertTrue(viewer.wait_frame(3))
            steer = Steering(viewer)
            steer.walk_to((0.0, 13.0))
            steer.turn_to(0.0)  # towards -z, through the door
            x, z, _ = steer.walk_until(lambda x, z: z < 2.0)
            self.assertLess(z, 2.0, "the eye did not come in: stopped at (%g, %g)" % (x, z))
            self.assertLess(abs(x), 1.0)


class Steering:
    """Turns and walks the eye to where a test wants it, reading where it is
    from the view log: slow drags, let go once there."""
    TURN_PIXELS = 6  # 0.006 radians a cycle
    WALK_PIXELS = 6  # 0.12 walk units a cycle

    def __init__(self, viewer):
        self.viewer = viewer

    def where(self):
        look = self.viewer.views()[-1]
        x, z = look[1], look[3]
        return x, z, math.atan2(look[4] - x, -(look[6] - z))

    def hold(self, button, dx, dy):
        with self.viewer.paused():
            self.viewer.mouse_down(button, 320, 240)
            self.viewer.mouse_move(320 + dx, 240 - dy)

    def let_go(self, button):
        with self.viewer.paused():
            self.viewer.mouse_up(button)
        self.viewer.wait_frame(self.viewer.input_frame)

    def until(self, done, timeout=60.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if done(*self.where()):
                return True
            time.sleep(0.005)
        return False

    def turn_to(self, yaw):
        def error(heading):
            return math.remainder(yaw - heading, 2 * math.pi)
        for pixels in (self.TURN_PIXELS, 2, 1):
            e = error(self.where()[2])
            if abs(e) < 0.01:
                return
            side = 1 if e > 0 else -1
            self.hold(3, side * pixels, 0)
            self.until(lambda x, z, heading: side * error(heading) <= 0.004)
            self.let_go(3)

    def walk_to(self, point):
        x, z, _ = self.where()
        self.turn_to(math.atan2(point[0] - x, -(point[1] - z)))
        start = math.dist((x, z), point)
        self.hold(1, 0, self.WALK_PIXELS)
        self.until(lambda x, z, _: math.dist((x, z), point) < 0.3 or
                   math.dist((x, z), point) > start + 1.0)
        self.let_go(1)

    def walk_until(self, done):
        self.hold(1, 0, self.WALK_PIXELS)
        last = []

        def finished(x, z, heading):
            last.append((x, z))
            return done(x, z) or (len(last) > 200 and last[-200] == last[-1])
        self.until(finished)
        self.let_go(1)
        return self.where()


def clock_of(viewer, frame):
    return dict((c[0], c[1]) for c in viewer.views("clock"))[frame]


class OpenedKeysTest(unittest.TestCase):
    """The help panel, the status line and W/A/S/D over models opened by path."""

    def test_f1_names_the_opened_file_f2_gives_model_units_and_w_walks(self):
        from test_help import ECHO, echoed, hold, press
        size = 100.0  # ten times the walk's own units: the status line gives the model's
        model, _ = sized_box(size)
        with opened(["a.3ds"], {"a.3ds": model}, env=ECHO) as viewer:
            self.assertTrue(wait_lines(viewer, 2), viewer.lines())
            self.assertIsNotNone(viewer.settled(lambda shot: not only_background(shot)))  # keys once it draws
            press(viewer, "F1", "F2")
            self.assertTrue(viewer.wait_until(lambda: echoed(viewer, "[HELP] ") and echoed(viewer, "[STATUS] ")),
                            viewer.lines())
            self.assertIn("open: a.3ds (solid)", echoed(viewer, "[HELP] "))
            eye = re.match(r"eye (\S+) (\S+) (\S+)", echoed(viewer, "[STATUS] ")[0])
            self.assertIsNotNone(eye, echoed(viewer, "[STATUS] "))
            # The framed start is outside the box, at the box's own scale.
            x, z = float(eye.group(1)), float(eye.group(2))
            self.assertGreater(math.hypot(x - 3.5 * size, z - 3.5 * size), 0.5 * size)
            if not FRAME_LOG:
                return
            start = viewer.input_frame
            hold(viewer, "w")
            walked = viewer.wait_until(lambda: len({look[1:] for look in viewer.views() if look[0] >= start}) >= 4)
            hold(viewer, "w", down=False)
            self.assertIsNotNone(walked, "holding W did not move the eye")


if __name__ == "__main__":
    unittest.main()
