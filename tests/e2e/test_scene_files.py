"""The generated demo scene, file by file: an independent reader (assimp)
agrees with what our loader reads from every model, and the pictures the
models name are there, power-of-two sized, in all four image kinds."""

import os
import re
import shutil
import struct
import subprocess
import unittest

EXE = os.environ.get("DOLMIRA_EXE", os.path.join(os.path.dirname(__file__), "../../build/dolmira"))
DATA = os.environ.get("DOLMIRA_DATA", os.path.join(os.path.dirname(EXE), "data"))
STATS = os.path.join(os.path.dirname(os.path.abspath(EXE)), "dolmira_model_stats")

MODELS = ["land.3ds", "droga_prosta.3ds", "droga_zakret.3ds", "droga_skrzyzowanie.3ds", "droga_przejscie.3ds",
          "droga_koniec.3ds", "zbiornik1.3ds", "zbiornik2.3ds", "zbiornik3.3ds", "sam.3ds"]


def our_reading(path):
    """What the viewer's loader reads from the model file, as a dict."""
    # The headless GL library keeps a few allocations to the end, as the
    # project's test runs allow.
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0:" + os.environ.get("ASAN_OPTIONS", ""))
    out = subprocess.run([STATS, path], capture_output=True, text=True, timeout=60, check=True, env=env).stdout
    line = next(l for l in out.splitlines() if l.startswith("stats "))
    fields = dict(item.split("=") for item in line.split()[2:])
    result = {k: int(v) for k, v in fields.items() if k not in ("min", "max")}
    result["min"] = tuple(float(v) for v in fields["min"].split(","))
    result["max"] = tuple(float(v) for v in fields["max"].split(","))
    return result


def assimp_reading(path):
    """assimp's view of the file, without post-processing (-r)."""
    out = subprocess.run(["assimp", "info", path, "-r"], capture_output=True, text=True, timeout=60).stdout
    def number(label):
        return int(re.search(r"^%s:\s+(\d+)" % label, out, re.M).group(1))
    def point(label):
        return tuple(float(v) for v in re.search(r"^%s point\s+\(([^)]*)\)" % label, out, re.M).group(1).split())
    return {
        "faces": number("Faces"), "meshes": number("Meshes"), "materials": number("Materials"),
        "vertices": number("Vertices"), "textures": out.count("($tex.file)"),
        "min": point("Minimum"), "max": point("Maximum"),
    }


class SceneFilesTest(unittest.TestCase):
    def test_every_scene_file_is_there(self):
        missing = [name for name in MODELS if not os.path.isfile(os.path.join(DATA, name))]
        self.assertEqual(missing, [], "run the build: it writes the demo scene into %s" % DATA)

    @unittest.skipUnless(shutil.which("assimp"), "assimp-utils is not installed")
    def test_assimp_reads_what_our_loader_reads(self):
        # assimp splits each object by material and gives every triangle
        # corners of its own, so its meshes are our face groups and its
        # vertices three per triangle; the triangles, materials, texture
        # maps and the bounding box (in the same y-up axes) must agree.
        for name in MODELS:
            with self.subTest(model=name):
                path = os.path.join(DATA, name)
                ours, theirs = our_reading(path), assimp_reading(path)
                self.assertGreater(ours["triangles"], 0)
                self.assertEqual(theirs["faces"], ours["triangles"])
                self.assertEqual(theirs["vertices"], 3 * ours["triangles"])
                self.assertEqual(theirs["meshes"], ours["groups"])
                self.assertEqual(theirs["materials"], ours["materials"])
                self.assertEqual(theirs["textures"], ours["textured"])
                for axis in range(3):
                    self.assertAlmostEqual(theirs["min"][axis], ours["min"][axis], places=3)
                    self.assertAlmostEqual(theirs["max"][axis], ours["max"][axis], places=3)

    def test_models_fit_where_the_layout_puts_them(self):
        # Bounding boxes in the models' own axes, as our loader reads them:
        # (min x, min y, min z), (max x, max y, max z); None where free.
        # Roads: 10 wide, surface at 5.05 (drawn 5 down: a hair above the
        # ground), a road end a step higher so it wins where it overlaps a
        # straight. Tanks inside their 20 x 20 squares; the car on the road.
        fits = {
            "land.3ds": ((-1000, -1.0, -1000), (1000, None, 1000)),
            "droga_prosta.3ds": ((-5, 5.05, -24), (5, 5.07, 0)),
            "droga_przejscie.3ds": ((-5, 5.05, -8), (5, 5.07, 0)),
            "droga_skrzyzowanie.3ds": ((-7, 5.05, -7), (7, 5.07, 7)),
            "droga_zakret.3ds": ((-5, 5.05, -5), (7, 5.07, 7)),
            "droga_koniec.3ds": ((0, 5.08, -5.2), (3, None, 5.2)),
            "sam.3ds": ((-0.95, 5.05, -2.26), (0.95, 6.55, 2.26)),
        }
        for name in MODELS:
            with self.subTest(model=name):
                ours = our_reading(os.path.join(DATA, name))
                if name.startswith("zbiornik"):
                    self.assertTrue(all(-10 < v for v in ours["min"]) and all(v < 10 for v in ours["max"][::2]))
                    self.assertAlmostEqual(ours["min"][1], -0.1, places=3)  # a footing just below the ground
                    self.assertGreater(ours["max"][1], 10)
                    continue
                if name == "land.3ds":  # the far edge: at least this far out
                    self.assertLessEqual(ours["min"][0], -1000)
                    self.assertLessEqual(ours["min"][2], -1000)
                    self.assertGreaterEqual(ours["max"][0], 1000)
                    self.assertGreaterEqual(ours["max"][2], 1000)
                    self.assertAlmostEqual(ours["min"][1], -1.0, places=4)
                    self.assertGreater(ours["max"][1], 20)  # hills beyond the walk area
                    self.assertEqual(ours["down"], 0, "ground turned away from the sky")
                    continue
                for got, want in zip(ours["min"] + ours["max"], fits[name][0] + fits[name][1]):
                    if want is not None:
                        self.assertAlmostEqual(got, want, places=3)
                if name.startswith("droga_"):
                    self.assertEqual(ours["down"], 0, "road turned away from the sky")

    def test_named_pictures_exist_in_all_four_kinds(self):
        kinds = set()
        for name in MODELS:
            with open(os.path.join(DATA, name), "rb") as f:
                maps = set(re.findall(rb"([a-z0-9_]+\.(?:bmp|tga))\x00", f.read()))
            for map_name in sorted(m.decode() for m in maps):
                with self.subTest(model=name, picture=map_name):
                    with open(os.path.join(DATA, map_name), "rb") as f:
                        header = f.read(54)
                    if map_name.endswith(".bmp"):
                        self.assertEqual(header[:2], b"BM")
                        width, height, _, bits = struct.unpack_from("<iiHH", header, 18)
                    else:
                        self.assertEqual(header[2], 2)  # uncompressed true colour
                        width, height, bits = struct.unpack_from("<HHB", header, 12)
                    self.assertIn(bits, (24, 32))
                    for side in (width, height):
                        self.assertGreater(side, 0)
                        self.assertEqual(side & (side - 1), 0, "%d is not a power of two" % side)
                    kinds.add((map_name[-3:], bits))
        self.assertEqual(kinds, {("bmp", 24), ("bmp", 32), ("tga", 24), ("tga", 32)})


if __name__ == "__main__":
    unittest.main()
