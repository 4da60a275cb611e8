#!/usr/bin/env python3
"""room_imports.py on small trees: it must name an upward include and a circle."""
import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import room_imports  # noqa: E402


def tree(files):
    top = pathlib.Path(tempfile.mkdtemp(prefix="rooms."))
    for name, text in files.items():
        path = top / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
    return top


class RoomImports(unittest.TestCase):
    CASES = [
        ("downward only", {"app/edge/a.cpp": '#include "app/walk/b.h"\n', "app/walk/b.h": ""}, []),
        ("upward", {"app/walk/b.cpp": '#include "app/edge/a.h"\n', "app/edge/a.h": ""},
         ["app/walk/b.cpp includes app/edge/a.h: 'walk' may not use 'edge'"]),
        ("sideways between equals", {"app/walk/b.cpp": '#include "app/capture/c.h"\n', "app/capture/c.h": ""},
         ["app/walk/b.cpp includes app/capture/c.h: 'walk' may not use 'capture'"]),
        ("base folder up into app", {"model/m.cpp": '#include "app/walk/b.h"\n', "app/walk/b.h": ""},
         ["model/m.cpp includes app/walk/b.h: the base folders never include app/"]),
        ("circle in a room", {"app/walk/a.h": '#include "app/walk/b.h"\n', "app/walk/b.h": '#include "app/walk/a.h"\n'},
         ["circle: app/walk/a.h -> app/walk/b.h -> app/walk/a.h"]),
    ]

    def test_cases(self):
        for name, files, expected in self.CASES:
            with self.subTest(name):
                top = tree(files)
                self.assertEqual(room_imports.check(top, room_imports.read_imports(top)), expected)


if __name__ == "__main__":
    unittest.main()
