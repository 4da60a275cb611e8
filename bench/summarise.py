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
    if name.startswith("startup_"):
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

print("\nFrame")
for line in open(os.path.join(work, "frame.txt")):
    print("  " + line.rstrip())
frame = open(os.path.join(work, "frame.txt")).read()
cpu_ratio = float(frame.split("ratio lists / arrays: wall ")[1].split("cpu ")[1].split()[0])
print(f"  lists/arrays, processor time {verdict(cpu_ratio, 1.1)}")
