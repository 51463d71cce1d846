#!/usr/bin/env python3
"""The build's layer check (run by the `layer_check` target, see cmake/LayerCheck.cmake).

Every target has the repository root on its include path, so the compiler would let any module
include any header. This check makes the links the only way in:

  * an `#include "engine/..."` (or src/, server/, tools/, tests/, bench/, or a header beside the
    including file) must name a header of the target itself or of a target it reaches through its
    links: what it links, and what those publish (PUBLIC/INTERFACE links), as CMake passes usage
    requirements on. The headers a target's sources include are followed, so a public header that
    includes a module its target links PRIVATE fails in every consumer;
  * links go down the layers (engine, then src, then server and tools, then tests and bench);
  * the links between our targets form no cycle;
  * a library links another PUBLIC only when one of its own headers includes that one's headers.

A header belongs to the target that compiles the source of the same name beside it; a header
without one belongs to every target of its folder. Headers of modules that are not part of this
build (ORVELLA_MODULES) are not checked.
"""

import argparse
import json
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<((?:engine|src|server|tools|tests|bench)/[^>]+)>)')
ROOT_FOLDERS = ("engine", "src", "server", "tools", "tests", "bench")
SOURCE_SUFFIXES = (".cpp", ".cc", ".c", ".h", ".hpp", ".inl")
# A layer may only link layers of a lower or equal rank; folders of equal rank other than their
# own are out of reach too (the server does not link the tools, nor the tools the server).
LAYER_RANK = {"engine": 0, "src": 1, "server": 2, "tools": 2, "bench": 3, "tests": 3}
LINK_ONLY = re.compile(r"^\$<LINK_ONLY:([^<>]+)>$")
IF_EXISTS = re.compile(r"^\$<TARGET_NAME_IF_EXISTS:([^<>]+)>$")


def top_folder(path):
    return path.split("/", 1)[0]


class Links:
    """Our targets' links, read from the raw CMake properties."""

    def __init__(self, targets):
        self.targets = targets
        self.direct = {}  # target -> [(dep, header-visible)]
        self.interface = {}  # target -> [dep] whose headers consumers see
        for name, info in targets.items():
            self.direct[name] = self._parse(info["links"]) + [
                (dep, False) for dep, visible in self._parse(info["interface"]) if not visible
            ]
            self.interface[name] = [dep for dep, visible in self._parse(info["interface"]) if visible]
        self._closure = {}

    def _parse(self, items):
        out = []
        for item in items:
            visible = True
            match = LINK_ONLY.match(item)
            if match:
                item, visible = match.group(1), False
            match = IF_EXISTS.match(item)
            if match:
                item = match.group(1)
            if item in self.targets:
                out.append((item, visible))
        return out

    def published(self, name):
        """The target and everything its interface passes on to a consumer."""
        if name not in self._closure:
            self._closure[name] = {name}
            seen = {name}
            stack = list(self.interface[name])
            while stack:
                dep = stack.pop()
                if dep in seen:
                    continue
                seen.add(dep)
                stack.extend(self.interface[dep])
            self._closure[name] = seen
        return self._closure[name]

    def visible(self, name):
        """The targets whose headers `name` may include."""
        seen = {name}
        for dep, header_visible in self.direct[name]:
            if header_visible:
                seen |= self.published(dep)
        return seen


class Headers:
    """Who owns each header, and what each project file includes."""

    def __init__(self, root, targets):
        self.root = root
        self.by_stem = {}
        self.folders = {}
        for name, info in targets.items():
            self.folders.setdefault(info["dir"], set()).add(name)
            for source in info["sources"]:
                stem = os.path.splitext(source)[0]
                self.by_stem.setdefault(stem, set()).add(name)
        self.types = {name: info["type"] for name, info in targets.items()}
        self.sources = {name: info["sources"] for name, info in targets.items()}
        self._includes = {}
        self._header_only = {}

    def all_headers(self):
        """Every header under the folders of our targets."""
        found = []
        for folder in sorted(self.folders):
            top = os.path.join(self.root, folder)
            for directory, subdirs, files in os.walk(top):
                subdirs[:] = sorted(d for d in subdirs if d != "build")
                for file in sorted(files):
                    if file.endswith((".h", ".hpp", ".inl")):
                        found.append(os.path.relpath(os.path.join(directory, file), self.root))
        return sorted(set(found))

    def owners(self, path):
        owners = self.by_stem.get(os.path.splitext(path)[0])
        if owners:
            return owners
        if path not in self._header_only:
            self._header_only[path] = self._folder_owners(path)
        return self._header_only[path]

    def _folder_owners(self, path):
        """A header without a source: the libraries of its folder that include it (from their
        own files), else all of them; executables only in a folder without libraries."""
        folder = os.path.dirname(path)
        while folder and folder not in self.folders:
            folder = os.path.dirname(folder)
        if not folder:
            return set()
        candidates = {t for t in self.folders[folder] if self.types[t] != "EXECUTABLE"}
        candidates = candidates or set(self.folders[folder])
        if len(candidates) == 1:
            return candidates
        includers = set()
        for name in sorted(candidates):
            stack = list(self.sources[name])
            seen = set()
            while stack:
                current = stack.pop()
                if current in seen:
                    continue
                seen.add(current)
                for _, _, resolved in self.includes(current):
                    if resolved == path:
                        includers.add(name)
                    # Only the module's own files: another module's header says nothing here.
                    if os.path.dirname(resolved).startswith(folder) and not self.by_stem.get(
                        os.path.splitext(resolved)[0], {name}
                    ) - {name}:
                        stack.append(resolved)
        return includers or candidates

    def includes(self, path):
        """(line number, written name, project path) of every include of a project file: quoted,
        or in angle brackets when it names one of the repository's top folders."""
        if path not in self._includes:
            found = []
            with open(os.path.join(self.root, path), encoding="utf-8", errors="replace") as text:
                for number, line in enumerate(text, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    written = match.group(1) or match.group(2)
                    resolved = self._resolve(path, written)
                    if resolved:
                        found.append((number, written, resolved))
            self._includes[path] = found
        return self._includes[path]

    def _resolve(self, including, written):
        candidates = []
        if top_folder(written) in ROOT_FOLDERS:
            candidates.append(os.path.normpath(written))
        candidates.append(os.path.normpath(os.path.join(os.path.dirname(including), written)))
        for candidate in candidates:
            if not candidate.startswith("..") and os.path.isfile(os.path.join(self.root, candidate)):
                return candidate
        return None


def is_test_support(path):
    return top_folder(path) == "tests"


def may_include(including_targets, resolved, owners, targets, links):
    """Whether one of `including_targets` may include `resolved` (owned by `owners`)."""
    if not owners:
        return True  # a module outside this build
    for name in including_targets:
        if owners & links.visible(name):
            return True
        # The fixtures and helpers under tests/ are shared by every test; what they include is
        # still checked against the test that includes them.
        if is_test_support(resolved) and top_folder(targets[name]["dir"]) in ("tests", "bench"):
            return True
    return False


def check_includes(targets, links, headers):
    problems = {}  # (file, line, written) -> {"owners", "targets", "via"}

    def note(path, number, written, owners, name, via):
        problem = problems.setdefault(
            (path, number, written), {"owners": owners, "targets": set(), "via": via}
        )
        problem["targets"].add(name)

    # What each target compiles, following its includes: a header is checked against every
    # target that reads it, so a public header including what its module links PRIVATE fails.
    for name, info in sorted(targets.items()):
        stack = [(source, ()) for source in info["sources"] if source.endswith(SOURCE_SUFFIXES)]
        seen = set()
        while stack:
            path, via = stack.pop()
            if path in seen:
                continue
            seen.add(path)
            for number, written, resolved in headers.includes(path):
                owners = headers.owners(resolved)
                if not may_include([name], resolved, owners, targets, links):
                    # One line for the wrong include, not one for every header behind it.
                    note(path, number, written, owners, name, via)
                    continue
                stack.append((resolved, via + (path,)))

    # Every header against its own module, whether or not the module's sources include it. The
    # shared test helpers under tests/ have no module of their own: each test that includes one
    # checks it above.
    for path in headers.all_headers():
        if is_test_support(path):
            continue
        own = headers.owners(path)
        for number, written, resolved in headers.includes(path):
            owners = headers.owners(resolved)
            if own and not may_include(sorted(own), resolved, owners, targets, links):
                note(path, number, written, owners, "/".join(sorted(own)), ())

    messages = []
    for (path, number, written), problem in sorted(problems.items()):
        chain = "".join(f" (included from {step})" for step in reversed(problem["via"][-2:]))
        messages.append(
            f"{path}:{number}: includes \"{written}\" of {'/'.join(sorted(problem['owners']))}, "
            f"which {', '.join(sorted(problem['targets']))} does not reach through its links"
            f"{chain}"
        )
    return messages


def check_layers(targets, links):
    messages = []
    for name, info in sorted(targets.items()):
        own = top_folder(info["dir"])
        for dep, _ in links.direct[name]:
            theirs = top_folder(targets[dep]["dir"])
            rank_own, rank_theirs = LAYER_RANK.get(own, 9), LAYER_RANK.get(theirs, 9)
            if rank_theirs > rank_own or (rank_theirs == rank_own and theirs != own):
                messages.append(
                    f"{info['dir']}/CMakeLists.txt: {name} ({own}/) links {dep} ({theirs}/), "
                    f"a layer it must not reach"
                )
    return messages


def check_public_links(targets, links, headers):
    """A library links another PUBLIC only when one of its own headers includes that library's
    headers (or those it passes on): everything else is PRIVATE, so consumers see no more than
    the module's interface needs."""
    included = {}  # library -> targets owning a header one of its own headers includes
    for path in headers.all_headers():
        if is_test_support(path):
            continue
        for own in headers.owners(path):
            for _, _, resolved in headers.includes(path):
                included.setdefault(own, set()).update(headers.owners(resolved))
    messages = []
    for name, info in sorted(targets.items()):
        if info["type"] == "EXECUTABLE" or top_folder(info["dir"]) in ("tests", "bench"):
            continue
        for dep in links.interface[name]:
            if not links.published(dep) & included.get(name, set()):
                messages.append(
                    f"{info['dir']}/CMakeLists.txt: {name} links {dep} PUBLIC, but none of its "
                    f"headers includes {dep}'s: link it PRIVATE"
                )
    return messages


def check_cycles(targets, links):
    messages = []
    state = {}  # target -> "open" while on the stack, "done" after

    def visit(name, path):
        state[name] = "open"
        for dep, _ in links.direct[name]:
            if state.get(dep) == "open":
                cycle = path[path.index(dep):] + [dep]
                messages.append("link cycle: " + " -> ".join(cycle))
            elif dep not in state:
                visit(dep, path + [dep])
        state[name] = "done"

    for name in sorted(targets):
        if name not in state:
            visit(name, [name])
    return messages


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True, help="the repository root")
    parser.add_argument("--targets", required=True, help="targets.json written by CMake")
    args = parser.parse_args()
    with open(args.targets, encoding="utf-8") as text:
        targets = json.load(text)
    links = Links(targets)
    headers = Headers(args.root, targets)
    messages = check_layers(targets, links) + check_cycles(targets, links)
    messages += check_public_links(targets, links, headers)
    messages += check_includes(targets, links, headers)
    for message in messages:
        print(f"layer check: {message}", file=sys.stderr)
    if messages:
        print(
            f"layer check: {len(messages)} problem(s). Link the module whose header you include "
            "(PUBLIC only when your own public header includes it), or move the code down a layer.",
            file=sys.stderr,
        )
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
