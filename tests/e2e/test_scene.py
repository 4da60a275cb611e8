"""The scene as a person sees it, end to end under Xvfb: the demo data loads
cleanly and shows terrain, roads and tanks from the starting view; with only
the straight road piece, exactly the fourteen straight pieces of the layout
appear where the layout puts them; exposures and resizes step the car; and
the starting view without the car matches a stored picture."""

import math
import os
import shutil
import subprocess
import tempfile
import time
import unittest

import harness
from start_view import StartCamera

DATA = os.environ.get("DOLMIRA_DATA", os.path.join(os.path.dirname(harness.EXE), "data"))
BUILD = os.path.dirname(os.path.abspath(harness.EXE))
NO_IDLE = os.path.join(BUILD, "libdolmira_no_idle.so")
BASELINE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "baseline", "start_view.png")

MODELS = ["land.3ds", "droga_prosta.3ds", "droga_zakret.3ds", "droga_skrzyzowanie.3ds", "droga_przejscie.3ds",
          "droga_koniec.3ds", "zbiornik1.3ds", "zbiornik2.3ds", "zbiornik3.3ds", "sam.3ds"]

# The straight pieces of the layout: world position of the piece's origin
# and its turn about y in degrees. A piece covers x -5..5, z -24..0 of its own.
STRAIGHTS = [((0, -76), 0), ((0, -52), 0), ((0, -28), 0), ((0, 26), 0), ((0, 50), 0), ((0, 74), 0), ((0, 98), 0),
             ((-7, -13), 90), ((-31, -13), 90), ((-62, 2), 180), ((-62, 26), 180), ((-55, 57), -90),
             ((-48, 57), -90), ((-76, -20), 0)]
ROAD_Y = 0.05  # road surface in the world: pieces are drawn 5 down, their surface is 5.05 up


def piece_outline(origin, degrees, x0=-5.0, x1=5.0, z0=-24.0, z1=0.0):
    a = math.radians(degrees)
    def place(x, z):  # glRotatef about y, then the translation
        return (origin[0] + x * math.cos(a) + z * math.sin(a), ROAD_Y, origin[1] - x * math.sin(a) + z * math.cos(a))
    return [place(x0, z0), place(x1, z0), place(x1, z1), place(x0, z1)]


def edge_distance(px, py, outline):
    """Signed distance from a point to a convex outline: positive inside."""
    best = math.inf
    area = sum(outline[i][0] * outline[(i + 1) % len(outline)][1] - outline[(i + 1) % len(outline)][0] * outline[i][1]
               for i in range(len(outline)))
    sign = 1.0 if area > 0 else -1.0
    inside = True
    for i, (ax, ay) in enumerate(outline):
        bx, by = outline[(i + 1) % len(outline)]
        ex, ey = bx - ax, by - ay
        length = math.hypot(ex, ey)
        if length == 0:
            continue
        side = sign * (ex * (py - ay) - ey * (px - ax)) / length
        inside = inside and side >= 0
        t = max(0.0, min(1.0, ((px - ax) * ex + (py - ay) * ey) / (length * length)))
        best = min(best, math.hypot(px - ax - t * ex, py - ay - t * ey))
    return best if inside else -best


def is_background(rgb):
    return harness.near(rgb, harness.BACKGROUND, 8)


def is_grass(rgb):
    r, g, b = rgb
    return g > r + 12 and g > b + 12


def is_asphalt(rgb):
    return max(rgb) - min(rgb) <= 24 and 25 <= sum(rgb) / 3 <= 150


def is_tank_paint(rgb):
    return min(rgb) >= 140 and max(rgb) - min(rgb) <= 60


def wait_stable(viewer, complete, timeout=harness.WAIT):
    """The window's picture once it shows a complete frame (the first frame
    only records the models, so complete says what only later frames show)
    that stays the same (see Viewer.settled)."""
    shot = viewer.settled(complete, timeout=timeout)
    if shot is None:
        raise AssertionError("no complete, still picture within %s s" % timeout)
    return shot


def shows_terrain(shot):
    return shot.count(is_grass) > 10000


def copy_data(names):
    """A data folder holding only the given files of the demo scene."""
    folder = tempfile.mkdtemp(prefix="dolmira-scene-")
    for name in names:
        shutil.copy(os.path.join(DATA, name), folder)
    return folder


def demo_files():
    return sorted(os.listdir(DATA))


class SceneTest(unittest.TestCase):
    def test_demo_scene_loads_cleanly_and_shows_terrain_roads_and_tanks(self):
        with harness.Viewer(data_dir=DATA) as v:
            stored = v.wait_until(lambda: [l for l in v.lines() if l.endswith("' stored")] if
                                  len([l for l in v.lines() if l.endswith("' stored")]) == len(MODELS) else None)
            self.assertIsNotNone(stored, v.output())
            lines = v.lines()
            self.assertEqual([l for l in lines if "ERROR" in l or "WARNING" in l], [])
            self.assertEqual(sorted(stored), sorted("[3DS] Model '%s' stored" % m for m in MODELS))
            for model in MODELS:
                self.assertTrue(any(l.startswith("[3DS] Model 'data") and l.endswith("%s' loaded" % model)
                                    for l in lines), model)
            self.assertTrue(all(l.endswith("' loaded") for l in lines if l.startswith(("[BMP]", "[TGA]"))))

            shot = v.wait_until(lambda: (lambda s: s if s.count(is_grass) > 1000 else None)(v.screenshot()))
            self.assertIsNotNone(shot, "no terrain ever showed")
            camera = StartCamera(shot.width, shot.height)
            # Spots of the starting view, chosen away from where the car drives.
            expectations = [
                ("terrain", (8.0, 0.0, 4.0), is_grass),
                ("terrain", (8.0, 0.0, -5.0), is_grass),
                ("terrain", (-12.0, 0.0, -5.0), is_grass),
                ("main road", (2.5, ROAD_Y, -45.0), is_asphalt),
                ("side road", (-20.0, ROAD_Y, -10.5), is_asphalt),
                ("first tank", (-20.0 + 6.5 * 0.6, 2.5, -30.0 + 6.5 * 0.8), is_tank_paint),
            ]
            for what, world, looks_right in expectations:
                with self.subTest(what=what, at=world):
                    x, y = camera.point(world)
                    self.assertTrue(2 <= x < shot.width - 2 and 2 <= y < shot.height - 2, (x, y))
                    patch = [shot.pixel(x + dx, y + dy) for dx in range(-2, 3) for dy in range(-2, 3)]
                    self.assertGreaterEqual(sum(map(looks_right, patch)), 20, (x, y, patch[12]))

    def test_only_the_fourteen_straight_pieces_appear(self):
        folder = copy_data(["droga_prosta.3ds", "asphalt.tga"])
        try:
            with harness.Viewer(data_dir=folder) as v:
                # The first straight piece of the layout is drawn from the second frame on.
                first = StartCamera(640, 480).point((0.0, ROAD_Y, -88.0))
                shot = wait_stable(v, lambda s: not is_background(s.pixel(*first)))
        finally:
            shutil.rmtree(folder)
        camera = StartCamera(shot.width, shot.height)
        outlines = [o for o in (camera.polygon(piece_outline(*piece)) for piece in STRAIGHTS) if len(o) >= 3]
        boxes = [(min(p[0] for p in o) - 2, min(p[1] for p in o) - 2, max(p[0] for p in o) + 2,
                  max(p[1] for p in o) + 2) for o in outlines]
        self.assertGreaterEqual(len(outlines), 8)  # most of the pieces lie in view
        margin = 1.5  # pixels either side of an outline where rasterising may go either way
        missing, stray, covered = 0, 0, 0
        for y in range(shot.height):
            for x in range(shot.width):
                px, py = x + 0.5, y + 0.5
                depth = max((edge_distance(px, py, o) for o, b in zip(outlines, boxes)
                             if b[0] <= px <= b[2] and b[1] <= py <= b[3]), default=-math.inf)
                if depth >= margin:
                    covered += 1
                    missing += is_background(shot.pixel(x, y))
                elif depth <= -margin:
                    stray += not is_background(shot.pixel(x, y))
        self.assertGreater(covered, 20000)
        self.assertEqual((missing, stray), (0, 0), "road pixels missing or drawn outside the straight pieces")

    @unittest.skipUnless(os.path.exists(NO_IDLE) and os.path.exists(harness.FRAME_LOG_LIBRARY),
                         "the preload libraries are not built")
    def test_exposures_and_resizes_step_the_car(self):
        # Without the idle callback, frames come only from GLUT's own repaints.
        saved = {k: os.environ.get(k) for k in ("LD_PRELOAD", "ASAN_OPTIONS")}
        os.environ["LD_PRELOAD"] = NO_IDLE
        os.environ["ASAN_OPTIONS"] = "verify_asan_link_order=0:" + (saved["ASAN_OPTIONS"] or "")
        try:
            with harness.Viewer(data_dir=DATA) as v:
                def expose():
                    v.xdotool("windowunmap", "--sync", v.window)
                    v.xdotool("windowmap", "--sync", v.window)

                def resize():
                    v.resize(600, 440)
                    v.resize(640, 480)

                def repainted(repaint):
                    """The picture once the program has drawn a frame for the
                    repaint, after the last reshape to 640 x 480 if there was
                    one: only then has it handled everything the repaint sent."""
                    mark = len(v.events())

                    def drawn():
                        events = v.events()[mark:]
                        reshapes = [i for i, e in enumerate(events) if e[0] == "reshape"]
                        if reshapes:
                            if events[reshapes[-1]] != ("reshape", 640, 480):
                                return False
                            events = events[reshapes[-1] + 1:]
                        return any(e[0] == "swap" for e in events)

                    repaint()
                    self.assertTrue(v.wait_until(drawn), "no frame drawn for the repaint: %s" % v.events()[mark:])
                    return v.screenshot()

                def exposed_terrain():
                    shot = repainted(expose)
                    return shot if shows_terrain(shot) else None

                # The first frame only records the models: repaint until the terrain shows.
                before = v.wait_until(exposed_terrain)
                self.assertIsNotNone(before, "no repaint showed the terrain")
                frames = v.frames()
                time.sleep(1.0)  # long enough for a stray frame to be drawn
                self.assertEqual(v.frames(), frames, "a frame was drawn with no repaint")
                for what, repaint in (("exposure", expose), ("resize", resize)):
                    with self.subTest(repaint=what):
                        after = repainted(repaint)
                        self.assertEqual((after.width, after.height), (640, 480))
                        changed = [(x, y) for y in range(after.height) for x in range(after.width)
                                   if after.pixel(x, y) != before.pixel(x, y)]
                        self.assertTrue(changed, "the repaint's frame did not step the car")
                        xs, ys = [p[0] for p in changed], [p[1] for p in changed]
                        # Only the car moved: a small patch round red paint.
                        self.assertLess(max(xs) - min(xs), 120)
                        self.assertLess(max(ys) - min(ys), 120)
                        red = after.count(lambda c: c[0] > 120 and c[1] < 70 and c[2] < 70,
                                          (min(xs), min(ys), max(xs) + 1, max(ys) + 1))
                        self.assertGreater(red, 10)
                        before = after
        finally:
            for k, value in saved.items():
                if value is None:
                    os.environ.pop(k, None)
                else:
                    os.environ[k] = value

    def test_starting_view_without_the_car_matches_the_baseline(self):
        folder = copy_data([f for f in demo_files() if f != "sam.3ds"])
        try:
            with harness.Viewer(data_dir=folder) as v:
                shot = wait_stable(v, shows_terrain)
                if os.environ.get("DOLMIRA_UPDATE_BASELINE"):
                    os.makedirs(os.path.dirname(BASELINE), exist_ok=True)
                    shutil.copy(shot.path, BASELINE)
                result = subprocess.run(["compare", "-metric", "AE", "-fuzz", "3%", shot.path, BASELINE, "null:"],
                                        capture_output=True, text=True, timeout=60)
        finally:
            shutil.rmtree(folder)
        self.assertIn(result.returncode, (0, 1), result.stderr)
        differing = float(result.stderr.split()[0])
        # A few edge pixels may round differently on another GL build; a
        # changed scene moves thousands. After a deliberate change of the
        # generator, refresh with DOLMIRA_UPDATE_BASELINE=1.
        self.assertLessEqual(differing, 0.005 * shot.width * shot.height)


if __name__ == "__main__":
    unittest.main()
