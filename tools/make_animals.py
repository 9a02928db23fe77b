#!/usr/bin/env python3
"""Draws the farm's animals and self-moving props and writes their part of the farm scene.

Writes data/sprites/animals.json (three cows told apart by their patches, the horse,
a chicken, a fly, ten grass tufts with three sway frames, five long-grass blades with
their cut pictures), data/animations/animals.json (their states), and
data/scenes/farm/animals.json (the herd, the flock and the flies, all put away until
an hour shows them). Standard library only, in the style of tools/make_art.py:

    python3 tools/make_animals.py

Figures face right; pivots sit at the middle of the feet on the floor line.
"""
import json
from pathlib import Path

from make_art import Canvas, shade

ROOT = Path(__file__).resolve().parent.parent
RIM = "#2a1a0e"

# ---------------------------------------------------------------- cows and the horse

COWS = [  # body, patch, patch places (x0, y0, x1, y1 on the body)
    ("#f4f0e8", "#2a2420", [(3, 6, 6, 9), (11, 5, 14, 8)]),
    ("#f4f0e8", "#8a4a22", [(5, 5, 9, 9), (14, 7, 16, 9)]),
    ("#f0ece0", "#3a3434", [(2, 4, 4, 7), (8, 7, 12, 9), (15, 4, 16, 6)]),
]
HORSE = ("#8a5a30", "#5a3a1c", [])

# head height by state: 0 level, 1 half down, 2 at the grass
HEAD = {"idle": [0], "walk": [0, 0], "eat_nod": [1, 2], "eat_catch": [2, 2], "eat_up": [1, 0], "eat": [0, 0]}


def four_legged(body, patch, patches, head, leg_phase, chew, horse=False):
    c = Canvas(26, 16)
    top = 12 if horse else 11
    c.rect(3, 5, 18, top - 1, body)  # the barrel
    for x0, y0, x1, y1 in patches:
        c.rect(x0 + 2, y0, x1 + 2, min(y1, top - 1), patch)
    # legs: front and back pairs, one pair forward on the walk's second frame
    for x in (4, 6, 15, 17):
        step = (1 if (x < 10) == bool(leg_phase) else -1) if leg_phase is not None else 0
        c.line((x, 4), (x + step, 0), shade(body, 0.7) if not horse else "#3a2410")
    hy = {0: top - 1, 1: top - 4, 2: 2}[head]
    c.line((18, top - 2), (21, hy), body, width=2)  # neck
    c.rect(20, hy - 2, 24, hy + 1, body)  # head
    c.set(23, hy, RIM)  # eye
    c.set(24 if not chew else 25, hy - 2, shade(body, 0.6))  # mouth, moving while it chews
    if not horse:
        c.set(20, hy + 2, "#d8c8a0")  # horn
    else:
        c.line((17, top), (20, hy + 1), "#3a2410")  # mane
        c.line((3, top - 2), (1, 4), "#3a2410")  # tail
    c.set(2, top - 2, shade(body, 0.6))
    c.outline(RIM)
    return c


def herd_sprites(prefix, colours, horse=False):
    sprites, states = {}, {}
    n = 0
    for state, heads in HEAD.items():
        frames = []
        for i, head in enumerate(heads):
            leg = i if state == "walk" else None
            chew = state in ("eat_catch", "eat") and i == 1
            sprites[f"{prefix} {n}"] = four_legged(*colours, head, leg, chew, horse).sprite((12, 0))
            frames.append([f"{prefix} {n}", 0.4 if state in ("walk", "eat_catch", "eat") else 0.5])
            n += 1
        states[state] = {"frames": frames, "loop": state in ("idle", "walk", "eat_catch", "eat")}
    states["Default"] = states["idle"]
    return sprites, {"speed": 1, "states": states}


# ---------------------------------------------------------------- chickens and flies

def chicken(peck, step):
    c = Canvas(9, 9)
    body, comb = "#f8f4ec", "#d83020"
    c.rect(1, 2, 5, 5, body)
    c.set(0, 5, body)  # tail
    hx, hy = (6, 2) if peck else (6, 6)
    c.rect(hx - 1, hy - 1, hx, hy, body)
    c.set(hx - 1, hy + 1, comb)
    c.set(hx + 1, hy - 1, "#e8b030")  # beak
    c.set(hx, hy, RIM)
    c.line((3, 2), (3 - step, 0), "#e8b030")
    c.line((4, 2), (4 + step, 0), "#e8b030")
    c.outline(RIM)
    return c.sprite((4, 0))


def fly(up):
    c = Canvas(3, 3)
    c.set(1, 0, "#202020")
    c.set(0, 1 if up else 0, "#c8d8e8")
    c.set(2, 1 if up else 0, "#c8d8e8")
    return c.sprite((1, 0))


# ---------------------------------------------------------------- grass

def tuft(variant, sway):
    c = Canvas(9, 8)
    green = ["#4a8a3a", "#5a9a40", "#3a7a34"][variant % 3]
    blades = 3 + variant % 3
    for k in range(blades):
        x = 1 + k * 6 // max(blades - 1, 1)
        h = 3 + (variant + k) % 4
        lean = sway - 1 + (k % 2) * (variant % 2)
        c.line((x, 0), (x + lean, h), green if k % 2 else shade(green, 1.2))
    return c.sprite((4, 0))


def blade(variant, cut):
    c = Canvas(12, 14)
    green = ["#5a9a3a", "#6aa844", "#4a8a34", "#78b048", "#58943c"][variant]
    if cut:
        for k in range(3):
            c.line((1, k), (10, k + 1 + variant % 2), shade(green, 0.9 + 0.1 * k))
    else:
        for k in range(3):
            c.line((3 + 2 * k, 0), (2 + 3 * k, 9 + (variant + k) % 4), green if k != 1 else shade(green, 1.15))
    return c.sprite((5, 0))


def main():
    sprites, controllers = {}, {}
    for i, colours in enumerate(COWS):
        s, ctrl = herd_sprites(f"usi{i}", colours)
        sprites.update(s)
        controllers[f"usi{i}"] = ctrl
    s, ctrl = herd_sprites("uma", HORSE, horse=True)
    sprites.update(s)
    controllers["uma"] = ctrl

    sprites.update({"niwa 0": chicken(False, 0), "niwa 1": chicken(True, 0), "niwa 2": chicken(False, 1),
                    "niwa 3": chicken(False, -1)})
    controllers["niwa"] = {"speed": 1, "states": {
        "Default": {"frames": [["niwa 0", 1.6], ["niwa 1", 0.3]], "loop": True},
        "idle": {"frames": [["niwa 0", 1.6], ["niwa 1", 0.3]], "loop": True},
        "walk": {"frames": [["niwa 2", 0.2], ["niwa 3", 0.2]], "loop": True}}}
    sprites.update({"hae 0": fly(True), "hae 1": fly(False)})
    controllers["hae"] = {"speed": 1, "states": {
        "Default": {"frames": [["hae 0", 0.05], ["hae 1", 0.05]], "loop": True}}}

    for v in range(10):
        for f in range(3):
            sprites[f"kusa {3 * v + f}"] = tuft(v, f)
    blade_states = {}
    for v in range(5):
        sprites[f"kusa_naga {v}"] = blade(v, False)
        sprites[f"kusa_naga cut {v}"] = blade(v, True)
        blade_states[str(v)] = {"frames": [[f"kusa_naga cut {v}", 1]], "loop": False}
    blade_states["Default"] = {"frames": [["kusa_naga 0", 1]], "loop": True}
    controllers["kusa_naga"] = {"speed": 1, "states": blade_states}

    (ROOT / "data/sprites/animals.json").write_text(json.dumps({"sprites": sprites}, indent=1) + "\n")
    (ROOT / "data/animations/animals.json").write_text(json.dumps({"controllers": controllers}, indent=1) + "\n")
    (ROOT / "data/scenes/farm/animals.json").write_text(json.dumps(scene_part(), indent=2) + "\n")


# ---------------------------------------------------------------- the scene part

BARN_FLOOR = 182
DUNG_HEAP = (-152, BARN_FLOOR + 6)  # the flies circle over the heap in the barn
CHICKENS = 5


def figure(id_, sprite, controller, script, player_field, position, extra=None, order=0):
    components = [
        {"type": "spriteRenderer", "fields": {"spriteName": sprite, "sortingOrder": order}},
        {"type": "spriteAnimator", "fields": {"controller": controller, "startState": "idle"}},
        {"type": script, "fields": {player_field: id_}},
    ]
    if extra:
        components += extra
    return {"id": id_, "name": id_, "transform": {"position": list(position)}, "components": components}


def scene_part():
    cows = [figure(f"usi{i}", f"usi{i} 0", f"usi{i}", "usiScript", "usiAni", (-150 + 30 * i, BARN_FLOOR))
            for i in range(3)]
    hens = [figure(f"niwa{i}", "niwa 0", "niwa", "niwatoriScript", "niwaAni", (-60 + 40 * i, BARN_FLOOR),
                   extra=[{"type": "lightReflectionScript"}], order=9) for i in range(CHICKENS)]
    flies = []
    for i, (dx, dy) in enumerate(((-6, 2), (4, 5), (10, 1))):
        x, y = DUNG_HEAP[0] + dx, DUNG_HEAP[1] + dy
        flies.append({"id": f"hae{i}", "name": f"hae{i}", "transform": {"position": [x, y]}, "components": [
            {"type": "spriteRenderer", "fields": {"spriteName": "hae 0", "sortingOrder": 12}},
            {"type": "spriteAnimator", "fields": {"controller": "hae"}},
            {"type": "pixelSnapRestore"},
            {"type": "haeScript", "fields": {"centerDiff": [x, y]}}]})
    return {"objects": [
        # Put away until an hour shows them.
        {"id": "usiGroup", "name": "usiGroup", "active": False,
         "components": [{"type": "usiGroupScript", "fields": {"usis": [c["id"] for c in cows]}}], "children": cows},
        {**figure("uma", "uma 0", "uma", "usiScript", "usiAni", (-220, BARN_FLOOR)), "active": False},
        {"id": "niwaGroup", "name": "niwaGroup", "active": False,
         "components": [{"type": "niwatoriGroupScript", "fields": {"niwas": [h["id"] for h in hens]}}],
         "children": hens},
        {"id": "haeGroup", "name": "haeGroup", "children": flies},
    ]}


if __name__ == "__main__":
    main()
