#!/usr/bin/env python3
"""Draws the farm's animals and self-moving props and writes their part of the farm scene.

Writes data/sprites/animals.json (three cows told apart by their patches, the horse,
a chicken, a fly, ten grass tufts with three sway frames, five long-grass blades with
their cut pictures, the hand lantern lit and unlit with its glow, four hay bundles),
data/animations/animals.json (their states), and data/scenes/farm/animals.json (the
herd, the flock and the flies, all put away until an hour shows them; the lantern on
its hook by the house door; the hay bundles, hidden until the man carries them). Standard library only, in the style of tools/make_art.py:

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


# ---------------------------------------------------------------- the lantern and the hay

LAMP_GLOW = "#ffd890"


def lantern(lit):
    # Held by its ring (the hand is three below the pivot) or hung by it from a hook.
    c = Canvas(5, 11)
    c.line((0, 7), (2, 9), "#404040")  # the ring
    c.line((2, 9), (4, 7), "#404040")
    c.rect(0, 6, 4, 6, "#303030")  # the cap
    c.rect(0, 1, 4, 5, "#ffe070" if lit else "#58606a")  # the glass
    if lit:
        c.rect(2, 2, 2, 4, "#fff8e0")  # the flame
        c.set(1, 3, "#ffb040")
        c.set(3, 3, "#ffb040")
    else:
        c.rect(2, 2, 2, 3, "#3a3a3a")  # the cold wick
    for x in (0, 4):
        c.rect(x, 1, x, 5, "#303030")  # the frame
    c.rect(0, 0, 4, 0, "#303030")  # the foot
    c.outline(RIM)
    return c.sprite((2, 10))


def lantern_glow():
    c = Canvas(25, 25)
    for y in range(25):
        for x in range(25):
            d = ((x - 12) ** 2 + (y - 12) ** 2) ** 0.5
            if d <= 12:
                c.set(x, y, LAMP_GLOW + ("50" if d < 5 else "34" if d < 9 else "1c"))
    return c.sprite((12, 12))


def lantern_pool():
    # The light on the ground: its left end sits 13 left of the lamp.
    c = Canvas(27, 3)
    for x in range(27):
        edge = min(x, 26 - x)
        c.rect(x, 0, x, 0 if edge < 4 else 1 if edge < 9 else 2, LAMP_GLOW + ("28" if edge < 6 else "40"))
    return c.sprite((0, 1))


def hay_bundle(variant):
    c = Canvas(11, 8)
    straw, dark = ["#d8c060", "#e0c868", "#d0b458", "#dcc464"][variant], "#a88a38"
    c.rect(0, 1, 10, 6, straw)
    for k in range(variant % 2, 11, 2):
        c.set(k, 7 if (k + variant) % 3 else 6, straw)  # loose straws on top
        c.set(k, 3 + (k + variant) % 3, dark)
    for x in (3, 7):
        c.rect(x, 1, x, 6, "#7a5a2a")  # the twine
    c.outline(RIM)
    return c.sprite((5, 1))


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

    sprites.update({"lantern 0": lantern(False), "lantern 1": lantern(True), "lantern_glow": lantern_glow(),
                    "lantern_pool": lantern_pool()})
    for v in range(HAY_BUNDLES):
        sprites[f"hosikusa {v}"] = hay_bundle(v)

    (ROOT / "data/sprites/animals.json").write_text(json.dumps({"sprites": sprites}, indent=1) + "\n")
    (ROOT / "data/animations/animals.json").write_text(json.dumps({"controllers": controllers}, indent=1) + "\n")
    (ROOT / "data/scenes/farm/animals.json").write_text(json.dumps(scene_part(), indent=2) + "\n")


# ---------------------------------------------------------------- the scene part

BARN_FLOOR = 182
DUNG_HEAP = (-152, BARN_FLOOR + 6)  # the flies circle over the heap in the barn
CHICKENS = 5
HAY_BUNDLES = 4
LANTERN_HOOK = (347, -2)  # by the house door
HAY_STACK = (112, BARN_FLOOR)  # where the bundles wait, hidden, in the barn's entrance
LAMP_LIGHT = [1, 0.86, 0.62, 1]  # what the lantern paints on those near it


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
                   extra=[reflection()], order=9) for i in range(CHICKENS)]
    flies = []
    for i, (dx, dy) in enumerate(((-6, 2), (4, 5), (10, 1), (-14, 4), (16, 3), (0, 7))):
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
        lantern_object(),
    ] + hay_bundles()}


def reflection():
    return {"type": "lightReflectionScript", "fields": {"lightColor": LAMP_LIGHT, "distance": 40}}


def lantern_object():
    # Its light and the pool on the ground leave it while lit and come back when it goes out.
    pool = {"id": "lanternPool", "name": "lanternPool", "transform": {"position": [-13, -25]}, "components": [
        {"type": "spriteRenderer", "fields": {"spriteName": "lantern_pool", "sortingOrder": -19}}]}
    light = {"id": "lanternLight", "name": "lanternLight", "tag": "Light", "active": False,
             "transform": {"position": [0, -7]}, "components": [
                 {"type": "spriteRenderer", "fields": {"spriteName": "lantern_glow", "sortingOrder": -20}}],
             "children": [pool]}
    return {"id": "lantern", "name": "lantern", "transform": {"position": list(LANTERN_HOOK)}, "components": [
        {"type": "spriteRenderer", "fields": {"spriteName": "lantern 0", "sortingOrder": 11}},
        {"type": "lightScript", "fields": {"bodySpr": "lantern", "onOffSprites": ["lantern 0", "lantern 1"],
                                           "lightGroup": "lanternLight", "jimenLight": "lanternPool"}}],
        "children": [light]}


def hay_bundles():
    return [{"id": f"hosikusa{i}", "name": f"hosikusa{i}", "active": False,
             "transform": {"position": list(HAY_STACK)}, "components": [
                 {"type": "spriteRenderer", "fields": {"spriteName": f"hosikusa {i}", "sortingOrder": 13}},
                 reflection()]} for i in range(HAY_BUNDLES)]


if __name__ == "__main__":
    main()
