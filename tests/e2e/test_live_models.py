"""Model and map files of data/ saved, added or removed while the viewer runs,
end to end: a model replaced by one of another colour shows the new colour
with the eye where it was; a repainted map shows; a model the scene file
already places shows once its file comes, and says so; a removed model goes
and comes back with its file; a model written in two halves a second apart
is loaded once, whole, the old picture staying meanwhile; and a file
replaced by junk leaves the old picture, with the loader's error line.

The scene: three upright panels side by side before an eye that looks
towards -z, laid out by data/scene.txt. Each check waits for the console
line of the change, then for a picture, drawn after that line where there
is a frame log, that only the change can show, and that stays unchanged.
"""

import os
import struct
import time
import unittest

from harness import BACKGROUND, SEP, WINDOWS, Viewer, near
from start_view import StartCamera, yaw_for_turn
from test_hostile import COLOUR_BYTES, DIFFUSE, FACES, GROUP, MAP_FILE, MATERIAL, MATERIAL_NAME, MESH, OBJECT, \
    TEXTURE_MAP, UVS, VERTICES, chunk, f32, model, name, u16

FRAME_LOG = not WINDOWS  # the harness logs the Linux viewer's frames
LOOK = 1.0  # seconds between two looks at data/

RED, GREEN, YELLOW = (230, 20, 20), (20, 230, 20), (230, 230, 20)
PANELS = {"left.3ds": -12.0, "middle.3ds": 0.0, "right.3ds": 12.0}  # x of each panel, all at z = -40
SCENE = "eye 0 0 180\nwalk 300\ncar none 100 100 0 1\n" + "".join(
    "place %s %g 0 -40\n" % (panel, x) for panel, x in PANELS.items())
CAMERA = StartCamera(640, 480, eye=(0.0, 0.0), yaw=yaw_for_turn(180.0))


def panel(colour, map_file=None):
    """A 10 x 30 panel facing +z in one material of the given colour,
    textured with map_file when given."""
    parts = [chunk(MATERIAL_NAME, name("paint")), chunk(DIFFUSE, chunk(COLOUR_BYTES, bytes(colour)))]
    if map_file is not None:
        parts.append(chunk(TEXTURE_MAP, chunk(MAP_FILE, name(map_file))))
    # The file's z is up: the model's (x, y, z) is the file's (x, z, -y).
    vertices = chunk(VERTICES, u16(4), f32(-5, 0, -20, 5, 0, -20, 5, 0, 10, -5, 0, 10))
    uvs = chunk(UVS, u16(4), f32(0, 0, 1, 0, 1, 1, 0, 1))
    faces = chunk(FACES, u16(2, 0, 1, 2, 0, 0, 2, 3, 0), chunk(GROUP, name("paint"), u16(2, 0, 1)))
    return model(chunk(MATERIAL, *parts), chunk(OBJECT, name("panel"), chunk(MESH, vertices, uvs, faces)))


def bmp(colour, size=8):
    """A size x size 24-bit picture of one colour."""
    pixels = bytes((colour[2], colour[1], colour[0])) * size * size  # rows of 24 bytes need no padding
    header = b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54)
    return header + struct.pack("<IiiHHIIiiII", 40, size, size, 1, 24, 0, len(pixels), 2835, 2835, 0, 0) + pixels


def hue(rgb):
    """Which of red, green or yellow a pixel is, or None. The panels stand
    lit from the side, in their own shade: dark, but far from one another
    and from the blue background."""
    r, g, b = rgb
    if r > 35 and r > 2 * max(g, b):
        return RED
    if g > 35 and g > 2 * max(r, b):
        return GREEN
    if r > 35 and g > 35 and min(r, g) > 2 * b:
        return YELLOW
    return None


def spot(panel_name):
    return CAMERA.point((PANELS[panel_name], -5.0, -40.0))


def shows(expected):
    """A condition on a picture: each panel named shows its colour, or the
    background for None, over most of a 5 x 5 patch at its middle."""
    def condition(shot):
        for panel_name, colour in expected.items():
            x, y = spot(panel_name)
            patch = [shot.pixel(x + dx, y + dy) for dy in range(-2, 3) for dx in range(-2, 3)]
            if colour is None:
                if sum(near(p, BACKGROUND) for p in patch) < 20:
                    return False
            elif sum(hue(p) == colour for p in patch) < 20:
                return False
        return True
    return condition


def replace(viewer, file_name, content):
    """Gives data/file_name new content at once, as a program saving through
    a new file does."""
    path = os.path.join(viewer.workdir, "data", file_name)
    with open(path + ".new", "wb") as f:
        f.write(content)
    os.replace(path + ".new", path)


def path_of(file_name):
    return "data" + SEP + file_name


class LiveModelsTest(unittest.TestCase):
    def start(self, files):
        data = {"scene.txt": SCENE}
        data.update(files)
        viewer = Viewer(data={k: v.encode() if isinstance(v, str) else v for k, v in data.items()})
        viewer.start()
        self.addCleanup(viewer.close)
        return viewer

    def wait_line(self, viewer, line, count=1):
        """Waits until line was printed count times; then the first frame sure
        to be drawn after it (0 without a frame log)."""
        found = viewer.wait_until(lambda: viewer.lines().count(line) >= count)
        self.assertTrue(found, "no %r in %s" % (line, viewer.lines()))
        return viewer.frames() + 1 if FRAME_LOG else 0

    def assert_picture(self, viewer, expected, since, failure):
        shot = viewer.settled(shows(expected), since=since if FRAME_LOG else 0)
        if shot is None:
            now = viewer.screenshot()
            self.fail("%s: %s shows %s" % (failure, now.path, {p: now.pixel(*spot(p)) for p in expected}))

    def test_a_replaced_model_shows_its_new_colour_with_the_eye_where_it_was(self):
        viewer = self.start({"left.3ds": panel(RED), "middle.3ds": panel(YELLOW), "right.3ds": panel(RED)})
        self.assert_picture(viewer, {"left.3ds": RED, "middle.3ds": YELLOW, "right.3ds": RED}, 2, "start")
        replace(viewer, "left.3ds", panel(GREEN))
        since = self.wait_line(viewer, "[3DS] Model 'left.3ds' stored", 2)
        # The others, unchanged, where they were: the eye has not moved.
        self.assert_picture(viewer, {"left.3ds": GREEN, "middle.3ds": YELLOW, "right.3ds": RED}, since, "replaced")
        lines = viewer.lines()
        at = lines.index("[3DS] Model '%s' changed" % path_of("left.3ds"))
        self.assertEqual(lines[at:at + 3], ["[3DS] Model '%s' changed" % path_of("left.3ds"),
                                             "[3DS] Model '%s' loaded" % path_of("left.3ds"),
                                             "[3DS] Model 'left.3ds' stored"])
        self.assertEqual(len(lines), at + 3, lines)

    def test_a_repainted_map_shows(self):
        if WINDOWS:
            self.skipTest("platform file calls are covered by the other cases")
        viewer = self.start({"middle.3ds": panel(YELLOW, "paint.bmp"), "paint.bmp": bmp(RED)})
        self.assert_picture(viewer, {"middle.3ds": RED}, 2, "start")
        replace(viewer, "paint.bmp", bmp(GREEN))
        since = self.wait_line(viewer, "[3DS] Model 'middle.3ds' stored", 2)
        self.assert_picture(viewer, {"middle.3ds": GREEN}, since, "repainted")
        lines = viewer.lines()
        self.assertIn("[3DS] Map '%s' changed" % path_of("paint.bmp"), lines)
        self.assertEqual(lines.count("[3DS] Model '%s' loaded" % path_of("middle.3ds")), 2, lines)

    def test_a_model_the_scene_places_shows_once_its_file_comes(self):
        viewer = self.start({"left.3ds": panel(RED)})
        warning = "[SCENE] WARNING: '%s' line 5: no model 'middle.3ds' in data" % path_of("scene.txt")
        self.wait_line(viewer, warning)
        self.assert_picture(viewer, {"left.3ds": RED, "middle.3ds": None}, 2, "start")
        replace(viewer, "middle.3ds", panel(GREEN))
        since = self.wait_line(viewer, "[SCENE] Layout '%s': model 'middle.3ds' now in data" % path_of("scene.txt"))
        self.assert_picture(viewer, {"left.3ds": RED, "middle.3ds": GREEN}, since, "added")
        lines = viewer.lines()
        at = lines.index("[3DS] Model '%s' loaded" % path_of("middle.3ds"))
        self.assertEqual(lines[at + 1], "[3DS] Model 'middle.3ds' stored")

    def test_a_removed_model_goes_and_comes_back(self):
        viewer = self.start({"left.3ds": panel(RED), "right.3ds": panel(YELLOW)})
        self.assert_picture(viewer, {"left.3ds": RED, "right.3ds": YELLOW}, 2, "start")
        kept = os.path.join(viewer.workdir, "left.3ds.kept")
        os.rename(os.path.join(viewer.workdir, "data", "left.3ds"), kept)
        since = self.wait_line(viewer, "[3DS] Model '%s' removed" % path_of("left.3ds"))
        self.assert_picture(viewer, {"left.3ds": None, "right.3ds": YELLOW}, since, "removed")
        os.rename(kept, os.path.join(viewer.workdir, "data", "left.3ds"))
        since = self.wait_line(viewer, "[3DS] Model 'left.3ds' stored", 2)
        self.assert_picture(viewer, {"left.3ds": RED, "right.3ds": YELLOW}, since, "back")

    def test_a_model_written_in_two_halves_loads_once_whole(self):
        if WINDOWS:
            self.skipTest("platform file calls are covered by the other cases")
        viewer = self.start({"left.3ds": panel(RED)})
        self.assert_picture(viewer, {"left.3ds": RED}, 2, "start")
        whole = panel(GREEN)
        path = os.path.join(viewer.workdir, "data", "left.3ds")
        with open(path, "r+b") as f:
            f.truncate(0)
            f.write(whole[:len(whole) // 2])
            f.flush()
            # A look sees the first half (the viewer would take a file that
            # stays cut after 3 seconds); the old picture stays meanwhile.
            time.sleep(LOOK + 0.3)
            shot = viewer.screenshot()
            f.write(whole[len(whole) // 2:])
        self.assertTrue(shows({"left.3ds": RED})(shot),
                        "half written: %s shows %s" % (shot.path, shot.pixel(*spot("left.3ds"))))
        self.wait_line(viewer, "[3DS] Model 'left.3ds' stored", 2)
        since = viewer.frames() + 1
        self.assert_picture(viewer, {"left.3ds": GREEN}, since, "whole")
        lines = viewer.lines()
        self.assertEqual(lines.count("[3DS] Model '%s' changed" % path_of("left.3ds")), 1, lines)
        self.assertEqual(lines.count("[3DS] Model '%s' loaded" % path_of("left.3ds")), 2, lines)

    def test_junk_in_place_of_a_model_keeps_the_old_picture_and_says_why(self):
        viewer = self.start({"left.3ds": panel(RED), "right.3ds": panel(YELLOW)})
        self.assert_picture(viewer, {"left.3ds": RED, "right.3ds": YELLOW}, 2, "start")
        replace(viewer, "left.3ds", b"XX not a model at all")
        since = self.wait_line(viewer, "[3DS] ERROR: Model '%s' is not a valid 3DS file" % path_of("left.3ds"))
        self.assert_picture(viewer, {"left.3ds": RED, "right.3ds": YELLOW}, since, "junk")
        lines = viewer.lines()
        self.assertEqual(lines[-2:], ["[3DS] Model '%s' changed" % path_of("left.3ds"),
                                      "[3DS] ERROR: Model '%s' is not a valid 3DS file" % path_of("left.3ds")])
        # The next good version is taken.
        replace(viewer, "left.3ds", panel(GREEN))
        since = self.wait_line(viewer, "[3DS] Model 'left.3ds' stored", 2)
        self.assert_picture(viewer, {"left.3ds": GREEN, "right.3ds": YELLOW}, since, "good again")


if __name__ == "__main__":
    unittest.main()
