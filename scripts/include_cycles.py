#!/usr/bin/env python3
"""Prints every include that is no path from the root, every circle of #include lines
and every include that runs against the rooms' order, and fails when there is one.

The rooms are the top-level folders, each a library (app/gui and the like are rooms
nested in another room's folder). ROOMS names every room and the rooms it may include
directly. Every room keeps one layout: its family folders sit right in the room's
folder (LowCore/core, fla/timeline, vexa/tree, app/gui/windows), the files all its
families share at the room's top (fla/FlaStream.h), and beside them `tests/`, `bench/`,
`fuzz/`, `tools/` and the program folders (`console/`, `window/`), which are no family.
The repository root is the one include folder for our own headers. Six views of the
same include lines are checked:
- paths: every `#include "..."` names a file by its path from the root, also within a
  room and within a folder ("LowCore/core/SWFStream.h"): a bare file name, or a path
  that only a link or an extra include folder could find, is refused;
- files: no header reaches itself through other headers (the whole tree);
- rooms: every folder holding sources is a room of ROOMS; a room includes only the
  rooms below it in ROOMS (the rooms it names and theirs, and so on down); its tests,
  benchmarks and fuzzers may also include `testing`, `platform` and what lies below
  them, and the rooms TEST_WIRING names for it;
- folders: the family folders of every room include one another in one direction only;
- rules: every family folder has a README.md with a line "May include: ..." and
  includes no other folder of its room than the ones that line names in backquotes
  (`core/`); the files at the top of a room are open to every folder. In the rooms
  listed in HEADER_ROOMS (the decompiler) the folder and rule views count the headers'
  includes only: its node classes make one another by design, so a .cpp file may
  include any folder's headers;
- units: in the rooms listed in UNIT_ROOMS a header and its .cpp count as one unit
  (core/SWFStream.h with core/SWFStream.cpp), so two units that need each other form a
  circle even when no header includes itself. The decompiler's node classes make one
  another by design and are left out of this view.
System includes (<...>) are ignored.

Usage: include_cycles.py [ROOT]   (ROOT defaults to the folder above this script)
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
# fixtures: the checker's own test trees, which hold faults on purpose.
SKIP_DIRS = {".git", "build", "build-sanitize", "build-fuzz", "data", "fixtures"}
SOURCE_EXT = (".h", ".hpp", ".cpp", ".cc", ".inc")
# room: the rooms it may include directly.
ROOMS = {
    "LowCoreBase": (),
    "platform": ("LowCoreBase",),
    "LowCore": ("LowCoreBase",),
    "media": ("platform",),
    "fla": ("media", "platform"),
    "as": ("LowCore",),
    "as2": ("as",),
    "pi_code": ("LowCore",),
    "testing": ("LowCore", "platform"),
    "flaer": ("fla", "as2", "swc", "LowCore", "platform"),
    "vexa": ("media", "pi_code", "as2", "LowCore", "platform"),
    "swc": ("fla",),
    "appbase": ("flaer",),
    "gui": ("appbase",),
    "app": ("appbase", "vexa", "swc"),
    "app/gui": ("app", "gui"),
    "app/console": ("app",),
    "app/window": ("app/gui",),
    "converter": ("appbase",),
    "converter/gui": ("converter", "gui"),
    "converter/console": ("converter",),
    "converter/window": ("converter/gui",),
    "launcher": ("platform",),
    "tools": ("appbase", "as2"),
}
HEADER_ROOMS = ("as",)
# Folders of a room that are no family: its tests, benchmarks, fuzzers (which may also
# include the test helpers and the platform's stand-ins below them), tools and programs.
TEST_FOLDERS = ("tests", "bench", "fuzz")
NOT_FAMILIES = set(TEST_FOLDERS) | {"tools", "console", "window", "Resources", "module"}
TEST_ROOMS = ("testing", "platform")
# The rooms a room's test folders may also include, because its library takes them in
# from the programs: the extraction's tests have the conversion make the documents.
TEST_WIRING = {"vexa": ("flaer",)}
HEADER_EXT = (".h", ".hpp", ".inc")
UNIT_ROOMS = ("LowCore",)


def source_files(root):
    for top, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in SKIP_DIRS and not d.startswith("build"))
        for name in sorted(files):
            if name.endswith(SOURCE_EXT):
                yield os.path.relpath(os.path.join(top, name), root).replace(os.sep, "/")


def room_of(path):
    """The room of a file: a room inside another room's folder (app/gui) wins."""
    parts = path.split("/")
    nested = "/".join(parts[:2])
    if len(parts) > 2 and nested in ROOMS:
        return nested
    return parts[0] if parts[0] in ROOMS else None


def below(room):
    """The rooms that a room may include: those it names, and theirs."""
    seen, todo = set(), list(ROOMS[room])
    while todo:
        nxt = todo.pop()
        if nxt not in seen:
            seen.add(nxt)
            todo.extend(ROOMS[nxt])
    return seen


def is_test_file(path):
    return any(part in TEST_FOLDERS for part in path.split("/")[1:-1])


def family_of(path):
    """The family folder of a library file ("fla/timeline"), ROOM/(top) for the files at
    a room's top, None for tests, tools and programs."""
    room = room_of(path)
    if not room:
        return None
    rest = path[len(room) + 1:].split("/")
    if len(rest) == 1:
        return room + "/(top)"
    if rest[0] in NOT_FAMILIES or is_test_file(path):
        return None
    return room + "/" + rest[0]


def unit(path):
    return os.path.splitext(path)[0]


def strongly_connected(graph):
    """Tarjan's algorithm, iterative so deep trees cannot exhaust the stack."""
    index, low, on_stack, stack, result = {}, {}, set(), [], []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, edges = work[-1]
            advanced = False
            for nxt in edges:
                if nxt not in index:
                    index[nxt] = low[nxt] = counter
                    counter += 1
                    stack.append(nxt)
                    on_stack.add(nxt)
                    work.append((nxt, iter(sorted(graph[nxt]))))
                    advanced = True
                    break
                if nxt in on_stack:
                    low[node] = min(low[node], index[nxt])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.append(member)
                    if member == node:
                        break
                if len(group) > 1:
                    result.append(sorted(group))
    return result


def shortest_circle(graph, group):
    """One circle through the group's first unit, for a readable report."""
    members = set(group)
    start = group[0]
    previous = {start: None}
    queue = [start]
    while queue:
        node = queue.pop(0)
        for nxt in sorted(graph[node]):
            if nxt == start:
                path = [node]
                while previous[path[-1]] is not None:
                    path.append(previous[path[-1]])
                return list(reversed(path)) + [start]
            if nxt in members and nxt not in previous:
                previous[nxt] = node
                queue.append(nxt)
    return group


RULE = re.compile(r"^May include:(.*)$", re.M)
NAMED = re.compile(r"`([\w.-]+)/`")


def allowed_folders(root, folder_path):
    """The folders a README's "May include" line names, or None without such a line."""
    readme = os.path.join(root, folder_path, "README.md")
    if not os.path.isfile(readme):
        return None
    with open(readme, encoding="utf-8") as handle:
        text = handle.read()
    match = RULE.search(text)
    if not match:
        return None
    # The line may run on: up to the next blank line.
    rest = text[match.start():].split("\n\n", 1)[0]
    return set(NAMED.findall(rest))


def report(view, graph):
    circles = strongly_connected(graph)
    for group in circles:
        print(f"include circle ({view}): " + " -> ".join(shortest_circle(graph, group)))
        if len(group) > 2:
            print("  (all in this knot: " + ", ".join(group) + ")")
    return len(circles)


def check_paths(files, texts):
    """Includes that do not name a file by its path from the root."""
    by_name = {}
    for path in files:
        by_name.setdefault(path.rsplit("/", 1)[-1], []).append(path)
    wrong = 0
    for path in sorted(files):
        for target in INCLUDE.findall(texts[path]):
            if target in files:
                continue
            meant = [f for f in by_name.get(target.rsplit("/", 1)[-1], []) if f.endswith("/" + target)]
            hint = f"; write \"{meant[0]}\"" if len(meant) == 1 else ""
            if "/" not in target and meant:
                print(f"include of a bare file name (paths): {path} includes \"{target}\", "
                      f"which is no path from the root{hint}")
            elif meant:
                print(f"include that is no path from the root (paths): {path} includes "
                      f"\"{target}\", which only an include folder or a link could find{hint}")
            else:
                print(f"include that is no path from the root (paths): {path} includes "
                      f"\"{target}\", which names no file of the tree")
            wrong += 1
    return wrong


def check_rooms(files, includes):
    """Folders with sources that no rule names, and includes against the rooms' order."""
    wrong = 0
    homeless = sorted({path.split("/", 1)[0] for path in files if not room_of(path)})
    for top in homeless:
        print(f"room without its rule (rooms): {top}/ holds sources, but ROOMS in "
              f"scripts/include_cycles.py names no such room")
        wrong += 1
    for path in sorted(files):
        room = room_of(path)
        if not room:
            continue
        allowed = below(room) | {room}
        if is_test_file(path):
            for helper in TEST_ROOMS + TEST_WIRING.get(room, ()):
                allowed |= below(helper) | {helper}
        for target in sorted(includes[path]):
            other = room_of(target)
            if other and other not in allowed:
                print(f"include against the room graph (rooms): {path} includes {target}, "
                      f"but room `{room}` may not include room `{other}`")
                wrong += 1
    return wrong


def check_folders(root, files, includes):
    """The family folders' graph of every room, and each folder's README rule."""
    folders = {}
    broken_rules = 0
    families = sorted({f for f in (family_of(p) for p in files) if f and not f.endswith("/(top)")})
    for here in families:
        if allowed_folders(root, here) is None:
            print(f"folder without its rule (rules): {here}/README.md is missing "
                  f"or has no \"May include:\" line")
            broken_rules += 1
    for path in sorted(files):
        mine = family_of(path)
        if not mine:
            continue
        room = room_of(path)
        if room in HEADER_ROOMS and not path.endswith(HEADER_EXT):
            continue
        edges = folders.setdefault(mine, set())
        allowed = allowed_folders(root, mine)
        for target in sorted(includes[path]):
            theirs = family_of(target)
            if not theirs or room_of(target) != room or theirs == mine:
                continue
            edges.add(theirs)
            name = theirs.rsplit("/", 1)[1]
            if allowed is not None and name != "(top)" and name not in allowed:
                print(f"include against the rule (rules): {path} includes {target}, "
                      f"but {mine}/README.md does not name `{name}/`")
                broken_rules += 1
    for edges in list(folders.values()):
        for target in edges:
            folders.setdefault(target, set())
    return report("folders", folders) + broken_rules, len(folders)


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    files = set(source_files(root))
    includes = {f: set() for f in files}
    texts = {}
    for path in sorted(files):
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as handle:
            texts[path] = handle.read()
        for target in INCLUDE.findall(texts[path]):
            if target in files and target != path:
                includes[path].add(target)

    count = check_paths(files, texts)
    count += report("files", includes)
    count += check_rooms(files, includes)
    folder_count, folders = check_folders(root, files, includes)
    count += folder_count

    units = {}
    for path in files:
        if room_of(path) in UNIT_ROOMS and family_of(path):
            edges = units.setdefault(unit(path), set())
            edges.update(unit(t) for t in includes[path]
                         if room_of(t) in UNIT_ROOMS and family_of(t) and unit(t) != unit(path))
    for edges in list(units.values()):
        for target in edges:
            units.setdefault(target, set())
    count += report("units", units)

    if count:
        return 1
    print(f"every include a path from the root, no include circles, no room or folder rule broken: "
          f"{len(files)} files, {len(ROOMS)} rooms, {folders} folders, {len(units)} units")
    return 0


if __name__ == "__main__":
    sys.exit(main())
