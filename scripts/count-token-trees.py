#!/usr/bin/env python3
"""Token trees of Rust source, as a proc macro sees them: each identifier,
literal and punctuation character is one, and so is each delimited group
besides what it holds; a lifetime is two (a quote and an identifier).

    count-token-trees.py FILE [BASE COUNT]

prints FILE's count or, given BASE and COUNT, (FILE - BASE) / COUNT: the
tokens per use of a macro whose COUNT uses BASE holds without their output.
"""
import re
import sys

TOKEN = re.compile(
    r"""
    (?P<space>\s+|//[^\n]*|/\*.*?\*/)
    | (?P<literal>b?r(?P<hashes>\#*)".*?"(?P=hashes)
        | b?"(?:\\.|[^"\\])*"
        | b?'(?:\\.|[^'\\])'
        | [0-9][0-9A-Za-z_]*(?:\.[0-9][0-9A-Za-z_]*)?)
    | (?P<lifetime>'[A-Za-z_][A-Za-z0-9_]*)
    | (?P<ident>(?:r\#)?[A-Za-z_][A-Za-z0-9_]*)
    | (?P<group>[(\[{])
    | (?P<close>[)\]}])
    | (?P<punct>[!-/:-@\[-`{-~])
    """,
    re.VERBOSE | re.DOTALL,
)


def count(text):
    trees = 0
    at = 0
    while at < len(text):
        match = TOKEN.match(text, at)
        if match is None:
            raise SystemExit(f"count-token-trees: cannot read {text[at:at + 20]!r}")
        at = match.end()
        kind = match.lastgroup if match.lastgroup != "hashes" else "literal"
        if kind in ("literal", "ident", "group", "punct"):
            trees += 1
        elif kind == "lifetime":
            trees += 2
    return trees


def main():
    total = count(open(sys.argv[1]).read())
    if len(sys.argv) == 2:
        print(total)
        return
    base = count(open(sys.argv[2]).read())
    print(f"{(total - base) / int(sys.argv[3]):.0f}")


main()
