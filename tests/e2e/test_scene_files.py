"""The generated demo scene, file by file: an independent reader (assimp)
agrees with what our loader reads from every model, and the pictures the
models name are there, power-of-two sized, in all four image kinds. The
same for the hills example, whose models must have the sizes the guide
gives, and whose scene.txt must say what the guide shows."""

import os
import re
import shutil
import struct
import subprocess
import unittest

EXE = os.environ.get("DOLMIRA_EXE", os.path.join(os.path.dirname(__file__), "../../build/dolmira"))
DATA = os.environ.get("DOLMIRA_DATA", os.path.join(os.path.dirname(EXE), "data"))
STATS = os.path.join(os.path.dirname(os.path.abspath(EXE)), "dolmira_model_stats")

HILLS = os.path.join(os.path.dirname(EXE), "examples", "hills", "data")
GUIDE = os.path.join(os.path.dirname(__file__), "..", "..", "docs", "own-scene.md")

HILLS_MODELS = ["hills.3ds", "house.3ds", "ramp.3ds", "thinwall.3ds"]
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
        missing += [name for name in HILLS_MODELS + ["scene.txt"] if not os.path.isfile(os.path.join(HILLS, name))]
        self.assertEqual(missing, [], "run the build: it writes the demo scene into %s and the hills example "
                         "into %s" % (DATA, HILLS))

    @unittest.skipUnless(shutil.which("assimp"), "assimp-utils is not installed")
    def test_assimp_reads_what_our_loader_reads(self):
        # assimp splits each object by material and gives every triangle
        # corners of its own, so its meshes are our face groups and its
        # vertices three per triangle; the triangles, materials, texture
        # maps and the bounding box (in the same y-up axes) must agree.
        for path in [os.path.join(DATA, n) for n in MODELS] + [os.path.join(HILLS, n) for n in HILLS_MODELS]:
            with self.subTest(model=path):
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

    def test_hills_models_have_the_sizes_the_guide_gives(self):
        # Own axes, as our loader reads them: the house 14 x 14 with its
        # floor's plinth 0.3 round it, its roof at 9.3; the ramp from its foot
        # 12 before and 3 below its own origin to the ledge's end 6 after it,
        # 4 wide; the thin wall one face 8 wide and 5 high, no thickness.
        fits = {
            "house.3ds": ((-7.3, 0, -7.3), (7.3, 9.3, 7.3)),
            "ramp.3ds": ((-12, -3, -2), (6, 0, 2)),
            "thinwall.3ds": ((-4, 0, 0), (4, 5, 0)),
        }
        for name in HILLS_MODELS:
            with self.subTest(model=name):
                ours = our_reading(os.path.join(HILLS, name))
                if name == "hills.3ds":
                    self.assertEqual((ours["min"][0], ours["min"][2], ours["max"][0], ours["max"][2]),
                                     (-120, -120, 120, 120))
                    self.assertAlmostEqual(ours["min"][1], 0.0, places=4)  # the plain
                    self.assertGreater(ours["max"][1], 20)  # the ridge beyond the walk circle
                    self.assertLessEqual(ours["triangles"], 2 * 40 * 40)
                    self.assertEqual(ours["down"], 0, "ground turned away from the sky")
                    continue
                if name == "thinwall.3ds":
                    self.assertEqual(ours["triangles"], 2)
                for got, want in zip(ours["min"] + ours["max"], fits[name][0] + fits[name][1]):
                    self.assertAlmostEqual(got, want, places=3)

    def test_hills_scene_is_the_one_in_the_guide(self):
        def statements(text):
            return [l.split() for l in text.splitlines() if l.strip() and not l.lstrip().startswith("#")]
        with open(os.path.join(HILLS, "scene.txt"), encoding="ascii") as f:
            written = statements(f.read())
        with open(GUIDE, encoding="utf-8") as f:
            guide = f.read()
        block = re.search(r"<!-- hills scene -->\s*```\n(.*?)```", guide, re.S)
        self.assertIsNotNone(block, "docs/own-scene.md has no block after its <!-- hills scene --> mark")
        self.assertEqual(written, statements(block.group(1)))
        self.assertIn(["solid", "3", "1", "0.75"], written)

    def test_named_pictures_exist_in_all_four_kinds(self):
        kinds = set()
        named = [(DATA, n) for n in MODELS] + [(HILLS, n) for n in HILLS_MODELS]
        for folder, name in named:
            with open(os.path.join(folder, name), "rb") as f:
                maps = set(re.findall(rb"([a-z0-9_]+\.(?:bmp|tga))\x00", f.read()))
            for map_name in sorted(m.decode() for m in maps):
                with self.subTest(model=name, picture=map_name):
                    with open(os.path.join(folder, map_name), "rb") as f:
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
