"""Walks over solid models, end to end: the demo's own layout with `solid` and
no keep-out keeps the eye out of a tank; the hills example (its layout in the
table atop tools/demo_scene/hills.cpp) is walked up its ramp and off the
ledge, against its thin wall and its house wall, through the doorway and up
the stair.

Where there is a frame log (Linux) the eye's place is read from the view log
(every gluLookAt the viewer makes); under Wine the checks are pictures that
only the walk's effect can show.
"""

import math
import os
import re
import unittest

import harness
from harness import SEP, WINDOWS, Viewer
from test_layout_file import hold_drag, wait_scene_lines, write_scene

BUILD = os.path.dirname(os.path.abspath(harness.EXE))
DATA = os.environ.get("DOLMIRA_DATA", os.path.join(BUILD, "data"))
FRAME_LOG = not WINDOWS and os.path.exists(harness.FRAME_LOG_LIBRARY)
RADIUS = 0.75  # the body's default radius
EYE = 3.0  # the default eye height
SETTLE = 90.0  # seconds for a walk to end
UNIT_DRAG = 50  # pixels of drag up for one unit a cycle


HILLS = os.environ.get("DOLMIRA_HILLS", os.path.join(BUILD, "examples", "hills"))


def hills_scene(eye, extra=""):
    """The hills example's scene.txt, its eye line moved to eye (x, z, turn),
    extra lines added at its end."""
    with open(os.path.join(HILLS, "data", "scene.txt")) as f:
        return re.sub(r"(?m)^eye .*$", "eye %g %g %g" % eye, f.read()) + extra


def hills_viewer(eye, extra=""):
    """A viewer started in a copy of the hills example with hills_scene."""
    return Viewer(data_dir=os.path.join(HILLS, "data"), data={"scene.txt": hills_scene(eye, extra).encode()})


def eye_line(text):
    return text.splitlines().index(next(line for line in text.splitlines() if line.startswith("eye "))) + 1


def still_picture(viewer, since):
    """The picture once it stays unchanged (with a frame log, over frames
    drawn after frame since); None when it does not within SETTLE seconds."""
    return viewer.settled(since=since if FRAME_LOG else 0, timeout=SETTLE)


def demo_scene_with_solid(eye):
    """The demo's layout as scene-example.txt gives it, its keep-outs taken
    out, `solid` added and the eye started at eye (x, z, turn)."""
    with open(os.path.join(DATA, "scene-example.txt")) as f:
        lines = [line for line in f.read().splitlines()
                 if not line.startswith("keep-out") and not line.startswith("eye ")]
    return "\n".join(lines + ["solid", "eye %g %g %g" % eye]) + "\n"


def drag(viewer, pixels_up, pixels_right=0):
    """Holds the left button down at the window's middle and moves up (and
    right), while the program is paused where there is a frame log: the
    speed is taken up between two frames."""
    hold_drag(viewer, (320, 240), (320 + pixels_right, 240 - pixels_up))


def eye_after(viewer, since, still=10):
    """The eye (x, y, z) once it has stood still over `still` frames drawn
    after frame `since` (and the walk came to an end); None when it did not
    within SETTLE seconds."""
    def settled():
        looks = [look for look in viewer.views() if look[0] > since]
        if len(looks) <= still:
            return None
        tail = [look[1:4] for look in looks[-still:]]
        return tail[-1] if all(eye == tail[-1] for eye in tail) else None
    return viewer.wait_until(settled, timeout=SETTLE)


@unittest.skipUnless(FRAME_LOG, "the eye is read from the view log, which needs the frame log")
class DemoSceneTest(unittest.TestCase):
    def test_a_tank_stops_the_eye_without_a_keep_out(self):
        # The third tank stands at (30, 10), its shell 7 round; from (30, 40)
        # looking towards -z the eye walks one unit a cycle straight at it.
        # Without keep-outs and without `solid` it would walk through.
        text = demo_scene_with_solid((30, 40, 180))
        with Viewer(data_dir=DATA, data={"scene.txt": text.encode()}) as viewer:
            self.assertTrue(viewer.wait_frame(3))
            drag(viewer, UNIT_DRAG)
            eye = eye_after(viewer, viewer.input_frame)
            self.assertIsNotNone(eye, "the eye never stood still: %s" % viewer.views()[-3:])
            x, y, z = eye
            self.assertEqual(x, 30.0)
            self.assertLess(z, 30.0, "the eye hardly walked")
            self.assertGreaterEqual(z, 10.0 + 7.0 + RADIUS, "the eye came within its radius of the shell")
            self.assertLess(z, 10.0 + 7.0 + RADIUS + 3.0, "the eye stopped short of the tank")
            # The near plane while solid is on, set before the first frame.
            near = {p[3] for p in viewer.views("perspective")}
            self.assertEqual(near, {0.3})
            lines = [line for line in viewer.lines() if line.startswith("[SCENE]")]
            self.assertEqual(lines, ["[SCENE] Layout 'data%sscene.txt' loaded (29 models placed)" % SEP])
            viewer.mouse_up(1)

    def test_the_nearer_plane_keeps_roads_and_land_apart(self):
        # The start view with the nearer plane of `solid` (0.3) and without
        # (1): the eye stands on the land at 0 either way, so the two frames
        # differ only where depth rounding differs; roads at 0.05 over the
        # land out to the walk circle's far side must not flicker into it.
        shots = []
        for extra in ("", "solid\n"):
            with open(os.path.join(DATA, "scene-example.txt")) as f:
                text = f.read() + extra
            with Viewer(data_dir=DATA, data={"scene.txt": text.encode()}, stop_at_frame=5) as viewer:
                viewer.run_to_frame(6)
                shots.append(viewer.screenshot())
                viewer.run_on()
        a, b = shots
        differing = sum(1 for i in range(0, len(a.data), 3) if a.data[i:i + 3] != b.data[i:i + 3])
        self.assertLess(differing, a.width * a.height // 200, "%d pixels differ: %s, %s" % (differing, a.path, b.path))


def walk_to_the_thin_wall(test, hills=HILLS, program=harness.EXE):
    """The thin wall: one quad at z 0, x 10 to 18. From (14, -10) at 3 a
    cycle the eye steps to -7, -4 and -1; the step to 2 would cross it. The
    picture then is the very one an eye started at (14, -1) sees. `hills` is
    the example's folder, `program` the viewer (both from a package, say)."""
    def viewer(eye):
        text = re.sub(r"(?m)^eye .*$", "eye %g %g %g" % eye, open(os.path.join(hills, "data", "scene.txt")).read())
        return Viewer(program=program, data_dir=os.path.join(hills, "data"), data={"scene.txt": text.encode()})
    with viewer((14, -1, 0)) as v:
        reference = still_picture(v, 3)
        test.assertIsNotNone(reference, "no still picture at (14, -1)")
    with viewer((14, -10, 0)) as v:
        start = still_picture(v, 3)
        test.assertIsNotNone(start, "no still picture at the start")
        test.assertNotEqual(start.data, reference.data, "the start and the wall look alike")
        drag(v, 3 * UNIT_DRAG)
        walked = v.settled(lambda shot: shot.data != start.data, since=v.input_frame if FRAME_LOG else 0,
                           timeout=SETTLE)
        test.assertIsNotNone(walked, "the eye never stood still after the walk")
        test.assertEqual(walked.data, reference.data,
                         "the eye did not stop at z -1 before the wall: %s, %s" % (walked.path, reference.path))
        if FRAME_LOG:
            test.assertLessEqual(max(look[3] for look in v.views()), -1.0)
        v.mouse_up(1)
        test.assertEqual([line for line in v.lines() if "WARNING" in line or "ERROR" in line], [])


class HillsWalkTest(unittest.TestCase):
    def test_a_fast_walk_stops_at_the_thin_wall(self):
        walk_to_the_thin_wall(self)

    @unittest.skipUnless(FRAME_LOG, "the eye's path is read from the view log, which needs the frame log")
    def test_up_the_ramp_and_off_the_ledge(self):
        # The ramp climbs from (x -14) z -10 at y 0 to z 2 at y 3, the ledge
        # goes on to z 8; then a drop of 3 to the plain. Half a unit a cycle.
        with hills_viewer((-14, -20, 0)) as viewer:
            self.assertTrue(viewer.wait_frame(3))
            drag(viewer, UNIT_DRAG // 2)
            path = viewer.wait_until(lambda: (lambda looks: looks if looks[-1][3] > 14 else None)(viewer.views()),
                                     timeout=SETTLE)
            viewer.mouse_up(1)
        self.assertIsNotNone(path, "the eye never got past the ledge")
        heights = {}
        for _, x, y, z, *_ in path:
            self.assertAlmostEqual(x, -14.0, delta=1e-9)
            heights[z] = y
        for z, y in heights.items():
            if -10 <= z <= 2:
                self.assertAlmostEqual(y, EYE + (z + 10) * 0.25, delta=1e-3, msg="on the ramp at z %g" % z)
            elif 2 <= z <= 8:
                self.assertAlmostEqual(y, EYE + 3, delta=1e-3, msg="on the ledge at z %g" % z)
        falling = [y for _, _, y, z, *_ in path if z > 8 and EYE < y < EYE + 3]
        self.assertGreaterEqual(len(falling), 4, "a cut, not a fall: %s" % falling)
        self.assertEqual(falling, sorted(falling, reverse=True))
        self.assertEqual(path[-1][2], EYE, "not on the plain after the fall")

    @unittest.skipUnless(FRAME_LOG, "the eye's path is read from the view log, which needs the frame log")
    def test_the_house_wall_stops_the_eye_and_the_door_and_stair_lead_up(self):
        # Beside the door the front wall (outside face z 18) stops the eye a
        # radius short of it, within one step of a unit.
        with hills_viewer((4, 0, 0)) as viewer:
            self.assertTrue(viewer.wait_frame(3))
            drag(viewer, UNIT_DRAG)
            eye = eye_after(viewer, viewer.input_frame)
            viewer.mouse_up(1)
        self.assertIsNotNone(eye)
        self.assertAlmostEqual(eye[0], 4.0, delta=1e-9)
        self.assertTrue(18 - RADIUS - 1 < eye[2] <= 18 - RADIUS, eye)
        # From the example's own start, straight through the door (x -1 to
        # 1), onto the ground floor (0.2), up the stair's nine steps of 0.5 to
        # the upper floor (5.2), up to a radius short of the back wall (inside
        # face z 31.7).
        with hills_viewer((0, -44, 0)) as viewer:
            start = still_picture(viewer, 3)
            drag(viewer, UNIT_DRAG)
            eye = eye_after(viewer, viewer.input_frame)
            end = viewer.screenshot()
            viewer.mouse_up(1)
            path = viewer.views()
        self.assertIsNotNone(eye)
        self.assertAlmostEqual(eye[0], 0.0, delta=1e-9)
        self.assertAlmostEqual(eye[1], 5.2 + EYE, delta=1e-4)
        self.assertTrue(31.7 - RADIUS - 1 < eye[2] <= 31.7 - RADIUS, eye)
        inside = [y for _, _, y, z, *_ in path if 19 <= z <= 20.5]
        self.assertTrue(inside and all(abs(y - (0.2 + EYE)) < 1e-4 for y in inside), inside)
        climbed = sorted({round(y - EYE, 4) for _, _, y, z, *_ in path if 21 <= z <= 26.4})
        self.assertGreaterEqual(len(climbed), 5, "the stair was not climbed step by step: %s" % climbed)
        self.assertTrue(all(b - a <= 1.0 + 1e-4 for a, b in zip(climbed, climbed[1:])), climbed)
        self.assertNotEqual(start.data, end.data)


    def test_a_bad_start_is_named_by_its_eye_line(self):
        cases = [
            # Beside the thin wall (z 0), nearer than the radius.
            ((14, -0.3, 0), "", ["inside a wall"]),
            # Past the hills' mesh (x and z -120 to 120) and the walk circle (70).
            ((0, 200, 0), "", ["where there is no surface under it", "outside the walk circle"]),
            ((0, -44, 0), "keep-out -5 -50 5 -40\n", ["inside a keep-out"]),
        ]
        for eye, extra, whats in cases:
            with self.subTest(eye=eye):
                text = hills_scene(eye, extra)
                with hills_viewer(eye, extra) as viewer:
                    lines = wait_scene_lines(viewer, 1 + len(whats))
                    self.assertIsNotNone(lines, viewer.output())
                    self.assertEqual(lines[1:], ["[SCENE] WARNING: 'data%sscene.txt' line %d: eye starts %s"
                                                 % (SEP, eye_line(text), what) for what in whats])

    @unittest.skipUnless(FRAME_LOG, "the near plane is read from the view log, which needs the frame log")
    def test_an_edit_turns_solid_off_and_on_and_a_new_wall_does_not_trap_the_eye(self):
        plain = hills_scene((0, -44, 0))
        without = re.sub(r"(?m)^solid .*$", "", plain)
        with hills_viewer((0, -44, 0)) as viewer:
            self.assertTrue(viewer.wait_frame(3))
            self.assertEqual([p[3] for p in viewer.views("perspective")][-1], 0.3)
            for text, near, lines in ((without, 1.0, 2), (plain, 0.3, 3)):
                write_scene(viewer, text)
                self.assertIsNotNone(wait_scene_lines(viewer, lines), viewer.output())
                self.assertTrue(viewer.wait_until(lambda: viewer.views("perspective")[-1][3] == near),
                                viewer.views("perspective"))
            # A thin wall put through the eye: it walks away from it.
            write_scene(viewer, plain + "place thinwall 0 0 -44\n")
            self.assertIsNotNone(wait_scene_lines(viewer, 4), viewer.output())
            mark = viewer.frames() + 2
            drag(viewer, UNIT_DRAG)
            self.assertTrue(viewer.wait_until(lambda: viewer.views()[-1][0] > mark and viewer.views()[-1][3] > -40),
                            viewer.views()[-1])
            viewer.mouse_up(1)


if __name__ == "__main__":
    unittest.main()
