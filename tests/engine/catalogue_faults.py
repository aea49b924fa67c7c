#!/usr/bin/env python3
"""scripts/catalogue.py check finds each kind of fault: a copy of the catalogue and of the code is
spoilt one way at a time, and the check must fail naming it; the unspoilt copy passes."""
import os
import shutil
import subprocess
import sys
import tempfile

root = sys.argv[1]
script = os.path.join(root, "scripts", "catalogue.py")


def spoil(path, old, new):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    assert old in text, (path, old)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text.replace(old, new, 1))


faults = [
    ("untranslated", "po/ro.po", 'msgstr "descărcarea a fost anulată"', 'msgstr ""', "untranslated"),
    ("fuzzy", "po/ro.po", '\nmsgid "the fetch was cancelled"', '\n#, fuzzy\nmsgid "the fetch was cancelled"', "fuzzy"),
    ("a placeholder lost", "po/ro.po", '"nu s-a putut scrie {0}"', '"nu s-a putut scrie"', "placeholders"),
    ("a placeholder renumbered", "po/ro.po", '"nu s-a putut scrie {0}"', '"nu s-a putut scrie {1}"',
     "placeholders"),
    ("a line end lost", "po/ro.po",
     '"Documentul stocat nu conține cursuri lizibile: descărcați-l din nou cu --refresh.\\n"',
     '"Documentul stocat nu conține cursuri lizibile: descărcați-l din nou cu --refresh."', "line ends"),
    ("a context's text untranslated", "po/ro.po", 'msgstr "&Copiază"', 'msgstr ""', "untranslated"),
    ("a context's text under another context", "po/ro.po", 'msgctxt "QLineEdit"\nmsgid "&Copy"',
     'msgctxt "QTextControl"\nmsgid "&Copy"', "in context 'QTextControl'"),
    ("an access key lost", "po/ro.po", 'msgstr "Ieși&re"', 'msgstr "Ieșire"', "access key"),
    ("an access key doubled", "po/ro.po", 'msgstr "&Taie"', 'msgstr "&Ta&ie"', "access key"),
    ("s with cedilla", "po/ro.po", "descărcați-l", "descărca\u0163i-l", "cedilla"),
    ("a text marked in the code only", "engine/FetchResult.cpp", 'Tr("the fetch was cancelled")',
     'Tr("the fetch was stopped")', "the template lacks"),
    ("a context's text marked in the code only", "platform/qt/QtTranslator.cpp",
     'InContext("QLineEdit", "&Undo")', 'InContext("QLineEdit", "&Undo it")', "the template lacks"),
    ("a text no longer marked", "engine/FetchResult.cpp", 'Tr("the fetch was cancelled")',
     '"the fetch was cancelled"', "the code does not mark"),
]
failures = 0
for name, path, old, new, said in [(None, None, None, None, None)] + faults:
    with tempfile.TemporaryDirectory() as work:
        for folder in ("engine", "cli", "ui", "platform", "po"):
            shutil.copytree(os.path.join(root, folder), os.path.join(work, folder))
        if name:
            spoil(os.path.join(work, path), old, new)
        run = subprocess.run([sys.executable, script, "check", work], capture_output=True, text=True)
        if name is None and run.returncode != 0:
            print("FAIL: the unspoilt catalogue does not pass:\n" + run.stderr)
            failures += 1
        elif name and (run.returncode == 0 or said not in run.stderr):
            print("FAIL: %s: not found (status %d): %s" % (name, run.returncode, run.stderr))
            failures += 1
print("%d kinds of fault, %d not found" % (len(faults), failures))
sys.exit(1 if failures else 0)
