"""The up axis of models opened by path: `--up z` (the file's +Z up, the
default) and `--up y` (the file's +Y up), in pictures drawn by
`dolmira --output` and in the window, where the key u turns the models to
the other axis and frames them again; a wrong --up value; u in the classic
viewer, which has no up axis.

The model is a green post with a red cap at its top end, written once with
the file's +Y up and once with its +Z up: turned, the one must be drawn as
the other. Where there is a frame log (Linux) the framing after u is read
from the view log and compared with a window opened with that axis up."""

import os
import shutil
import subprocess
import tempfile
import unittest

import harness
import test_scene
from harness import WINDOWS, Viewer
from test_help import ECHO, echoed, press, since, still_scene
from test_hostile import COLOUR_BYTES, DIFFUSE, FACES, GROUP, MATERIAL, MATERIAL_NAME, MESH, OBJECT, VERTICES, \
    chunk, f32, model, name, u16

FRAME_LOG = not WINDOWS and os.path.exists(harness.FRAME_LOG_LIBRARY)
BOUND = 30.0  # seconds a picture may take here: a hang fails the test, never stalls it
GREEN, RED = (40, 200, 40), (220, 30, 30)


def block(label, colour, low, high, up):
    """A closed box 2 by 2 across, from `low` to `high` along the file's `up`
    axis, in a material of its own. Written with +Z up it is the +Y one
    turned: each point (x, y, z) as (x, -z, y), the faces as they are."""
    corners = [(x, y, z) for x in (0.0, 2.0) for y in (low, high) for z in (0.0, 2.0)]  # 4x + 2y + z
    if up == "z":
        corners = [(x, -z, y) for x, y, z in corners]
    faces = [(0, 1, 3), (0, 3, 2), (4, 7, 5), (4, 6, 7), (0, 5, 1), (0, 4, 5),
             (2, 3, 7), (2, 7, 6), (0, 2, 6), (0, 6, 4), (1, 7, 3), (1, 5, 7)]
    paint = chunk(MATERIAL, chunk(MATERIAL_NAME, name(label)), chunk(DIFFUSE, chunk(COLOUR_BYTES, bytes(colour))))
    vertices = chunk(VERTICES, u16(len(corners)), f32(*[c for p in corners for c in p]))
    group = chunk(GROUP, name(label), u16(len(faces), *range(len(faces))))
    triangles = chunk(FACES, u16(len(faces), *[i for f in faces for i in (*f, 0)]), group)
    return paint, chunk(OBJECT, name(label), chunk(MESH, vertices, triangles))


def post(up):
    """A post 10 long along the file's `up` axis ("y" or "z"): green, its
    last 2 red."""
    green_paint, green = block("green", GREEN, 0.0, 8.0, up)
    red_paint, red = block("red", RED, 8.0, 10.0, up)
    return model(green_paint, red_paint, green, red)


def is_green(rgb):
    return rgb[1] > rgb[0] + 40 and rgb[1] > rgb[2] + 40


def is_red(rgb):
    return rgb[0] > rgb[1] + 40 and rgb[0] > rgb[2] + 40


def rows_of(shot, colour, bottom=None):
    """The rows (0 at the top) of the pixels of `colour`, above `bottom`."""
    bottom = shot.height if bottom is None else bottom
    return [y for y in range(bottom) for x in range(shot.width) if colour(shot.pixel(x, y))]


def upright(test, shot, bottom=None):
    """Asserts the post stands: green taller than wide, the red cap above it."""
    green, red = rows_of(shot, is_green, bottom), rows_of(shot, is_red, bottom)
    test.assertGreater(len(green), 500, "the post is in the picture")
    test.assertGreater(len(red), 100, "its cap is in the picture")
    columns = [x for y in range(shot.height if bottom is None else bottom) for x in range(shot.width)
               if is_green(shot.pixel(x, y))]
    test.assertGreater(max(green) - min(green), 1.5 * (max(columns) - min(columns)), "the post is tall")
    test.assertLess(max(red), sorted(green)[len(green) // 2], "the cap is above the post's middle")


def differing(a, b, tolerance=24):
    """Pixels whose colours differ by more than `tolerance` in a channel."""
    return sum(1 for i in range(0, len(a.data), 3)
               if max(abs(p - q) for p, q in zip(a.data[i:i + 3], b.data[i:i + 3])) > tolerance)


def without_display():
    return {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "LD_PRELOAD")}


class UpAxisTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="dolmira-up-")
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)
        for up in ("y", "z"):
            with open(self.path("post-%s.3ds" % up), "wb") as f:
                f.write(post(up))

    def path(self, *names):
        return os.path.join(self.work, *names)

    def run_dolmira(self, *args):
        return subprocess.run([harness.EXE, *args], cwd=self.work, env=without_display(), capture_output=True,
                              text=True, timeout=BOUND)

    def picture(self, name, *args):
        out = self.path(name)
        done = self.run_dolmira("--output", out, *args)
        self.assertEqual(done.returncode, 0, (done.stdout, done.stderr))
        return harness.Image(out)

    def test_up_y_stands_a_plus_y_post_as_up_z_stands_a_plus_z_one(self):
        if WINDOWS:
            self.skipTest("no picture without a window in the Windows build")
        z_up = self.picture("z.png", "--up", "z", self.path("post-z.3ds"))
        upright(self, z_up)
        y_up = self.picture("y.png", "--up", "y", self.path("post-y.3ds"))
        upright(self, y_up)
        # Turned, the +Y post is the +Z one: framed, lit and drawn alike.
        coloured = z_up.count(lambda rgb: is_green(rgb) or is_red(rgb))
        self.assertLess(differing(z_up, y_up, tolerance=4), coloured // 100, "the +Y post drawn unlike the +Z one")
        # Unless told, the file's +Z is up: the +Y post lies, as it always did.
        lying = self.picture("default.png", self.path("post-y.3ds"))
        self.assertGreater(differing(lying, y_up), coloured // 4)
        self.assertEqual(differing(lying, self.picture("z-said.png", "--up", "z", self.path("post-y.3ds"))), 0)

    def test_a_wrong_up_value_ends_with_its_error_and_status(self):
        cases = [  # arguments, the first line on stderr
            (["--up", "x", "post-y.3ds"], "dolmira: option '--up' needs z or y, not 'x'"),
            (["--output", "a.png", "--up", "Y", "post-y.3ds"], "dolmira: option '--up' needs z or y, not 'Y'"),
            (["post-y.3ds", "--up"], "dolmira: option '--up' needs z or y"),
            (["--up", "y"], "dolmira: option '--up' goes with a PATH to open"),
        ]
        for args, first in cases:
            with self.subTest(args=args):
                done = self.run_dolmira(*args)
                self.assertEqual(done.returncode, 2)
                self.assertEqual(done.stdout, "")
                self.assertEqual(done.stderr.splitlines(), [first, "Try 'dolmira --help' for more information."])
                self.assertFalse(os.path.exists(self.path("a.png")))


def status_says(viewer, text):
    """The last status line echoed that ends with `text`, or None."""
    lines = [line for line in echoed(viewer, "[STATUS] ") if line.endswith(text)]
    return lines[-1] if lines else None


class TurnKeyTest(unittest.TestCase):
    def viewer(self, *args):
        """A window on the +Y post, in a folder of its own (the viewer's to remove)."""
        work = tempfile.mkdtemp(prefix="dolmira-up-")
        with open(os.path.join(work, "post-y.3ds"), "wb") as f:
            f.write(post("y"))
        return Viewer(args=[*args, "post-y.3ds"], workdir=work, make_data_folder=False, env=ECHO)

    def first_look(self, *args):
        """The eye and the point looked at in the first frame of a window
        opened with `args`."""
        with self.viewer(*args) as viewer:
            self.assertTrue(viewer.wait_frame(2))
            return viewer.views()[0][1:]

    def test_u_turns_the_models_to_the_other_axis_and_frames_them_again(self):
        with self.viewer() as viewer:
            first = viewer.settled(lambda shot: shot.count(is_green) > 500, since=3 if FRAME_LOG else 0)
            self.assertIsNotNone(first, "the post was never drawn")
            press(viewer, "F2")
            self.assertTrue(viewer.wait_until(lambda: status_says(viewer, "solid on   up +Z")), viewer.lines()[-4:])
            start = viewer.views()[-1][1:] if FRAME_LOG else None

            # u, then F2 again: the status line (whose frame rate changes
            # every frame) hidden, so that the turned picture settles.
            press(viewer, "u")
            self.assertTrue(viewer.wait_until(lambda: status_says(viewer, "solid on   up +Y")), viewer.lines()[-4:])
            press(viewer, "F2")
            shot = viewer.settled(lambda s: s.count(is_red) > 100, since=since(viewer))
            self.assertIsNotNone(shot, "nothing still drawn after u")
            upright(self, shot)
            turned = viewer.views()[-1][1:] if FRAME_LOG else None

            echoed_before = len(echoed(viewer, "[STATUS] "))
            press(viewer, "F2", "u")
            self.assertTrue(viewer.wait_until(
                lambda: any(line.endswith("solid on   up +Z") for line in echoed(viewer, "[STATUS] ")[echoed_before:])),
                viewer.lines()[-4:])
            if FRAME_LOG:
                back = since(viewer)
                self.assertTrue(viewer.wait_frame(back + 1))
                self.assertEqual(viewer.views()[-1][1:], start, "turned back, the eye is not where it started")
            self.assertTrue(viewer.running())
        if FRAME_LOG:
            # Framed as a window opened with +Y up frames it.
            self.assertEqual(turned, self.first_look("--up", "y"))

    def test_u_changes_nothing_in_the_classic_viewer(self):
        folder = still_scene()
        self.addCleanup(shutil.rmtree, folder)
        with Viewer(data_dir=folder) as viewer:
            plain = viewer.settled(lambda shot: test_scene.shows_terrain(shot), since=3 if FRAME_LOG else 0)
            self.assertIsNotNone(plain, "the still scene never settled")
            lines = viewer.lines()
            press(viewer, "u")
            same = viewer.settled(since=since(viewer) + 2)
            self.assertIsNotNone(same)
            self.assertEqual(same.data, plain.data, "u changed the classic picture")
            self.assertEqual(viewer.lines(), lines)


if __name__ == "__main__":
    unittest.main()
