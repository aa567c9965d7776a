#!/usr/bin/env python3
"""Fails when the window code shows a text written into the code instead of
looking it up by number through the current resource module, so that every
text a user sees can come from a language module.

Checked: string literals with letters given to the toolkit's text-showing
calls (labels, titles, tooltips, status texts, message boxes, menu items,
columns, list rows, choices, pages, file and folder dialogs) or wrapped for
display (_(), wxT(), wxString(), Wx()), and literals with letters that are
elements of a braced table (a table of names for a list is shown by a loop
that the calls above cannot see). A line may be let through with a comment
"ui-literal: why" (a name no user reads, such as an icon or a widget name).
Usage: check-ui-literals.py [FILE_OR_FOLDER...] (default: ui/ and desktop/)
       check-ui-literals.py --sample FILE: the check of the check; exactly the
       lines of FILE that end in "// shown" must be refused."""

import os
import re
import sys

SINKS = (r"wxMessageBox|SetLabel|SetLabelText|SetTitle|SetToolTip|SetStatusText|SetHelpString|"
         r"wxStaticText|wxButton|wxCheckBox|wxRadioButton|wxStaticBox|wxStaticBoxSizer|wxMenuItem|"
         r"InsertColumn|AppendColumn|AddPage|InsertPage|AddTool|SetToolShortHelp|SetToolLongHelp|"
         r"wxFileDialog|wxDirDialog|wxMessageDialog|wxTextEntryDialog|ShowMessage|"
         r"Append|Insert|SetItemLabel|SetMenuLabel|SetPageText|ShowBalloon|SetIcon|"
         r"InsertItem|SetItem|SetItemText|SetString|wxChoice|wxComboBox|wxListBox|wxRadioBox|"
         r"SetHint|SetDescription|wxNotificationMessage|wxTextEntryDialog|wxSingleChoiceDialog")
WRAPPERS = r"\b(?:_|wxT|wxString|Wx|wxGetTranslation)\s*\("
LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"')
WORD = re.compile(r"[A-Za-z]{2,}")
# A file extension (".dlq") or an address scheme ("mailto:") is no text to translate.
NOT_TEXT = re.compile(r"^(?:\*?\.[a-z0-9]+|[a-z]+:)$")
SINK_CALL = re.compile(r"\b(?:%s)\s*\(" % SINKS)
WRAPPER_CALL = re.compile(WRAPPERS)
# An element of a braced list: a literal right after "{" or after a "," that
# follows one, or at the start of a line.
TABLE_ELEMENT = re.compile(r'[{,]\s*("(?:[^"\\]|\\.)*")')


def is_text(literal):
    return WORD.search(literal) and not NOT_TEXT.match(literal)


def shown_literals(line):
    """Literals with words that a sink or wrapper on this line is given."""
    found = []
    for call in list(SINK_CALL.finditer(line)) + list(WRAPPER_CALL.finditer(line)):
        depth, i = 1, call.end()
        while i < len(line) and depth:
            if line[i] == '"':
                m = LITERAL.match(line, i)
                if not m:
                    break
                if is_text(m.group(1)) and m.group(0) not in found:
                    found.append(m.group(0))
                i = m.end()
                continue
            depth += {"(": 1, ")": -1}.get(line[i], 0)
            i += 1
    # A line that begins with a literal goes on a table (or a call) of the lines before.
    start = 0 if line.lstrip().startswith('"') else line.find("{")
    if start >= 0:
        for m in TABLE_ELEMENT.finditer("," + line if start == 0 else line, start):
            if is_text(m.group(1)[1:-1]) and m.group(1) not in found:
                found.append(m.group(1))
    return found


def check(path):
    problems = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            code = line.split("//")[0] if "ui-literal:" not in line else ""
            for literal in shown_literals(code):
                problems.append(f"{path}:{number}: text shown from the code, not the resource set: {literal}")
    return problems


def check_sample(path):
    """0 when exactly the lines marked "// shown" are refused."""
    with open(path, encoding="utf-8") as f:
        marked = {n for n, line in enumerate(f, 1) if line.rstrip().endswith("// shown")}
    refused = {int(p.split(":")[1]) for p in check(path)}
    for n in sorted(marked - refused):
        print(f"{path}:{n}: a shown text the check let through", file=sys.stderr)
    for n in sorted(refused - marked):
        print(f"{path}:{n}: refused, but shows no text", file=sys.stderr)
    return 0 if marked == refused and marked else 1


def main(args):
    if len(args) == 2 and args[0] == "--sample":
        return check_sample(args[1])
    root = os.environ.get("HALVO_SOURCE_DIR", os.path.join(os.path.dirname(__file__), ".."))
    targets = args or [os.path.join(root, "ui"), os.path.join(root, "desktop")]
    files = []
    for t in targets:
        if os.path.isdir(t):
            for dirpath, _, names in os.walk(t):
                files += [os.path.join(dirpath, n) for n in sorted(names) if n.endswith((".cpp", ".h"))]
        else:
            files.append(t)
    problems = [p for f in files for p in check(f)]
    for p in problems:
        print(p, file=sys.stderr)
    print(f"{len(files)} files checked, {len(problems)} texts shown from the code")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
