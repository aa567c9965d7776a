#!/usr/bin/python3
"""Cross-checks the English string table against the string texts a document states.

Usage: tools/extract-strings.py DOCUMENT.md [resources/string_table_en.cpp]

Lists every (number, "text") pair the document states and compares it with the
table. Pairs stated as a string, text, message or status-bar text must be in the
table with the same text ("%lld" in the table counts as "%d"); pairs from tables
whose first column is a number are listed for review only, since menu commands
use the same shape. Exit status 1 when a required pair is missing or differs.
"""
import re
import sys

QUOTED = r'"((?:[^"\\]|\\.)*)"'
# "string 1055" / "text 1601 "..."" / "message 1001 "..."" / "string 1030 "...""
NAMED = re.compile(r'\b(?:string|text|message)s? (\d{3,5}),? ' + QUOTED)
# | 1005 | "Connecting to Internet" | ...
ROW = re.compile(r'^\| (\d{3,5}) \| ' + QUOTED + r' \|')
# "Pause" (500)
STATE = re.compile(QUOTED + r' \((\d{3})\)')
# "for example 40057 "..."", "message boxes 1501 "..."", "(failure: 1502 "...")"
EXAMPLE = re.compile(r'(?:example|boxes|failure:) (\d{3,5}) ' + QUOTED)
# further pairs of a list begun by one of the forms above: ', 1502 "..."'
CONTINUED = re.compile(r', (\d{3,5}) ' + QUOTED)
# 'Template string 128 is "..."'
IS = re.compile(r'\bstring (\d{3,5}) is ' + QUOTED)
# "(string 1055)" after the quoted text
TRAILING = re.compile(QUOTED + r' \((?:string|text) (\d{3,5})\)')
# 'string 1048, "Invalid command line"'
COMMA = re.compile(r'\b(?:string|text) (\d{3,5}), ' + QUOTED)
# 'string 57344' with the text before it: application name "Halvo", string 57344
APPNAME = re.compile(r'application name ' + QUOTED + r', string (\d{5})')

TABLE_ENTRY = re.compile(r'\{(\d+), ' + QUOTED + r'\}')


def found_pairs(text):
    required, review = {}, {}
    for line in text.splitlines():
        for m in NAMED.finditer(line):
            required.setdefault(int(m.group(1)), m.group(2))
        for m in COMMA.finditer(line):
            required.setdefault(int(m.group(1)), m.group(2))
        listed = False
        for m in EXAMPLE.finditer(line):
            required.setdefault(int(m.group(1)), m.group(2))
            listed = True
        if listed or NAMED.search(line):
            for m in CONTINUED.finditer(line):
                required.setdefault(int(m.group(1)), m.group(2))
        for m in IS.finditer(line):
            required.setdefault(int(m.group(1)), m.group(2))
        for m in STATE.finditer(line):
            required.setdefault(int(m.group(2)), m.group(1))
        for m in TRAILING.finditer(line):
            required.setdefault(int(m.group(2)), m.group(1))
        for m in APPNAME.finditer(line):
            required.setdefault(int(m.group(2)), m.group(1))
        m = ROW.match(line)
        if m:
            review.setdefault(int(m.group(1)), m.group(2))
    return required, review


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip())
        return 2
    doc = open(sys.argv[1], encoding='utf-8').read()
    table_path = sys.argv[2] if len(sys.argv) > 2 else 'resources/string_table_en.cpp'
    table = {int(n): t for n, t in TABLE_ENTRY.findall(open(table_path, encoding='utf-8').read())}
    required, review = found_pairs(doc)

    def same(a, b):
        return a.replace('%lld', '%d') == b.replace('%lld', '%d')

    bad = 0
    for n in sorted(required):
        if n not in table:
            print(f'missing  {n} "{required[n]}"')
            bad += 1
        elif not same(table[n], required[n]):
            print(f'differs  {n} table "{table[n]}" document "{required[n]}"')
            bad += 1
    for n in sorted(review):
        if n in required:
            continue
        if n not in table:
            print(f'review   {n} "{review[n]}" (not in the table)')
        elif not same(table[n], review[n]):
            print(f'differs  {n} table "{table[n]}" document "{review[n]}"')
            bad += 1
    extra = sorted(set(table) - set(required) - set(review))
    for n in extra:
        print(f'table-only {n} "{table[n]}"')
    print(f'{len(table)} in the table, {len(required)} required, {bad} problems')
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main())
