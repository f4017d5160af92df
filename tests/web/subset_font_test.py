"""The web font keeps the characters the game shows, however they are written."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', 'web'))
from SubsetFont import characters, escaped  # noqa: E402


class Escapes(unittest.TestCase):
    def test_escapes_name_their_characters(self):
        cases = [
            ('"text": "\\u2699"', {0x2699}),                       # JSON, the menu's gear
            ('"\\u2191/\\u2193 scroll"', {0x2191, 0x2193}),       # two in one string
            ('u8"\\U0001F600"', {0x1F600}),                        # C++ long form
            ('"\\ud83d\\ude00"', {0x1F600}),                       # JSON surrogate pair
            ('"\\ud83d" and later "\\ude00"', set()),              # lone halves name nothing
            ('"\\u001b" "\\u00B7"', {0xB7}),                        # control characters skipped, any case
            ('no escapes \\n here', set()),
        ]
        for text, want in cases:
            with self.subTest(text=text):
                self.assertEqual(escaped(text), want)

    def test_a_content_file_with_an_escaped_label_keeps_its_glyph(self):
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, 'Menu.json'), 'w', encoding='utf-8') as f:
                f.write('{"text": "\\u2699", "other": "\u2605"}')
            with open(os.path.join(folder, 'notes.bin'), 'w', encoding='utf-8') as f:
                f.write('\u2602')
            found = characters([folder])
        self.assertIn(0x2699, found)
        self.assertIn(0x2605, found)
        self.assertNotIn(0x2602, found)
        self.assertIn(ord('A'), found)


if __name__ == '__main__':
    unittest.main()
