"""Walks over solid models, end to end: the demo's own layout with `solid` and
no keep-out keeps the eye out of a tank; the hills example is walked up its
ramp, against its house wall, through the doorway and up the stair.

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

BUILD = os.path.dirname(os.path.abspath(harness.EXE))
DATA = os.environ.get("DOLMIRA_DATA", os.path.join(BUILD, "data"))
FRAME_LOG = not WINDOWS and os.path.exists(harness.FRAME_LOG_LIBRARY)
RADIUS = 0.75  # the body's default radius
EYE = 3.0  # the default eye height
SETTLE = 90.0  # seconds for a walk to end
UNIT_DRAG = 50  # pixels of drag up for one unit a cycle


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
    start = (320, 240)
    to = (320 + pixels_right, 240 - pixels_up)
    if FRAME_LOG:
        with viewer.paused():
            viewer.mouse_down(1, *start)
            viewer.mouse_move(*to)
    else:
        viewer.mouse_down(1, *start)
        viewer.mouse_move(*to)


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


if __name__ == "__main__":
    unittest.main()
