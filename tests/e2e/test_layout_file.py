"""A scene laid out by data/scene.txt, end to end: the models stand where the
file puts them, seen from the eye it starts; the eye walks through where the
built-in tank squares were and stops at the file's keep-out; an edit while the
viewer runs shows up, a model drawn for the first time included, and a
removed file brings the built-in layout back; bad files give their exact
console lines and leave the viewer running, showing what it can; and the
built-in layout written out as a scene file draws the very same frame as the
built-in layout itself.

The scenes stand still: the test layout parks the car with a stop circle
smaller than its start's distance from the origin, so that it stops after its
first step, and the eye moves only while a drag is held. With the frame log
(Linux) a picture is of one exact frame, or stays unchanged while frames go
on being drawn after the input it shows the effect of. Without it (Wine) a
picture taken with no input before is one that stays unchanged; after an
input (a drag, an edit of the file), a check waits for a picture only the
input's effect can show.
"""

import math
import os
import random
import shutil
import subprocess
import tempfile
import time
import unittest

import harness
from harness import SEP, WINDOWS, Viewer
from start_view import StartCamera, yaw_for_turn
from test_scene import DATA, ROAD_Y, is_asphalt, is_background, is_grass, is_tank_paint

BUILD = os.path.dirname(os.path.abspath(harness.EXE))
SCENE_PLAN = os.path.join(BUILD, "scene_plan")
FRAME_LOG = not WINDOWS and os.path.exists(harness.FRAME_LOG_LIBRARY)
SEEN = 5  # the frame looked at where there is a frame log: models show from their second frame on
SETTLE = 90.0  # seconds for the picture to reach the state a check waits for

# -- console lines ------------------------------------------------------------------


def shown_path(name="scene.txt"):
    """The scene file's path as the console lines show it."""
    return "data" + SEP + name


def loaded(models, name="scene.txt"):
    return "[SCENE] Layout '%s' loaded (%d models placed)" % (shown_path(name), models)


def error(line, why):
    return "[SCENE] ERROR: '%s' line %d: %s" % (shown_path(), line, why)


def could_not_open():
    return "[SCENE] ERROR: Could not open '%s': built-in layout used" % shown_path()


def scene_lines(viewer):
    return [line for line in viewer.lines() if line.startswith("[SCENE]")]


def wait_scene_lines(viewer, count):
    """The [SCENE] lines once there are count of them or more, or None."""
    return viewer.wait_until(lambda: (lambda found: found if len(found) >= count else None)(scene_lines(viewer)))


# -- the viewer and its pictures ------------------------------------------------------


def viewer_with(entries):
    """A viewer on the demo models with the given entries in data/ too
    (name -> text, bytes, None for a folder, or a function that makes the
    entry); stopped at frame 2 where there is a frame log."""
    entries = {name: content.encode() if isinstance(content, str) else content for name, content in entries.items()}
    return Viewer(data_dir=DATA, data=entries, **({"stop_at_frame": 2} if FRAME_LOG else {}))


def write_scene(viewer, text):
    """Replaces the viewer's data/scene.txt at once, as an editor saving
    through a new file does, with a modification time of its own, given
    before the new file takes the name: the viewer sees one change."""
    path = os.path.join(viewer.workdir, "data", "scene.txt")
    with open(path + ".new", "w") as f:
        f.write(text)
    stamp = os.stat(path).st_mtime_ns + 5 * 10 ** 9
    os.utime(path + ".new", ns=(stamp, stamp))
    os.replace(path + ".new", path)


def first_picture(viewer, condition=None):
    """The picture of the scene, with nothing sent to the viewer before:
    exactly frame SEEN where there is a frame log, after which the program
    goes on drawing; else the first picture that satisfies condition and
    stays unchanged (models show from their second frame on: the first only
    records them). None when there was none."""
    if FRAME_LOG:
        viewer.run_to_frame(SEEN)
        shot = viewer.screenshot()
        viewer.run_on()
        return shot
    return viewer.settled(condition, timeout=SETTLE)


def picture_after(viewer, condition, since):
    """The first picture that satisfies condition, which only an input's
    effect shows, and stays unchanged; with a frame log, drawn at frame
    since or later. None when there was none."""
    return viewer.settled(condition, since=since if FRAME_LOG else 0, timeout=SETTLE)


def frame_after_line(viewer):
    """With a frame log, the first frame sure to show what the scene file's
    latest console line took up, a model drawn for the first time included:
    the frame of that idle cycle only records such a model."""
    return viewer.frames() + 2 if FRAME_LOG else 0


def hold_drag(viewer, start, to):
    """Presses the left button at start and moves the pointer to to, while
    the program is paused where there is a frame log."""
    if FRAME_LOG:
        with viewer.paused():
            viewer.mouse_down(1, *start)
            viewer.mouse_move(*to)
    else:
        viewer.mouse_down(1, *start)
        viewer.mouse_move(*to)


def differs(a, b):
    return (a.width, a.height) != (b.width, b.height) or a.data != b.data


# -- where things are and how they look ----------------------------------------------------


def placed(point, x, y, z, turn):
    """Where a model's own point lands when the model is placed at (x, y, z)
    turned by turn degrees: glTranslatef, then glRotatef about y."""
    a = math.radians(turn)
    px, py, pz = point
    return x + px * math.cos(a) + pz * math.sin(a), y + py, z - px * math.sin(a) + pz * math.cos(a)


def parked_car(x, z, turn):
    """The placement of the car's model once a car started at (x, z) with
    heading turn took its one step of 0.4 and stopped: 2 to -x and 5 down
    from where it stands, turned by its heading."""
    a = math.radians(turn)
    return x + 0.4 * math.sin(a) - 2.0, -5.0, z + 0.4 * math.cos(a), turn


def is_car_paint(rgb):
    # The car's red, lit or in its own shade; grass, asphalt, sky and tank paint fail it.
    r, g, b = rgb
    return r >= 35 and r > 3 * max(g, b)


def not_tank_paint(rgb):
    return not is_tank_paint(rgb)


def tank_front(centre, radius=6.5, height=2.5):
    """A point of a tank's wall below its number that faces the eyes here and the light."""
    return centre[0] + radius * 0.6, height, centre[1] + radius * 0.8


def looks(camera, shot, what, world, predicate):
    """None when at least 20 pixels of the 5 x 5 patch round where world
    lands satisfy predicate, else what the picture shows there."""
    x, y = camera.point(world)
    if not (2 <= x < shot.width - 2 and 2 <= y < shot.height - 2):
        return "%s: %s lands off the picture at (%d, %d)" % (what, world, x, y)
    patch = [shot.pixel(x + dx, y + dy) for dy in range(-2, 3) for dx in range(-2, 3)]
    if sum(map(predicate, patch)) >= 20:
        return None
    return "%s: %s at (%d, %d) shows %s" % (what, world, x, y, patch[12])


def problems(camera, shot, spots):
    return [p for p in (looks(camera, shot, *spot) for spot in spots) if p is not None]


def showing(camera, spots):
    """A condition on a screenshot: every spot (what, world, predicate) shows."""
    return lambda shot: not problems(camera, shot, spots)


class PictureTest(unittest.TestCase):
    def assert_shows(self, viewer, shot, camera, spots, failure):
        """shot shows every spot; with no shot, what the window shows now is reported."""
        if shot is None:
            now = viewer.screenshot()
            self.fail("%s: %s shows %s" % (failure, now.path, problems(camera, now, spots)))
        self.assertEqual(problems(camera, shot, spots), [], shot.path)


# -- the test layout ------------------------------------------------------------------------

# The terrain; zbiornik1 twice, named both ways a file may name a model (any
# letter case, ".3ds" or not); a straight road piece turned so that it runs
# across the view (its own x -5..5, z -24..0 land on x -18..6, z -25..-15);
# a walk circle wider than the built-in one, a keep-out far off with
# zbiornik2 behind its edge, and no square kept free round any tank; the eye
# looking towards -z and a little to -x; the car parked across the road.
TANKS = [(-10.0, -50.0), (10.0, -50.0)]
ROAD = (6.0, -5.0, -20.0, 90.0)
KEEP_OUT = (-30.0, -170.5, -20.0, -200.0)
MARKER = (-25.0, -190.0)
CAR = (-2.0, -20.0, 90.0)
EYE = (10.0, 10.0, 195.0)
LAYOUT_MODELS = 5


def layout(eye=EYE, extra=""):
    return """# the test layout
place land 0 1 0
place zbiornik1 %g 0 %g
place ZBIORNIK1.3DS %g 0 %g
place droga_prosta.3ds %g %g %g %g
place zbiornik2.3ds %g 0 %g   # behind the keep-out's edge
walk 300
keep-out %g %g %g %g
eye %g %g %g
car sam.3ds %g %g %g 1
%s""" % (*TANKS[0], *TANKS[1], *ROAD, *MARKER, *KEEP_OUT, *eye, *CAR, extra)


def camera_at(eye):
    x, z, turn = eye
    return StartCamera(640, 480, eye=(x, z), yaw=yaw_for_turn(turn))


def car_side(along):
    """A point of the parked car's side that faces +z, `along` its length from its middle."""
    return placed((-0.9, 5.6, along), *parked_car(*CAR))


def road_at(x, z):
    """A point of the turned road piece, given in the piece's own axes."""
    road_x, road_y, road_z, turn = ROAD
    return placed((x, 5.05, z), road_x, road_y, road_z, turn)


def layout_spots():
    road_x, _, road_z, _ = ROAD
    return [
        ("first tank", tank_front(TANKS[0]), is_tank_paint),
        ("second tank, the same model", tank_front(TANKS[1]), is_tank_paint),
        # A turn of 90 takes the piece's +z to +x: it runs from its origin towards -x.
        ("turned road", road_at(-3.0, -4.0), is_asphalt),
        ("turned road, further along", road_at(-3.0, -14.0), is_asphalt),
        ("grass where the road would run unturned", (road_x, ROAD_Y, road_z - 12.0), is_grass),
        ("grass where the road would run turned the other way", (road_x + 4.0, ROAD_Y, road_z), is_grass),
        ("grass on the built-in main road", (0.0, ROAD_Y, -35.0), is_grass),
        # Heading 90 drives towards +x: the car's length lies along x.
        ("car, middle", car_side(0.0), is_car_paint),
        ("car, front", car_side(1.95), is_car_paint),
        ("car, back", car_side(-1.95), is_car_paint),
    ]


def red_marks(camera, shot, centre, radius=6.5, height=14.0):
    """Red pixels within the screen box of a tank placed at centre."""
    x0, y0, x1, y1 = camera.box((centre[0] - radius, 0.0, centre[1] - radius),
                                (centre[0] + radius, height, centre[1] + radius))
    box = (max(0, int(x0)), max(0, int(y0)), min(shot.width, int(x1) + 1), min(shot.height, int(y1) + 1))
    return shot.count(lambda p: p[0] > 140 and p[1] < 90 and p[2] < 90, box)


class LayoutTest(PictureTest):
    def test_models_stand_where_the_file_puts_them(self):
        camera = camera_at(EYE)
        with viewer_with({"scene.txt": layout()}) as viewer:
            shot = first_picture(viewer, showing(camera, layout_spots()))
            self.assert_shows(viewer, shot, camera, layout_spots(), "the layout never showed")
            # zbiornik1 both times: white, with its red number.
            for centre in TANKS:
                with self.subTest(tank=centre):
                    self.assertGreater(red_marks(camera, shot, centre), 100, shot.path)
            self.assertEqual(scene_lines(viewer), [loaded(LAYOUT_MODELS)])

    def reference_pictures(self, eye, extra):
        """The test layout seen from eye, with nothing sent to the viewer:
        as the file gives it, then once an edit added the extra lines."""
        with viewer_with({"scene.txt": layout(eye)}) as viewer:
            plain = first_picture(viewer)
            self.assertIsNotNone(plain, "no still picture from %s" % (eye,))
            write_scene(viewer, layout(eye, extra))
            self.assertIsNotNone(wait_scene_lines(viewer, 2), viewer.output())
            edited = picture_after(viewer, lambda shot: differs(shot, plain), frame_after_line(viewer))
            self.assertIsNotNone(edited, "the extra lines changed nothing from %s" % (eye,))
        return plain, edited

    def test_the_eye_walks_through_the_old_tank_squares_and_stops_at_the_keep_out(self):
        # From (-25, -10) the eye walks towards -z one unit a cycle: through
        # the built-in first tank's square (x -30..-10, z -40..-20), where no
        # tank stands, out of the built-in walk circle (radius 149) while in
        # the file's (299), up to the keep-out's edge at z -170.5. Its last
        # step ends at z -170 exactly, where the picture is the one a viewer
        # started at (-25, -170) shows. Stopped by a square left over from the
        # built-in layout it would stand at z -20; by the built-in circle at
        # -146; not stopped by the keep-out, it would walk on to -297.
        start_eye, edge_eye = (-25.0, -10.0, 180.0), (-25.0, -170.0, 180.0)
        # An edit made while the drag is still held adds a tank: the picture
        # with it is drawn after the eye came to the edge, and shows whether
        # the eye is still there.
        extra = "place zbiornik3 -5 0 -215\n"
        at_edge, at_edge_edited = self.reference_pictures(edge_eye, extra)

        with viewer_with({"scene.txt": layout(start_eye)}) as viewer:
            start = first_picture(viewer)
            self.assertIsNotNone(start, "no still picture")
            self.assertTrue(differs(start, at_edge), "the start and the keep-out's edge look alike")
            # Fifty pixels up: exactly one unit a cycle, straight ahead.
            hold_drag(viewer, (320, 240), (320, 190))
            walked = picture_after(viewer, lambda shot: not differs(shot, at_edge), viewer.input_frame)
            self.assertIsNotNone(walked, "the eye did not stop at the keep-out's edge (z -170): %s"
                                 % viewer.screenshot().path)
            write_scene(viewer, layout(start_eye, extra))
            self.assertIsNotNone(wait_scene_lines(viewer, 2), viewer.output())
            edited = picture_after(viewer, lambda shot: differs(shot, at_edge), frame_after_line(viewer))
            self.assertIsNotNone(edited, "the edit did not show")
            self.assertFalse(differs(edited, at_edge_edited), "the eye moved on from the keep-out's edge: %s"
                             % edited.path)
            viewer.mouse_up(1)
            self.assertEqual(scene_lines(viewer), [loaded(LAYOUT_MODELS), loaded(LAYOUT_MODELS + 1)])


# The test layout edited: the second zbiornik1 goes and zbiornik3, not drawn
# before, comes; the eye and car lines name other starts, which a running
# viewer does not take.
EDITED = """place land 0 1 0
place zbiornik1 %g 0 %g
place zbiornik3 0 0 -80
place droga_prosta.3ds %g %g %g %g
walk 300
eye 40 40 0
car sam.3ds 50 50 0 1
""" % (*TANKS[0], *ROAD)
NEW_TANK = (0.0, -80.0)


class LiveEditTest(PictureTest):
    def test_an_edit_shows_up_and_a_removal_brings_the_built_in_layout_back(self):
        camera = camera_at(EYE)
        new_tank = tank_front(NEW_TANK, 7.0)
        with viewer_with({"scene.txt": layout()}) as viewer:
            before = first_picture(viewer, showing(camera, layout_spots()))
            self.assert_shows(viewer, before, camera, layout_spots() + [("no tank yet", new_tank, not_tank_paint)],
                              "the layout never showed")

            write_scene(viewer, EDITED)
            self.assertEqual(wait_scene_lines(viewer, 2), [loaded(LAYOUT_MODELS), loaded(4)], viewer.output())
            # Seen from where the eye was, with the car where it stood.
            spots = [spot for spot in layout_spots() if spot[0] != "second tank, the same model"] + [
                ("the tank placed by the edit", new_tank, is_tank_paint),
                ("no tank where the edit took the second one away", tank_front(TANKS[1]), not_tank_paint),
            ]
            edited = picture_after(viewer, showing(camera, spots), frame_after_line(viewer))
            self.assert_shows(viewer, edited, camera, spots, "the edit never showed")

            os.remove(os.path.join(viewer.workdir, "data", "scene.txt"))
            self.assertEqual(wait_scene_lines(viewer, 3)[2:],
                             ["[SCENE] Layout '%s' removed: built-in layout restored" % shown_path()],
                             viewer.output())
            spots = [
                ("built-in main road", (2.0, ROAD_Y, -35.0), is_asphalt),
                ("built-in main road, further", (-2.0, ROAD_Y, -60.0), is_asphalt),
                ("built-in first tank", (-13.5, 2.5, -30.0), is_tank_paint),
                ("grass where the file's road was", (-9.0, ROAD_Y, -23.0), is_grass),
                ("no tank where the file had one", new_tank, not_tank_paint),
                ("the car, where it stood", car_side(0.0), is_car_paint),
            ]
            restored = picture_after(viewer, showing(camera, spots), frame_after_line(viewer))
            self.assert_shows(viewer, restored, camera, spots, "the built-in layout did not come back")
            self.assertEqual(len(scene_lines(viewer)), 3, viewer.output())
            self.assertTrue(viewer.running())


# -- files the viewer must survive ------------------------------------------------------

# The valid part after a file's bad lines: a tank in view of the built-in
# starting eye where the built-in layout has none, and the car parked
# behind the eye.
VALID = "place zbiornik1 -5 0 -50\ncar sam.3ds 0 100 0 1\n"
FILE_TANK = (-5.0, -50.0)
FIRST_TANK = (-20.0 + 6.5 * 0.6, 2.5, -30.0 + 6.5 * 0.8)  # the built-in one, where it faces the eye


def built_in_spots():
    """The built-in layout from the built-in starting eye, away from where its car drives."""
    return [
        ("terrain", (8.0, 0.0, 4.0), is_grass),
        ("terrain", (-12.0, 0.0, -5.0), is_grass),
        ("main road", (2.5, ROAD_Y, -45.0), is_asphalt),
        ("side road", (-20.0, ROAD_Y, -10.5), is_asphalt),
        ("first tank", FIRST_TANK, is_tank_paint),
    ]


def valid_part_spots():
    """The file's valid part alone: its tank on the background, nothing of the built-in layout."""
    return [
        ("the file's tank", tank_front(FILE_TANK), is_tank_paint),
        ("no terrain", (8.0, 0.0, 4.0), is_background),
        ("no terrain", (-12.0, 0.0, -5.0), is_background),
        ("no side road", (-20.0, ROAD_Y, -10.5), is_background),
        ("no first tank", FIRST_TANK, is_background),
    ]


def empty_spots():
    """Nothing: the background wherever the built-in layout shows something."""
    return [(what, world, is_background) for what, world, _ in built_in_spots()]


def junk(size):
    """About size bytes of lines of made-up words, then the valid part, and
    the console lines it gives: the first word of each line is 8 to 12
    letters long, which no statement is."""
    rng = random.Random(7)
    letters = "abcdefghijklmnopqrstuvwxyz"
    firsts, lines = [], []
    for _ in range(2000):
        first = "".join(rng.choice(letters) for _ in range(rng.randint(8, 12)))
        rest = " ".join("".join(rng.choice(letters + "0123456789.-") for _ in range(rng.randint(1, 9)))
                        for _ in range(rng.randint(4, 14)))
        firsts.append(first)
        lines.append(first + " " + rest + "\n")
    block = "".join(lines)
    repeats = size // len(block) + 1
    expected = [error(n + 1, "unknown statement '%s'" % firsts[n]) for n in range(20)]
    expected.append("[SCENE] ERROR: '%s': %d more lines skipped" % (shown_path(), repeats * len(lines) - 20))
    return block * repeats + VALID, expected + [loaded(1)]


JUNK, JUNK_LINES = junk(10 << 20)


# Control characters but blanks and the line end, and bytes past ASCII, NUL
# included: one word of 4 000 bytes, shown as '?'s and cut at 40.
BINARY_WORD = bytes(b for b in range(256) if (b < 0x20 and b not in b"\t\n\v\f\r") or b >= 0x7F)
BINARY = (BINARY_WORD * 40)[:4000] + b"\nplace zbiornik1 -20 0\0 -30\n" + VALID.encode()
BINARY_LINES = [error(1, "unknown statement '%s...'" % ("?" * 40)), error(2, "'0?' is not a number"), loaded(1)]

LONG_LINE = "place zbiornik1 -2" + "0" * 99990 + " 0 -30\n# " + "x" * 100000 + "\n" + VALID
LONG_LINE_LINES = [error(1, "'-2%s...' is out of range" % ("0" * 38)), loaded(1)]

NOT_NUMBERS = """place zbiornik1 nan 0 -30
walk inf
keep-out 0 0 1e39 1
eye -Infinity 0 0
car sam.3ds 0 1E39 0 1
place nothing 1 2 3
""" + VALID
NOT_NUMBERS_LINES = [
    error(1, "'nan' is not a finite number"),
    error(2, "'inf' is not a finite number"),
    error(3, "'1e39' is out of range"),
    error(4, "'-Infinity' is not a finite number"),
    error(5, "'1E39' is out of range"),
    "[SCENE] WARNING: '%s' line 6: no model 'nothing.3ds' in data" % shown_path(),
    loaded(2),  # the placement of a model not in data counts
]

# The valid part, made larger than the viewer takes by a comment.
TOO_LARGE = VALID + "#" * ((16 << 20) + 1 - len(VALID))


def named_pipe(path):
    os.mkfifo(path)


# Each row: the entries data/ holds besides the demo models, the exact
# [SCENE] lines, and the spots that show in the picture.
BAD_FILES = [
    ("empty file", {"scene.txt": ""}, [loaded(0)], empty_spots),
    ("10 MB of junk lines", {"scene.txt": JUNK}, JUNK_LINES, valid_part_spots),
    ("a line of 100 000 characters", {"scene.txt": LONG_LINE}, LONG_LINE_LINES, valid_part_spots),
    ("binary bytes", {"scene.txt": BINARY}, BINARY_LINES, valid_part_spots),
    ("NaN, inf and 1e39 as numbers", {"scene.txt": NOT_NUMBERS}, NOT_NUMBERS_LINES, valid_part_spots),
    ("larger than 16 MB", {"scene.txt": TOO_LARGE},
     ["[SCENE] ERROR: Layout '%s' is larger than 16 MB: built-in layout used" % shown_path()], built_in_spots),
    ("a named pipe", {"scene.txt": named_pipe}, [could_not_open()], built_in_spots),
    ("a folder", {"scene.txt": None}, [could_not_open()], built_in_spots),
    ("another letter case", {"Scene.TXT": VALID}, [loaded(1, "Scene.TXT")], valid_part_spots),
]


class BadFileTest(PictureTest):
    def test_bad_files_give_their_lines_and_leave_the_viewer_running(self):
        camera = StartCamera(640, 480)
        for what, entries, expected, spots in BAD_FILES:
            with self.subTest(what), viewer_with(entries) as viewer:
                shot = first_picture(viewer, showing(camera, spots()))
                self.assert_shows(viewer, shot, camera, spots(), "the picture never showed what the file gives")
                if expected[-1].endswith("built-in layout used"):
                    # What cannot be used is not tried again while it stays
                    # the same: the viewer looks at it about once a second.
                    time.sleep(2.5)
                lines = viewer.lines()
                self.assertEqual(scene_lines(viewer), expected)
                # After the model lines, before the first frame.
                self.assertEqual(lines[-len(expected):], expected)
                self.assertTrue(lines[-len(expected) - 1].endswith("' stored"), lines)
                self.assertTrue(viewer.running())
                viewer.key("Escape")
                self.assertEqual(viewer.wait_exit(), 1, viewer.output())


class BuiltInAsFileTest(unittest.TestCase):
    @unittest.skipUnless(FRAME_LOG, "needs the frame log, to look at one exact frame")
    def test_the_built_in_layout_written_as_a_file_draws_the_same_frame(self):
        self.assertTrue(os.path.exists(SCENE_PLAN), "no %s: build the scene_plan target" % SCENE_PLAN)
        folder = tempfile.mkdtemp(prefix="dolmira-layout-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        written = os.path.join(folder, "scene.txt")
        subprocess.run([SCENE_PLAN, "--write-scene", written], check=True, timeout=60)
        with open(written, "rb") as f:
            scene = f.read()
        placements = sum(1 for line in scene.splitlines() if line.startswith(b"place "))
        shots = []
        for entries in ({}, {"scene.txt": scene}):
            with Viewer(data_dir=DATA, data=entries, stop_at_frame=2) as viewer:
                # Frame 40: the car has driven 40 steps from its start, in view.
                viewer.run_to_frame(40)
                shots.append(viewer.screenshot())
                self.assertEqual(scene_lines(viewer), [loaded(placements)] if entries else [])
        built_in, from_file = shots
        self.assertGreater(built_in.count(is_grass), 10000, "the built-in frame shows no terrain")
        self.assertFalse(differs(built_in, from_file), "%s and %s differ" % (built_in.path, from_file.path))


if __name__ == "__main__":
    unittest.main()
