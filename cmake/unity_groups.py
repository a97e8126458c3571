#!/usr/bin/env python3
"""Groups the source files of targets for a unity build, so that no file sees a name it would not
have seen when compiled alone.

A unity build compiles the files of a group as one translation unit, one after the other.  What a
file declares for itself at namespace scope (its anonymous namespace, static functions, constants,
types, aliases, using-declarations) is then seen by the files after it, and so are the headers
they include: the same name twice is a redefinition, or worse, an overload that a later file
calls instead of the one it meant.  A using-directive or a macro of a file reaches into the files
after it too.  This script reads each file and the project headers it includes (comments, strings
and preprocessor lines left out) and puts a file into the first group of its target that has room
and where
  - no earlier file declares for itself a name that the file declares for itself (names compared
    without their namespaces, which keeps apart a few files that could have shared a group);
  - no earlier file declares for itself a name that the file or its headers declare in the same
    namespace;
  - no header of an earlier file, that the file does not include, declares in the same namespace a
    name the file declares for itself or a function the file sees;
  - every using-directive of an earlier file is one the file has itself.
A file whose macros would reach into the files after it (a definition it does not undefine) is
compiled alone, and so is a file that fits in no group.  Out-of-line member definitions and
functions and variables with external linkage are no names of a file's own: two files defining
those clash at link time already.  Templates of an earlier file that a later file instantiates are
not followed.

  unity_groups.py [--read LIST] [--cache FILE] OUTPUT SIZE INCLUDE_DIRS TARGETS
      TARGETS: lines "TARGET;SOURCE", the sources of each target in order; OUTPUT: lines
      "TARGET;GROUP;SOURCE" for the grouped sources (written only when they change); SIZE: files
      a group holds at most; INCLUDE_DIRS: the folders quoted includes are looked up in besides
      the including file's, ';'-separated; LIST: the files read (the sources and the project
      headers they include), one a line; FILE: what was read from each file, kept for the next
      run while the file stays the same
  unity_groups.py --explain SIZE INCLUDE_DIRS SOURCE...
      the groups of the sources, and why each file left alone is
"""
import hashlib
import json
import os
import re
import sys

KEYWORDS = {
    "alignas", "alignof", "auto", "bool", "break", "case", "catch", "char", "char16_t", "char32_t",
    "class", "const", "consteval", "constexpr", "constinit", "const_cast", "continue", "decltype",
    "default", "delete", "do", "double", "dynamic_cast", "else", "enum", "explicit", "export",
    "extern", "false", "final", "float", "for", "friend", "goto", "if", "inline", "int", "long",
    "mutable", "namespace", "new", "noexcept", "nullptr", "operator", "override", "private",
    "protected", "public", "register", "reinterpret_cast", "return", "short", "signed", "sizeof",
    "static", "static_assert", "static_cast", "struct", "switch", "template", "this",
    "thread_local", "throw", "true", "try", "typedef", "typeid", "typename", "union", "unsigned",
    "using", "virtual", "void", "volatile", "wchar_t", "while",
}
IDENT = re.compile(r"[A-Za-z_][A-Za-z_0-9]*$")
TOKEN = re.compile(r"""
    [A-Za-z_][A-Za-z_0-9]*
  | \.?[0-9](?:[eEpP][+-]|[A-Za-z0-9_.'])*
  | ::|->\*?|\.\.\.|<<=|>>=|[-+*/%&|^!=<>]=|&&|\|\||\+\+|--|<<|>>|[{}()\[\];,<>=:?~!.*&|^%/+-]
  | "" """, re.X)
NOISE = re.compile(r"""
    (?P<pp>^[ \t]*\#(?:[^\n\\]|\\.|\\\n)*)
  | (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?<![A-Za-z0-9_])(?:u8|u|U|L)?R"(?P<delim>[^()\\ ]{0,16})\(.*?\)(?P=delim)"
  | (?<![A-Za-z0-9_])(?:u8|u|U|L)?"(?:[^"\\\n]|\\.)*"
  | (?<![A-Za-z0-9_])(?:u8|u|U|L)?'(?:[^'\\\n]|\\.)*'
""", re.X | re.M | re.S)


def strip(text):
    """The code without comments, literals and preprocessor lines; the quoted includes; and the
    macros defined and not undefined again."""
    includes, macros = [], []

    def replace(m):
        if m.group("comment") is not None:
            return " "
        if m.group("pp") is None:
            return ' "" '
        line = re.sub(r"/\*.*?\*/|//.*", "", m.group("pp").replace("\\\n", " "))
        found = re.match(r"\s*#\s*(define|undef)\s+([A-Za-z_]\w*)", line)
        if found and found.group(1) == "define":
            macros.append(found.group(2))
        elif found and found.group(2) in macros:
            macros.remove(found.group(2))
        found = re.match(r'\s*#\s*include\s*"([^"]+)"', line)
        if found:
            includes.append(found.group(1))
        return "\n"

    return NOISE.sub(replace, text), includes, macros


def skip_balanced(toks, i, open_, close):
    """The index after the bracket that closes toks[i]."""
    depth = 0
    while i < len(toks):
        if toks[i] == open_:
            depth += 1
        elif toks[i] == close:
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return i


def without_attributes(toks):
    out, i = [], 0
    while i < len(toks):
        if toks[i] in ("__attribute__", "__declspec", "alignas") and i + 1 < len(toks) and toks[i + 1] == "(":
            i = skip_balanced(toks, i + 1, "(", ")")
        elif toks[i] == "[" and i + 1 < len(toks) and toks[i + 1] == "[":
            i = skip_balanced(toks, i, "[", "]")
        else:
            out.append(toks[i])
            i += 1
    return out


def without_template(s):
    while s and s[0] == "template":
        s = s[1:]
        if s and s[0] == "<":
            depth, j = 0, 0
            while j < len(s):
                depth += {"<": 1, ">": -1, ">>": -2}.get(s[j], 0)
                if depth <= 0:
                    break
                j += 1
            s = s[j + 1:]
    return s


def assigns(s):
    """Whether a declaration has an initialiser ("=" outside its parentheses)."""
    depth = 0
    for i, t in enumerate(s):
        if t in ("(", "["):
            depth += 1
        elif t in (")", "]"):
            depth -= 1
        elif t == "=" and depth == 0 and not (i and s[i - 1] == "operator"):
            return True
    return False


def more_declarators(s):
    """The names after the first of a declaration of several variables ("int a = 1, b = 2;"); a
    comma inside a template's arguments may add a name that is none, which only keeps files
    apart."""
    names, depth, after_comma, last = [], 0, False, None
    for t in s:
        if t in ("(", "[", "{"):
            depth += 1
        elif t in (")", "]", "}"):
            depth -= 1
        elif depth == 0 and t == ",":
            if after_comma and last:
                names.append(last)
            after_comma, last = True, None
        elif depth == 0 and after_comma and IDENT.match(t) and t not in KEYWORDS:
            last = t
        elif depth == 0 and after_comma and t in ("=", ";"):
            if last:
                names.append(last)
            after_comma, last = False, None
    return names


def declared(stmt, anonymous):
    """What one namespace-scope declaration names: a list of (name, own, using), own when the
    name belongs to the file alone (internal linkage, or a type or alias), using the target of a
    using-declaration; and whether it is a using-directive."""
    s = without_template(without_attributes(stmt))
    if not s or s[0] in ("static_assert", ";"):
        return [], False
    if s[0] == "using":
        if len(s) > 1 and s[1] == "namespace":
            return [], True
        if "=" in s:
            return [(s[1], True, None, False)], False  # an alias
        ids = [t for t in s if IDENT.match(t)]
        return ([(ids[-1], True, " ".join(s), False)] if ids else []), False
    if s[0] == "typedef":
        ids = [t for t in s if IDENT.match(t) and t not in KEYWORDS]
        return [(n, True, None, False) for n in ids[-1:]], False
    head = [t for t in s if t not in ("const", "constexpr", "static", "inline")]
    if head and head[0] in ("class", "struct", "union", "enum"):
        names = []
        scoped = head[0] == "enum" and len(head) > 1 and head[1] in ("class", "struct")
        j = 2 if scoped else 1
        if j < len(head) and IDENT.match(head[j]) and head[j] not in KEYWORDS:
            if j + 1 < len(head) and head[j + 1] in ("::", "<"):
                return [], False  # a nested class defined out of line, or a specialisation
            names.append(head[j])
        if head[0] == "enum" and not scoped and "{" in head:
            depth, expect = 0, True
            for t in head[head.index("{"):]:
                if t in ("(", "{", "["):
                    depth += 1
                elif t in (")", "}", "]"):
                    depth -= 1
                elif depth == 1 and t == ",":
                    expect = True
                elif depth == 1 and expect and IDENT.match(t):
                    names.append(t)
                    expect = False
        return [(n, True, None, False) for n in names], False
    # A function or a variable: the name before its parameters or its initialiser.
    angle = 0
    for j, t in enumerate(s):
        if t == "<":
            angle += 1
        elif t in (">", ">>") and angle:
            angle = max(0, angle - len(t))
        elif angle:
            continue
        elif t == "operator":
            if j > 0 and s[j - 1] == "::":
                return [], False
            rest = s[j + 1:]
            params = 2 if rest[:2] == ["(", ")"] else (rest.index("(") if "(" in rest else len(rest))
            own = anonymous or "static" in s[:j]
            return [("operator" + "".join(rest[:params]), own, None, True)], False
        elif t in ("(", "=", "{", ";", "[", ",", ":"):
            name = s[j - 1] if j > 0 else ""
            if not IDENT.match(name) or name in KEYWORDS or (j > 1 and s[j - 2] == "::"):
                return [], False  # no name, or a member or a namespace's member defined out of line
            if t == "(" and j == 1:
                return [], False  # a macro's call, with no type before it (TEST and friends)
            if "extern" in s[:j]:
                return [(name, False, None, t == "(")], False
            if t == "(":
                return [(name, anonymous or "static" in s[:j], None, True)], False
            own = anonymous or "static" in s[:j] or "const" in s[:j] or "constexpr" in s[:j]
            return [(n, own, None, False) for n in [name] + more_declarators(s[j:])], False
    return [], False


class Scan:
    """One file's namespace-scope names: own[(namespace, name)] and visible[(namespace, name)]
    (every name it declares there), its quoted includes, macros and using-directives."""

    def __init__(self, path):
        with open(path, encoding="utf-8", errors="replace") as f:
            code, self.includes, self.macros = strip(f.read())
        self.own = {}      # (namespace, name) -> using-declaration's target or None
        self.visible = set()
        self.functions = set()
        self.directives = []
        toks = TOKEN.findall(code)
        scopes = []  # (namespace names, anonymous) per open namespace or extern "C" block
        stmt = []
        i = 0
        while i < len(toks):
            t = toks[i]
            if not stmt and t in ("namespace", "inline") and "namespace" in toks[i:i + 2]:
                j = i + (2 if t == "inline" else 1)
                parts = []
                while j < len(toks) and toks[j] not in ("{", "=", ";"):
                    if IDENT.match(toks[j]):
                        parts.append(toks[j])
                    j += 1
                if j < len(toks) and toks[j] == "{":
                    scopes.append((parts, not parts))
                    i = j + 1
                    continue
                if parts:
                    self.add(scopes, parts[0], True, None)  # a namespace alias
                i = j + 1
                while i < len(toks) and toks[i - 1] != ";":
                    i += 1
                continue
            if not stmt and t == "extern" and toks[i + 1:i + 3] == ['""', "{"]:
                scopes.append(([], False))
                i += 3
                continue
            if not stmt and t == "}":
                if scopes:
                    scopes.pop()
                i += 1
                continue
            if not stmt and t == ";":
                i += 1
                continue
            if t == "{":
                end = skip_balanced(toks, i, "{", "}")
                head = without_template(without_attributes(stmt))
                kinds = [x for x in head if x not in ("static", "inline", "constexpr", "const", "typedef")]
                is_type = bool(kinds) and kinds[0] in ("class", "struct", "union", "enum")
                prev = head[-1] if head else ""
                is_body = (not is_type and not assigns(head) and "(" in head
                           and (prev in (")", "const", "noexcept", "override", "final", "mutable") or "->" in head))
                # Only an enum's body names anything at namespace scope.
                stmt.extend(toks[i:end] if is_type and kinds[0] == "enum" else ["{", "}"])
                i = end
                if is_body:
                    self.declare(scopes, stmt)
                    stmt = []
                continue
            stmt.append(t)
            i += 1
            if t == ";":
                self.declare(scopes, stmt)
                stmt = []

    def add(self, scopes, name, own, using, function=False):
        namespace = "::".join(p for parts, _ in scopes for p in parts)
        self.visible.add((namespace, name))
        if function:
            self.functions.add((namespace, name))
        if own:
            self.own[(namespace, name)] = using

    def declare(self, scopes, stmt):
        names, directive = declared(stmt, any(anonymous for _, anonymous in scopes))
        if directive:
            namespace = "::".join(p for parts, _ in scopes for p in parts)
            self.directives.append(namespace + ": " + " ".join(stmt))
        for name, own, using, function in names:
            self.add(scopes, name, own, using, function)


class Cached:
    """A scan read back from the cache."""

    def __init__(self, entry):
        self.own = {(ns, name): using for ns, name, using in entry["own"]}
        self.visible = {tuple(key) for key in entry["visible"]}
        self.functions = {tuple(key) for key in entry["functions"]}
        self.includes, self.macros, self.directives = entry["includes"], entry["macros"], entry["directives"]


class Project:
    def __init__(self, include_dirs, cache_path=None):
        self.include_dirs = include_dirs
        self.scans = {}
        self.closures = {}
        self.cache_path = cache_path
        self.cache = {}
        # Scans made by another version of this script are not used.
        with open(__file__, "rb") as f:
            self.version = hashlib.sha1(f.read()).hexdigest()
        if cache_path:
            try:
                with open(cache_path, encoding="utf-8") as f:
                    self.cache = json.load(f)
            except (OSError, ValueError):
                self.cache = {}
            if self.cache.get("version") != self.version:
                self.cache = {"version": self.version}

    def scan(self, path):
        if path not in self.scans:
            info = os.stat(path)
            stamp = [info.st_mtime_ns, info.st_size]
            entry = self.cache.get(path)
            if entry and entry["stamp"] == stamp:
                self.scans[path] = Cached(entry)
            else:
                scan = Scan(path)
                self.scans[path] = scan
                self.cache[path] = {"stamp": stamp, "own": [[ns, n, u] for (ns, n), u in scan.own.items()],
                                    "visible": sorted(scan.visible), "functions": sorted(scan.functions), "includes": scan.includes,
                                    "macros": scan.macros, "directives": scan.directives}
        return self.scans[path]

    def save(self):
        if self.cache_path:
            write_if_changed(self.cache_path, json.dumps(self.cache, sort_keys=True))

    def resolve(self, includer, name):
        for folder in [os.path.dirname(includer)] + self.include_dirs:
            candidate = os.path.normpath(os.path.join(folder, name))
            if os.path.isfile(candidate):
                return candidate
        return None

    def closure(self, path):
        """The project headers a file includes, directly or through others."""
        if path not in self.closures:
            self.closures[path] = set()
            found = set()
            for name in self.scan(path).includes:
                header = self.resolve(path, name)
                if header and header not in found:
                    found.add(header)
                    found |= self.closure(header)
            self.closures[path] = found
        return self.closures[path]

    def visible(self, headers):
        names = set()
        for header in headers:
            names |= self.scan(header).visible
        return names


def own_names(scan):
    return {name for _, name in scan.own}


def fits(project, path, group):
    """Why the file may not follow the files of the group, or None."""
    scan = project.scan(path)
    for other in group:
        # A using-directive reaches the files after it: only those that have it themselves.
        missing = [d for d in project.scan(other).directives if d not in scan.directives]
        if missing:
            return f"{other} has the using-directive {missing[0]}"
    mine = own_names(scan)
    headers = project.closure(path)
    seen_by_me = project.visible(headers) | scan.visible
    for other in group:
        theirs = project.scan(other)
        for key, using in theirs.own.items():
            name = key[1]
            if name in mine:
                same = [u for (ns, n), u in scan.own.items() if n == name]
                if not (using and same and all(u == using for u in same)):
                    return f"{name} is declared by {other} too"
            if key in seen_by_me and key not in scan.own:
                return f"{name}, its own in {other}, is a name it uses from its headers"
        for header in project.closure(other) - headers:
            theirs = project.scan(header)
            for key in theirs.visible & set(scan.own):
                return f"{key[1]} is declared in {header}, which {other} includes"
            # A function it calls may have overloads there that it would see too.
            for key in theirs.functions & seen_by_me:
                return f"{header}, which {other} includes, declares the function {key[1]} too"
    return None


def groups(project, paths, size):
    """(group of each grouped file, why each other file is alone)."""
    open_groups = []  # lists of paths
    assigned, alone = {}, {}
    for path in paths:
        scan = project.scan(path)
        if scan.macros:
            alone[path] = "its macros would reach into the files after it: " + ", ".join(scan.macros)
            continue
        for number, group in enumerate(open_groups):
            if len(group) < size and fits(project, path, group) is None:
                group.append(path)
                assigned[path] = number
                break
        else:
            open_groups.append([path])
            assigned[path] = len(open_groups) - 1
    # A group of one is a file compiled alone.
    counts = {}
    for number in assigned.values():
        counts[number] = counts.get(number, 0) + 1
    for path, number in list(assigned.items()):
        if counts[number] == 1:
            alone[path] = "it fits in no group: " + "; ".join(
                why for why in (fits(project, path, g) for g in open_groups if path not in g) if why)[:300]
            del assigned[path]
    return assigned, alone


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main(argv):
    args = argv[1:]
    explain = bool(args) and args[0] == "--explain"
    read_list = cache = None
    if explain:
        args = args[1:]
    while len(args) > 1 and args[0] in ("--read", "--cache"):
        if args[0] == "--read":
            read_list = args[1]
        else:
            cache = args[1]
        args = args[2:]
    if len(args) < (3 if explain else 4):
        print(__doc__, file=sys.stderr)
        return 2
    output = None if explain else args.pop(0)
    size, include_dirs = int(args[0]), [d for d in args[1].split(";") if d]
    project = Project(include_dirs, cache)
    if explain:
        assigned, alone = groups(project, args[2:], size)
        for number in sorted(set(assigned.values())):
            print(f"group {number}:", " ".join(p for p, n in assigned.items() if n == number))
        for path, why in alone.items():
            print(f"alone: {path}: {why}")
        return 0
    targets = {}
    with open(args[2], encoding="utf-8") as f:
        for line in f:
            target, _, source = line.rstrip("\n").partition(";")
            targets.setdefault(target, []).append(source)
    lines = []
    for target, sources in targets.items():
        assigned, _ = groups(project, sources, size)
        lines += [f"{target};{number};{path}\n" for path, number in assigned.items()]
    project.save()
    write_if_changed(output, "".join(lines))
    if read_list:
        write_if_changed(read_list, "".join(f"{path}\n" for path in sorted(project.scans)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
