#!/usr/bin/env python3
"""Prints every circle of #include lines in the source tree and fails when there is one.

Three views of the same include lines are checked:
- files: no header reaches itself through other headers (the whole tree);
- folders: the family folders inside the source/ of the libraries listed in
  FOLDER_LIBRARIES (LowCore/source/core, fla/source/timeline, ...) include one
  another in one direction only;
- rules: a family folder whose README.md has a line "May include: ..." includes no
  other folder of its library than the ones that line names in backquotes (`core/`);
  the files at the top of the library's source/ are open to every folder. In the
  libraries listed in HEADER_LIBRARIES (the decompiler) the folder and rule views
  count the headers' includes only: its node classes make one another by design, so
  a .cpp file may include any folder's headers;
- units: in the libraries listed in UNIT_LIBRARIES a header and its .cpp count as
  one unit (core/SWFStream.h with core/SWFStream.cpp), so two units that need each
  other form a circle even when no header includes itself. The decompiler's node
  classes make one another by design and are left out of this view.
Includes are resolved the way the build does: the including file's folder first,
then the source/ folder of the library it belongs to, then the other libraries'
source/ folders. System includes (<...>) and files outside the tree are ignored.

Usage: include_cycles.py [ROOT]   (ROOT defaults to the folder above this script)
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
# fixtures: the checker's own test trees, which hold circles on purpose.
SKIP_DIRS = {".git", "build", "build-sanitize", "build-fuzz", "data", "fixtures"}
SOURCE_EXT = (".h", ".hpp", ".cpp", ".cc", ".inc")
FOLDER_LIBRARIES = ("LowCore/source", "fla/source", "as/source", "app/gui/source")
HEADER_LIBRARIES = ("as/source",)
HEADER_EXT = (".h", ".hpp", ".inc")
UNIT_LIBRARIES = ("LowCore/source",)


def source_files(root):
    for top, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in SKIP_DIRS and not d.startswith("build"))
        for name in sorted(files):
            if name.endswith(SOURCE_EXT):
                yield os.path.relpath(os.path.join(top, name), root)


def library_source_dir(path):
    """The source/ folder that the file's library exports, or None."""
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
    candidates = [os.path.dirname(path)]
    if own:
        candidates.append(own)
    candidates += [d for d in source_dirs if d != own]
    for folder in candidates:
        full = os.path.normpath(os.path.join(folder, target))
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


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    files = set(source_files(root))
    source_dirs = sorted({d for d in (library_source_dir(f) for f in files) if d and os.path.isdir(os.path.join(root, d))})
    includes = {f: set() for f in files}
    for path in sorted(files):
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as handle:
            text = handle.read()
        for target in INCLUDE.findall(text):
            found = resolve(path, target, files, source_dirs)
            if found and found != path:
                includes[path].add(found)

    count = report("files", includes)

    folders = {}
    broken_rules = 0
    for library in source_dirs:
        if not library.endswith(FOLDER_LIBRARIES):
            continue
        inside = [f for f in files if f.startswith(library + os.sep)]
        if library.endswith(HEADER_LIBRARIES):
            inside = [f for f in inside if f.endswith(HEADER_EXT)]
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
    count += report("folders", folders) + broken_rules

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
    print(f"no include circles and no folder rule broken: {len(files)} files, {len(folders)} folders, {len(units)} units")
    return 0


if __name__ == "__main__":
    sys.exit(main())
