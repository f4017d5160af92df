#!/usr/bin/env python3
"""Cuts the text font down to the characters the game can show.

    SubsetFont.py FONT OUT FOLDER...

Keeps every character that appears in a text file under the folders (the
content and the code's strings), written as itself or as an escape
("\\u2699" in JSON and C++, "\\U0001F600" in C++, surrogate pairs in JSON),
printable ASCII, Latin-1 and the common
punctuation (names typed by players), so any label the game draws finds its
glyphs. Kerning stays. The TrueType hinting programs go: the game hints
lightly, which FreeType does with its autohinter for TrueType fonts, so the
glyphs render the same without them (and the browser build's FreeType has
no bytecode interpreter to run them).
"""
import os
import re
import sys

ALWAYS = set(range(0x20, 0x7F)) | set(range(0xA0, 0x100)) | set(range(0x2010, 0x2028)) | {0x20AC, 0xFFFD}
TEXT = ('.json', '.cpp', '.h', '.inl', '.txt', '.md')
ESCAPE = re.compile(r'\\U([0-9a-fA-F]{8})|\\u([dD][89abAB][0-9a-fA-F]{2})\\u([dD][c-fC-F][0-9a-fA-F]{2})|\\u([0-9a-fA-F]{4})')


def escaped(text):
    """The characters that text names by escapes (a label's "\\u2699" is a
    gear on screen, not six letters)."""
    found = set()
    for long, high, low, short in ESCAPE.findall(text):
        if high:
            code = 0x10000 + ((int(high, 16) - 0xD800) << 10) + (int(low, 16) - 0xDC00)
        else:
            code = int(short or long, 16)
        if code >= 0x20 and not 0xD800 <= code < 0xE000 and code <= 0x10FFFF:
            found.add(code)
    return found


def characters(folders):
    found = set(ALWAYS)
    for folder in folders:
        for root, _, names in os.walk(folder):
            for name in names:
                if not name.endswith(TEXT):
                    continue
                with open(os.path.join(root, name), encoding='utf-8', errors='ignore') as f:
                    text = f.read()
                found.update(ord(c) for c in text if ord(c) >= 0x20)
                found.update(escaped(text))
    return found


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    font, out, folders = sys.argv[1], sys.argv[2], sys.argv[3:]
    for folder in folders:
        if not os.path.isdir(folder):
            sys.exit(f'SubsetFont.py: no folder {folder}')
    codes = characters(folders)
    from fontTools import subset
    options = subset.Options()
    options.layout_features = ['*']
    options.name_IDs = ['*']
    options.notdef_outline = True
    options.legacy_kern = True
    options.hinting = False
    loaded = subset.load_font(font, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=codes)
    subsetter.subset(loaded)
    tmp = out + '.tmp'
    subset.save_font(loaded, tmp, options)
    os.replace(tmp, out)
    print(f'{os.path.basename(out)}: {len(codes)} characters, {os.path.getsize(font)} -> {os.path.getsize(out)} bytes')


if __name__ == '__main__':
    main()
