"""The package a user downloads (DOLMIRA_PACKAGE: the .tar.gz or the .zip that
cpack made), unpacked into a fresh folder and run there as a user would: the
program and the plan tool beside the data/ folder and the README, the demo
scene loading cleanly, the start view as in the stored picture, and Escape
ending it; the plan tool drawing the example scene file from data/ and
writing it again; the hills example started from its own folder as the
guide (packed beside it) says, loading its models and scene file cleanly,
and walked: its solid thin wall stops a fast walk."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest
import zipfile

import harness
import test_scene
import test_open
import test_solid

PACKAGE = os.environ.get("DOLMIRA_PACKAGE", "")
PROGRAM = "dolmira.exe" if harness.WINDOWS else "dolmira"
PLAN_TOOL = "scene_plan.exe" if harness.WINDOWS else "scene_plan"
EXAMPLE = "scene-example.txt"  # the demo's layout as a scene file; not scene.txt, which the viewer would take
HILLS = os.path.join("examples", "hills")
HILLS_MODELS = ["hills.3ds", "house.3ds", "ramp.3ds", "thinwall.3ds"]
HILLS_FILES = HILLS_MODELS + ["meadow.bmp", "scene.txt"]


def unpack(archive):
    """The package's top folder, unpacked into a fresh folder."""
    folder = tempfile.mkdtemp(prefix="dolmira-package-")
    if archive.endswith(".zip"):
        with zipfile.ZipFile(archive) as z:
            z.extractall(folder)
    else:
        subprocess.run(["tar", "-xzf", archive, "-C", folder], check=True, timeout=60)
    entries = os.listdir(folder)
    if len(entries) != 1:
        raise AssertionError("the package holds %s, not one top folder" % entries)
    return os.path.join(folder, entries[0])


CAR_MARGIN = 16  # pixels round the car's red paint that may show its wheels and windows
CAR_FILL = 0.12  # the least share of its box that one car's paint covers, near or far


def is_car_paint(rgb):
    return rgb[0] > 120 and rgb[1] < 70 and rgb[2] < 70


def compare_with_start_view(shot):
    """(pixels differing from the stored start view by more than 3%, leaving
    out the car's patch; that patch as (x0, y0, x1, y1), or None; the share
    of the patch's inner box that red paint covers). The stored
    view has no car, and the car drives from the first frame on, so wherever
    it is, its patch is the red paint that differs, with a margin."""
    mask_path = shot.path[:-len(".png")] + "-differs.png"
    result = subprocess.run(["compare", "-metric", "AE", "-fuzz", "3%", "-compose", "src", "-highlight-color", "white",
                             "-lowlight-color", "black", shot.path, test_scene.BASELINE, mask_path],
                            capture_output=True, text=True, timeout=60)
    if result.returncode not in (0, 1):
        raise AssertionError(result.stderr)
    mask = harness.Image(mask_path)
    differing = [(x, y) for y in range(mask.height) for x in range(mask.width) if mask.pixel(x, y)[0] > 127]
    car = [(x, y) for x, y in differing if is_car_paint(shot.pixel(x, y))]
    if not car:
        return len(differing), None, 0.0
    patch = (min(x for x, _ in car) - CAR_MARGIN, min(y for _, y in car) - CAR_MARGIN,
             max(x for x, _ in car) + CAR_MARGIN, max(y for _, y in car) + CAR_MARGIN)
    outside = [(x, y) for x, y in differing if not (patch[0] <= x <= patch[2] and patch[1] <= y <= patch[3])]
    box = (patch[2] - patch[0] - 2 * CAR_MARGIN + 1) * (patch[3] - patch[1] - 2 * CAR_MARGIN + 1)
    return len(outside), patch, len(car) / box


class PackageTest(unittest.TestCase):
    def unpacked(self):
        self.assertTrue(os.path.isfile(PACKAGE), "no package at %r" % PACKAGE)
        top = unpack(PACKAGE)
        self.addCleanup(shutil.rmtree, os.path.dirname(top), True)
        return top

    def test_unpacked_package_shows_the_demo_scene(self):
        top = self.unpacked()
        program = PROGRAM
        # The Linux package has the picture program for --output beside the viewer.
        pictures = [] if harness.WINDOWS else ["dolmira-picture"]
        self.assertEqual(sorted(os.listdir(top)),
                         sorted([program, PLAN_TOOL, "data", "docs", "examples", "README.md", *pictures]))
        self.assertEqual(sorted(f for f in os.listdir(os.path.join(top, "data")) if f.endswith(".3ds")),
                         sorted(test_scene.MODELS))
        self.assertIn(EXAMPLE, os.listdir(os.path.join(top, "data")))
        self.assertNotIn("scene.txt", [f.lower() for f in os.listdir(os.path.join(top, "data"))])
        if not harness.WINDOWS:
            for name in (program, PLAN_TOOL, *pictures):
                self.assertTrue(os.access(os.path.join(top, name), os.X_OK), name)

        with harness.Viewer(program=os.path.join(top, program), workdir=top, make_data_folder=False) as v:
            stored = re.compile(r"^\[3DS\] Model '([^']*)' stored$")
            done = v.wait_until(lambda: len([l for l in v.lines() if stored.match(l)]) == len(test_scene.MODELS))
            self.assertTrue(done, v.output())
            lines = v.lines()
            self.assertEqual(sorted(stored.match(l).group(1) for l in lines if stored.match(l)),
                             sorted(test_scene.MODELS))
            self.assertEqual([l for l in lines if "ERROR" in l or "WARNING" in l], [])
            # A complete frame (the first one only records the models) is the
            # stored view but for the car and a few edge pixels, as in the
            # scene tests; the car's patch holds one compact red body, not
            # red strewn over the picture.
            def matching():
                shot = v.screenshot()
                differing, patch, fill = compare_with_start_view(shot)
                return (shot, patch, fill) if differing <= 0.005 * shot.width * shot.height else None

            found = v.wait_until(matching, timeout=2 * harness.WAIT)
            self.assertIsNotNone(found, "the window never showed the stored start view")
            shot, patch, fill = found
            self.assertEqual((shot.width, shot.height), (640, 480))
            if patch is not None:
                self.assertGreaterEqual(fill, CAR_FILL, patch)
            v.key("Escape")
            self.assertEqual(v.wait_exit(), 1)

    def test_packaged_plan_tool_draws_and_writes_the_example_scene(self):
        top = self.unpacked()

        def plan_tool(*args):
            return subprocess.run(harness.RUNNER + [os.path.join(top, PLAN_TOOL)] + list(args), cwd=top,
                                  capture_output=True, text=True, timeout=120)

        example = os.path.join("data", EXAMPLE)
        run = plan_tool("--scene", example, "--data", "data", "plan.svg")
        self.assertEqual(run.returncode, 0, run.stderr)
        # Every model of the example is in data/: no console line at all.
        self.assertEqual([l for l in run.stderr.splitlines() if l.startswith(("[SCENE]", "scene_plan"))], [])
        with open(os.path.join(top, "plan.svg"), encoding="ascii") as f:
            svg = f.read()
        self.assertTrue(svg.startswith("<svg ") and svg.rstrip().endswith("</svg>"), svg[:200])
        with open(os.path.join(top, example), encoding="ascii") as f:
            placed = [l.split()[1] for l in f if l.startswith("place ")]
        # Every demo model is placed, but the car, which has its own statement.
        self.assertEqual(sorted({m if m.endswith(".3ds") else m + ".3ds" for m in placed} | {"sam.3ds"}),
                         sorted(test_scene.MODELS))
        # An outline for every placement and the car, each read from its file.
        outlines = re.findall(r'<polygon points="[^"]*" fill="#', svg)
        self.assertEqual(len(outlines), len(placed) + 1)
        self.assertNotIn("fill:#b00020", svg)
        for number, model in enumerate(placed, 1):
            self.assertRegex(svg, r">%d +%s +\(" % (number, re.escape(model)))

        # The packaged example is what the packaged tool writes.
        run = plan_tool("--write-scene", "again.txt")
        self.assertEqual(run.returncode, 0, run.stderr)
        with open(os.path.join(top, "again.txt"), "rb") as again, open(os.path.join(top, example), "rb") as packaged:
            self.assertEqual(again.read(), packaged.read())

    def test_hills_example_starts_from_its_own_folder(self):
        top = self.unpacked()
        # The guide the README and the example scene file point to is there.
        self.assertIn("own-scene.md", os.listdir(os.path.join(top, "docs")))
        with open(os.path.join(top, "data", EXAMPLE), encoding="ascii") as f:
            self.assertIn("docs/own-scene.md", f.read())
        with open(os.path.join(top, "docs", "own-scene.md"), encoding="utf-8") as f:
            self.assertIn("cd examples/hills", f.read())
        folder = os.path.join(top, HILLS)
        self.assertEqual(sorted(os.listdir(os.path.join(folder, "data"))), sorted(HILLS_FILES))

        # Started from examples/hills, as a user does after `cd examples/hills`:
        # its own data/ folder, not the demo's.
        with harness.Viewer(program=os.path.join(top, PROGRAM), workdir=folder, make_data_folder=False) as v:
            layout = "[SCENE] Layout 'data%sscene.txt' loaded (4 models placed)" % harness.SEP
            self.assertTrue(v.wait_until(lambda: layout in v.lines()), v.output())
            lines = v.lines()
            stored = re.compile(r"^\[3DS\] Model '([^']*)' stored$")
            self.assertEqual(sorted(stored.match(l).group(1) for l in lines if stored.match(l)), HILLS_MODELS)
            self.assertIn("[BMP] Texture 'data%smeadow.bmp' loaded" % harness.SEP, lines)
            # No line about the scene file or a model being wrong, and none
            # about where the eye starts.
            self.assertEqual([l for l in lines if "ERROR" in l or "WARNING" in l], [])
            v.key("Escape")
            self.assertEqual(v.wait_exit(), 1)

    def test_a_model_and_a_scene_folder_open_by_their_paths_from_elsewhere(self):
        # As the README shows: the packaged house by its full path (as a file
        # manager hands it over), then the hills folder, from a folder of
        # their own that holds nothing.
        top = self.unpacked()
        house = os.path.join(top, HILLS, "data", "house.3ds")
        hills = os.path.join(top, HILLS)
        if harness.WINDOWS:
            house, hills = test_open.windows_path(house), test_open.windows_path(hills)
        with harness.Viewer(program=os.path.join(top, PROGRAM), args=[house], make_data_folder=False) as v:
            self.assertTrue(v.wait_until(lambda: len(v.lines()) >= 2), v.output())
            self.assertEqual(v.lines(), ["[3DS] Model '%s' loaded" % house, "[3DS] Model 'house.3ds' stored"])
            self.assertIsNotNone(v.settled(lambda shot: not test_open.only_background(shot)))
        with harness.Viewer(program=os.path.join(top, PROGRAM), args=[hills], make_data_folder=False) as v:
            layout = "[SCENE] Layout 'data%sscene.txt' loaded (4 models placed)" % harness.SEP
            self.assertTrue(v.wait_until(lambda: layout in v.lines()), v.output())

    def test_hills_example_walk_stops_at_the_thin_wall(self):
        # The example's scene is solid: a fast walk stops before its wall.
        top = self.unpacked()
        test_solid.walk_to_the_thin_wall(self, os.path.join(top, HILLS), os.path.join(top, PROGRAM))


if __name__ == "__main__":
    unittest.main()
