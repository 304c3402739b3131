#!/usr/bin/env python3
"""Checks the include graph of src/ against the library layers.

Rules:
  * platform/ includes only platform/; model/ only platform/ and model/.
  * A core file (platform, model, config and the non-interactive part of every
    subsystem) never includes a header of ui/, view/, shell/ or any commands/
    folder.
  * A display backend (platform/headless, platform/sdl) is known only to itself:
    the program and the tests choose one, src/ code talks to platform::Display.
  * The graph of folders (a subsystem's commands/ folder counted as a folder of
    its own) has no cycle.
Prints every violation and exits 1 when there is one.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
INTERACTIVE_FOLDERS = {"ui", "view", "shell", "app"}
BACKEND_FOLDERS = {"platform/headless", "platform/sdl"}
PLATFORM_FOLDERS = {"platform", "platform/headless", "platform/sdl"}


def folder_of(path):
    """'spectrum/commands/x.h' -> 'spectrum/commands'; 'fit/x.h' -> 'fit'."""
    return os.path.dirname(path)


def is_interactive(folder):
    top = folder.split("/")[0]
    return top in INTERACTIVE_FOLDERS or folder.endswith("/commands") or folder == "platform/sdl"


def collect(src):
    edges = {}  # (from_file, to_header)
    for root, _, files in os.walk(src):
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            full = os.path.join(root, name)
            rel = os.path.relpath(full, src)
            with open(full, encoding="latin-1") as f:
                for line in f:
                    m = INCLUDE.match(line)
                    if m and os.path.exists(os.path.join(src, m.group(1))):
                        edges.setdefault(rel, []).append(m.group(1))
    return edges


def find_cycle(graph):
    state = {}
    stack = []

    def visit(node):
        state[node] = 1
        stack.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == 1:
                return stack[stack.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        stack.pop()
        state[node] = 2
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "src")
    edges = collect(src)
    problems = []
    graph = {}
    for file, headers in sorted(edges.items()):
        here = folder_of(file)
        for header in headers:
            there = folder_of(header)
            if there != here:
                graph.setdefault(here, set()).add(there)
            if there in BACKEND_FOLDERS and here != there:
                problems.append(f"{file}: includes the display backend {header}")
            elif here in PLATFORM_FOLDERS and there not in PLATFORM_FOLDERS - {"platform/sdl"} | {here}:
                problems.append(f"{file}: the platform layer includes {header}")
            elif here == "model" and there not in {"model", "platform"}:
                problems.append(f"{file}: a model type includes {header}")
            elif not is_interactive(here) and is_interactive(there):
                problems.append(f"{file}: core code includes the interactive header {header}")
    cycle = find_cycle(graph)
    if cycle:
        problems.append("folder include cycle: " + " -> ".join(cycle))
    for p in problems:
        print(p)
    if problems:
        return 1
    print(f"layers: {len(edges)} files, {sum(len(v) for v in graph.values())} folder edges, no violation")
    return 0


if __name__ == "__main__":
    sys.exit(main())
