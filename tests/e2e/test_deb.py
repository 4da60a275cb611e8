"""The Debian package (DOLMIRA_DEB: the .deb cpack made beside the tar.gz),
unpacked with `dpkg -x` into a fresh root as a container-free stand-in for
an installation: its control file (the dependencies dpkg-shlibdeps named),
every file in its place, the desktop entry and the thumbnailer as the
desktop reads them (desktop-file-validate when it is installed), the icons
the viewer drew of the demo's car, the copyright file in Debian's
machine-readable form, the installed viewer making a picture with the
picture program beside it, and lintian without errors (when it is
installed)."""

import os
import shutil
import subprocess
import tempfile
import unittest

import harness
from harness import Image

DEB = os.environ.get("DOLMIRA_DEB", "")
ICON_SIZES = (48, 64, 128, 256)


def fields_of(text, section):
    """The key=value lines of one [section] of a desktop-style file."""
    fields, inside = {}, False
    for line in text.splitlines():
        if line.startswith("["):
            inside = line.strip() == "[%s]" % section
        elif inside and "=" in line:
            key, _, value = line.partition("=")
            fields[key] = value
    return fields


def paragraphs_of(text):
    """The paragraphs of a Debian control-style file, each a dict of its
    fields, a field's continuation lines joined to it by newlines."""
    paragraphs, fields, key = [], {}, None
    for line in text.splitlines():
        if not line.strip():
            if fields:
                paragraphs.append(fields)
            fields, key = {}, None
        elif line[0] in " \t":
            if key is None:
                raise ValueError("continuation line without a field: %r" % line)
            fields[key] += "\n" + line[1:]
        else:
            key, colon, value = line.partition(":")
            if not colon or " " in key:
                raise ValueError("not a field: %r" % line)
            fields[key] = value.strip()
    if fields:
        paragraphs.append(fields)
    return paragraphs


def is_car_paint(rgb):
    return rgb[0] > 120 and rgb[1] < 70 and rgb[2] < 70


class DebTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.path.isfile(DEB):
            raise AssertionError("no .deb at DOLMIRA_DEB=%r" % DEB)
        cls.root = tempfile.mkdtemp(prefix="dolmira-deb-")
        subprocess.run(["dpkg", "-x", DEB, cls.root], check=True, timeout=60)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def path(self, relative):
        return os.path.join(self.root, relative.lstrip("/"))

    def test_control_names_the_package_and_its_dependencies(self):
        info = subprocess.run(["dpkg-deb", "-f", DEB], capture_output=True, text=True, check=True, timeout=60).stdout
        control = {}
        for line in info.splitlines():
            if line and not line.startswith(" "):
                key, _, value = line.partition(": ")
                control[key] = value
        self.assertEqual(control["Package"], "dolmira")
        self.assertEqual(control["Architecture"], "amd64")
        self.assertEqual(control["Section"], "graphics")
        self.assertTrue(control["Version"].endswith("-1"))
        depends = [alternative.split()[0] for entry in control["Depends"].split(", ") for alternative in entry.split(" | ")]
        # What dpkg-shlibdeps finds in the three programs: the window's GLUT and
        # GL, the picture program's OSMesa, the map decoders.
        for library in ("libc6", "libosmesa6", "libpng16-16", "libjpeg62-turbo"):
            self.assertIn(library, depends)
        self.assertTrue(any(name.startswith("libglut") for name in depends), depends)
        self.assertTrue(any(name.startswith("libglu1") for name in depends), depends)
        described = subprocess.run(["dpkg", "-I", DEB], capture_output=True, text=True, check=True, timeout=60).stdout
        self.assertIn(" Depends: libc6", described)

    def test_files_in_their_places(self):
        for relative in ["usr/bin/dolmira", "usr/bin/dolmira-picture", "usr/bin/scene_plan"]:
            with self.subTest(relative):
                self.assertTrue(os.access(self.path(relative), os.X_OK))
        for relative in ["usr/share/applications/dolmira.desktop", "usr/share/thumbnailers/dolmira.thumbnailer",
                         "usr/share/doc/dolmira/README.md", "usr/share/doc/dolmira/copyright",
                         "usr/share/doc/dolmira/changelog.Debian.gz", "usr/share/doc/dolmira/docs/own-scene.md",
                         "usr/share/doc/dolmira/docs/scene-plan.svg", "usr/share/doc/dolmira/docs/two-readings.png",
                         *["usr/share/man/man1/%s.1.gz" % name for name in ("dolmira", "dolmira-picture", "scene_plan")],
                         *["usr/share/doc/dolmira/examples/hills/data/" + name for name in
                           ("hills.3ds", "house.3ds", "ramp.3ds", "thinwall.3ds", "meadow.bmp", "scene.txt")]]:
            with self.subTest(relative):
                self.assertTrue(os.path.isfile(self.path(relative)))

    def test_desktop_entry_opens_3ds_files(self):
        entry_path = self.path("usr/share/applications/dolmira.desktop")
        with open(entry_path) as f:
            entry = fields_of(f.read(), "Desktop Entry")
        self.assertEqual(entry["Exec"], "dolmira %F")
        self.assertEqual(entry["MimeType"], "image/x-3ds;")
        self.assertEqual(entry["Icon"], "dolmira")
        self.assertEqual(entry["Type"], "Application")
        validate = shutil.which("desktop-file-validate")
        if validate is None:
            self.skipTest("desktop-file-validate is not installed (desktop-file-utils): the entry's fields alone checked")
        done = subprocess.run([validate, entry_path], capture_output=True, text=True, timeout=60)
        self.assertEqual((done.returncode, done.stdout + done.stderr), (0, ""))

    def test_thumbnailer_entry(self):
        with open(self.path("usr/share/thumbnailers/dolmira.thumbnailer")) as f:
            entry = fields_of(f.read(), "Thumbnailer Entry")
        self.assertEqual(entry, {"TryExec": "dolmira", "Exec": "dolmira --output %o --size %s %i",
                                 "MimeType": "image/x-3ds;"})

    def test_icons_are_the_car_at_the_themes_sizes(self):
        for size in ICON_SIZES:
            with self.subTest(size=size):
                icon = Image(self.path("usr/share/icons/hicolor/%dx%d/apps/dolmira.png" % (size, size)))
                self.assertEqual((icon.width, icon.height), (size, size))
                self.assertGreater(icon.count(is_car_paint), size * size // 20, "the car's red paint")

    def test_installed_viewer_makes_a_picture(self):
        # The installed dolmira finds the picture program beside it in usr/bin.
        work = tempfile.mkdtemp(prefix="dolmira-deb-run-")
        self.addCleanup(shutil.rmtree, work, ignore_errors=True)
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "LD_PRELOAD")}
        model = self.path("usr/share/doc/dolmira/examples/hills/data/house.3ds")
        done = subprocess.run([self.path("usr/bin/dolmira"), "--output", "house.png", "--size", "200x150", model],
                              cwd=work, env=env, capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertEqual(done.stdout.splitlines()[-1], "[PNG] Picture 'house.png' saved")
        picture = Image(os.path.join(work, "house.png"))
        self.assertEqual((picture.width, picture.height), (200, 150))
        self.assertGreater(picture.count(lambda p: p != harness.BACKGROUND), 200 * 150 // 50)

    def test_copyright_is_machine_readable(self):
        # lintian reads the copyright format only in source packages: here
        # every licence a Files paragraph names must have its text.
        with open(self.path("usr/share/doc/dolmira/copyright")) as f:
            header, *rest = paragraphs_of(f.read())
        self.assertEqual(header["Format"], "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/")
        files = [p for p in rest if "Files" in p]
        self.assertEqual(files[0]["Files"], "*")
        texts = {}
        for paragraph in rest:
            name, _, text = paragraph["License"].partition("\n")
            if text.strip():
                texts[name] = text
        for paragraph in files:
            with self.subTest(paragraph["Files"]):
                self.assertTrue(paragraph.get("Copyright"))
                for name in paragraph["License"].partition("\n")[0].replace(" and ", " or ").split(" or "):
                    self.assertIn(name, sorted(texts))

    def test_lintian_finds_no_errors(self):
        lintian = shutil.which("lintian")
        if lintian is None:
            self.skipTest("lintian is not installed: the package was not checked against Debian's policy")
        done = subprocess.run([lintian, "--no-tag-display-limit", DEB], capture_output=True, text=True, timeout=600)
        errors = [line for line in done.stdout.splitlines() if line.startswith("E:")]
        self.assertEqual(errors, [], done.stdout)


if __name__ == "__main__":
    unittest.main()
