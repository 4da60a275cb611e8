"""Bringing one's own car in, as docs/own-scene.md tells a user to: a
textured OBJ model with a PNG map goes through the guide's recipe (the shell
block after the "recipe" mark, run here as it stands, with Debian's
ImageMagick, sed, awk and assimp), lands in a copy of the demo scene as
sam.3ds, and the viewer loads its map and shows it upright on the road.
And the guide's worked layout (the block after the "layout example" mark),
saved as data/scene.txt beside the demo models, is taken without a
complaint and shows its road, tanks and car."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

import harness

DATA = os.environ.get("DOLMIRA_DATA", os.path.join(os.path.dirname(harness.EXE), "data"))
HERE = os.path.dirname(os.path.abspath(__file__))
GUIDE = os.path.join(HERE, "..", "..", "docs", "own-scene.md")
BASELINE = os.path.join(HERE, "baseline", "start_view.png")

# The user's model as a modeller writes it: y up, standing on y = 0, facing
# +z, 1.8 wide, 1.4 high and 4.4 long, every face mapped with the whole
# picture. The map's name is a long one in mixed case, as such tools give it.
OBJ = """mtllib mycar.mtl
o Body
v -0.9 0 -2.2
v 0.9 0 -2.2
v 0.9 0 2.2
v -0.9 0 2.2
v -0.9 1.4 -2.2
v 0.9 1.4 -2.2
v 0.9 1.4 2.2
v -0.9 1.4 2.2
vt 0 0
vt 1 0
vt 1 1
vt 0 1
usemtl CarPaint
f 5/1 8/2 7/3 6/4
f 1/1 2/2 3/3 4/4
f 4/1 3/2 7/3 8/4
f 2/1 1/2 5/3 6/4
f 3/1 2/2 6/3 7/4
f 1/1 4/2 8/3 5/4
"""
MTL = """newmtl CarPaint
Kd 1 1 1
map_Kd My_Car_Checker_Paint.png
"""
PNG_NAME = "My_Car_Checker_Paint.png"
SEEN = 60  # the frame looked at: the car has driven 60 steps of 0.4 from z -40


# The map is a checkerboard of magenta and cyan: two colours nothing in the
# demo scene shows, so seeing both proves the map is on the car.
def is_magenta(rgb):
    return rgb[0] > 150 and rgb[2] > 150 and rgb[1] < 90


def is_cyan(rgb):
    return rgb[0] < 90 and rgb[1] > 150 and rgb[2] > 150


def recipe():
    """The shell block the guide marks as its recipe."""
    with open(GUIDE, encoding="utf-8") as f:
        text = f.read()
    found = re.search(r"<!-- recipe -->\s*```sh\n(.*?)```", text, re.S)
    if found is None:
        raise AssertionError("docs/own-scene.md has no sh block after its <!-- recipe --> mark")
    return found.group(1)


def make_user_files(folder):
    with open(os.path.join(folder, "mycar.obj"), "w") as f:
        f.write(OBJ)
    with open(os.path.join(folder, "mycar.mtl"), "w") as f:
        f.write(MTL)
    subprocess.run(["convert", "-size", "64x64", "pattern:checkerboard", "-fill", "#ff00ff", "-opaque", "#999999",
                    "-fill", "#00ffff", "-opaque", "#666666", PNG_NAME], cwd=folder, check=True, timeout=60)


def colour_box(shot):
    """(count magenta, count cyan, bounding box of both) in a screenshot."""
    magenta = cyan = 0
    xs, ys = [], []
    for y in range(shot.height):
        for x in range(shot.width):
            rgb = shot.pixel(x, y)
            if is_magenta(rgb):
                magenta += 1
            elif is_cyan(rgb):
                cyan += 1
            else:
                continue
            xs.append(x)
            ys.append(y)
    box = (min(xs), min(ys), max(xs) + 1, max(ys) + 1) if xs else None
    return magenta, cyan, box


class OwnCarTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="dolmira-own-car-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        make_user_files(self.folder)

    def test_assimp_keeps_the_map_name_the_material_file_gives(self):
        # Why the recipe renames the map in the .mtl: converted as it is, the
        # model names the PNG under its long name, which the viewer cannot use.
        subprocess.run(["assimp", "export", "mycar.obj", "as-is.3ds", "-f3ds"], cwd=self.folder, check=True,
                       capture_output=True, timeout=60)
        with open(os.path.join(self.folder, "as-is.3ds"), "rb") as f:
            self.assertIn(PNG_NAME.encode() + b"\0", f.read())

    def test_the_guides_recipe_brings_a_textured_car_in(self):
        data = os.path.join(self.folder, "data")
        shutil.copytree(DATA, data)
        subprocess.run(["sh", "-e", "-c", recipe()], cwd=self.folder, env=dict(os.environ, DATA=data), check=True,
                       timeout=120)
        with open(os.path.join(data, "sam.3ds"), "rb") as f:
            self.assertIn(b"carpaint.bmp\0", f.read())

        # The car starts 50 ahead of the eye, at z -40, and comes towards it
        # at 0.4 a frame: the program stops itself once frame SEEN is on the
        # screen, with the car at z -16, 26 ahead of the eye.
        with harness.Viewer(data_dir=data, stop_at_frame=2) as viewer:
            sep = harness.SEP
            wanted = ["[BMP] Texture 'data%scarpaint.bmp' loaded" % sep, "[3DS] Model 'data%ssam.3ds' loaded" % sep,
                      "[3DS] Model 'sam.3ds' stored"]
            self.assertTrue(viewer.wait_until(lambda: "[3DS] Model 'sam.3ds' stored" in viewer.lines()),
                            viewer.output())
            lines = viewer.lines()
            start = lines.index(wanted[0])
            self.assertEqual(lines[start:start + 3], wanted)
            self.assertEqual([line for line in lines if "ERROR" in line or "WARNING" in line], [])

            viewer.run_to_frame(SEEN)
            seen = colour_box(viewer.screenshot())
            self.assertGreater(min(seen[:2]), 200, "the car's magenta and cyan map does not show: %s" % (seen,))
            magenta, cyan, (x0, y0, x1, y1) = seen
            # Upright: from the starting eye the car comes almost head on,
            # 1.8 wide and 1.4 high with its top seen from above, about as
            # high as wide. Stood on its end (its length made its height) it
            # would be far higher than wide; not lifted, it would stay under
            # the road and never show.
            self.assertLess(y1 - y0, 1.15 * (x1 - x0), seen)

        nothing_like_it = colour_box(harness.Image(BASELINE))
        self.assertEqual(nothing_like_it[:2], (0, 0), "the demo scene itself shows the map's colours")


class OwnLayoutTest(unittest.TestCase):
    def test_the_guides_worked_layout_is_taken_as_written(self):
        with open(GUIDE, encoding="utf-8") as f:
            block = re.search(r"<!-- layout example -->\n```\n(.*?)```", f.read(), re.S).group(1)
        placed = len(re.findall(r"^place ", block, re.M))
        with harness.Viewer(data={"scene.txt": block.encode()}, data_dir=DATA, stop_at_frame=2) as viewer:
            viewer.run_to_frame(30)
            lines = [line for line in viewer.lines() if line.startswith("[SCENE]")]
            self.assertEqual(lines, ["[SCENE] Layout 'data%sscene.txt' loaded (%d models placed)" % (harness.SEP, placed)])
            shot = viewer.screenshot()
            # Looking up the road towards +z: the road's near barrier, its red
            # stripes in the shade, across the middle (the demo's own start
            # view has none there), and the tanks (+x) on the upper left.
            barrier_red = shot.count(lambda p: p[0] > 40 and p[0] > 3 * p[1] and p[0] > 3 * p[2], (140, 100, 360, 120))
            tank_grey = shot.count(lambda p: max(p) - min(p) < 12 and min(p) > 60, (0, 0, 320, 100))
            self.assertGreater(barrier_red, 400)
            self.assertGreater(tank_grey, 8000)


if __name__ == "__main__":
    unittest.main()
