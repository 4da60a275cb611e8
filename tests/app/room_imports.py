#!/usr/bin/env python3
"""The imports between the program's rooms, read from the #include lines.

Checks that every include of app/ runs from a room down to a room below it
(or within one room), that no file outside app/ but tools/, tests/, bench/
and fuzz/ includes app/, and that the files of app/ include one another
without a circle. With --svg FILE, also draws the rooms and their imports.
Exits 1 and names each offending include when a rule is broken.
"""
import argparse
import pathlib
import re
import sys

# From the top down: a room may include only rooms of a lower rank.
RANKS = {"picture": 6, "edge": 5, "opened": 4, "layout": 3, "library": 2, "capture": 1, "walk": 1}
# Folders outside app/ that the program's rooms build on; none may include app/.
BASE = ("model", "texture", "render", "platform")

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def sources(root):
    for path in sorted(root.rglob("*")):
        if path.suffix in (".h", ".cpp", ".c") and path.is_file():
            yield path


def room_of(relative):
    parts = pathlib.PurePosixPath(relative).parts
    if len(parts) >= 3 and parts[0] == "app":
        return parts[1]
    return None


def read_imports(top):
    """(file, included file) for every quoted include under app/ and the base folders."""
    edges = []
    for folder in ("app",) + BASE:
        for path in sources(top / folder):
            relative = path.relative_to(top).as_posix()
            for included in INCLUDE.findall(path.read_text(errors="replace")):
                edges.append((relative, included))
    return edges


def check(top, edges):
    problems = []
    for source, included in edges:
        source_room, included_room = room_of(source), room_of(included)
        if source_room is None:
            if included.startswith("app/"):
                problems.append(f"{source} includes {included}: the base folders never include app/")
            continue
        if source_room not in RANKS:
            problems.append(f"{source}: room '{source_room}' has no rank here")
            continue
        if included_room is None or included_room == source_room:
            continue
        if included_room not in RANKS:
            problems.append(f"{source} includes {included}: no such room")
        elif RANKS[included_room] >= RANKS[source_room]:
            problems.append(f"{source} includes {included}: '{source_room}' may not use '{included_room}'")
    problems.extend(circles(top, edges))
    return problems


def circles(top, edges):
    """Circles among the files of app/, each named by its files."""
    graph = {}
    for source, included in edges:
        if source.startswith("app/") and included.startswith("app/") and (top / included).exists():
            graph.setdefault(source, set()).add(included)
    found, state = [], {}

    def visit(node, trail):
        state[node] = "open"
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == "open":
                loop = trail[trail.index(nxt):] + [nxt] if nxt in trail else [node, nxt]
                found.append("circle: " + " -> ".join(loop))
            elif nxt not in state:
                visit(nxt, trail + [nxt])
        state[node] = "done"

    for node in sorted(graph):
        if node not in state:
            visit(node, [node])
    return found


def room_edges(edges):
    pairs = set()
    for source, included in edges:
        a, b = room_of(source), room_of(included)
        if a and b and a != b:
            pairs.add((a, b))
        elif a and included.split("/")[0] in BASE:
            pairs.add((a, included.split("/")[0]))
    return sorted(pairs)


def svg(pairs):
    """The rooms in rows by rank, the base folders below, an arrow per import."""
    rows = {}
    for room, rank in RANKS.items():
        rows.setdefault(rank, []).append(room)
    rows[0] = list(BASE)
    width, box_w, box_h, gap = 640, 110, 30, 70
    places = {}
    for rank, names in rows.items():
        y = 20 + (max(rows) - rank) * gap
        step = width / (len(names) + 1)
        for i, name in enumerate(sorted(names)):
            places[name] = (step * (i + 1), y)
    height = 20 + max(rows) * gap + box_h + 20
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" font-family="sans-serif" '
           'font-size="13">',
           '<defs><marker id="a" viewBox="0 0 10 10" refX="10" refY="5" markerWidth="7" markerHeight="7" '
           'orient="auto"><path d="M0,0 L10,5 L0,10 z" fill="#555"/></marker></defs>',
           f'<rect width="{width}" height="{height}" fill="white"/>']
    for a, b in pairs:
        (x1, y1), (x2, y2) = places[a], places[b]
        out.append(f'<line x1="{x1:.0f}" y1="{y1 + box_h:.0f}" x2="{x2:.0f}" y2="{y2:.0f}" stroke="#555" '
                   'marker-end="url(#a)"/>')
    for name, (x, y) in sorted(places.items()):
        fill = "#dde8ff" if name in RANKS else "#eeeeee"
        label = f"app/{name}" if name in RANKS else f"{name}/"
        out.append(f'<rect x="{x - box_w / 2:.0f}" y="{y:.0f}" width="{box_w}" height="{box_h}" rx="4" '
                   f'fill="{fill}" stroke="#333"/>')
        out.append(f'<text x="{x:.0f}" y="{y + 20:.0f}" text-anchor="middle">{label}</text>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("top", nargs="?", default=pathlib.Path(__file__).resolve().parents[2], type=pathlib.Path)
    parser.add_argument("--svg", type=pathlib.Path, help="draw the rooms and their imports into this file")
    args = parser.parse_args()
    edges = read_imports(args.top)
    problems = check(args.top, edges)
    for problem in problems:
        print(problem)
    if args.svg:
        args.svg.write_text(svg(room_edges(edges)))
    if not problems:
        print(f"{len(edges)} includes: every room uses only rooms below it, no circle")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
