"""Walking with the mouse, driving with the arrow keys and resizing, on the demo scene.

The car drives off by itself from the first frame, and frames come as fast
as the machine allows, so where the car is when a test's first key arrives
(still on the road, behind the eye, or already stopped at the far side of its
circle) is a matter of timing. No test here relies on it: each one first
brings the car to where the keys alone decide, its stop just beyond the near
road end (park_car), and every key sequence that must act between two frames
is typed while the program is paused. Input whose effect a later check
judges is sent while the program is paused too, and the check looks only at
frames drawn after the program went on (Viewer.paused, input_frame). A picture
is still when frames went on being drawn without changing it (Viewer.settled);
no check counts seconds.
"""

import functools
import os
import shutil
import tempfile
import time
import unittest

from harness import BACKGROUND, STILL_FRAMES, Viewer, near
import test_scene
from start_view import StartCamera

DATA = os.environ.get("DOLMIRA_DATA", os.path.join(os.path.dirname(__file__), "../../build/data"))
SETTLE = 90.0  # seconds for the picture to reach the state a check waits for


def demo_data():
    if not os.path.isfile(os.path.join(DATA, "land.3ds")):
        raise RuntimeError("no demo scene in %s: build the demo_scene_data target" % DATA)
    return DATA


def differing_pixels(a, b):
    """(x, y) of each pixel that differs between two pictures, row by row."""
    w = a.width
    for y in range(a.height):
        row_a = a.data[3 * y * w:3 * (y + 1) * w]
        row_b = b.data[3 * y * w:3 * (y + 1) * w]
        if row_a == row_b:
            continue
        for x in range(w):
            if row_a[3 * x:3 * x + 3] != row_b[3 * x:3 * x + 3]:
                yield x, y


def differs(a, b):
    """Whether two pictures differ in size or in any pixel."""
    return (a.width, a.height) != (b.width, b.height) or a.data != b.data


def settled(viewer, timeout=SETTLE, condition=None):
    """The first picture drawn after the last input sent while paused that
    satisfies condition (if given) and stays unchanged while frames go on
    being drawn, or None."""
    return viewer.settled(condition, since=viewer.input_frame, timeout=timeout)


def changed_from(viewer, reference, timeout=SETTLE):
    """The first screenshot that differs from reference, or None."""
    return viewer.wait_until(lambda: (lambda s: s if differs(s, reference) else None)(viewer.screenshot()),
                             timeout=timeout, interval=0)


def type_between_frames(viewer, *keys):
    """Types keys while the program is paused, so that all of them act before its next frame."""
    with viewer.paused():
        viewer.key(*keys, delay_ms=0)


def drag(viewer, button, start, to):
    """Presses button at start and moves the pointer to to, while the program is paused."""
    with viewer.paused():
        viewer.mouse_down(button, *start)
        viewer.mouse_move(*to)


def release(viewer, button):
    with viewer.paused():
        viewer.mouse_up(button)


@functools.cache
def empty_scene():
    """The starting view of the demo scene without the car: from its second
    frame on (the first only records the models) every frame is the same."""
    folder = test_scene.copy_data([name for name in test_scene.demo_files() if name != "sam.3ds"])
    try:
        with Viewer(data_dir=folder) as viewer:
            shot = viewer.wait_until(lambda: (lambda s: s if test_scene.shows_terrain(s) else None)(
                viewer.screenshot()), timeout=SETTLE)
    finally:
        shutil.rmtree(folder)
    if shot is None:
        raise RuntimeError("the scene without the car never showed its terrain")
    return shot


@functools.cache
def opened_empty_scene():
    """empty_scene() with its scene folder opened by path, as the opened
    reading draws it (a flat face one colour a triangle)."""
    top = tempfile.mkdtemp(prefix="dolmira-open-")
    data = os.path.join(top, "demo", "data")
    os.makedirs(data)
    for name in test_scene.demo_files():
        if name != "sam.3ds":
            shutil.copy(os.path.join(demo_data(), name), data)
    try:
        with Viewer(args=["demo"], workdir=top, make_data_folder=False) as viewer:
            shot = viewer.wait_until(lambda: (lambda s: s if test_scene.shows_terrain(s) else None)(
                viewer.screenshot()), timeout=SETTLE)
    finally:
        shutil.rmtree(top, ignore_errors=True)
    if shot is None:
        raise RuntimeError("the opened scene without the car never showed its terrain")
    return shot


def car_box(shot, opened=False):
    """Screen box (x0, y0, x1, y1, exclusive ends) of what differs from the
    scene without the car, that is of the car, or None when it is out of view.
    `opened`: the scene folder was opened by path."""
    pixels = list(differing_pixels(shot, opened_empty_scene() if opened else empty_scene()))
    if not pixels:
        return None
    xs, ys = [p[0] for p in pixels], [p[1] for p in pixels]
    return min(xs), min(ys), max(xs) + 1, max(ys) + 1


def screen_box(x0, x1, z0, z1, margin=2):
    """Where the starting view shows the ground box x0..x1, z0..z1 up to the car's
    roof, widened by margin pixels."""
    left, top, right, bottom = StartCamera(640, 480).box((x0, 0.0, z0), (x1, 2.0, z1))
    return left - margin, top - margin, right + margin, bottom + margin


def car_within(box):
    """A condition on a screenshot: the car shows, inside box only."""
    def holds(shot):
        found = car_box(shot)
        return found is not None and box[0] <= found[0] and box[1] <= found[1] and found[2] <= box[2] and \
            found[3] <= box[3]
    return holds


# Where the car stops when it backs out of its circle of radius 120 along
# the main road: it crosses the circle at no more than OVERSHOOT units a
# frame here, so the vehicle stands at x 0 and z between -120 - OVERSHOOT
# and -120. The car is drawn 2 to the left, 4.5 long and 1.8 wide, along
# the road or across it.
OVERSHOOT = 2.4
NEAR_STOP = screen_box(-2 - 2.5, -2 + 2.5, -120 - OVERSHOOT - 2.5, -120 + 2.5)


def park_car(viewer, speed=0.4):
    """Brings the car, heading along the main road at no more than speed
    (0.4 as it starts; 0 once stopped), to a standstill beyond the near road
    end and returns the still picture. Down presses worth 0.4 more than speed
    leave it backing along the road at 0.4 or more (speed + 0.4 at most, if it
    had stopped), out through its circle, where it stops for good: speed 0,
    heading unchanged."""
    presses = round((speed + 0.4) / 0.02)
    assert presses * 0.02 <= OVERSHOOT + 1e-9
    type_between_frames(viewer, *["Down"] * presses)
    return settled(viewer, condition=car_within(NEAR_STOP))


def is_tank(rgb):
    # The tanks' light grey walls; grass, sky, asphalt and the car all fail it.
    r, g, b = rgb
    return r >= 120 and abs(r - g) <= 4 and r - 15 <= b <= r + 15


def tank_share(image):
    """Share of the top sixth of the picture covered by tank wall."""
    box = (0, 0, image.width, image.height // 6)
    return image.count(is_tank, box) / (box[2] * box[3])


def sky_share(image):
    return image.count(lambda p: near(p, BACKGROUND)) / (image.width * image.height)


BLOCK = 4


def grey_blocks(image):
    """The picture as mean grey levels of BLOCK x BLOCK squares, rows of columns."""
    w, h = image.width // BLOCK, image.height // BLOCK
    rows = []
    for by in range(h):
        sums = [0] * w
        for y in range(by * BLOCK, by * BLOCK + BLOCK):
            line = image.data[3 * y * image.width:3 * (y + 1) * image.width]
            for bx in range(w):
                sums[bx] += sum(line[3 * BLOCK * bx:3 * BLOCK * (bx + 1)])
        rows.append([s / (3 * BLOCK * BLOCK) for s in sums])
    return rows


def shift_residual(before, after, dy):
    """Mean grey difference over the middle half of the columns when after is
    before moved down by dy blocks."""
    total, n = 0.0, 0
    w = len(before[0])
    for y in range(len(before)):
        if 0 <= y + dy < len(after):
            a, b = before[y], after[y + dy]
            for x in range(w // 4, 3 * w // 4):
                total += abs(a[x] - b[x])
                n += 1
    return total / n


def best_vertical_shift(before, after):
    """(dy in pixels, residual at dy, residual without a shift)."""
    before, after = grey_blocks(before), grey_blocks(after)
    residuals = {dy: shift_residual(before, after, dy) for dy in range(-40, 41)}
    dy = min(residuals, key=residuals.get)
    return dy * BLOCK, residuals[dy], residuals[0]


class WalkTest(unittest.TestCase):
    def test_left_drag_up_walks_forward_while_held_and_stops_on_release_or_at_a_tank(self):
        with Viewer(data_dir=demo_data()) as viewer:
            start = park_car(viewer)
            self.assertIsNotNone(start, "the car never came to its stop beyond the near road end")
            self.assertGreater(tank_share(start), 0.1, "the first tank should be ahead in the starting view")

            # One pixel above the press point: 0.02 units per cycle, slow
            # enough to see several pictures on the way.
            drag(viewer, 1, (320, 240), (320, 239))
            first = changed_from(viewer, start)
            self.assertIsNotNone(first, "holding the drag did not move the view")
            second = changed_from(viewer, first)
            self.assertIsNotNone(second, "the view stopped moving while the drag was held")
            release(viewer, 1)
            released = settled(viewer, timeout=30)
            self.assertIsNotNone(released, "the view kept moving after the release")
            self.assertTrue(viewer.wait_frame(viewer.frames() + STILL_FRAMES), "no more frames were drawn")
            again = viewer.screenshot()
            self.assertFalse(differs(again, released), "the view moved after it had settled")

            # Fifty pixels up: a unit per cycle, straight into the first
            # tank's square, where the eye is stopped while the drag is held.
            drag(viewer, 1, (320, 240), (320, 190))
            blocked = settled(viewer)
            self.assertIsNotNone(blocked, "the walk was never stopped by the tank")
            self.assertTrue(viewer.running())
            self.assertGreater(tank_share(blocked), tank_share(start) + 0.15,
                               "walking forwards should bring the tank much closer")
            release(viewer, 1)

            # Fifty pixels down walks backwards, away from the tank.
            drag(viewer, 1, (320, 240), (320, 290))
            backing = changed_from(viewer, blocked)
            release(viewer, 1)
            self.assertIsNotNone(backing, "the backwards drag did not move the view")
            away = settled(viewer, timeout=30)
            self.assertIsNotNone(away, "the view kept moving after the backwards drag")
            self.assertLess(tank_share(away), tank_share(blocked), "walking backwards should leave the tank behind")

    def test_right_drag_up_tilts_the_view_without_walking(self):
        with Viewer(data_dir=demo_data()) as viewer:
            start = park_car(viewer)
            self.assertIsNotNone(start, "the car never came to its stop beyond the near road end")

            drag(viewer, 3, (320, 240), (320, 239))  # raises the look-at point 0.06 per cycle
            first = changed_from(viewer, start)
            self.assertIsNotNone(first, "holding the drag did not tilt the view")
            second = changed_from(viewer, first)
            self.assertIsNotNone(second, "the view stopped tilting while the drag was held")
            release(viewer, 3)
            tilted = settled(viewer, timeout=30)
            self.assertIsNotNone(tilted, "the view kept moving after the release")

            self.assertGreater(sky_share(tilted), sky_share(start), "tilting up should show more sky")
            # A tilt from a standing eye moves the middle of the picture down
            # as a whole; a step forwards would also enlarge it, and then no
            # vertical shift would line the two pictures up.
            dy, residual, unshifted = best_vertical_shift(start, tilted)
            self.assertGreater(dy, 0, "the scene should move down the screen")
            self.assertLess(residual, 0.4 * unshifted, (dy, residual, unshifted))


class WindowTest(unittest.TestCase):
    def test_resize_draws_a_fresh_frame_with_the_new_aspect(self):
        with Viewer(data_dir=demo_data()) as viewer:
            start = park_car(viewer)
            self.assertIsNotNone(start, "the car never came to its stop beyond the near road end")
            # Same height, half as wide again: the 45 degree vertical field of
            # view keeps the scale, so the old picture sits in the middle of
            # the new one, neither stretched nor squeezed.
            with viewer.paused():
                viewer.resize(960, 480)
            wide = settled(viewer, condition=lambda shot: (shot.width, shot.height) == (960, 480))
            self.assertIsNotNone(wide, "no settled 960 x 480 picture after the resize")
            self.assertEqual((wide.width, wide.height), (960, 480))
            total = 0
            for y in range(0, 480, 2):
                for x in range(0, 640, 2):
                    a, b = start.pixel(x, y), wide.pixel(x + 160, y)
                    total += sum(abs(p - q) for p, q in zip(a, b))
            mean = total / (3 * 240 * 320)
            self.assertLess(mean, 4.0, "the middle of the wider picture should be the old picture")
            # The new strips at the sides are drawn too (the left one shows
            # grass and asphalt rather than the background colour).
            side = wide.count(lambda p: not near(p, BACKGROUND), (0, 240, 160, 480))
            self.assertGreater(side, 160 * 240 * 0.9)


def box_centre(box):
    return (box[0] + box[2]) / 2, (box[1] + box[3]) / 2


class DriveTest(unittest.TestCase):
    def test_arrow_keys_drive_and_steer_the_car(self):
        with Viewer(data_dir=demo_data()) as viewer:
            stopped = park_car(viewer)
            self.assertIsNotNone(stopped, "Down did not back the car out to its stop beyond the near road end")
            along = car_box(stopped)

            # Stopped, the car cannot be steered: Left does nothing, and the Up
            # presses after it drive the car up the road (heading 0, towards
            # +z), past the eye and out of view. Their 2.0 units a frame take
            # it back inside its circle from wherever it stopped; turned, they
            # would have moved it one step sideways, still in view.
            type_between_frames(viewer, *["Left"] * 90, *["Up"] * 100)
            gone = viewer.wait_until(lambda: car_box(viewer.screenshot()) is None, timeout=SETTLE)
            self.assertTrue(gone, "Up did not drive the car up the road and out of view")
            self.assertIsNotNone(park_car(viewer, speed=2.0), "Down did not bring the car back")

            # An Up press lets the car be steered until the next frame stops it
            # again: ninety Left presses turn it a quarter, across the road.
            type_between_frames(viewer, "Up", *["Left"] * 90, "Down")
            turned = settled(viewer, condition=lambda shot: differs(shot, stopped) and car_within(NEAR_STOP)(shot))
            self.assertIsNotNone(turned, "the car was not drawn turned")
            across = car_box(turned)
            self.assertGreater(across[2] - across[0], along[2] - along[0] + 4,
                               "turned across the view the car should look wider (%s, %s)" % (along, across))

            # Heading -90 travels towards +x, to the viewer's right. Outside its
            # circle the car stops after every frame, so 250 Up presses move it
            # by their sum, 5 units, whatever the number of frames.
            type_between_frames(viewer, *["Up"] * 250)
            right = screen_box(3 - 2.5, 3 + 2.5, -120 - OVERSHOOT - 2.5, -120 + 2.5)
            moved = settled(viewer, condition=car_within(right))
            self.assertIsNotNone(moved, "Up did not move the turned car 5 units to the right")
            self.assertGreater(box_centre(car_box(moved))[0], box_centre(across)[0] + 10)

            # Right turns it back along the road, and Up drives it away again
            # (at x 5 the circle reaches z -119.9: 3.0 a frame gets it in).
            type_between_frames(viewer, "Up", *["Right"] * 90, "Down", *["Up"] * 150)
            gone = viewer.wait_until(lambda: car_box(viewer.screenshot()) is None, timeout=SETTLE)
            self.assertTrue(gone, "after Right, Up did not drive the car up the road and out of view")


if __name__ == "__main__":
    unittest.main()
