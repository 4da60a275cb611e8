"""A scene laid out by data/scene.txt, end to end: the models stand where the
file puts them, seen from the eye it starts; the eye walks through where the
built-in tank squares were and stops at the file's keep-out; an edit while the
viewer runs shows up and a removed file brings the built-in scene back; bad
files give their exact console lines and leave the viewer running, showing
what it can; and the built-in layout written out as a file draws the very
same frame as the built-in layout itself.

Every picture is of a scene that stands still: the file parks the car with a
stop circle smaller than its start's distance from the origin, so it stops
after its first step, and the eye moves only while a drag is held. With the
frame log (Linux), pictures are of exact frames or stay unchanged while
frames go on being drawn; under Wine, where there is none, a picture is
taken as the scene's once it stays unchanged, and only where no input came
before; after an input, a check waits for what only the input's effect can
show.
"""

import functools
import os
import random
import shutil
import subprocess
import tempfile
import unittest

import harness
from harness import SEP, WINDOWS, Viewer
from start_view import StartCamera, yaw_for_turn
from test_scene import DATA, ROAD_Y, is_asphalt, is_background, is_grass, is_tank_paint

BUILD = os.path.dirname(os.path.abspath(harness.EXE))
SCENE_PLAN = os.path.join(BUILD, "scene_plan")
FRAME_LOG = not WINDOWS and os.path.exists(harness.FRAME_LOG_LIBRARY)
SEEN = 5  # the frame looked at where there is a frame log: models are drawn from their second frame
SETTLE = 90.0  # seconds for the picture to reach the state a check waits for


def shown_path(name="scene.txt"):
    """The scene file's path as the console lines show it."""
    return "data" + SEP + name


def loaded(models, name="scene.txt"):
    return "[SCENE] Layout '%s' loaded (%d models placed)" % (shown_path(name), models)


def error(line, why):
    return "[SCENE] ERROR: '%s' line %d: %s" % (shown_path(), line, why)


def scene_lines(viewer):
    return [line for line in viewer.lines() if line.startswith("[SCENE]")]


def wait_scene_lines(viewer, count, timeout=harness.WAIT):
    """The [SCENE] lines once there are at least count of them, or None."""
    return viewer.wait_until(lambda: (lambda found: found if len(found) >= count else None)(scene_lines(viewer)),
                             timeout=timeout)


def write_scene(folder, text, name="scene.txt"):
    """Replaces data/<name> at once, as an editor that saves to a new file
    does, and gives it a modification time of its own."""
    path = os.path.join(folder, "data", name)
    with open(path + ".new", "wb") as f:
        f.write(text.encode() if isinstance(text, str) else text)
    stamp = os.stat(path).st_mtime_ns + 5 * 10 ** 9 if os.path.exists(path) else None
    os.replace(path + ".new", path)
    if stamp is not None:
        os.utime(path, ns=(stamp, stamp))


def viewer_with(scene, name="scene.txt", **kwargs):
    """A viewer on the demo data with the scene file given; exact frames to
    look at where there is a frame log."""
    entries = {} if scene is None else {name: scene.encode() if isinstance(scene, str) else scene}
    if FRAME_LOG:
        kwargs.setdefault("stop_at_frame", 2)
    return Viewer(data_dir=DATA, data=entries, **kwargs)


def first_picture(viewer, condition=None):
    """The scene's picture, with nothing sent to the viewer before: frame
    SEEN exactly where there is a frame log (the viewer stopped at frame 2).
    Without one, the first picture that satisfies condition, which only a
    frame drawn after the first can (that frame only records the models),
    or the last one taken; with no condition, a picture that stays
    unchanged, or None."""
    if FRAME_LOG:
        viewer.run_to_frame(SEEN)
        return viewer.screenshot()
    if condition is None:
        return viewer.settled(timeout=SETTLE)
    shots = []
    viewer.wait_until(lambda: condition(shots.append(viewer.screenshot()) or shots[-1]), timeout=SETTLE,
                      interval=0)
    return shots[-1]


def picture_after(viewer, condition, since):
    """The first picture that satisfies condition, which only an input's
    effect shows, and stays so: with a frame log drawn from frame since on."""
    return viewer.settled(condition, since=since if FRAME_LOG else 0, timeout=SETTLE)


def differs(a, b):
    return (a.width, a.height) != (b.width, b.height) or a.data != b.data


# -- where things are -----------------------------------------------------------


def placed(point, x, y, z, turn):
    """A model's own point in the world when the model is placed at (x, y, z)
    turned by turn degrees: glTranslatef, then glRotatef about y."""
    import math
    a = math.radians(turn)
    px, py, pz = point
    return x + px * math.cos(a) + pz * math.sin(a), y + py, z - px * math.sin(a) + pz * math.cos(a)


def parked_car(x, z, turn):
    """Where a car started at (x, z) heading turn degrees stands once it took
    its one step of 0.4 and stopped, as (x, y, z, turn) to place its model:
    drawn 2 to -x and 5 down from its position."""
    import math
    a = math.radians(turn)
    return x + 0.4 * math.sin(a) - 2.0, -5.0, z + 0.4 * math.cos(a), turn


def is_car_paint(rgb):
    # The car's red, lit or in its own shadow; grass, asphalt, sky and tank paint fail it.
    r, g, b = rgb
    return r >= 35 and r > 3 * max(g, b)


def looks(camera, shot, what, world, predicate):
    """None when the 5 x 5 patch round where world lands shows predicate's
    colour (20 pixels of 25), else what went wrong."""
    x, y = camera.point(world)
    if not (2 <= x < shot.width - 2 and 2 <= y < shot.height - 2):
        return "%s: %s lands off the picture at (%d, %d)" % (what, world, x, y)
    patch = [shot.pixel(x + dx, y + dy) for dy in range(-2, 3) for dx in range(-2, 3)]
    if sum(map(predicate, patch)) >= 20:
        return None
    return "%s: %s at (%d, %d) shows %s" % (what, world, x, y, patch[12])


def all_look(camera, spots):
    """A condition on a screenshot: every spot (what, world, predicate) shows."""
    return lambda shot: all(looks(camera, shot, *spot) is None for spot in spots)


# -- the test layout ------------------------------------------------------------------

# Two tanks of the same model, a straight road piece turned across the view
# and the terrain; a walk circle wider than the built-in one, one keep-out far
# ahead with a tank behind its edge, and none round the tanks; the eye looking
# towards -z from the origin, the car parked across the turned road.
TANKS = [(-10.0, -50.0), (10.0, -50.0)]
ROAD = (6.0, -5.0, -20.0, 90.0)  # a straight piece's own x -5..5, z -24..0: here x -18..6, z -25..-15
KEEP_OUT = (-30.0, -170.5, -20.0, -200.0)
MARKER = (-25.0, -190.0)  # zbiornik2, behind the keep-out's edge
CAR = (-2.0, -20.0, 90.0)
EYE = (0.0, 0.0, 180.0)


def layout(eye=EYE, extra=""):
    return """# the test layout
place land 0 1 0
place zbiornik1 %g 0 %g
place ZBIORNIK1.3DS %g 0 %g
place droga_prosta.3ds %g %g %g %g
place zbiornik2.3ds %g 0 %g   # behind the keep-out
walk 300
keep-out %g %g %g %g
eye %g %g %g
car sam.3ds %g %g %g 1
%s""" % (*TANKS[0], *TANKS[1], *ROAD, *MARKER, *KEEP_OUT, *eye, *CAR, extra)


LAYOUT_MODELS = 5


def camera_at(eye, shot):
    x, z, turn = eye
    return StartCamera(shot.width, shot.height, eye=(x, z), yaw=yaw_for_turn(turn))


def tank_front(centre, radius=6.5, height=2.5):
    """A point of a tank's wall that faces both the eye at the origin and the light."""
    return centre[0] + radius * 0.6, height, centre[1] + radius * 0.8


def car_side(car, along):
    """A point of the parked car's side that faces +z, `along` its length from its middle."""
    return placed((-0.9, 5.6, along), *parked_car(*car))


def layout_spots():
    road_x, _, road_z, road_turn = ROAD
    return [
        ("first tank", tank_front(TANKS[0]), is_tank_paint),
        ("second tank, the same model", tank_front(TANKS[1]), is_tank_paint),
        # The road runs along x from its origin towards -x: a turn of 90 takes its +z to +x.
        ("turned road", placed((-3.0, 5.05, -4.0), road_x, -5.0, road_z, road_turn), is_asphalt),
        ("turned road, further along", placed((-3.0, 5.05, -14.0), road_x, -5.0, road_z, road_turn), is_asphalt),
        ("grass where the road would run unturned", (road_x, ROAD_Y, road_z - 12.0), is_grass),
        ("grass where the road would run turned the other way", (road_x + 4.0, ROAD_Y, road_z), is_grass),
        ("grass on the built-in main road", (0.0, ROAD_Y, -35.0), is_grass),
        ("car, middle", car_side(CAR, 0.0), is_car_paint),
        ("car, front", car_side(CAR, 1.95), is_car_paint),
        ("car, back", car_side(CAR, -1.95), is_car_paint),
    ]


def tank_marks(camera, shot, centre, radius=6.5, height=14.0):
    """Red pixels within where a tank placed at centre shows."""
    x0, y0, x1, y1 = camera.box((centre[0] - radius, 0.0, centre[1] - radius),
                                (centre[0] + radius, height, centre[1] + radius))
    box = (max(0, int(x0)), max(0, int(y0)), min(shot.width, int(x1) + 1), min(shot.height, int(y1) + 1))
    return shot.count(lambda p: p[0] > 140 and p[1] < 90 and p[2] < 90, box)


def hold_drag(viewer, start, to):
    """Presses the left button at start and moves the pointer to to: while
    the program is paused where there is a frame log."""
    if FRAME_LOG:
        with viewer.paused():
            viewer.mouse_down(1, *start)
            viewer.mouse_move(*to)
    else:
        viewer.mouse_down(1, *start)
        viewer.mouse_move(*to)


def frame_after_line(viewer):
    """The first frame sure to show what the scene file's last console line
    took up, a model drawn for the first time included: the frame of that
    cycle only records such a model. 0 without a frame log."""
    return viewer.frames() + 2 if FRAME_LOG else 0


class LayoutTest(unittest.TestCase):
    def check_spots(self, shot, camera, spots):
        problems = [p for p in (looks(camera, shot, *spot) for spot in spots) if p is not None]
        self.assertEqual(problems, [], shot.path)

    def test_models_stand_where_the_file_puts_them(self):
        with viewer_with(layout()) as viewer:
            shot = first_picture(viewer)
            self.assertIsNotNone(shot, "no still picture")
            self.assertEqual(scene_lines(viewer), [loaded(LAYOUT_MODELS)])
            camera = camera_at(EYE, shot)
            self.check_spots(shot, camera, layout_spots())
            # The tanks are the file's zbiornik1 twice: white with a red number.
            for centre in TANKS:
                with self.subTest(tank=centre):
                    self.assertGreater(tank_marks(camera, shot, centre), 100, shot.path)

    def reference_pictures(self, eye, extra):
        """The layout seen from eye, with nothing sent to the viewer: as the
        file gives it, then once the file also has the extra lines."""
        with viewer_with(layout(eye)) as viewer:
            plain = first_picture(viewer)
            self.assertIsNotNone(plain, "no still picture from %s" % (eye,))
            if FRAME_LOG:
                viewer.run_on()
            write_scene(viewer.workdir, layout(eye, extra))
            self.assertIsNotNone(wait_scene_lines(viewer, 2), viewer.output())
            marked = picture_after(viewer, lambda shot: differs(shot, plain), frame_after_line(viewer))
            self.assertIsNotNone(marked, "the extra lines changed nothing from %s" % (eye,))
        return plain, marked

    def test_the_eye_walks_through_the_old_tank_squares_and_stops_at_the_keep_out(self):
        # From (-25, -10) the eye walks towards -z one unit a cycle: through
        # the built-in first tank's square (x -30..-10, z -40..-20), where no
        # tank stands, out past the built-in walk circle (radius 149) inside
        # the file's (299), up to the keep-out's edge at z -170.5. Its last
        # step ends at z -170 exactly; the picture there is the one a viewer
        # started at (-25, -170) shows. Stopped by a square left over from the
        # built-in layout it would stand at z -20; by the built-in circle at
        # about -147; not stopped by the keep-out, it would walk on to -298.
        start_eye, edge_eye = (-25.0, -10.0, 180.0), (-25.0, -170.0, 180.0)
        # A tank placed by an edit while the drag is held: the picture with it
        # is drawn after the eye reached the edge, so it shows the eye still there.
        extra = "place zbiornik3 -5 0 -215\n"
        at_edge, at_edge_with_extra = self.reference_pictures(edge_eye, extra)

        with viewer_with(layout(start_eye)) as viewer:
            start = first_picture(viewer)
            self.assertIsNotNone(start, "no still picture")
            self.assertTrue(differs(start, at_edge), "the start and the edge look alike")
            if FRAME_LOG:
                viewer.run_on()
            # Fifty pixels up: exactly one unit a cycle, straight ahead.
            hold_drag(viewer, (320, 240), (320, 190))
            walked = picture_after(viewer, lambda shot: not differs(shot, at_edge), viewer.input_frame)
            self.assertIsNotNone(walked, "the eye did not come to a stop at the keep-out's edge (z -170)")
            write_scene(viewer.workdir, layout(start_eye, extra))
            self.assertIsNotNone(wait_scene_lines(viewer, 2), viewer.output())
            later = picture_after(viewer, lambda shot: differs(shot, at_edge), frame_after_line(viewer))
            self.assertIsNotNone(later, "the edit did not show")
            self.assertFalse(differs(later, at_edge_with_extra), "the eye moved on from the keep-out's edge: %s"
                             % later.path)
            viewer.mouse_up(1)
            self.assertEqual(scene_lines(viewer), [loaded(LAYOUT_MODELS), loaded(LAYOUT_MODELS + 1)])


# The file's layout, edited: the second zbiornik1 goes, zbiornik3, not drawn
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


class LiveEditTest(unittest.TestCase):
    def test_an_edit_shows_up_and_a_removal_brings_the_built_in_layout_back(self):
        with viewer_with(layout()) as viewer:
            before = first_picture(viewer)
            self.assertIsNotNone(before, "no still picture")
            camera = camera_at(EYE, before)
            self.assertIsNotNone(looks(camera, before, "no tank yet", tank_front(NEW_TANK, 7.0), is_tank_paint))
            if FRAME_LOG:
                viewer.run_on()

            write_scene(viewer.workdir, EDITED)
            lines = wait_scene_lines(viewer, 2)
            self.assertEqual(lines, [loaded(LAYOUT_MODELS), loaded(4)], viewer.output())
            new_tank = ("the tank placed by the edit", tank_front(NEW_TANK, 7.0), is_tank_paint)
            edited = picture_after(viewer, all_look(camera, [new_tank]), frame_after_line(viewer))
            self.assertIsNotNone(edited, "the tank the edit placed never showed")
            # Seen from where the eye was, with the car where it stood.
            spots = [spot for spot in layout_spots() if not spot[0].startswith("second tank")]
            spots.append(("no tank where the edit took the second one away", tank_front(TANKS[1]),
                          lambda rgb: not is_tank_paint(rgb)))
            problems = [p for p in (looks(camera, edited, *spot) for spot in spots) if p is not None]
            self.assertEqual(problems, [], edited.path)

            os.remove(os.path.join(viewer.workdir, "data", "scene.txt"))
            lines = wait_scene_lines(viewer, 3)
            self.assertEqual(lines[2:], ["[SCENE] Layout '%s' removed: built-in layout restored" % shown_path()],
                             viewer.output())
            built_in = [
                ("built-in main road", (2.0, ROAD_Y, -35.0), is_asphalt),
                ("built-in main road, further", (-2.0, ROAD_Y, -60.0), is_asphalt),
                ("built-in first tank", (-13.5, 2.5, -30.0), is_tank_paint),
                ("grass where the file's road was", (-9.0, ROAD_Y, -23.0), is_grass),
                ("no tank where the file had one", tank_front(NEW_TANK, 7.0), lambda rgb: not is_tank_paint(rgb)),
                ("car, where it stood", car_side(CAR, 0.0), is_car_paint),
            ]
            restored = picture_after(viewer, all_look(camera, built_in), frame_after_line(viewer))
            self.assertIsNotNone(restored, "the built-in layout did not come back")
            self.assertTrue(viewer.running())
            self.assertEqual(len(scene_lines(viewer)), 3, viewer.output())



# -- files the viewer must survive ------------------------------------------------

# The valid part that follows the bad lines of a file: a tank in view of the
# built-in starting eye, where the built-in layout has nothing, and the car
# parked behind the eye.
VALID = "place zbiornik1 -5 0 -50\ncar sam.3ds 0 100 0 1\n"
FILE_TANK = (-5.0, -50.0)


def built_in_spots():
    """The built-in layout from the built-in starting eye, away from where its car drives."""
    return [
        ("terrain", (8.0, 0.0, 4.0), is_grass),
        ("terrain", (-12.0, 0.0, -5.0), is_grass),
        ("main road", (2.5, ROAD_Y, -45.0), is_asphalt),
        ("side road", (-20.0, ROAD_Y, -10.5), is_asphalt),
        ("first tank", (-20.0 + 6.5 * 0.6, 2.5, -30.0 + 6.5 * 0.8), is_tank_paint),
    ]


def file_spots():
    """The file's valid part alone, from the built-in starting eye: its tank
    on the background, nothing of the built-in layout."""
    return [
        ("the file's tank", tank_front(FILE_TANK), is_tank_paint),
        ("no terrain", (8.0, 0.0, 4.0), is_background),
        ("no terrain", (-12.0, 0.0, -5.0), is_background),
        ("no side road", (-20.0, ROAD_Y, -10.5), is_background),
        ("no first tank", (-20.0 + 6.5 * 0.6, 2.5, -30.0 + 6.5 * 0.8), is_background),
    ]


def empty_spots():
    """An empty scene: the background wherever the built-in layout shows something."""
    return [(what, world, is_background) for what, world, _ in built_in_spots()]


def junk_lines(count, seed):
    """count lines of made-up words (the first of each 8 to 12 letters long,
    which no statement is) and the words that begin them."""
    rng = random.Random(seed)
    letters = "abcdefghijklmnopqrstuvwxyz"
    firsts, lines = [], []
    for _ in range(count):
        first = "".join(rng.choice(letters) for _ in range(rng.randint(8, 12)))
        rest = " ".join("".join(rng.choice(letters + "0123456789.-") for _ in range(rng.randint(1, 9)))
                        for _ in range(rng.randint(4, 14)))
        firsts.append(first)
        lines.append(first + " " + rest + "\n")
    return lines, firsts


def junk_file(size):
    """About size bytes of junk lines, then the valid part; with the console lines it gives."""
    lines, firsts = junk_lines(2000, 7)
    block = "".join(lines)
    repeats = size // len(block) + 1
    count = repeats * len(lines)
    expected = [error(n + 1, "unknown statement '%s'" % firsts[n % len(firsts)]) for n in range(20)]
    expected.append("[SCENE] ERROR: '%s': %d more lines skipped" % (shown_path(), count - 20))
    return (block * repeats + VALID).encode(), expected + [loaded(1)]


def binary_file():
    # Control characters but blanks and the line end, and bytes past ASCII,
    # NUL included: one word of 4 000 bytes, quoted as '?'s, cut at 40.
    word = bytes(b for b in range(256) if (b < 0x20 and b not in b"\t\n\v\f\r") or b >= 0x7F)
    text = (word * (4000 // len(word) + 1))[:4000] + b"\n" + b"place zbiornik1 -20 0\0 -30\n" + VALID.encode()
    return text, [error(1, "unknown statement '%s...'" % ("?" * 40)), error(2, "'0?' is not a number"), loaded(1)]


def long_line_file():
    text = "place zbiornik1 -2" + "0" * 99990 + " 0 -30\n" + "# " + "x" * 100000 + "\n" + VALID
    return text.encode(), [error(1, "'-2%s...' is out of range" % ("0" * 38)), loaded(1)]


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
    loaded(2),
]


def could_not_open(name="scene.txt"):
    return "[SCENE] ERROR: Could not open '%s': built-in layout used" % shown_path(name)


def named_pipe(path):
    os.mkfifo(path)


# Each row: what data/ holds besides the demo models (name -> bytes, None
# for a folder, or a function that makes the entry), the exact [SCENE]
# lines, and what the picture shows.
BAD_FILES = [
    ("empty file", {"scene.txt": b""}, [loaded(0)], empty_spots),
    ("10 MB of junk lines", {"scene.txt": junk_file(10 << 20)[0]}, junk_file(10 << 20)[1], file_spots),
    ("a line of 100 000 characters", {"scene.txt": long_line_file()[0]}, long_line_file()[1], file_spots),
    ("binary bytes", {"scene.txt": binary_file()[0]}, binary_file()[1], file_spots),
    ("numbers that are none or too large", {"scene.txt": NOT_NUMBERS.encode()}, NOT_NUMBERS_LINES, file_spots),
    ("larger than 16 MB", {"scene.txt": VALID.encode() + b"#" * ((16 << 20) + 1 - len(VALID))},
     ["[SCENE] ERROR: Layout '%s' is larger than 16 MB: built-in layout used" % shown_path()], built_in_spots),
    ("a named pipe", {"scene.txt": named_pipe}, [could_not_open()], built_in_spots),
    ("a folder", {"scene.txt": None}, [could_not_open()], built_in_spots),
    ("another letter case", {"Scene.TXT": VALID.encode()}, [loaded(1, "Scene.TXT")], file_spots),
]


class BadFileTest(unittest.TestCase):
    def test_bad_files_give_their_lines_and_leave_the_viewer_running(self):
        for what, entries, expected, spots in BAD_FILES:
            with self.subTest(what), Viewer(data_dir=DATA, data=entries,
                                            **({"stop_at_frame": 2} if FRAME_LOG else {})) as viewer:
                camera = StartCamera(640, 480)
                shot = first_picture(viewer, all_look(camera, spots()))
                problems = [p for p in (looks(camera, shot, *spot) for spot in spots()) if p is not None]
                self.assertEqual(problems, [], shot.path)
                if FRAME_LOG:
                    viewer.run_on()
                lines = viewer.lines()
                # After the model lines, before the first frame, each once.
                self.assertEqual(scene_lines(viewer), expected)
                self.assertEqual(lines[-len(expected):], expected)
                self.assertTrue(lines[-len(expected) - 1].endswith("' stored"), lines)
                self.assertTrue(viewer.running())
                viewer.key("Escape")
                self.assertEqual(viewer.wait_exit(), 1, viewer.output())


class BuiltInAsFileTest(unittest.TestCase):
    @unittest.skipUnless(FRAME_LOG, "needs the frame log to look at one exact frame")
    def test_the_built_in_layout_written_as_a_file_draws_the_same_frame(self):
        folder = tempfile.mkdtemp(prefix="dolmira-layout-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        written = os.path.join(folder, "scene.txt")
        if os.path.exists(SCENE_PLAN):
            subprocess.run([SCENE_PLAN, "--write-scene", written], check=True, timeout=60)
        else:
            shutil.copy(os.path.join(os.path.dirname(os.path.abspath(__file__)), "built_in_scene.txt"), written)
        with open(written, "rb") as f:
            scene = f.read()
        shots = []
        for entries in ({}, {"scene.txt": scene}):
            with Viewer(data_dir=DATA, data=entries, stop_at_frame=2) as viewer:
                # Frame 40: the car has driven 40 steps from its start, in view.
                viewer.run_to_frame(40)
                shots.append(viewer.screenshot())
                self.assertEqual(scene_lines(viewer), [loaded(29)] if entries else [])
        built_in, from_file = shots
        self.assertGreater(built_in.count(is_grass), 10000, "the built-in frame shows no terrain")
        self.assertFalse(differs(built_in, from_file), "%s and %s differ" % (built_in.path, from_file.path))

if __name__ == "__main__":
    unittest.main()
