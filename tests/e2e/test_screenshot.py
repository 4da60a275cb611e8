"""F12 saves the frame as a numbered PNG in the folder that holds data/:
exactly the frame on the screen (on Linux, compared to the pixel with a
capture of the same frame held by the frame log's stop; under Wine, its size
and colours), the next free number on each press, never an existing file, an
error line and a viewer that goes on when the folder takes no file, and the
window's size after a resize or full screen. The PNG is read by png_file, a
reader of the tests' own."""

import os
import subprocess
import threading
import unittest

import harness
from harness import WINDOWS, Viewer
from png_file import read_png

DATA = os.environ.get("DOLMIRA_DATA", os.path.join(os.path.dirname(harness.EXE), "data"))
FRAME_LOG = not WINDOWS and os.path.exists(harness.FRAME_LOG_LIBRARY)
# Root writes into a read-only folder all the same; without these capabilities
# it is held to the folder's permission bits like anyone else.
NO_OVERRIDE = ["setpriv", "--bounding-set=-dac_override,-dac_read_search,-fowner", "--inh-caps=-all"]


def saved(number):
    return "[PNG] Screenshot 'dolmira-%04d.png' saved" % number


def not_written(number):
    return "[PNG] ERROR: Could not write 'dolmira-%04d.png'" % number


def folder_line(folder):
    return "[PNG] ERROR: Could not find a free name in '%s'" % folder


def thread_count(pid):
    try:
        return len(os.listdir("/proc/%d/task" % pid))
    except OSError:
        return 0  # gone


def windows_process_id(image):
    """The number Windows gives the running `image`, which its temporary
    files are named with: from Wine's wmic (its tasklist is a stub), whose
    table comes in UTF-16."""
    listing = subprocess.run(harness.RUNNER + ["wmic", "process", "get", "name,processid"], capture_output=True,
                             timeout=harness.WAIT).stdout.decode("utf-16", "replace")
    for row in listing.splitlines():
        fields = row.split()
        if len(fields) == 2 and fields[0].lower() == image.lower() and fields[1].isdigit():
            return int(fields[1])
    return None


def is_grass(rgb):
    r, g, b = rgb
    return g > r + 12 and g > b + 12


def shows_terrain(shot):
    return shot.count(is_grass) > 10000


def pixels(rows, x, y):
    return tuple(rows[y][3 * x:3 * x + 3])


def screenshots_in(folder):
    return sorted(name for name in os.listdir(folder) if name.startswith("dolmira-"))


class ScreenshotTest(unittest.TestCase):
    def wait_line(self, viewer, line, count=1):
        found = viewer.wait_until(lambda: viewer.lines().count(line) >= count)
        self.assertTrue(found, "no %r in:\n%s" % (line, viewer.output()))
        return viewer.lines()

    def png(self, viewer, number):
        return read_png(os.path.join(viewer.workdir, "dolmira-%04d.png" % number))

    def scene_showing(self, viewer):
        shot = viewer.settled(shows_terrain)
        self.assertIsNotNone(shot, "the scene never showed")
        return shot

    def test_each_press_saves_the_frame_under_the_next_number(self):
        with Viewer(data_dir=DATA, stop_at_frame=5 if FRAME_LOG else None) as v:
            if FRAME_LOG:
                self.assertTrue(v.wait_until(v.stopped), "no stop at frame 5")
                v.key("F12")  # handled before frame 6, which it saves
                v.run_to_frame(6)
                shot = v.screenshot()
                v.run_on()
                self.assertTrue(shows_terrain(shot))
            else:
                shot = self.scene_showing(v)
                v.key("F12")
            self.wait_line(v, saved(1))
            width, height, rows = self.png(v, 1)
            self.assertEqual((width, height), v.geometry()[2:])
            self.assertEqual((width, height), (shot.width, shot.height))
            if FRAME_LOG:
                self.assertEqual(b"".join(rows), shot.data, "the PNG is not the frame on the screen")
            else:
                # Only the car moves: the rest of the picture is the screen's.
                same = sum(1 for y in range(0, height, 8) for x in range(0, width, 8)
                           if harness.near(pixels(rows, x, y), shot.pixel(x, y)))
                self.assertGreater(same, 0.95 * (height // 8) * (width // 8))
                self.assertTrue(harness.near(pixels(rows, 0, 0), harness.BACKGROUND), pixels(rows, 0, 0))
                self.assertGreater(sum(1 for row in rows for x in range(0, width, 4)
                                       if is_grass(tuple(row[3 * x:3 * x + 3]))), 10000 // 4)

            v.key("F12")
            lines = self.wait_line(v, saved(2))
            self.assertEqual(self.png(v, 2)[:2], (width, height))
            self.assertEqual([l for l in lines if l.startswith("[PNG]")], [saved(1), saved(2)])
            self.assertEqual(screenshots_in(v.workdir), ["dolmira-0001.png", "dolmira-0002.png"])
            self.assertTrue(v.running())

    def test_an_existing_file_keeps_its_number_and_its_content(self):
        v = Viewer(data_dir=DATA)
        with open(os.path.join(v.workdir, "dolmira-0001.png"), "wb") as f:
            f.write(b"someone else's")
        with v:
            self.scene_showing(v)
            v.key("F12")
            self.wait_line(v, saved(2))
            self.assertEqual(self.png(v, 2)[:2], v.geometry()[2:])
            with open(os.path.join(v.workdir, "dolmira-0001.png"), "rb") as f:
                self.assertEqual(f.read(), b"someone else's")
            self.assertEqual(screenshots_in(v.workdir), ["dolmira-0001.png", "dolmira-0002.png"])

    def test_a_folder_that_takes_no_file_gives_the_error_line_and_the_viewer_goes_on(self):
        # Linux: the folder made read-only while the viewer runs (as root,
        # without the capabilities that pass over permissions). Wine's file
        # server keeps them, so there a folder stands at the temporary name.
        v = Viewer(data_dir=DATA, launcher=[] if WINDOWS else NO_OVERRIDE)
        with v:
            self.scene_showing(v)
            if WINDOWS:
                # The temporary name is the viewer's own: it holds its process id.
                pid = windows_process_id(os.path.basename(harness.EXE))
                self.assertIsNotNone(pid, "no %s in Wine's task list" % os.path.basename(harness.EXE))
                blocker = os.path.join(v.workdir, "dolmira-0001.png.%d.tmp" % pid)
                os.mkdir(blocker)
            else:
                os.chmod(v.workdir, 0o555)
            try:
                v.key("F12")
                self.wait_line(v, not_written(1))
                if FRAME_LOG:
                    drawn = v.frames()
                    self.assertTrue(v.wait_frame(drawn + 10), "no frame after the error")
                self.assertTrue(v.running())
                self.assertFalse(os.path.exists(os.path.join(v.workdir, "dolmira-0001.png")))
            finally:
                if WINDOWS:
                    os.rmdir(blocker)
                else:
                    os.chmod(v.workdir, 0o755)
            self.assertEqual(screenshots_in(v.workdir), [])
            # Once the folder takes files again, the same number is used.
            v.key("F12")
            self.wait_line(v, saved(1))
            self.assertEqual(self.png(v, 1)[:2], v.geometry()[2:])
            self.assertEqual(screenshots_in(v.workdir), ["dolmira-0001.png"])

    @unittest.skipIf(WINDOWS, "Wine's file server searches any folder: it keeps the capabilities that pass "
                              "over permissions")
    def test_a_folder_that_cannot_be_searched_gives_the_folders_line_at_once(self):
        # Without search permission no name in the folder can be looked up:
        # the press ends with a line naming the folder, after a single check.
        v = Viewer(data_dir=DATA, launcher=NO_OVERRIDE)
        with v:
            self.scene_showing(v)
            os.chmod(v.workdir, 0o666)
            try:
                v.key("F12")
                lines = self.wait_line(v, folder_line(os.path.realpath(v.workdir)))
                self.assertEqual([l for l in lines if l.startswith("[PNG]")], [folder_line(os.path.realpath(v.workdir))])
                if FRAME_LOG:
                    drawn = v.frames()
                    self.assertTrue(v.wait_frame(drawn + 10), "no frame after the error")
                self.assertTrue(v.running())
            finally:
                os.chmod(v.workdir, 0o755)
            self.assertEqual(screenshots_in(v.workdir), [])
            # Searchable again: the search starts where it stopped.
            v.key("F12")
            self.wait_line(v, saved(1))
            self.assertEqual(screenshots_in(v.workdir), ["dolmira-0001.png"])

    def test_a_held_key_keeps_the_saves_in_progress_bounded(self):
        # 200 presses as fast as a held key's repeats and faster, on a full
        # screen, whose pictures take longest: at most two saves run at once
        # (Linux: counted as the viewer's threads), and every picture begun
        # gets its line and its file, whole, by the time the viewer has quit.
        with Viewer(data_dir=DATA) as v:
            self.scene_showing(v)
            v.key("space")
            self.assertTrue(v.wait_until(lambda: v.geometry() == (0, 0, 1280, 1024)), "no full screen")
            if FRAME_LOG:
                self.assertTrue(v.wait_until(lambda: ("reshape", 1280, 1024) in v.events()))
            v.key("F12")  # a first save: whatever GL sets up for a read-back is there before the count
            self.wait_line(v, saved(1))
            pid = v.process.pid
            idle = thread_count(pid)
            most = [idle]
            sampling = threading.Event()

            def sample():  # a save's thread lives for a tenth of a second or more
                while not sampling.wait(0.002):
                    most[0] = max(most[0], thread_count(pid))

            sampler = threading.Thread(target=sample)
            if not WINDOWS:
                sampler.start()
            try:
                v.focus()
                v.xdotool("key", "--delay", 1, "--repeat", 200, "--repeat-delay", 1, "F12")
                self.wait_line(v, saved(2))
                self.assertTrue(v.running())
                v.key("Escape")
                self.assertEqual(v.wait_exit(), 1)
            finally:
                sampling.set()
                if sampler.is_alive():
                    sampler.join()
            if not WINDOWS:
                self.assertLessEqual(most[0], idle + 2, "more than two saves at once")
            lines = [l for l in v.lines() if l.startswith("[PNG]")]
            count = len(lines)
            self.assertEqual(lines, [saved(n) for n in range(1, count + 1)])
            self.assertEqual(screenshots_in(v.workdir), ["dolmira-%04d.png" % n for n in range(1, count + 1)])
            self.assertLessEqual(count, 201)
            self.assertEqual(self.png(v, count)[:2], (1280, 1024))

    def test_the_picture_has_the_window_size_after_a_resize_and_in_full_screen(self):
        with Viewer(data_dir=DATA) as v:
            self.scene_showing(v)
            v.resize(500, 300)
            self.assertTrue(v.wait_until(lambda: v.geometry()[2:] != (640, 480)), "the window kept its size")
            if FRAME_LOG:
                # A frame after the reshape: the next press is taken at the new size.
                self.assertTrue(v.wait_until(lambda: ("reshape", 500, 300) in v.events()))
                self.assertTrue(v.wait_frame(v.frames() + 2))
            size = v.geometry()[2:]
            v.key("F12")
            self.wait_line(v, saved(1))
            width, height, rows = self.png(v, 1)
            self.assertEqual((width, height), size)
            if not WINDOWS:
                self.assertEqual(size, (500, 300))
            self.assertTrue(harness.near(pixels(rows, 0, 0), harness.BACKGROUND), pixels(rows, 0, 0))

            v.key("space")
            self.assertTrue(v.wait_until(lambda: v.geometry() == (0, 0, 1280, 1024)), "no full screen")
            if FRAME_LOG:
                self.assertTrue(v.wait_until(lambda: ("reshape", 1280, 1024) in v.events()))
                self.assertTrue(v.wait_frame(v.frames() + 2))
            v.key("F12")
            self.wait_line(v, saved(2))
            self.assertEqual(self.png(v, 2)[:2], (1280, 1024))


if __name__ == "__main__":
    unittest.main()
