#!/usr/bin/env python3
"""Cuts the text font down to the characters the game can show.

    SubsetFont.py FONT OUT FOLDER...

Keeps every character that appears in a text file under the folders (the
content and the code's strings), printable ASCII, Latin-1 and the common
punctuation (names typed by players), so any label the game draws finds its
glyphs. Kerning stays. The TrueType hinting programs go: the game hints
lightly, which FreeType does with its autohinter for TrueType fonts, so the
glyphs render the same without them (and the browser build's FreeType has
no bytecode interpreter to run them).
"""
import os
import sys

from fontTools import subset

ALWAYS = set(range(0x20, 0x7F)) | set(range(0xA0, 0x100)) | set(range(0x2010, 0x2028)) | {0x20AC, 0xFFFD}
TEXT = ('.json', '.cpp', '.h', '.inl', '.txt', '.md')


def characters(folders):
    found = set(ALWAYS)
    for folder in folders:
        for root, _, names in os.walk(folder):
            for name in names:
                if not name.endswith(TEXT):
                    continue
                with open(os.path.join(root, name), encoding='utf-8', errors='ignore') as f:
                    found.update(ord(c) for c in f.read() if ord(c) >= 0x20)
    return found


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    font, out, folders = sys.argv[1], sys.argv[2], sys.argv[3:]
    for folder in folders:
        if not os.path.isdir(folder):
            sys.exit(f'SubsetFont.py: no folder {folder}')
    codes = characters(folders)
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
