#!/usr/bin/env python3
"""Checks every #include "..." of the project against the layer table (scripts/layers.txt).

Prints each wrong-way include as FILE:LINE: includes INCLUDED (layer A may not use layer B) and
exits 1 when there is one, when a file belongs to no layer or when an allowed exception is no longer
needed. Each layer is made of whole folders, none inside another layer's: a table with a single-file
layer, a folder nested in another layer's folder or a circle is refused with exit code 2.
"""

import argparse
import pathlib
import re
import sys

SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


class TableError(Exception):
    pass


def read_table(path):
    layers = {}  # name -> (paths, uses)
    allowed = set()
    skipped = []
    for number, raw in enumerate(path.read_text().splitlines(), 1):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        keyword, _, rest = line.partition(" ")
        if keyword == "layer":
            name, colon, spec = rest.partition(":")
            paths, bar, uses = spec.partition("|")
            if not colon or not bar or not paths.split():
                raise TableError(f"{path}:{number}: expected 'layer NAME: PATH... | USES...'")
            for folder in paths.split():
                if not folder.endswith("/"):
                    raise TableError(f"{path}:{number}: '{folder}' is not a folder; a layer is made "
                                     "of whole folders (end each path with '/')")
            layers[name.strip()] = (paths.split(), uses.split())
        elif keyword == "allow":
            source, arrow, included = rest.partition("->")
            if not arrow:
                raise TableError(f"{path}:{number}: expected 'allow FILE -> INCLUDED'")
            allowed.add((source.strip(), included.strip()))
        elif keyword == "skip":
            skipped.append(rest.strip())
        else:
            raise TableError(f"{path}:{number}: unknown line '{line}'")
    for name, (_, uses) in layers.items():
        for used in uses:
            if used not in layers:
                raise TableError(f"{path}: layer {name} uses unknown layer {used}")
    folders = [(folder, name) for name, (paths, _) in layers.items() for folder in paths]
    for inner, inner_layer in folders:
        for outer, outer_layer in folders:
            if inner != outer and inner.startswith(outer):
                raise TableError(f"{path}: {inner} (layer {inner_layer}) lies inside {outer} "
                                 f"(layer {outer_layer}); give each layer a folder of its own")
    return layers, allowed, skipped


def reachable(layers):
    """Every layer each layer may use, itself included; fails on a circle."""
    reach = {}

    def visit(name, trail):
        if name in trail:
            raise TableError("the layers form a circle: " + " -> ".join(trail + [name]))
        if name not in reach:
            below = {name}
            for used in layers[name][1]:
                below |= visit(used, trail + [name])
            reach[name] = below
        return reach[name]

    for name in layers:
        visit(name, [])
    return reach


def layer_of(relative, layers):
    for name, (paths, _) in layers.items():
        if any(relative.startswith(folder) for folder in paths):
            return name
    return None


def check(root, table):
    layers, allowed, skipped = read_table(table)
    reach = reachable(layers)
    problems = []
    used_exceptions = set()
    for file in sorted(root.rglob("*")):
        if file.suffix not in SOURCE_SUFFIXES or not file.is_file():
            continue
        relative = file.relative_to(root).as_posix()
        if relative.startswith("build") or any(relative.startswith(s) for s in skipped):
            continue
        layer = layer_of(relative, layers)
        if layer is None:
            problems.append(f"{relative}: belongs to no layer (add its folder to {table.name})")
            continue
        for number, line in enumerate(file.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            included = match.group(1)
            if not (root / included).is_file():
                continue  # not a project file
            target = layer_of(included, layers)
            if target is None or target in reach[layer]:
                continue
            if (relative, included) in allowed:
                used_exceptions.add((relative, included))
                continue
            problems.append(f"{relative}:{number}: includes {included} "
                            f"(layer {layer} may not use layer {target})")
    for source, included in sorted(allowed - used_exceptions):
        problems.append(f"{table.name}: 'allow {source} -> {included}' is no longer needed; "
                        "remove it")
    return problems


def main():
    here = pathlib.Path(__file__).resolve().parent
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", type=pathlib.Path, default=here.parent,
                        help="the source tree (default: this project)")
    parser.add_argument("--table", type=pathlib.Path, default=here / "layers.txt",
                        help="the layer table (default: scripts/layers.txt)")
    args = parser.parse_args()
    try:
        problems = check(args.root.resolve(), args.table)
    except TableError as error:
        print(f"check_layers: {error}", file=sys.stderr)
        return 2
    for problem in problems:
        print(problem)
    if problems:
        print(f"check_layers: {len(problems)} problem(s)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
