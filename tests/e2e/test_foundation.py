"""The window, the quit and full-screen keys, and the model library's console lines."""

import unittest

from harness import BACKGROUND, SEP, Viewer, near


def empty_file():
    return b""


class WindowTest(unittest.TestCase):
    def test_without_data_folder_shows_an_empty_blue_window(self):
        with Viewer(make_data_folder=False) as viewer:
            self.assertEqual(viewer.title(), "Dolmira")
            # The frame's corner at the screen's; the client area inside it is
            # 640 x 480. Without a window manager the X window has no frame;
            # under Wine the frame is Wine's own, around the client area.
            frame, client = viewer.frame_geometry(), viewer.geometry()
            self.assertEqual(frame[:2], (0, 0))
            self.assertEqual(client[2:], (640, 480))
            self.assertEqual((client[0] - frame[0]) * 2, frame[2] - client[2], (frame, client))  # side borders
            self.assertGreaterEqual(client[1] - frame[1], client[0] - frame[0], (frame, client))  # title bar
            shot = viewer.wait_until(lambda: (lambda s: s if near(s.pixel(320, 240), BACKGROUND) else None)(
                viewer.screenshot()))
            self.assertIsNotNone(shot, "the window never showed the background colour")
            for x, y in [(0, 0), (639, 0), (0, 479), (639, 479), (320, 240)]:
                self.assertTrue(near(shot.pixel(x, y), BACKGROUND), (x, y, shot.pixel(x, y)))
            self.assertTrue(viewer.running())
            self.assertEqual(viewer.output(), "")

    def test_glut_options_on_the_command_line_are_honoured(self):
        # -geometry is GLUT's own option; -display is covered by every run here.
        with Viewer(args=["-geometry", "320x200+0+0"]) as viewer:
            # The program asks for 640 x 480 itself after glutInit, which wins.
            self.assertEqual(viewer.geometry()[2:], (640, 480))
            self.assertTrue(viewer.running())


class KeyTest(unittest.TestCase):
    def test_quit_keys_end_with_status_1(self):
        for key in ["Escape", "k"]:
            with self.subTest(key=key), Viewer() as viewer:
                viewer.key(key)
                self.assertEqual(viewer.wait_exit(), 1)

    def test_other_keys_do_nothing(self):
        with Viewer() as viewer:
            # Keys are handled in the order typed: once the space has taken the
            # window to full screen, the keys before it have been handled too.
            viewer.key("K", "a", "Return", "shift+k", "space")
            self.assertTrue(viewer.wait_until(lambda: viewer.geometry() == (0, 0, 1280, 1024)),
                            "the space after the other keys was not handled")
            self.assertTrue(viewer.running())
            viewer.key("Escape")
            self.assertEqual(viewer.wait_exit(), 1)

    def test_space_goes_full_screen_and_stays_there(self):
        with Viewer() as viewer:
            viewer.key("space")
            full = viewer.wait_until(lambda: viewer.geometry() == (0, 0, 1280, 1024))
            self.assertTrue(full, viewer.geometry())
            viewer.key("space")
            # Nothing shows that the second space was handled, so watch the
            # window for a while: it must not leave full screen.
            left = viewer.wait_until(lambda: viewer.geometry() != (0, 0, 1280, 1024), timeout=1.0)
            self.assertFalse(left, viewer.geometry())
            shot = viewer.wait_until(
                lambda: (lambda s: s if near(s.pixel(1200, 1000), BACKGROUND) else None)(viewer.screenshot()))
            self.assertIsNotNone(shot, "the full-screen window is not redrawn to its new size")
            self.assertTrue(viewer.running())


class LibraryTest(unittest.TestCase):
    def test_each_file_prints_its_loader_line_then_its_stored_line(self):
        data = {"a.3ds": b"", "d.3ds": None, "b.3DS": b"XX not a model", "c.txt": b"ignored"}
        with Viewer(data=data) as viewer:
            # The window may show while the models still load.
            viewer.wait_until(lambda: sum(line.endswith("' stored") for line in viewer.lines()) == 2)
            lines = viewer.lines()
        self.assertEqual(len(lines), 4, lines)
        for name, outcome in [("a.3ds", "[3DS] ERROR: Model 'data%sa.3ds' is empty" % SEP),
                              ("b.3DS", "[3DS] ERROR: Model 'data%sb.3DS' is not a valid 3DS file" % SEP)]:
            index = lines.index(outcome)
            self.assertEqual(lines[index + 1], "[3DS] Model '%s' stored" % name)
        self.assertFalse(any("d.3ds" in line for line in lines), lines)


if __name__ == "__main__":
    unittest.main()
