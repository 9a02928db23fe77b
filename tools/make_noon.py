#!/usr/bin/env python3
"""Draws the noon hours' own props and writes those hours' parts of the farm scene.

Writes data/sprites/noon.json, data/animations/noon.json and one part of
data/scenes/farm/ per entry of PARTS: each hour gives its sprites, its
animation controllers and its part. Standard library only, in the style of
tools/make_art.py:

    python3 tools/make_noon.py
"""
import json
from pathlib import Path

from make_art import Canvas, shade, sprite_object  # noqa: F401 (the hours draw with them)

ROOT = Path(__file__).resolve().parent.parent
RIM = "#2a1a0e"
ROOM_FLOOR, GROUND = 182, -34


# Part name -> (sprites, controllers, part); each hour adds its own line.
PARTS = {
}


def main():
    sprites, controllers = {}, {}
    for name, (make_sprites, make_controllers, part) in PARTS.items():
        sprites.update(make_sprites())
        controllers.update(make_controllers())
        (ROOT / f"data/scenes/farm/{name}.json").write_text(json.dumps(part(), indent=2) + "\n")
    if sprites:
        (ROOT / "data/sprites/noon.json").write_text(json.dumps({"sprites": sprites}, indent=1) + "\n")
    if controllers:
        (ROOT / "data/animations/noon.json").write_text(json.dumps({"controllers": controllers}, indent=1) + "\n")


if __name__ == "__main__":
    main()
