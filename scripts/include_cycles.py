#!/usr/bin/env python3
"""Prints every circle of #include lines in the source tree and every include that runs
against the rooms' order, and fails when there is one.

The rooms are the top-level folders, each a library (ROOMS names them, the folders
their headers are included from, and the rooms each may include). Five views of the
same include lines are checked:
- files: no header reaches itself through other headers (the whole tree);
- rooms: a room includes only the rooms below it in ROOMS (the rooms it names and
  theirs, and so on down); its tests, benchmarks and fuzzers may also include
  `testing`, `platform` and what lies below them, and the rooms TEST_WIRING names
  for it;
- folders: the family folders of every room (LowCore/source/core, fla/source/timeline,
  vexa/vexa/tree, ...) include one another in one direction only;
- rules: every family folder has a README.md with a line "May include: ..." and
  includes no other folder of its room than the ones that line names in backquotes
  (`core/`); the files at the top of the room's source folder are open to every
  folder. In the rooms listed in HEADER_ROOMS (the decompiler) the folder and rule
  views count the headers' includes only: its node classes make one another by design,
  so a .cpp file may include any folder's headers;
- names: where two rooms have a family folder of the same name (media/, options/), an
  include of a file in one of them names its room ("LowCore/media/Bitmaps.h"); the
  build makes every room's source folder reachable under the room's name;
- units: in the libraries listed in UNIT_LIBRARIES a header and its .cpp count as
  one unit (core/SWFStream.h with core/SWFStream.cpp), so two units that need each
  other form a circle even when no header includes itself. The decompiler's node
  classes make one another by design and are left out of this view.
Includes are resolved the way the build does: the including file's folder first,
then a room's source folder when the include starts with the room's name, then the
source folders of the room it belongs to, then the other rooms' source folders. System includes (<...>) and files outside the tree are ignored.

Usage: include_cycles.py [ROOT]   (ROOT defaults to the folder above this script)
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
# fixtures: the checker's own test trees, which hold circles on purpose.
SKIP_DIRS = {".git", "build", "build-sanitize", "build-fuzz", "data", "fixtures"}
SOURCE_EXT = (".h", ".hpp", ".cpp", ".cc", ".inc")
# room: (the folders its headers are included from, the folder its family folders
# live in, the rooms it may include directly).
ROOMS = {
    "LowCoreBase": (("LowCoreBase/source",), "LowCoreBase/source", ()),
    "platform": (("platform/source",), "platform/source", ("LowCoreBase",)),
    "LowCore": (("LowCore/source",), "LowCore/source", ("LowCoreBase",)),
    "media": (("media/source", "media/recoder/source"), "media/source", ("platform",)),
    "fla": (("fla/source",), "fla/source", ("media", "platform")),
    "as": (("as/source",), "as/source", ("LowCore",)),
    "as2": (("as2/source",), "as2/source", ("as",)),
    "pi_code": (("pi_code/source",), "pi_code/source", ("LowCore",)),
    "testing": (("testing/source",), "testing/source", ("LowCore", "platform")),
    "flaer": (("flaer/source",), "flaer/source", ("fla", "as2", "swc", "LowCore", "platform")),
    "vexa": (("vexa/vexa",), "vexa/vexa", ("media", "pi_code", "as2", "LowCore", "platform")),
    "swc": (("swc/source",), "swc/source", ("fla",)),
    "appbase": (("appbase/source",), "appbase/source", ("flaer",)),
    "app": (("app/source",), "app/source", ("appbase", "vexa", "swc")),
    "app/gui": (("app/gui/source",), "app/gui/source", ("app",)),
    "app/console": (("app/console",), "app/console", ("app",)),
    "app/window": (("app/window",), "app/window", ("app/gui",)),
    "converter": (("converter/source",), "converter/source", ("appbase",)),
    "converter/gui": (("converter/gui/source",), "converter/gui/source", ("converter", "app/gui")),
    "converter/console": (("converter/console",), "converter/console", ("converter",)),
    "converter/window": (("converter/window",), "converter/window", ("converter/gui",)),
    "launcher": (("launcher/source",), "launcher/source", ("platform",)),
    "tools": (("tools/swftool",), "tools/swftool", ("appbase", "as2")),
}
HEADER_ROOMS = ("as",)
# The rooms whose source folder the build also offers under the room's name (the root
# CMakeLists.txt makes the links): those with a family folder whose name another room uses.
NAMED_ROOMS = ("LowCore", "fla", "flaer", "app")
# Folders of a room that are not its library: they may also include the test helpers and
# the platform's stand-ins below them.
TEST_FOLDERS = ("tests", "bench", "fuzz")
TEST_ROOMS = ("testing", "platform")
# The rooms a room's test folders may also include, because its library takes them in
# from the programs: the extraction's tests have the conversion make the documents.
TEST_WIRING = {"vexa": ("flaer",)}
HEADER_EXT = (".h", ".hpp", ".inc")
UNIT_LIBRARIES = ("LowCore/source",)


def source_files(root):
    for top, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in SKIP_DIRS and not d.startswith("build"))
        for name in sorted(files):
            if name.endswith(SOURCE_EXT):
                yield os.path.relpath(os.path.join(top, name), root)


def room_of(path):
    """The room of a file: a room inside another room's folder (app/gui) wins."""
    parts = path.split(os.sep)
    nested = "/".join(parts[:2])
    if nested in ROOMS:
        return nested
    return parts[0] if parts[0] in ROOMS else None


def below(room):
    """The rooms that a room may include: those it names, and theirs."""
    seen, todo = set(), list(ROOMS[room][2])
    while todo:
        nxt = todo.pop()
        if nxt not in seen:
            seen.add(nxt)
            todo.extend(ROOMS[nxt][2])
    return seen


def is_test_file(path):
    return any(part in TEST_FOLDERS for part in path.split(os.sep)[1:-1])


def library_source_dir(path):
    """The folder that the file's library exports its headers from, or None."""
    room = room_of(path)
    if room:
        roots = ROOMS[room][0]
        for root in roots:
            if path.startswith(root + os.sep):
                return root
        return roots[0]
    parts = path.split(os.sep)
    if "source" in parts:
        return os.sep.join(parts[: parts.index("source") + 1])
    # tests/, bench/, fuzz/ beside a library's source/
    for i in range(len(parts) - 1, 0, -1):
        if parts[i] in ("tests", "bench", "fuzz"):
            return os.sep.join(parts[:i] + ["source"])
    return None


def resolve(path, target, files, source_dirs):
    own = library_source_dir(path)
    candidates = [(os.path.dirname(path), target)]
    first, _, rest = target.partition("/")
    if first in NAMED_ROOMS and rest:
        candidates += [(root, rest) for root in ROOMS[first][0]]
    room = room_of(path)
    mine = list(ROOMS[room][0]) if room else ([own] if own else [])
    candidates += [(d, target) for d in mine]
    candidates += [(d, target) for d in source_dirs if d not in mine]
    for folder, name in candidates:
        full = os.path.normpath(os.path.join(folder, name))
        if full in files:
            return full
    return None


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


def folder(path, library):
    rest = os.path.relpath(path, library).split(os.sep)
    return library + "/" + (rest[0] if len(rest) > 1 else "(top)")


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


def family_folders(root):
    """Every room's family folders, by name: {name: [folder, ...]}."""
    names = {}
    for room, (_, families, _) in sorted(ROOMS.items()):
        top = os.path.join(root, families)
        if not os.path.isdir(top):
            continue
        for name in sorted(os.listdir(top)):
            if os.path.isdir(os.path.join(top, name)) and name not in SKIP_DIRS:
                names.setdefault(name, []).append(families + "/" + name)
    return names


def check_rooms(files, includes):
    """Includes that run against the rooms' order."""
    wrong = 0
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


def check_names(root, files, texts):
    """Includes of a family folder whose name two rooms use that do not name their room."""
    shared = {name for name, where in family_folders(root).items()
              if len({w.split("/", 1)[0] for w in where}) > 1}
    wrong = 0
    for path in sorted(files):
        for target in INCLUDE.findall(texts[path]):
            first = target.split("/", 1)[0]
            if first in shared and not os.path.isfile(os.path.join(root, os.path.dirname(path), target)):
                print(f"include without its room (names): {path} includes \"{target}\", "
                      f"but more than one room has a folder `{first}/`")
                wrong += 1
    return wrong


def check_folders(root, files, includes):
    """The family folders' graph of every room, and each folder's README rule."""
    folders = {}
    broken_rules = 0
    for room, (_, library, _) in sorted(ROOMS.items()):
        if not os.path.isdir(os.path.join(root, library)):
            continue
        inside = [f for f in files if f.startswith(library + os.sep)]
        if room in HEADER_ROOMS:
            inside = [f for f in inside if f.endswith(HEADER_EXT)]
        for name in sorted(os.listdir(os.path.join(root, library))):
            here = library + "/" + name
            if os.path.isdir(os.path.join(root, here)) and name not in SKIP_DIRS \
                    and allowed_folders(root, here) is None:
                print(f"folder without its rule (rules): {here}/README.md is missing "
                      f"or has no \"May include:\" line")
                broken_rules += 1
        for path in sorted(inside):
            edges = folders.setdefault(folder(path, library), set())
            allowed = allowed_folders(root, folder(path, library))
            for target in sorted(includes[path]):
                if target.startswith(library + os.sep) and folder(target, library) != folder(path, library):
                    edges.add(folder(target, library))
                    name = folder(target, library).rsplit("/", 1)[1]
                    if allowed is not None and name != "(top)" and name not in allowed:
                        print(f"include against the rule (rules): {path} includes {target}, "
                              f"but {folder(path, library)}/README.md does not name `{name}/`")
                        broken_rules += 1
    for edges in list(folders.values()):
        for target in edges:
            folders.setdefault(target, set())
    return report("folders", folders) + broken_rules, len(folders)


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    files = set(source_files(root))
    source_dirs = sorted({d for d in (library_source_dir(f) for f in files) if d and os.path.isdir(os.path.join(root, d))})
    includes = {f: set() for f in files}
    texts = {}
    for path in sorted(files):
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as handle:
            texts[path] = handle.read()
        for target in INCLUDE.findall(texts[path]):
            found = resolve(path, target, files, source_dirs)
            if found and found != path:
                includes[path].add(found)

    count = report("files", includes)
    count += check_rooms(files, includes)
    folder_count, folders = check_folders(root, files, includes)
    count += folder_count
    count += check_names(root, files, texts)

    units = {}
    for path in files:
        if path.startswith(UNIT_LIBRARIES):
            edges = units.setdefault(unit(path), set())
            edges.update(unit(t) for t in includes[path] if t.startswith(UNIT_LIBRARIES) and unit(t) != unit(path))
    for edges in list(units.values()):
        for target in edges:
            units.setdefault(target, set())
    count += report("units", units)

    if count:
        return 1
    print(f"no include circles, no room or folder rule broken: {len(files)} files, {len(ROOMS)} rooms, "
          f"{folders} folders, {len(units)} units")
    return 0


if __name__ == "__main__":
    sys.exit(main())
