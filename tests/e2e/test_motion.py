"""Walking with the mouse, driving with the arrow keys and resizing, on the demo scene.

Frames come as fast as the machine allows and screenshots are slow, so no
check here counts frames or seconds: each one waits for the picture to change
or to settle, within a bound. The car moves by itself; twenty Down presses
leave it a speed of a few hundred-millionths per frame (too little to move it
on screen, enough to let it steer), which keeps the picture still for the
camera checks. That speed is not quite zero, though: once the car is turned
off its starting course it creeps sideways by a few hundred-millionths of a
unit per frame, and now and then an edge pixel of the car flips. So "still"
here means that at most NOISE pixels differ, and "changed" that more do.
"""

import os
import time
import unittest

from harness import BACKGROUND, Viewer, near

DATA = os.environ.get("DOLMIRA_DATA", os.path.join(os.path.dirname(__file__), "../../build/data"))
SETTLE = 90.0  # seconds for the picture to stop changing
NOISE = 16  # stray pixels two pictures of a still scene may differ in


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
    """Whether more than NOISE pixels differ between two pictures."""
    return a.data != b.data and any(n > NOISE for n, _ in enumerate(differing_pixels(a, b), 1))


def settled(viewer, timeout=SETTLE):
    """The first screenshot that does not differ from the one before it, or None."""
    previous = viewer.screenshot()
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        current = viewer.screenshot()
        if not differs(current, previous):
            return current
        previous = current
    return None


def changed_from(viewer, reference, timeout=SETTLE):
    """The first screenshot that differs from reference, or None."""
    return viewer.wait_until(lambda: (lambda s: s if differs(s, reference) else None)(viewer.screenshot()),
                             timeout=timeout, interval=0)


def park_car(viewer):
    viewer.key(*["Down"] * 20, delay_ms=10)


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


def difference_centre(a, b):
    """Mean (x, y) of the pixels that differ between two pictures, or None."""
    xs = ys = n = 0
    for x, y in differing_pixels(a, b):
        xs += x
        ys += y
        n += 1
    return (xs / n, ys / n) if n else None


def car_track(viewer, parked, distance=6.0, timeout=SETTLE):
    """Follows the car away from where it stood in parked, a still picture in
    which only the car is about to move. What differs from parked is where the
    car stood plus where it is now, so the centre of the difference moves the
    way the car does. Returns that centre when the car first shows a move and
    once it has gone distance pixels further, or None."""
    first = changed_from(viewer, parked, timeout)
    if first is None:
        return None
    start = difference_centre(parked, first)

    def far_enough():
        centre = difference_centre(parked, viewer.screenshot())
        if centre is not None and max(abs(centre[0] - start[0]), abs(centre[1] - start[1])) >= distance:
            return centre
        return None

    end = viewer.wait_until(far_enough, timeout=timeout, interval=0)
    return None if end is None else (start, end)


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
            park_car(viewer)
            start = settled(viewer)
            self.assertIsNotNone(start, "the picture never settled")
            self.assertGreater(tank_share(start), 0.1, "the first tank should be ahead in the starting view")

            # One pixel above the press point: 0.02 units per cycle, slow
            # enough to see several pictures on the way.
            viewer.mouse_down(1, 320, 240)
            viewer.mouse_move(320, 239)
            first = changed_from(viewer, start)
            self.assertIsNotNone(first, "holding the drag did not move the view")
            second = changed_from(viewer, first)
            self.assertIsNotNone(second, "the view stopped moving while the drag was held")
            viewer.mouse_up(1)
            released = settled(viewer, timeout=30)
            self.assertIsNotNone(released, "the view kept moving after the release")
            again = viewer.screenshot()
            self.assertFalse(differs(again, released), "the view moved after it had settled")

            # Fifty pixels up: a unit per cycle, straight into the first
            # tank's square, where the eye is stopped while the drag is held.
            viewer.mouse_down(1, 320, 240)
            viewer.mouse_move(320, 190)
            blocked = settled(viewer)
            self.assertIsNotNone(blocked, "the walk was never stopped by the tank")
            self.assertTrue(viewer.running())
            self.assertGreater(tank_share(blocked), tank_share(start) + 0.15,
                               "walking forwards should bring the tank much closer")
            viewer.mouse_up(1)

            # Fifty pixels down walks backwards, away from the tank.
            viewer.mouse_down(1, 320, 240)
            viewer.mouse_move(320, 290)
            backing = changed_from(viewer, blocked)
            viewer.mouse_up(1)
            self.assertIsNotNone(backing, "the backwards drag did not move the view")
            away = settled(viewer, timeout=30)
            self.assertIsNotNone(away, "the view kept moving after the backwards drag")
            self.assertLess(tank_share(away), tank_share(blocked), "walking backwards should leave the tank behind")

    def test_right_drag_up_tilts_the_view_without_walking(self):
        with Viewer(data_dir=demo_data()) as viewer:
            park_car(viewer)
            start = settled(viewer)
            self.assertIsNotNone(start, "the picture never settled")

            viewer.mouse_down(3, 320, 240)
            viewer.mouse_move(320, 239)  # raises the look-at point 0.06 per cycle
            first = changed_from(viewer, start)
            self.assertIsNotNone(first, "holding the drag did not tilt the view")
            second = changed_from(viewer, first)
            self.assertIsNotNone(second, "the view stopped tilting while the drag was held")
            viewer.mouse_up(3)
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
            park_car(viewer)
            start = settled(viewer)
            self.assertIsNotNone(start, "the picture never settled")
            # Same height, half as wide again: the 45 degree vertical field of
            # view keeps the scale, so the old picture sits in the middle of
            # the new one, neither stretched nor squeezed.
            viewer.resize(960, 480)
            def settled_wide():
                shot = settled(viewer, 30)
                return shot if shot is not None and shot.width == 960 else None

            wide = viewer.wait_until(settled_wide, timeout=SETTLE)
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


class DriveTest(unittest.TestCase):
    def test_arrow_keys_change_the_cars_course(self):
        with Viewer(data_dir=demo_data()) as viewer:
            park_car(viewer)
            parked = settled(viewer)
            self.assertIsNotNone(parked, "the picture never settled")

            # Heading 0, travelling towards +z: from the starting eye that is
            # towards the viewer's left.
            viewer.key("Up")
            track = car_track(viewer, parked)
            viewer.key("Down")
            self.assertIsNotNone(track, "Up did not set the car moving in view")
            (x0, _), (x1, _) = track
            self.assertLess(x1, x0, track)

            # Ninety Left presses while it barely moves: heading -90, now
            # travelling towards +x, which is to the viewer's right.
            parked = settled(viewer)
            self.assertIsNotNone(parked, "the car did not stop after Down")
            viewer.key(*["Left"] * 90, delay_ms=5)
            turned = settled(viewer)
            self.assertIsNotNone(turned, "the picture kept changing after the turn")
            self.assertTrue(differs(turned, parked), "the car should be drawn turned")
            viewer.key("Up")
            track = car_track(viewer, turned)
            self.assertIsNotNone(track, "Up did not set the turned car moving in view")
            (x0, _), (x1, _) = track
            self.assertGreater(x1, x0, track)

if __name__ == "__main__":
    unittest.main()
