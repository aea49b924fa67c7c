#!/usr/bin/env python3
"""The program's catalogue of texts (po/pelivar.pot, po/ro.po).

  catalogue.py table PO OUT        the C++ table the programs carry (sorted by the English text)
  catalogue.py template ROOT OUT   writes the template from the texts the code marks with Tr("...")
  catalogue.py check ROOT          the template matches the code, the translation is complete
                                   (nothing untranslated or fuzzy), every {N} of a text is in its
                                   translation and no other, an access key ("&") in a text has
                                   one in its translation, no S or T with cedilla

A text the code marks with Tr("...") has no context; one marked InContext("Context", "...") (a
toolkit's own texts, looked up by their context) is kept under msgctxt "Context".
"""
import os
import re
import sys

SOURCE_FOLDERS = ("engine", "cli", "ui", "platform")
LITERAL = r'"(?:[^"\\\n]|\\.)*"'
MARKED = re.compile(r'\bTr\(\s*((?:' + LITERAL + r'\s*)+)\)')
MARKED_IN_CONTEXT = re.compile(r'\bInContext\(\s*(' + LITERAL + r')\s*,\s*((?:' + LITERAL + r'\s*)+)\)')
PLACEHOLDER = re.compile(r"\{[0-9]\}")
CEDILLA = ("\u015e", "\u015f", "\u0162", "\u0163")
ESCAPES = {"n": "\n", "t": "\t", '"': '"', "\\": "\\", "r": "\r"}


def unescape(body):
    return re.sub(r"\\(.)", lambda m: ESCAPES[m.group(1)], body)


def unescape_c(body):
    """A C string literal's text: its escapes, \\xNN bytes among them, as UTF-8."""
    out = bytearray()
    for match in re.finditer(r"\\x([0-9a-fA-F]{2})|\\(.)|(.)", body, re.S):
        hex_byte, escaped, plain = match.groups()
        if hex_byte:
            out.append(int(hex_byte, 16))
        else:
            out += (ESCAPES[escaped] if escaped else plain).encode("utf-8")
    return out.decode("utf-8")


def escape_po(text):
    return text.replace("\\", "\\\\").replace('"', '\\"').replace("\t", "\\t").replace("\r", "\\r")


def literal_text(literals):
    """The text of adjacent C string literals."""
    return "".join(unescape_c(part[1:-1]) for part in re.findall(LITERAL, literals))


def access_keys(text):
    """How many access keys a text marks: an "&" before a letter, "&&" being a plain "&"."""
    return len(re.findall(r"&[^&\s]", text.replace("&&", "")))


def marked_texts(root):
    """The texts marked in the code as (context, text), the context None for Tr's, each with the
    first place it is marked."""
    texts = {}
    for folder in SOURCE_FOLDERS:
        for base, _, names in sorted(os.walk(os.path.join(root, folder))):
            for name in sorted(names):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(base, name)
                with open(path, encoding="utf-8") as source:
                    code = source.read()
                found = [(None, match.group(1), match.start()) for match in MARKED.finditer(code)]
                found += [(literal_text(match.group(1)), match.group(2), match.start())
                          for match in MARKED_IN_CONTEXT.finditer(code)]
                for context, literals, start in sorted(found, key=lambda f: f[2]):
                    line = code.count("\n", 0, start) + 1
                    texts.setdefault((context, literal_text(literals)), "%s:%d" % (os.path.relpath(path, root), line))
    return texts


def read_po(path):
    """The entries of a .po file: dicts with msgctxt (None without one), msgid, msgstr and fuzzy;
    the header left out."""
    entries, entry, field = [], None, None
    with open(path, encoding="utf-8") as po:
        lines = po.read().splitlines()

    def finish():
        if entry is not None and entry["msgid"] != "":
            entries.append(entry)

    def begin(fuzzy, number):
        return {"msgctxt": None, "msgid": None, "msgstr": "", "fuzzy": fuzzy, "line": number}

    for number, line in enumerate(lines, 1):
        if line.startswith("#,"):
            finish()
            entry, field = begin("fuzzy" in line, number), None
        elif line.startswith("#") or not line.strip():
            continue
        elif line.startswith("msgctxt "):
            if entry is None or entry["msgid"] is not None or entry["msgctxt"] is not None:
                finish()
                entry = begin(False, number)
            entry["msgctxt"], field = unescape(line[9:-1]), "msgctxt"
        elif line.startswith("msgid "):
            if entry is None or entry["msgid"] is not None:
                finish()
                entry = begin(False, number)
            entry["msgid"], field = unescape(line[7:-1]), "msgid"
        elif line.startswith("msgstr "):
            entry["msgstr"], field = unescape(line[8:-1]), "msgstr"
        elif line.startswith('"') and entry is not None and field:
            entry[field] += unescape(line[1:-1])
        else:
            sys.exit("%s:%d: not understood: %s" % (path, number, line))
    finish()
    return entries


def c_literal(text):
    out = []
    for byte in text.encode("utf-8"):
        char = chr(byte)
        if char == "\\" or char == '"':
            out.append("\\" + char)
        elif char == "\n":
            out.append("\\n")
        elif 32 <= byte < 127:
            out.append(char)
        else:
            out.append("\\%03o" % byte)
    return '"' + "".join(out) + '"'


def table_key(entry):
    """The key the programs look a text up by: gettext's "context EOT text" for one with a context."""
    return entry["msgid"] if entry["msgctxt"] is None else entry["msgctxt"] + "\x04" + entry["msgid"]


def write_table(po_path, out_path):
    entries = sorted((e for e in read_po(po_path) if e["msgstr"] and not e["fuzzy"]),
                     key=lambda e: table_key(e).encode("utf-8"))
    rows = "\n".join("    {%s,\n     %s}," % (c_literal(table_key(e)), c_literal(e["msgstr"])) for e in entries)
    text = ('// Generated from %s by scripts/catalogue.py: do not edit.\n'
            '#include "engine/TranslationTable.h"\n\n'
            'namespace pelivar {\n\n'
            'const TranslationEntry RomanianTexts[] = {\n%s\n};\n'
            'const std::size_t RomanianTextCount = %d;\n\n'
            '}  // namespace pelivar\n') % (os.path.basename(po_path), rows, len(entries))
    old = open(out_path, encoding="utf-8").read() if os.path.exists(out_path) else None
    if old != text:
        with open(out_path, "w", encoding="utf-8") as out:
            out.write(text)


def po_string(keyword, text):
    if "\n" not in text[:-1]:
        return '%s "%s"\n' % (keyword, escape_po(text).replace("\n", "\\n"))
    parts = text.split("\n")
    lines = [p + "\n" for p in parts[:-1]] + ([parts[-1]] if parts[-1] else [])
    return '%s ""\n' % keyword + "".join('"%s"\n' % escape_po(p).replace("\n", "\\n") for p in lines)


def write_template(root, out_path):
    texts = marked_texts(root)
    with open(out_path, "w", encoding="utf-8") as out:
        out.write('# The texts of Pelivar and pelivar-rates; English is the source.\n'
                  'msgid ""\nmsgstr ""\n"MIME-Version: 1.0\\n"\n"Content-Type: text/plain; charset=UTF-8\\n"\n'
                  '"Content-Transfer-Encoding: 8bit\\n"\n')
        for (context, text), place in sorted(texts.items(),
                                             key=lambda item: (item[1].split(":")[0], int(item[1].split(":")[1]))):
            out.write("\n#: %s\n" % place)
            if context is not None:
                out.write(po_string("msgctxt", context))
            out.write(po_string("msgid", text) + 'msgstr ""\n')


def shown(key):
    context, text = key
    return repr(text) if context is None else "%r in context %r" % (text, context)


def check(root):
    faults = []
    marked = set(marked_texts(root))
    template = {(e["msgctxt"], e["msgid"]) for e in read_po(os.path.join(root, "po", "pelivar.pot"))}
    for key in sorted(marked - template, key=str):
        faults.append("the template lacks a text the code marks: %s" % shown(key))
    for key in sorted(template - marked, key=str):
        faults.append("the template has a text the code does not mark: %s" % shown(key))
    po_path = os.path.join(root, "po", "ro.po")
    translated = {}
    for entry in read_po(po_path):
        where = "%s:%d" % (po_path, entry["line"])
        msgid, msgstr = entry["msgid"], entry["msgstr"]
        key = (entry["msgctxt"], msgid)
        translated[key] = msgstr
        if entry["fuzzy"]:
            faults.append("%s: fuzzy: %r" % (where, msgid))
        if not msgstr:
            faults.append("%s: untranslated: %r" % (where, msgid))
        elif sorted(PLACEHOLDER.findall(msgid)) != sorted(PLACEHOLDER.findall(msgstr)):
            faults.append("%s: the placeholders differ from the English: %r" % (where, msgstr))
        elif msgid.endswith("\n") != msgstr.endswith("\n"):
            faults.append("%s: the line ends differ from the English: %r" % (where, msgstr))
        elif min(access_keys(msgid), 1) != access_keys(msgstr):
            faults.append("%s: the access key (&) differs from the English: %r" % (where, msgstr))
        if key not in template:
            faults.append("%s: a text the template does not have: %s" % (where, shown(key)))
    for key in sorted(template - set(translated), key=str):
        faults.append("ro.po has no entry for %s" % shown(key))
    with open(po_path, encoding="utf-8") as po:
        for number, line in enumerate(po, 1):
            if any(letter in line for letter in CEDILLA):
                faults.append("%s:%d: S or T with cedilla, not with the comma below" % (po_path, number))
    for fault in faults:
        print(fault, file=sys.stderr)
    print("%d texts, %d translated, %d faults" % (len(template), len(translated), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "table":
        write_table(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 4 and sys.argv[1] == "template":
        write_template(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 3 and sys.argv[1] == "check":
        sys.exit(check(sys.argv[2]))
    else:
        sys.exit(__doc__)
