"""The package a user downloads (DOLMIRA_PACKAGE: the .tar.gz or the .zip that
cpack made), unpacked into a fresh folder and run there as a user would: the
program beside its data/ folder and the README, the demo scene loading
cleanly, the start view as in the stored picture, and Escape ending it."""

import os
import re
import subprocess
import tempfile
import unittest
import zipfile

import harness
import test_scene

PACKAGE = os.environ.get("DOLMIRA_PACKAGE", "")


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


def differing_pixels(shot):
    """Pixels that differ from the stored start view by more than 3%."""
    result = subprocess.run(["compare", "-metric", "AE", "-fuzz", "3%", shot.path, test_scene.BASELINE, "null:"],
                            capture_output=True, text=True, timeout=60)
    if result.returncode not in (0, 1):
        raise AssertionError(result.stderr)
    return float(result.stderr.split()[0])


class PackageTest(unittest.TestCase):
    def test_unpacked_package_shows_the_demo_scene(self):
        self.assertTrue(os.path.isfile(PACKAGE), "no package at %r" % PACKAGE)
        top = unpack(PACKAGE)
        program = "dolmira.exe" if harness.WINDOWS else "dolmira"
        self.assertEqual(sorted(os.listdir(top)), sorted([program, "data", "README.md"]))
        self.assertEqual(sorted(f for f in os.listdir(os.path.join(top, "data")) if f.endswith(".3ds")),
                         sorted(test_scene.MODELS))
        if not harness.WINDOWS:
            self.assertTrue(os.access(os.path.join(top, program), os.X_OK))

        with harness.Viewer(program=os.path.join(top, program), workdir=top, make_data_folder=False) as v:
            stored = re.compile(r"^\[3DS\] Model '([^']*)' stored$")
            done = v.wait_until(lambda: len([l for l in v.lines() if stored.match(l)]) == len(test_scene.MODELS))
            self.assertTrue(done, v.output())
            lines = v.lines()
            self.assertEqual(sorted(stored.match(l).group(1) for l in lines if stored.match(l)),
                             sorted(test_scene.MODELS))
            self.assertEqual([l for l in lines if "ERROR" in l or "WARNING" in l], [])
            # The car drives from the first frame and soon leaves the start
            # view; from then on the picture is the stored one, but for a few
            # edge pixels (as in the scene tests).
            def matching_shot():
                shot = v.screenshot()
                return shot if differing_pixels(shot) <= 0.005 * shot.width * shot.height else None

            shot = v.wait_until(matching_shot, timeout=3 * harness.WAIT)
            self.assertIsNotNone(shot, "the window never showed the stored start view")
            v.key("Escape")
            self.assertEqual(v.wait_exit(), 1)


if __name__ == "__main__":
    unittest.main()
