"""The records of scripts/compile_alone.sh: which files passed, and what they read.

The first line lists every file any of them read (project files written from
the project's root, so that a clone elsewhere matches). The second holds one
digest of every file outside the project that they read (the standard and
library headers), with their places in that list. Then one line a file: its
stamp's name, a digest of the compiler, its flags, the project files it read
and that outside digest, and the places of those project files in the list.
A file whose digest still matches would be parsed from the same input by the
same compiler, so it need not be parsed again; a changed library header makes
every record stale."""
import hashlib
import json
import os


class Sums:
    def __init__(self, root, path):
        self.root, self.path = root, path
        self.compiler = os.environ.get("VORRAK_ALONE_COMPILER", "")
        self.entries, self.contents = {}, {}
        self.flags, self.unchanged = {}, set()
        self.outside, self.outside_paths = "", []
        try:
            with open(path) as text:
                lines = [line.rstrip("\n").split("\t") for line in text]
            paths = lines[0][1:]
            outside = [paths[int(i)] for i in lines[1][2:]]
            if lines[1][1] == self._outside_digest(outside):
                self.outside, self.outside_paths = lines[1][1], outside
                for parts in lines[2:]:
                    self.entries[parts[0]] = (parts[1], [paths[int(i)] for i in parts[2:]])
        except (OSError, IndexError, ValueError):
            pass  # none kept, or unreadable: every file is parsed

    def _short(self, path):
        return "@" + path[len(self.root):] if path.startswith(self.root + "/") else path

    def _long(self, path):
        return self.root + path[1:] if path.startswith("@/") else path

    def _content(self, path):
        if path not in self.contents:
            try:
                with open(self._long(path), "rb") as data:
                    self.contents[path] = hashlib.sha256(data.read().replace(self.root.encode(), b"@")).hexdigest()
            except OSError:
                self.contents[path] = None
        return self.contents[path]

    def _outside_digest(self, outside):
        digest = hashlib.sha256(self.compiler.encode())
        for path in outside:
            content = self._content(path)
            if content is None:
                return None
            digest.update(("\1%s\2%s" % (path, content)).encode())
        return digest.hexdigest()

    def _digest(self, flags, read):
        digest = hashlib.sha256(self.outside.encode())
        for flag in flags:
            digest.update(b"\0" + flag.replace(self.root, "@").encode())
        for path in read:
            content = self._content(path)
            if content is None:
                return None
            digest.update(("\1%s\2%s" % (path, content)).encode())
        return digest.hexdigest()

    def still_passes(self, name, flags):
        """Whether the file passed with these flags and nothing it read changed."""
        self.flags[name] = flags
        entry = self.entries.get(name)
        if entry and self._digest(flags, entry[1]) == entry[0]:
            self.unchanged.add(name)
        return name in self.unchanged

    def save_flags(self, check):
        with open(os.path.join(check, "alone.flags.json"), "w") as out:
            json.dump({"flags": self.flags, "unchanged": sorted(self.unchanged)}, out)

    def update(self, check, deps):
        """Keeps the unchanged records and adds those of the files that passed
        now (ninja's record of what each read); a file that failed has none."""
        with open(os.path.join(check, "alone.flags.json")) as saved:
            state = json.load(saved)
        flags = state["flags"]
        passed = {name: self.entries[name][1] for name in state["unchanged"] if name in self.entries}
        outside = set()
        name, read = None, []

        def close():
            if name in flags and os.path.exists(os.path.join(check, name)):
                short = [self._short(path) for path in read]
                passed[name] = [p for p in short if p.startswith("@/")]
                outside.update(p for p in short if not p.startswith("@/"))

        for line in deps:
            if not line.strip():
                continue
            if not line.startswith(" "):
                close()
                stamp, _, status = line.partition(":")
                name = os.path.relpath(stamp, check) if "(VALID)" in status else None
                read = []
            else:
                read.append(line.strip())
        close()
        # The outside files of the records kept unchanged are still read.
        outside.update(self.outside_paths)
        outside = sorted(outside)
        self.outside = self._outside_digest(outside) or ""
        paths = sorted(set(outside).union(*passed.values()))
        place = {path: str(i) for i, path in enumerate(paths)}
        with open(self.path + ".new", "w") as out:
            out.write("\t".join(["files"] + paths) + "\n")
            out.write("\t".join(["outside", self.outside] + [place[p] for p in outside]) + "\n")
            for entry in sorted(passed):
                digest = self._digest(flags[entry], passed[entry])
                if digest:
                    out.write("\t".join([entry, digest] + [place[p] for p in passed[entry]]) + "\n")
        os.replace(self.path + ".new", self.path)
