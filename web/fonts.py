#!/usr/bin/python3
"""Cuts the game's fonts down to the characters it can show, for the browser build's download, and lists the
emoji it draws as pictures.

    web/fonts.py SOURCE_ROOT OUT_DIR

The characters are every one in the data files and in the game's sources (the localization tables, texts in
code), plus printable ASCII for names and numbers. Each font keeps its file name and its faces' positions (the
CJK collections keep the Chinese faces at the indexes the game opens), so the game finds them at the desktop's
paths inside the page's file system.

The colour emoji font is not shipped: OUT_DIR/emoji.txt lists, one a line, every emoji the game can ask for
as a picture (the "emoji" of the data files, and the texts in code that are emoji, after an "emoji/" prefix and
split at spaces as the game splits them), and the atlas tool draws those into one picture.
"""

import json
import pathlib
import re
import sys

from fontTools import subset
from fontTools.ttLib import TTFont
from fontTools.ttLib.ttCollection import TTCollection

FONTS = {
    "/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf": None,
    "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf": None,
    # Faces 2 and 3: Simplified and Traditional Chinese, as the game opens them.
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc": [2, 3],
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc": [2, 3],
}
EMOJI_FONT = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"


def sources(root: pathlib.Path) -> list:
    files = []
    for folder in ("app", "game", "engine"):
        files += [p for p in (root / folder).rglob("*") if p.suffix in (".cpp", ".h")]
    return files


def characters(root: pathlib.Path) -> str:
    seen = set(chr(c) for c in range(0x20, 0x7F))
    files = list((root / "data").rglob("*")) + sources(root)
    for path in files:
        if path.is_file():
            seen.update(path.read_text(encoding="utf-8", errors="ignore"))
    # Emoji shown as pictures carry a variation selector and may join with others.
    seen.update(["\ufe0f", "\u200d"])
    return "".join(sorted(c for c in seen if c.isprintable() or c in "\ufe0f\u200d"))


def emoji(root: pathlib.Path) -> list:
    drawn = set(TTFont(EMOJI_FONT).getBestCmap())
    found = set()

    def walk(value):
        if isinstance(value, dict):
            for key, item in value.items():
                if key == "emoji" and isinstance(item, str):
                    found.add(item)
                walk(item)
        elif isinstance(value, list):
            for item in value:
                walk(item)

    for path in (root / "data").rglob("*.json"):
        walk(json.loads(path.read_text(encoding="utf-8")))
    literal = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
    for path in sources(root):
        for text in literal.findall(path.read_text(encoding="utf-8", errors="ignore")):
            text = text.removeprefix("emoji/")
            found.update(t for t in text.split(" ") if t and ord(t[0]) >= 0x80 and ord(t[0]) in drawn)
    return sorted(t for t in found if ord(t[0]) in drawn)


def cut(font: TTFont, text: str) -> TTFont:
    options = subset.Options()
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.glyph_names = False
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=text)
    subsetter.subset(font)
    return font


def main() -> int:
    root = pathlib.Path(sys.argv[1])
    out = pathlib.Path(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    text = characters(root)
    for source, faces in FONTS.items():
        target = out / pathlib.Path(source).name
        if faces is None:
            cut(TTFont(source), text).save(target)
        else:
            collection = TTCollection()
            cuts = [cut(TTFont(source, fontNumber=face), text) for face in faces]
            # Every index below the first kept face holds that face too, so the indexes stay as they were.
            collection.fonts = [cuts[0]] * faces[0] + cuts
            collection.save(target)
        print(f"web: {target.name}: {target.stat().st_size // 1024} KiB")
    pictures = emoji(root)
    (out / "emoji.txt").write_text("".join(e + "\n" for e in pictures), encoding="utf-8")
    print(f"web: emoji.txt: {len(pictures)} emoji")
    return 0


if __name__ == "__main__":
    sys.exit(main())
