"""The keys that explain and walk: F1's help panel and F2's status line over
a still scene, and W/A/S/D walking and turning while held, with the same
walk as the mouse (a wall with `solid` stops W where it stops a drag).

The panels' text is read back through a check for tests only: with
DOLMIRA_PANEL_ECHO set, the viewer prints a panel's lines (after "[HELP] "
or "[STATUS] ") each time they change while it draws them. Without it the
console is as it always was. The picture is judged apart from that: a panel
changes the picture only inside its box, and hiding it gives back the very
picture without it.

The still scene is the demo's without the car, whose frames are all alike.
Where there is a frame log (Linux) the walk is read from the view log (every
gluLookAt); under Wine W is judged by the picture.
"""

import math
import os
import re
import shutil
import unittest

import harness
import test_scene
from harness import SEP, WINDOWS, Viewer
from png_file import read_png
from test_solid import RADIUS, UNIT_DRAG, drag, eye_after, hills_viewer

FRAME_LOG = not WINDOWS and os.path.exists(harness.FRAME_LOG_LIBRARY)
SETTLE = 90.0
ECHO = {"DOLMIRA_PANEL_ECHO": "1"}

HELP = [
    "Dolmira: keys and mouse                    F1 hides this panel",
    "The mouse is a joystick: hold a button, move the pointer away;",
    "  the farther from where you pressed, the faster. Release: stop.",
    "  left button: up/down walks, left/right turns",
    "  middle or right button: up/down looks up/down, left/right turns",
    "W / S       walk forwards / backwards while held",
    "A / D       turn left / right while held",
    "arrows      the car: up/down speed, left/right steer",
    "F2          frame rate and where you stand",
    "F12         screenshot (dolmira-0001.png, ...)",
    "space       full screen",
    "Esc or k    quit",
]
STEP = 0.5  # units per 1/60 s while W or S is held
TURN = 0.02  # radians per 1/60 s while A or D is held


def still_scene():
    """A data folder with the demo scene but the car: every frame alike."""
    return test_scene.copy_data([name for name in test_scene.demo_files() if name != "sam.3ds"])


def box(lines, corner_top, window_height=480):
    """The screen box (x0, y0, x1, y1, exclusive ends; y from the top) that
    holds a panel of lines as wide as the widest of these, and as many as
    the panel has (`lines` repeats them, a panel drawn several times): 9 by
    15 glyphs on lines 17 apart, 8 of padding, 8 from the window's left and
    top (or bottom) edge."""
    width = 9 * max(map(len, lines)) + 16
    height = 17 * (len(HELP) + 1 if corner_top else 2) + 16
    top = 8 if corner_top else window_height - 8 - height
    return 8, top, 8 + width, top + height


def changed_box(a, b):
    """The box (x0, y0, x1, y1) round every pixel that differs, or None."""
    xs, ys = [], []
    for y in range(a.height):
        row = slice(3 * y * a.width, 3 * (y + 1) * a.width)
        if a.data[row] == b.data[row]:
            continue
        for x in range(a.width):
            if a.data[3 * (y * a.width + x):3 * (y * a.width + x) + 3] != \
                    b.data[3 * (y * a.width + x):3 * (y * a.width + x) + 3]:
                xs.append(x)
                ys.append(y)
    return (min(xs), min(ys), max(xs) + 1, max(ys) + 1) if xs else None


def inside(inner, outer):
    return outer[0] <= inner[0] and outer[1] <= inner[1] and inner[2] <= outer[2] and inner[3] <= outer[3]


def echoed(viewer, tag):
    """The lines the viewer echoed after tag, the tag taken off."""
    return [line[len(tag):] for line in viewer.lines() if line.startswith(tag)]


def press(viewer, *keys):
    """Types keys; with a frame log, while the program is paused, so that
    input_frame is the first frame to show them."""
    if FRAME_LOG:
        with viewer.paused():
            viewer.key(*keys, delay_ms=0)
    else:
        viewer.key(*keys)


def hold(viewer, key, down=True):
    """Presses (or lets go of) a key and leaves it so; paused where there is
    a frame log."""
    action = "keydown" if down else "keyup"
    if FRAME_LOG:
        with viewer.paused():
            viewer.focus()
            viewer.xdotool(action, key)
    else:
        viewer.focus()
        viewer.xdotool(action, key)


def since(viewer):
    return viewer.input_frame if FRAME_LOG else 0


class PanelTest(unittest.TestCase):
    def toggled(self, key, tag, corner_top, expect_lines, ready=lambda lines: True):
        """Shows a panel with key over the still scene and hides it again;
        returns the lines it echoed, once there are expect_lines of them
        and they are ready."""
        folder = still_scene()
        try:
            with Viewer(data_dir=folder, env=ECHO) as viewer:
                plain = viewer.settled(lambda shot: test_scene.shows_terrain(shot), since=3 if FRAME_LOG else 0,
                                       timeout=SETTLE)
                self.assertIsNotNone(plain, "the still scene never settled")
                self.assertEqual(echoed(viewer, tag), [], "echoed before %s" % key)

                press(viewer, key)
                lines = viewer.wait_until(lambda: (lambda l: l if len(l) >= expect_lines and ready(l) else None)(
                    echoed(viewer, tag)), timeout=SETTLE)
                self.assertIsNotNone(lines, viewer.output()[-2000:])
                shown = viewer.wait_until(lambda: (lambda s: s if s.data != plain.data else None)(
                    viewer.screenshot()), timeout=SETTLE)
                self.assertIsNotNone(shown, "%s changed nothing on the screen" % key)
                # Every line echoed so far, those of the frame shot among them
                # (a frame's lines are echoed before its swap).
                where = box(echoed(viewer, tag), corner_top)
                self.assertTrue(inside(changed_box(plain, shown), where),
                                "%s changed the picture outside %s: %s" % (key, where, changed_box(plain, shown)))
                # The box is dimmed: most of it differs from the scene.
                x0, y0, x1, y1 = where
                dark = sum(1 for y in range(y0, y1, 3) for x in range(x0, x1, 3)
                           if shown.pixel(x, y) != plain.pixel(x, y))
                self.assertGreater(dark, 0.8 * len(range(y0, y1, 3)) * len(range(x0, x1, 3)))

                press(viewer, key)
                back = viewer.settled(lambda shot: shot.data == plain.data, since=since(viewer), timeout=SETTLE)
                self.assertIsNotNone(back, "hidden again, the panel did not give back the picture without it")
                self.assertTrue(viewer.running())
                return lines
        finally:
            shutil.rmtree(folder)

    def test_f1_shows_every_control_and_f1_again_gives_the_picture_back(self):
        lines = self.toggled("F1", "[HELP] ", True, len(HELP) + 1)
        self.assertEqual(lines, HELP + ["open: the built-in scene"])

    def test_f2_shows_the_frame_rate_and_the_eye_and_f2_again_gives_the_picture_back(self):
        # The rate is over the last second: "--" until a second of frames
        # has been seen with the line shown, which the echo waits out.
        lines = self.toggled("F2", "[STATUS] ", False, 2,
                             lambda lines: any(re.match(r"\d+\.\d fps ", line) for line in lines[1::2]))
        # The built-in start, as an eye line takes it: (10, 10), turn 208.6.
        self.assertEqual(lines[0], "eye 10.00 10.00 208.6   height 3.00   pitch -16.7")
        rates = [re.fullmatch(r"(--|\d+\.\d) fps   29 models   (\d+) triangles   solid off", line)
                 for line in lines[1::2]]
        self.assertTrue(all(rates), lines)
        self.assertGreater(int(rates[0].group(2)), 1000)
        numbers = [float(m.group(1)) for m in rates if m.group(1) != "--"]
        self.assertTrue(numbers and all(0 < n < 10000 for n in numbers), lines)

    def test_the_panel_names_the_scene_file_in_use(self):
        with open(os.path.join(test_scene.DATA, "scene-example.txt")) as f:
            text = f.read() + "solid\n"
        with Viewer(data_dir=test_scene.DATA, data={"scene.txt": text.encode()}, env=ECHO) as viewer:
            press(viewer, "F1")
            last = viewer.wait_until(lambda: (lambda l: l[-1] if len(l) > len(HELP) else None)(
                echoed(viewer, "[HELP] ")), timeout=SETTLE)
            self.assertEqual(last, "open: data%sscene.txt (solid)" % SEP)

    def test_f12_saves_the_panel_with_the_picture(self):
        folder = still_scene()
        try:
            with Viewer(data_dir=folder, env=ECHO) as viewer:
                plain = viewer.settled(lambda shot: test_scene.shows_terrain(shot), since=3 if FRAME_LOG else 0,
                                       timeout=SETTLE)
                self.assertIsNotNone(plain, "the still scene never settled")
                press(viewer, "F1")
                shown = viewer.settled(lambda shot: shot.data != plain.data, since=since(viewer), timeout=SETTLE)
                self.assertIsNotNone(shown, "F1 showed no still panel")
                viewer.key("F12")
                self.assertTrue(viewer.wait_until(
                    lambda: "[PNG] Screenshot 'dolmira-0001.png' saved" in viewer.lines()), viewer.output()[-500:])
                width, height, rows = read_png(os.path.join(viewer.workdir, "dolmira-0001.png"))
                self.assertEqual((width, height), (shown.width, shown.height))
                if FRAME_LOG:
                    self.assertEqual(b"".join(rows), shown.data, "the PNG is not the picture with the panel")
                else:
                    same = sum(1 for y in range(0, height, 4) for x in range(0, width, 4)
                               if harness.near(tuple(rows[y][3 * x:3 * x + 3]), shown.pixel(x, y)))
                    self.assertGreater(same, 0.99 * len(range(0, height, 4)) * len(range(0, width, 4)))
                x0, y0, x1, y1 = box(HELP, True)
                panel = sum(1 for y in range(y0, y1, 4) for x in range(x0, x1, 4)
                            if tuple(rows[y][3 * x:3 * x + 3]) != plain.pixel(x, y))
                self.assertGreater(panel, 0.8 * len(range(y0, y1, 4)) * len(range(x0, x1, 4)), "no panel in the PNG")
        finally:
            shutil.rmtree(folder)

    def test_without_the_check_nothing_is_echoed(self):
        # The picture shows both panels: their lines, had they been echoed,
        # would be in the output already (a frame's lines come before its swap).
        folder = still_scene()
        try:
            with Viewer(data_dir=folder, env={"DOLMIRA_PANEL_ECHO": None}) as viewer:
                plain = viewer.settled(lambda shot: test_scene.shows_terrain(shot), since=3 if FRAME_LOG else 0,
                                       timeout=SETTLE)
                self.assertIsNotNone(plain, "the still scene never settled")
                press(viewer, "F1", "F2")

                def both_shown():
                    shot = viewer.screenshot()
                    return all(shot.pixel(x, y) != plain.pixel(x, y) for x, y in ((30, 30), (30, 470)))
                self.assertTrue(viewer.wait_until(both_shown, timeout=SETTLE), "the panels never showed")
                self.assertEqual([line for line in viewer.lines() if line.startswith(("[HELP]", "[STATUS]"))], [])
        finally:
            shutil.rmtree(folder)


def clock_of(viewer, frame):
    return dict((c[0], c[1]) for c in viewer.views("clock"))[frame]


def yaw_of(look):
    """The yaw of a view log's look line: the eye looks along (sin yaw, -cos yaw)."""
    _, ex, _, ez, cx, _, cz = look
    return math.atan2(cx - ex, -(cz - ez))


@unittest.skipUnless(FRAME_LOG, "the eye is read from the view log, which needs the frame log")
class KeyWalkTest(unittest.TestCase):
    def steps_while_held(self, viewer, key, count=6):
        """Holds key until `count` frames after the press have moved or
        turned the eye, lets go, and returns the looks of the frames drawn
        while it was held, and those of the frames after it was let go."""
        hold(viewer, key)
        first = viewer.input_frame

        def moved():
            looks = [look for look in viewer.views() if look[0] >= first]
            changes = sum(1 for a, b in zip(looks, looks[1:]) if a[1:] != b[1:])
            return looks if changes >= count else None
        held = viewer.wait_until(moved, timeout=SETTLE)
        hold(viewer, key, down=False)
        let_go = viewer.input_frame
        self.assertIsNotNone(held, "holding %s did not move the eye" % key)
        self.assertTrue(viewer.wait_frame(let_go + 10))
        after = [look for look in viewer.views() if look[0] >= let_go]
        # Frames before let_go were drawn (or begun) before the key up was read.
        held = [look for look in viewer.views() if first <= look[0] < let_go]
        return held, after

    def test_w_and_s_walk_a_and_d_turn_while_held_and_letting_go_stops(self):
        with Viewer(data_dir=test_scene.DATA) as viewer:
            self.assertTrue(viewer.wait_frame(3))
            for key, step, turn in (("w", STEP, 0.0), ("s", -STEP, 0.0), ("a", 0.0, -TURN), ("d", 0.0, TURN),
                                    ("W", STEP, 0.0)):
                with self.subTest(key=key):
                    held, after = self.steps_while_held(viewer, key)
                    moves = 0
                    for a, b in zip(held, held[1:]):
                        if a[1:] == b[1:]:
                            continue  # a frame drawn without an idle step (an exposure)
                        moves += 1
                        yaw = yaw_of(a)
                        # The step goes along the yaw before this cycle's turn,
                        # as long as the time since the last one makes it.
                        dx, dz = b[1] - a[1], b[3] - a[3]
                        along, across = dx * math.sin(yaw) - dz * math.cos(yaw), dx * math.cos(yaw) + dz * math.sin(yaw)
                        self.assertAlmostEqual(across, 0.0, delta=1e-4)
                        turned = yaw_of(b) - yaw
                        for rate, change in ((step, along), (turn, turned)):
                            if rate == 0.0:
                                self.assertAlmostEqual(change, 0.0, delta=1e-9)
                            else:
                                self.assertGreater(change * rate, 0.0)
                        self.assertEqual(b[2], a[2])  # the eye's height
                    self.assertGreaterEqual(moves, 5)
                    self.assertTrue(all(look[1:] == after[0][1:] for look in after),
                                    "the eye went on after %s was let go: %s" % (key, after[:3]))

    def test_held_keys_walk_and_turn_in_time_at_any_frame_rate(self):
        # The classic viewer with nothing to draw, as fast as it draws (some
        # thousand frames a second) and slowed to 25 frames a second: S walks
        # back STEP and D turns TURN per 1/60 s at both.
        for delay in ("0", "40"):
            with self.subTest(delay=delay), Viewer(data={}, env={"DOLMIRA_FRAME_DELAY_MS": delay}) as viewer:
                self.assertTrue(viewer.wait_frame(3))
                for key in ("s", "d"):
                    hold(viewer, key)
                    first = viewer.input_frame
                    self.assertTrue(viewer.wait_until(lambda: len(viewer.views("clock")) > first + 3 and
                                                      viewer.views("clock")[-1][1] - clock_of(viewer, first) > 1.0,
                                                      timeout=SETTLE))
                    last = viewer.views("clock")[-1][0]
                    hold(viewer, key, down=False)
                    self.assertTrue(viewer.wait_frame(viewer.input_frame))
                    looks = {look[0]: look for look in viewer.views()}
                    clocks = {c[0]: c[1] for c in viewer.views("clock")}
                    walked = turned = seconds = 0.0
                    for frame in range(first, last):
                        dt = clocks[frame + 1] - clocks[frame]
                        if dt < 0.2:  # a longer stall is cut short on purpose
                            a, b = looks[frame], looks[frame + 1]
                            walked += math.dist(a[1:4:2], b[1:4:2])
                            turned += yaw_of(b) - yaw_of(a)
                            seconds += dt
                    if key == "s":
                        self.assertAlmostEqual(walked / seconds, STEP * 60, delta=0.03 * STEP * 60)
                    else:
                        self.assertAlmostEqual(turned / seconds, TURN * 60, delta=0.03 * TURN * 60)
                        self.assertEqual(walked, 0.0)

    def test_a_held_key_is_let_go_when_the_pointer_leaves_or_the_window_is_hidden(self):
        # GLUT tells of no release once the keyboard is elsewhere: the key,
        # still down, walks no further, even once the window has it again.
        outside = (1200, 1000)  # on the screen, beside the 640 by 480 window at its corner
        for how in ("pointer", "hidden"):
            with self.subTest(how=how), Viewer(data_dir=test_scene.DATA) as viewer:
                self.assertTrue(viewer.wait_frame(3))
                if how == "pointer":
                    viewer.mouse_move(320, 240)
                else:
                    viewer.xdotool("mousemove", *outside)
                hold(viewer, "s")
                first = viewer.input_frame
                self.assertTrue(viewer.wait_until(lambda: len({look[1:] for look in viewer.views()
                                                               if look[0] >= first}) >= 4),
                                "holding S did not walk")
                with viewer.paused():
                    if how == "pointer":
                        viewer.xdotool("mousemove", *outside)
                    else:
                        viewer.xdotool("windowunmap", "--sync", viewer.window)
                        viewer.xdotool("windowmap", "--sync", viewer.window)
                left = viewer.input_frame
                still = eye_after(viewer, left)
                if how == "pointer":
                    viewer.mouse_move(320, 240)  # back in, the key still down
                    self.assertTrue(viewer.wait_frame(viewer.frames() + 10))
                    still = eye_after(viewer, left)
                hold(viewer, "s", down=False)
                self.assertIsNotNone(still, "the eye never stood still")
                looks = {look[0]: look for look in viewer.views()}
                self.assertEqual(looks[left][1:4], still, "the eye walked on after the window lost the keyboard")

    def test_a_wall_with_solid_stops_w_as_it_stops_a_drag(self):
        # The hills' thin wall at z 0: from (14, -10) at half a unit a cycle
        # the drag reaches z -1; the step to -0.5 would bring it within its
        # radius (0.75) of the wall. W, in steps as long as the time between
        # frames makes them, stops short of the radius too, closer by less
        # than a step of 1/20 s.
        stops = {}
        for how in ("key", "drag"):
            with hills_viewer((14, -10, 0)) as viewer:
                self.assertTrue(viewer.wait_frame(3))
                if how == "key":
                    hold(viewer, "w")
                else:
                    drag(viewer, UNIT_DRAG // 2)
                stops[how] = eye_after(viewer, viewer.input_frame)
                if how == "key":
                    hold(viewer, "w", down=False)
                else:
                    viewer.mouse_up(1)
        self.assertIsNotNone(stops["key"], "W never came to a stop")
        self.assertEqual(stops["drag"][:2], (14.0, 3.0))
        self.assertAlmostEqual(stops["drag"][2], -1.0, delta=1e-9)
        x, y, z = stops["key"]
        self.assertEqual((x, y), (14.0, 3.0))
        self.assertLessEqual(z, -RADIUS)
        self.assertGreater(z, -RADIUS - 3 * STEP)


class KeyWalkPictureTest(unittest.TestCase):
    def test_w_walks_while_held_and_stops_when_let_go(self):
        # The picture alone: it changes frame after frame while W is held and
        # is still once W is let go (Wine has no view log). W walks in time,
        # half a unit per 1/60 s: in the built-in layout the eye reaches the
        # first tank's square in under two seconds and stops there, which a
        # loaded machine's screenshots can miss. The terrain alone, without
        # the tanks' squares and in a wide walk circle, gives it a dozen
        # seconds of flat grass ahead and half a minute before the circle.
        folder = still_scene()
        with open(os.path.join(folder, "scene.txt"), "w") as scene:
            scene.write("place land 0 1 0\nwalk 1000\n")
        try:
            with Viewer(data_dir=folder) as viewer:
                plain = viewer.settled(lambda shot: test_scene.shows_terrain(shot), since=3 if FRAME_LOG else 0,
                                       timeout=SETTLE)
                self.assertIsNotNone(plain, "the still scene never settled")
                hold(viewer, "w")
                first = viewer.wait_until(lambda: (lambda s: s if s.data != plain.data else None)(
                    viewer.screenshot()), timeout=SETTLE)
                self.assertIsNotNone(first, "holding W did not move the view")
                second = viewer.wait_until(lambda: (lambda s: s if s.data != first.data else None)(
                    viewer.screenshot()), timeout=SETTLE)
                self.assertIsNotNone(second, "the view stopped moving while W was held")
                hold(viewer, "w", down=False)
                stopped = viewer.settled(since=since(viewer), timeout=SETTLE)
                self.assertIsNotNone(stopped, "the view went on moving after W was let go")
                self.assertNotEqual(stopped.data, plain.data)
        finally:
            shutil.rmtree(folder)


if __name__ == "__main__":
    unittest.main()
