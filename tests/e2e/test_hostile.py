"""Broken model and image files, end to end: one table of files, each class of
damage the loaders must survive, loaded by the real program in one start-up;
and a table of entries that are no files on disk at all (named pipes, a
socket, devices), which must be refused at once as not openable.

For every model the console must show exactly one outcome line, as the last
line the loader prints for it, followed by the library's stored line; and no
image that failed may ever be reported loaded. A second run gives broken
contents to the names the scene draws, so that the frames are drawn from
them too.
"""

import os
import re
import socket
import struct
import unittest

from harness import SEP, WINDOWS, Viewer, WAIT

# -- little writers for the fixtures ----------------------------------------


def chunk(chunk_id, *parts, length=None):
    body = b"".join(parts)
    return struct.pack("<HI", chunk_id, 6 + len(body) if length is None else length) + body


def name(text):
    return text.encode() + b"\0"


def u16(*values):
    return struct.pack("<%dH" % len(values), *values)


def f32(*values):
    return struct.pack("<%df" % len(values), *values)


MAIN, EDITOR, OBJECT, MESH = 0x4D4D, 0x3D3D, 0x4000, 0x4100
VERTICES, FACES, GROUP, UVS = 0x4110, 0x4120, 0x4130, 0x4140
MATERIAL, MATERIAL_NAME, DIFFUSE, TEXTURE_MAP, MAP_FILE = 0xAFFF, 0xA000, 0xA020, 0xA200, 0xA300
COLOUR_BYTES = 0x0011


def material(material_name, map_file=None):
    parts = [chunk(MATERIAL_NAME, name(material_name)), chunk(DIFFUSE, chunk(COLOUR_BYTES, bytes([200, 100, 50])))]
    if map_file is not None:
        parts.append(chunk(TEXTURE_MAP, chunk(MAP_FILE, name(map_file))))
    return chunk(MATERIAL, *parts)


def square(material_name):
    vertices = chunk(VERTICES, u16(4), f32(0, 0, 0, 4, 0, 0, 4, 4, 0, 0, 4, 0))
    uvs = chunk(UVS, u16(4), f32(0, 0, 1, 0, 1, 1, 0, 1))
    group = chunk(GROUP, name(material_name), u16(2, 0, 1))
    faces = chunk(FACES, u16(2, 0, 1, 2, 0, 0, 2, 3, 0), group)
    return chunk(OBJECT, name("square"), chunk(MESH, vertices, uvs, faces))


def model(*parts):
    return chunk(MAIN, chunk(EDITOR, *parts))


def textured_model(map_file):
    return model(material("skin", map_file), square("skin"))


def bmp(width, height, depth=24, compression=0, signature=b"BM", offset=54, rows=None):
    row = (width * depth // 8 + 3) & ~3
    pixels = bytes(row * abs(height) if rows is None else row * rows)
    header = signature + struct.pack("<IHHI", 54 + len(pixels), 0, 0, offset)
    header += struct.pack("<IiiHHIIiiII", 40, width, height, 1, depth, compression, len(pixels), 2835, 2835, 0, 0)
    return header + pixels


def tga(width, height, depth=24, image_type=2, colour_map=0, rows=None):
    header = struct.pack("<BBBHHBHHHHBB", 0, colour_map, image_type, 0, 0, 0, 0, 0, width, height, depth, 0)
    return header + bytes(width * depth // 8 * (height if rows is None else rows))


def cuts(good):
    """Prefixes of `good` cut at every kind of boundary: at each chunk's start,
    inside each header, and one byte into each chunk's data."""
    points, stack = set(), [(0, len(good))]
    while stack:
        start, end = stack.pop()
        at = start
        while at + 6 <= end:
            chunk_id, length = struct.unpack_from("<HI", good, at)
            if length < 6 or at + length > end:
                break
            points.update({at, at + 3, at + 7})
            inner = at + 6
            if chunk_id == OBJECT or chunk_id == GROUP or chunk_id == MATERIAL_NAME or chunk_id == MAP_FILE:
                inner = good.index(b"\0", inner) + 1
            if chunk_id in (FACES,):
                inner += 2 + 8 * struct.unpack_from("<H", good, inner)[0]
            if chunk_id in (MAIN, EDITOR, OBJECT, MESH, FACES, MATERIAL, DIFFUSE, TEXTURE_MAP):
                stack.append((inner, at + length))
            at += length
    return {"cut_at_%d.3ds" % p: good[:p] for p in sorted(points) if 6 <= p < len(good)}


GOOD_MAP = "good.bmp"
GOOD = textured_model(GOOD_MAP)

EMPTY, INVALID, LOADED = "empty", "invalid", "loaded"

# Model files: name -> (bytes, outcome).
MODELS = {
    "zero_length.3ds": (b"", EMPTY),
    "wrong_magic.3ds": (b"PK\x03\x04" + GOOD[4:], INVALID),
    "five_bytes.3ds": (GOOD[:5], INVALID),
    "root_length_0.3ds": (chunk(MAIN, GOOD[6:], length=0), LOADED),
    "root_length_negative.3ds": (chunk(MAIN, GOOD[6:], length=0x80000000), LOADED),
    "root_length_minus_1.3ds": (chunk(MAIN, GOOD[6:], length=0xFFFFFFFF), LOADED),
    "chunk_length_0.3ds": (model(chunk(0x1234, length=0), material("after")), LOADED),
    "chunk_length_5.3ds": (model(material("m"), chunk(OBJECT, name("o"), length=5), square("m")), LOADED),
    "vertex_count_past_end.3ds": (model(chunk(OBJECT, name("o"), chunk(MESH, chunk(VERTICES, u16(65535), f32(1, 2, 3))))), LOADED),
    "face_count_past_end.3ds": (model(chunk(OBJECT, name("o"), chunk(MESH, chunk(VERTICES, u16(3), f32(*range(9))),
                                                                  chunk(FACES, u16(65535, 0, 1, 2, 0))))), LOADED),
    "group_count_past_end.3ds": (model(chunk(OBJECT, name("o"), chunk(MESH, chunk(VERTICES, u16(3), f32(*range(9))),
                                                                   chunk(FACES, u16(1, 0, 1, 2, 0),
                                                                         chunk(GROUP, name("m"), u16(65535, 0))))))
                                 , LOADED),
    "uv_count_past_end.3ds": (model(chunk(OBJECT, name("o"), chunk(MESH, chunk(UVS, u16(65535), f32(0.5))))), LOADED),
    "object_name_unended.3ds": (chunk(MAIN, chunk(EDITOR, chunk(OBJECT, b"o" * 40))), LOADED),
    "material_name_unended.3ds": (chunk(MAIN, chunk(MATERIAL, chunk(MATERIAL_NAME, b"n" * 3))), LOADED),
    "map_name_unended.3ds": (chunk(MAIN, chunk(MATERIAL, chunk(TEXTURE_MAP, chunk(MAP_FILE, b"good.bm")))), LOADED),
    "good.3ds": (GOOD, LOADED),
}
MODELS.update({name_: (data, LOADED) for name_, data in cuts(GOOD).items()})

# Image files, each named by a model of its own: name -> bytes (None: no file).
BROKEN_IMAGES = {
    "zero.bmp": b"",
    "zero.tga": b"",
    "missing.bmp": None,
    "missing.tga": None,
    "gif_named.bmp": b"GIF89a" + bytes(60),
    "rle.tga": tga(4, 4, image_type=10),
    "colour_mapped.tga": tga(4, 4, colour_map=1),
    "paletted.bmp": bmp(4, 4, depth=8),
    "sixteen.tga": tga(4, 4, depth=16),
    "header_cut.bmp": bmp(4, 4)[:30],
    "header_cut.tga": tga(4, 4)[:10],
    "rows_past_end.bmp": bmp(64, 64, rows=10),
    "rows_past_end.tga": tga(64, 64, depth=32, rows=10),
    "offset_past_end.bmp": bmp(4, 4, offset=0xFFFFFFF0),
    "huge.bmp": bmp(0x7FFFFFFF, 0x7FFFFFFF, depth=32, rows=0),
    "huge.tga": tga(65535, 65535, depth=32, rows=0),
}
for image in BROKEN_IMAGES:
    MODELS["uses_" + image.replace(".", "_") + ".3ds"] = (textured_model(image), LOADED)

DATA = {name_: data for name_, (data, _) in MODELS.items()}
DATA[GOOD_MAP] = bmp(4, 4)
DATA.update({image: data for image, data in BROKEN_IMAGES.items() if data is not None})

STORED = re.compile(r"^\[3DS\] Model '(.*)' stored$")
FOLDER = "data" + SEP  # the data folder as the console lines name it
OUTCOME = re.compile(r"^\[3DS\] (ERROR: Could not open '|ERROR: Model '|Model ')(%s[^']*)'( is empty| is not a valid 3DS file| loaded|)$"
                     % re.escape(FOLDER))
IMAGE_LINE = re.compile(r"^\[(BMP|TGA)\] .*'(%s[^']*)'" % re.escape(FOLDER))


def expected_outcome(path, outcome):
    return {EMPTY: "[3DS] ERROR: Model '%s' is empty" % path,
            INVALID: "[3DS] ERROR: Model '%s' is not a valid 3DS file" % path,
            LOADED: "[3DS] Model '%s' loaded" % path}[outcome]


# -- entries that are no files on disk -----------------------------------------


def named_pipe(path):
    os.mkfifo(path)


def socket_entry(path):
    """A socket's entry, which stays after the socket that made it is closed."""
    with socket.socket(socket.AF_UNIX) as made:
        made.bind(path)


def link_to(target):
    return lambda path: os.symlink(target, path)


def could_not_open(tag, name_):
    return "[%s] ERROR: Could not open '%s%s'" % (tag, FOLDER, name_)


# Each row: the model file, what data/ holds for it (the model, and the map it
# names), and the lines its loading must print before its stored line. Device
# names open as the device on Windows whatever folder and extension they are
# given, even with a file of that name on disk; elsewhere they are ordinary
# names.
SPECIAL = [
    ("pipe.3ds", {"pipe.3ds": named_pipe}, [could_not_open("3DS", "pipe.3ds")]),
    ("socket.3ds", {"socket.3ds": socket_entry}, [could_not_open("3DS", "socket.3ds")]),
    ("urandom.3ds", {"urandom.3ds": link_to("/dev/urandom")}, [could_not_open("3DS", "urandom.3ds")]),
    ("uses_pipe_bmp.3ds", {"uses_pipe_bmp.3ds": textured_model("PIPE.BMP"), "pipe.bmp": named_pipe},
     [could_not_open("BMP", "pipe.bmp"), expected_outcome(FOLDER + "uses_pipe_bmp.3ds", LOADED)]),
    ("uses_pipe_tga.3ds", {"uses_pipe_tga.3ds": textured_model("PIPE.TGA"), "pipe.tga": named_pipe},
     [could_not_open("TGA", "pipe.tga"), expected_outcome(FOLDER + "uses_pipe_tga.3ds", LOADED)]),
    ("uses_dev_zero_bmp.3ds", {"uses_dev_zero_bmp.3ds": textured_model("DEV_ZERO.BMP"),
                               "dev_zero.bmp": link_to("/dev/zero")},
     [could_not_open("BMP", "dev_zero.bmp"), expected_outcome(FOLDER + "uses_dev_zero_bmp.3ds", LOADED)]),
    ("uses_nul_bmp.3ds", {"uses_nul_bmp.3ds": textured_model("NUL.BMP")},
     [could_not_open("BMP", "nul.bmp"), expected_outcome(FOLDER + "uses_nul_bmp.3ds", LOADED)]),
    ("uses_con_tga.3ds", {"uses_con_tga.3ds": textured_model("CON.TGA")},
     [could_not_open("TGA", "con.tga"), expected_outcome(FOLDER + "uses_con_tga.3ds", LOADED)]),
    ("nul.3ds", {"nul.3ds": GOOD, GOOD_MAP: bmp(4, 4)},
     [could_not_open("3DS", "nul.3ds")] if WINDOWS else
     ["[BMP] Texture '%s%s' loaded" % (FOLDER, GOOD_MAP), expected_outcome(FOLDER + "nul.3ds", LOADED)]),
]


def groups(lines):
    """The lines of each model, up to and including its stored line, by name."""
    found, current = {}, []
    for line in lines:
        current.append(line)
        match = STORED.match(line)
        if match:
            found[match.group(1)] = current
            current = []
    return found, current


class BrokenFilesTest(unittest.TestCase):
    def test_each_broken_file_gets_one_outcome_and_no_false_texture(self):
        with Viewer(data=DATA) as viewer:
            done = viewer.wait_until(lambda: len(groups(viewer.lines())[0]) == len(MODELS), timeout=3 * WAIT)
            lines = viewer.lines()
            self.assertTrue(done, "not every model was stored:\n" + "\n".join(lines))
            viewer.key("Escape")
            self.assertEqual(viewer.wait_exit(), 1, "\n".join(lines))
        found, rest = groups(lines)
        self.assertEqual(rest, [], "lines after the last stored line")
        for model_name, (_, outcome) in MODELS.items():
            with self.subTest(model=model_name):
                group = found[model_name]
                path = FOLDER + model_name
                self.assertEqual(group[-2], expected_outcome(path, outcome), group)
                self.assertEqual([line for line in group[:-1] if OUTCOME.match(line)], [group[-2]], group)
                for line in group[:-2]:
                    image = IMAGE_LINE.match(line)
                    if image is None:
                        continue
                    if image.group(2) == FOLDER + GOOD_MAP:
                        self.assertEqual(line, "[BMP] Texture '%s%s' loaded" % (FOLDER, GOOD_MAP))
                    else:
                        self.assertIn(" ERROR: ", line, "a broken image reported loaded")
        for image in BROKEN_IMAGES:
            with self.subTest(image=image):
                group = found["uses_" + image.replace(".", "_") + ".3ds"]
                named = [line for line in group if "'%s%s'" % (FOLDER, image) in line]
                self.assertTrue(named, "no line names the broken image: %s" % group)
                self.assertTrue(all(" ERROR: " in line for line in named), named)

    def test_entries_that_are_no_files_are_refused_at_once(self):
        data = {}
        for _, entries, _ in SPECIAL:
            data.update(entries)
        viewer = Viewer(data=data)
        try:
            # A model or map that is opened by waiting for it holds the
            # start-up before the window shows: the console comes first.
            viewer.start(wait_for_window=False)
            done = viewer.wait_until(lambda: len(groups(viewer.lines())[0]) == len(SPECIAL), timeout=3 * WAIT)
            self.assertTrue(done, "not every model was stored:\n" + viewer.output())
            viewer.window = viewer.wait_window()
            viewer.key("Escape")
            self.assertEqual(viewer.wait_exit(), 1, viewer.output())
            found, rest = groups(viewer.lines())
        finally:
            viewer.close()
        self.assertEqual(rest, [], "lines after the last stored line")
        for model_name, _, expected in SPECIAL:
            with self.subTest(model=model_name):
                self.assertEqual(found[model_name], expected + ["[3DS] Model '%s' stored" % model_name])

    def test_scene_drawn_from_broken_files_keeps_running(self):
        scene = {
            "land.3ds": GOOD[:len(GOOD) - 20],  # cut inside the face list
            "sam.3ds": MODELS["face_count_past_end.3ds"][0],
            "zbiornik1.3ds": MODELS["group_count_past_end.3ds"][0],
            "zbiornik2.3ds": MODELS["root_length_negative.3ds"][0],
            "zbiornik3.3ds": textured_model("rows_past_end.tga"),
            "droga_prosta.3ds": MODELS["chunk_length_5.3ds"][0],
            "droga_zakret.3ds": textured_model("huge.bmp"),
            "droga_koniec.3ds": b"",
            "rows_past_end.tga": BROKEN_IMAGES["rows_past_end.tga"],
            "huge.bmp": BROKEN_IMAGES["huge.bmp"],
        }
        models = sum(1 for name_ in scene if name_.endswith(".3ds"))
        with Viewer(data=scene) as viewer:
            done = viewer.wait_until(lambda: len(groups(viewer.lines())[0]) == models, timeout=3 * WAIT)
            self.assertTrue(done, viewer.output())
            # The idle callback draws frames one after another meanwhile.
            viewer.wait_until(lambda: not viewer.running(), timeout=3)
            self.assertTrue(viewer.running(), viewer.output())
            viewer.screenshot()
            viewer.key("Escape")
            self.assertEqual(viewer.wait_exit(), 1)


if __name__ == "__main__":
    unittest.main()
