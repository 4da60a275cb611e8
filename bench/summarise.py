"""Prints the table of run_all.sh from the files it left in one folder:
hyperfine's JSON exports (wall time per run), processor-time logs (user +
system per run, the warm-up run first) and the text of the memory and frame
benchmarks. Ratios are of medians; the targets are the ones the benchmarks
are held to."""
import json
import os
import statistics
import sys

work = sys.argv[1]


def cpu_lines(name):
    """The numeric lines of a log, the warm-up run's first line left out."""
    path = os.path.join(work, f"cpu_{name}.log")
    if not os.path.exists(path):
        return []
    lines = []
    for line in open(path):
        fields = line.split()
        if fields and all(f.replace(".", "", 1).isdigit() for f in fields):
            lines.append([float(f) for f in fields])
    return lines[1:]


def cpu_times(name):
    # /usr/bin/time logs user and system; the start-up probe logs processor
    # times at three moments, the last of them the whole.
    if name.startswith(("startup_", "opening_", "openlike_")):
        return [fields[-1] for fields in cpu_lines(name)]
    return [sum(fields) for fields in cpu_lines(name)]


def results(json_name, cpu_prefix):
    rows = {}
    with open(os.path.join(work, json_name)) as f:
        for result in json.load(f)["results"]:
            name = result["command"]
            cpu = cpu_times(f"{cpu_prefix}_{name}")
            rows[name] = {"wall": result["times"], "cpu": cpu}
    return rows


def spread(values):
    if not values:
        return "-"
    return f"{statistics.median(values) * 1e3:8.0f} ms ({min(values) * 1e3:.0f}-{max(values) * 1e3:.0f})"


def ratio(rows, a, b, kind):
    if a not in rows or b not in rows or not rows[a][kind] or not rows[b][kind]:
        return None
    return statistics.median(rows[a][kind]) / statistics.median(rows[b][kind])


def verdict(value, limit, at_most=True):
    if value is None:
        return "not measured"
    met = value <= limit if at_most else value >= limit
    return f"{value:.2f} ({'met' if met else 'MISSED'}, target {'<=' if at_most else '>='} {limit})"


print("\nLoad, whole process: median wall (min-max) | median processor time, user + system (min-max)")
for file in ("large", "scene"):
    rows = results(f"load_{file}.json", file)
    print(f"  {file} file")
    for name, row in rows.items():
        print(f"    {name:10s} wall {spread(row['wall'])} | cpu {spread(row['cpu'])}")
    for kind in ("wall", "cpu"):
        line = f"    {kind:4s} ours/reference {verdict(ratio(rows, 'ours', 'reference', kind), 1.3)}"
        if file == "large":
            line += f"; lib3ds/ours {verdict(ratio(rows, 'lib3ds', 'ours', kind), 2.5, False)}"
            line += f"; assimp/ours {verdict(ratio(rows, 'assimp', 'ours', kind), 6, False)}"
        else:
            lib3ds, assimp = ratio(rows, "lib3ds", "ours", kind), ratio(rows, "assimp", "ours", kind)
            line += f"; lib3ds/ours {lib3ds:.2f}" if lib3ds else ""
            line += f"; assimp/ours {assimp:.2f}" if assimp else ""
        print(line)

print("\nLoad in one process, loader and reference alternating, medians")
for line in open(os.path.join(work, "in_process.txt")):
    print("  " + line.rstrip().replace(os.path.join(work, ""), ""))

print("\nMemory, large file, our loader")
memory = open(os.path.join(work, "memory.txt")).read().strip()
print("  " + memory.replace("memory", "").strip())
fields = memory.replace(",", " ").replace("(", " ").split()
without_start = float(fields[fields.index("without") - 1])
print(f"  load's own peak / arrays {verdict(without_start, 1.5)}")

print("\nStart-up to the first frame that shows the whole scene, whole process")
rows = results("startup.json", "startup")
for name, row in rows.items():
    print(f"    {name:10s} wall {spread(row['wall'])} | cpu {spread(row['cpu'])}")
for name in rows:
    stages = cpu_lines(f"startup_{name}")
    if stages:
        loaded, first, shown = (statistics.median(column) * 1e3 for column in zip(*stages))
        print(f"    {name:10s} cpu by stage, medians: loaded {loaded:.0f} ms, first frame (records the lists) "
              f"+{first - loaded:.0f} ms, second frame +{shown - first:.0f} ms")
for kind in ("wall", "cpu"):
    print(f"    {kind:4s} scene/empty {verdict(ratio(rows, 'scene', 'empty', kind), 2.0)}")

print("\nOpening a model by its path against data/ holding it alone, to the second frame")
rows = results("opening.json", "opening")
for name, row in rows.items():
    print(f"    {name:10s} wall {spread(row['wall'])} | cpu {spread(row['cpu'])}")
for kind in ("wall", "cpu"):
    print(f"    {kind:4s} path/data {verdict(ratio(rows, 'path', 'data', kind), 1.05)}")

print("\nThe same with a model shaped like an exported scene (3.6 MB, no maps), and an empty data/")
rows = results("opening_like.json", "openlike")
for name, row in rows.items():
    print(f"    {name:10s} wall {spread(row['wall'])} | cpu {spread(row['cpu'])}")
    stages = cpu_lines(f"openlike_{name}")
    if stages:
        loaded, first, shown = (statistics.median(column) * 1e3 for column in zip(*stages))
        print(f"    {name:10s} cpu by stage, medians: loaded {loaded:.0f} ms, first frame (records the lists) "
              f"+{first - loaded:.0f} ms, second frame +{shown - first:.0f} ms")
for kind in ("wall", "cpu"):
    print(f"    {kind:4s} path/data {verdict(ratio(rows, 'path', 'data', kind), 1.05)}")

print("\nFrame")
for line in open(os.path.join(work, "frame.txt")):
    print("  " + line.rstrip())
frame = open(os.path.join(work, "frame.txt")).read()
cpu_ratio = float(frame.split("ratio lists / arrays: wall ")[1].split("cpu ")[1].split()[0])
print(f"  lists/arrays, processor time {verdict(cpu_ratio, 1.1)}")
for size in ("640", "1080"):
    print(f"\nFrame with a panel shown, {'640 x 480' if size == '640' else '1920 x 1080'}")
    panels = open(os.path.join(work, f"frame_panels_{size}.txt")).read()
    for line in panels.splitlines():
        if line.lstrip().startswith(("display lists", "lists + help", "lists + status", "ratio lists + ")):
            print("  " + line)
    for panel in ("help", "status"):
        panel_cpu = float(panels.split(f"ratio lists + {panel} / lists: wall ")[1].split("cpu ")[1].split(";")[0])
        print(f"  lists + {panel} / lists, processor time {verdict(panel_cpu, 1.1)}")


# The scene file ------------------------------------------------------------

def number_after(text, label):
    """The first number after `label` in `text`."""
    return float(text.split(label, 1)[1].split()[0].rstrip(",;"))


print("\nScene file (data/scene.txt), reading 10,000 place lines over the demo scene's models at start-up")
start = open(os.path.join(work, "layout_start.txt")).read()
for line in start.splitlines():
    print("  " + line)
added = start.split("added by the file:")[1]
added_wall, added_cpu = number_after(added, "wall "), number_after(added, "cpu ")
print(f"  in process, added cpu {verdict(added_cpu, 50)} ms; wall {verdict(added_wall, 50)} ms")
# The viewer itself, ended where it enters its main loop: the log holds
# processor and wall time at loading's end and at the main loop.
with open(os.path.join(work, "layout_startup.json")) as f:
    whole = {r["command"]: r["times"] for r in json.load(f)["results"]}
stage = {}
for name in ("with", "without"):
    lines = cpu_lines(f"layoutstart_{name}")
    stage[name] = {"cpu": [l[1] - l[0] for l in lines], "wall": [l[3] - l[2] for l in lines],
                   "process cpu": [l[1] for l in lines]}
    print(f"  viewer to its main loop, {name:7s} scene.txt: whole process wall {spread(whole[name])} | "
          f"cpu {spread(stage[name]['process cpu'])}; after loading: wall {spread(stage[name]['wall'])} | "
          f"cpu {spread(stage[name]['cpu'])}")
for kind in ("wall", "cpu"):
    added = statistics.median(stage["with"][kind]) - statistics.median(stage["without"][kind])
    print(f"    {kind:4s} added between loading and the main loop {verdict(added * 1e3, 50)} ms")
process_added = statistics.median(whole["with"]) - statistics.median(whole["without"])
print(f"    whole process wall, difference of medians {process_added * 1e3:.1f} ms "
      f"(processor time {(statistics.median(stage['with']['process cpu']) - statistics.median(stage['without']['process cpu'])) * 1e3:.1f} ms)")

print("\nScene file, the idle step's look at it (ActiveLayout::look)")
look = open(os.path.join(work, "layout_look.txt")).read()
for line in look.splitlines()[:3]:
    print("  " + line)
quiet_ns = number_after(look.split("call, clock only")[1], "| cpu")
look_us = number_after(look.split("look (search + stat)")[1], "| cpu")
frame = open(os.path.join(work, "frame.txt")).read()
frame_ms = number_after(frame.split("display lists")[1], "| cpu")
per_frame_us = quiet_ns / 1e3 + look_us * frame_ms / 1e3
print(f"  per frame, at the demo frame's {frame_ms:.2f} ms (cpu) and one look a second: {per_frame_us:.3f} us, "
      f"{per_frame_us / (frame_ms * 1e3) * 100:.4f} % of the frame")
print("  the demo frame with and without the look, data/ with 3,000 more models and the scene file:")
frame_look = open(os.path.join(work, "frame_look.txt")).read()
for line in frame_look.splitlines():
    if line.lstrip().startswith(("display lists", "lists + look", "ratio lists + look")):
        print("  " + line)

for name, title in (("layout_draw", "Mesa's threads as they come"), ("layout_draw_1", "LP_NUM_THREADS=0")):
    print(f"\nScene file, a frame of 10,000 placements over 3,000 models, OSMesa, {title}")
    draw = open(os.path.join(work, f"{name}.txt")).read()
    for line in draw.splitlines():
        print("  " + line)
    for kind in ("wall", "cpu"):
        a_b = number_after(draw.split("ratio (a)/(b):")[1], f"{kind} ")
        c_a = number_after(draw.split("ratio (c)/(a):")[1], f"{kind} ")
        print(f"  {kind:4s} (a)/(b) {verdict(a_b, 1.2)}; (c)/(a) {c_a:.2f}")

print("\nScreenshot (F12), OSMesa, main thread's processor time")
for line in open(os.path.join(work, "screenshot.txt")).read().splitlines():
    print("  " + line)
