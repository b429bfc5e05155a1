#!/usr/bin/env python3
"""Writes the player's STRINGTABLE as a resource-script fragment.

The texts are taken from the core's string table (src/core/package/string_table.cpp), so the
resource and the portable lookup can never disagree. Each language gets a block of its own under
its LANGUAGE statement, its texts written in the language's ANSI code page (Russian in 1251, the
others in 1252) with the matching code_page pragma, so that the resource compiler turns them
into the right Unicode.

Usage: make_string_table_rc.py STRING_TABLE_CPP OUTPUT_RC
"""
import re
import sys

# Language index -> (name, primary language id, sublanguage id, code page). The sublanguage is
# each language's main country, as Windows numbers it.
LANGUAGES = {
    1: ("English", 0x09, 0x01, 1252),
    2: ("French", 0x0C, 0x01, 1252),
    3: ("German", 0x07, 0x01, 1252),
    4: ("Spanish", 0x0A, 0x01, 1252),
    5: ("Italian", 0x10, 0x01, 1252),
    6: ("Dutch", 0x13, 0x01, 1252),
    7: ("Portuguese", 0x16, 0x01, 1252),
    8: ("Russian", 0x19, 0x01, 1251),
}

ENTRY = re.compile(r'StringTableEntry\{\s*(\d+)\s*,\s*(\d+)\s*,((?:\s*u"(?:[^"\\]|\\.)*")+)\s*\}')
PIECE = re.compile(r'u"((?:[^"\\]|\\.)*)"')
SIMPLE_ESCAPES = {"n": "\n", "t": "\t", '"': '"', "'": "'", "\\": "\\"}


def unescape(piece):
    """The text of one C++ literal piece; only the simple escapes occur in the table."""
    def replace(match):
        letter = match.group(1)
        if letter not in SIMPLE_ESCAPES:
            raise ValueError("unexpected escape \\" + letter)
        return SIMPLE_ESCAPES[letter]
    return re.sub(r"\\(.)", replace, piece)


def rc_literal(text):
    """A resource-script string: quotes doubled, backslashes and line breaks escaped."""
    text = text.replace("\\", "\\\\").replace('"', '""').replace("\n", "\\n").replace("\t", "\\t")
    return '"' + text + '"'


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1], encoding="utf-8") as source:
        code = source.read()
    entries = []
    for match in ENTRY.finditer(code):
        text = "".join(unescape(p) for p in PIECE.findall(match.group(3)))
        entries.append((int(match.group(1)), int(match.group(2)), text))
    if not entries:
        sys.exit("no string-table entries found in " + sys.argv[1])

    lines = [b"// Generated from the core's string table; do not edit."]
    for index, (name, primary, sub, code_page) in LANGUAGES.items():
        block = [(i, t) for (i, lang, t) in entries if lang == index]
        if not block:
            continue
        lines.append(b"")
        lines.append(("// " + name).encode("ascii"))
        lines.append(("#pragma code_page(%d)" % code_page).encode("ascii"))
        lines.append(("LANGUAGE 0x%02X, 0x%02X" % (primary, sub)).encode("ascii"))
        lines.append(b"STRINGTABLE")
        lines.append(b"BEGIN")
        for number, text in block:
            # A text that the code page cannot hold is an error in the table, not something to
            # paper over with question marks.
            lines.append(b"    %d, " % number + rc_literal(text).encode("cp%d" % code_page))
        lines.append(b"END")
    lines.append(b"")
    with open(sys.argv[2], "wb") as out:
        out.write(b"\r\n".join(lines))


if __name__ == "__main__":
    main()
