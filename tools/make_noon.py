#!/usr/bin/env python3
"""Draws the noon hours' own props and writes those hours' parts of the farm scene.

Writes data/sprites/noon.json, data/animations/noon.json and one part of
data/scenes/farm/ per entry of PARTS: each hour gives its sprites, its
animation controllers and its part. Standard library only, in the style of
tools/make_art.py:

    python3 tools/make_noon.py
"""
import json
import math
from pathlib import Path

from make_animals import HORSE, four_legged

from make_art import Canvas, shade, sprite_object, write_parts  # noqa: F401 (the hours draw with them)

ROOT = Path(__file__).resolve().parent.parent
RIM = "#2a1a0e"
ROOM_FLOOR, GROUND = 182, -34


# ---------------------------------------------------------------- the delivery

DRONE_START = (655, 0)  # a 10 s approach to the drop at x 355


def drone(tilt, carry, phase, claws_open=False):
    """Pivot at the bottom of the hanging box, so the drone at the ground line sets it down."""
    c = Canvas(26, 20)
    body, dark, light = "#3a3e44", "#22252a", "#9aa4b0"
    c.rect(8, 10, 17, 13, body)  # the body
    c.rect(10, 13, 15, 14, dark)
    c.set(16, 12, "#40e0ff")  # the camera's eye
    for x in (2, 23):  # the arms and rotors
        c.line((x, 15), (12, 12), dark)
        blade = 3 if phase else 2
        c.rect(x - blade, 16, x + blade, 16, light)
        c.rect(x, 15, x, 16, dark)
    if carry or claws_open:
        c.line((11, 9), (11, 8), dark)  # the claws round the box's top
        c.line((14, 9), (14, 8), dark)
        if claws_open:
            c.set(9, 8, dark)
            c.set(16, 8, dark)
            c.set(11, 8, None)
            c.set(14, 8, None)
        else:
            c.rect(10, 7, 11, 7, dark)
            c.rect(14, 7, 15, 7, dark)
    if tilt:  # nose down: the front lower than the back
        t = Canvas(26, 20)
        for y in range(c.h):
            for x in range(c.w):
                if c.px[y][x] is not None:
                    t.set(x, y + (13 - x) // 5, c.px[y][x])
        c = t
    c.outline(RIM)
    return c.sprite((13, 0))


def parcel():
    c = Canvas(9, 7)
    c.rect(0, 0, 8, 6, "#c8a060")
    c.rect(0, 5, 8, 5, "#b08848")  # the flaps
    c.rect(4, 0, 4, 6, "#e8d8a8")  # the tape
    c.outline(RIM)
    return c.sprite((4, 0))


def tree(front):
    w, h = (30, 46) if front else (26, 40)
    c = Canvas(w, h)
    leaf = "#2f6a2a" if front else "#4c7f44"
    c.rect(w // 2 - 1, 0, w // 2 + 1, h // 3, "#5a3a1e")  # the trunk
    for cx, cy, r in ((w // 2, h - 12, 11), (w // 2 - 6, h - 19, 8), (w // 2 + 6, h - 18, 8), (w // 2, h - 6, 6)):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    c.set(x, y, shade(leaf, 1.15 if (x + y) % 7 == 0 else 1))
    c.outline(RIM)
    return c.sprite((w // 2, 0))


def delivery_sprites():
    out = {"danboll": parcel(), "ki_front": tree(True), "ki_back": tree(False)}
    for tilt in (0, 1):
        for carry in (0, 1):
            for phase in (0, 1):
                out[f"drone {tilt}{carry}{phase}"] = drone(tilt, carry, phase)
    out["drone release"] = drone(0, 0, 0, claws_open=True)
    return out


def delivery_controllers():
    def spin(tilt, carry):
        return [[f"drone {tilt}{carry}0", 0.08], [f"drone {tilt}{carry}1", 0.08]]
    return {"drone": {"speed": 1, "states": {
        "Default": {"frames": spin(0, 0), "loop": True},
        "move": {"frames": spin(1, 0), "loop": True},
        "hover": {"frames": spin(0, 0), "loop": True},
        "move_carry": {"frames": spin(1, 1), "loop": True},
        "hover_carry": {"frames": spin(0, 1), "loop": True},
        "release": {"frames": [["drone 011", 0.4], ["drone release", 0.8]], "loop": False}}}}


def delivery():
    box = sprite_object("deliveryDanboll", "danboll", (0, 0), -40)
    drone_object = sprite_object("drone", "drone 000", DRONE_START, -39, active=False,
                                 extra=[{"type": "spriteAnimator", "fields": {"controller": "drone"}}])
    drone_object["children"] = [box]
    # The farm's two rows of trees, by the house and along the planting field: one pair of
    # groups that the delivery, the planting and the dreams show.
    front = {"id": "kiGroup", "name": "kiGroup", "active": False, "children": [
        sprite_object(f"kiFront{i}", "ki_front", (x, GROUND), -48)
        for i, x in enumerate((392, 545, 620, 1040, 1255, 1390, 1590))]}
    back = {"id": "kiBackGroup", "name": "kiBackGroup", "active": False, "children": [
        sprite_object(f"kiBack{i}", "ki_back", (x, GROUND), -70)
        for i, x in enumerate((300, 430, 505, 585, 660, 1090, 1200, 1330, 1460, 1540))]}
    scene = {"id": "delivery", "name": "delivery", "parent": "timeZone", "active": False, "components": [
        {"type": "delivery", "fields": {
            "kiGroup": "kiGroup", "kiBackGroup": "kiBackGroup", "drone": "drone", "droneAni": "drone",
            "danboll": "deliveryDanboll",
            # Only these lists put the delivery back: the box under the drone, after the drone's own place.
            "parent": "drone", "parentReturnObjects": ["deliveryDanboll"],
            "resetActiveFalseObjects": ["drone", "kiGroup", "kiBackGroup"],
            "resetActiveTrueObjects": ["deliveryDanboll"]}}]}
    return {"objects": [scene, drone_object, front, back]}


# ---------------------------------------------------------------- hour 12

def hour_12_sprites():
    def prop(w, h, draw, pivot=None):
        c = Canvas(w, h)
        draw(c)
        c.outline(RIM)
        return c.sprite(pivot or (w // 2, 0))

    def full_glass(c):
        c.rect(0, 0, 2, 4, "#b8d8e8")
        c.rect(0, 0, 2, 3, "#4a90d0")  # full to the brim

    def plate(c):
        c.rect(0, 0, 6, 0, "#f4f0e8")
        c.rect(1, 1, 5, 1, "#e0dcd0")

    def pasta(c):
        c.rect(0, 0, 4, 1, "#f0d070")
        c.set(1, 2, "#e8c060")
        c.set(3, 2, "#e8c060")

    def sauce(c):
        c.rect(0, 0, 2, 1, "#c03020")
        c.set(1, 2, "#a02818")

    def can(open_):
        def draw(c):
            c.rect(0, 0, 3, 4, "#b0b8c0")
            c.rect(0, 1, 3, 3, "#d04030")  # the label
            if open_:
                c.rect(0, 5, 3, 5, "#c03020")  # sauce at the rim
                c.line((3, 5), (5, 7), "#d0d8e0")  # the lid bent back
        return draw

    def jar(c):
        c.rect(0, 0, 3, 6, "#d8e8ec")
        c.rect(1, 1, 2, 5, "#f0d070")  # dry pasta
        c.rect(0, 7, 3, 7, "#8a5a30")

    def dipper(c):
        c.line((0, 2), (6, 2), "#8a5a30")
        c.rect(7, 0, 9, 2, "#c8ccd0")

    def ladle(c):
        c.line((1, 2), (1, 9), "#c8ccd0")
        c.rect(0, 0, 2, 1, "#c8ccd0")

    def bowl(c):
        c.rect(0, 0, 6, 2, "#c04040")
        c.rect(1, 2, 5, 2, "#a03030")

    def food(c):
        c.rect(0, 0, 4, 1, "#8a6a40")
        c.set(2, 2, "#6a4a28")

    def stove_open(c):
        c.rect(0, 0, 10, 7, "#1a1410")
        for x, h, colour in ((2, 3, "#e04010"), (4, 5, "#f08020"), (6, 4, "#f0c040"), (8, 2, "#e04010")):
            c.rect(x, 0, x, h, colour)  # the fire inside
        c.rect(11, 0, 11, 7, "#5a5a5a")  # the door swung open

    def boxes(c):
        c.rect(0, 0, 9, 6, "#c8a060")
        c.rect(1, 7, 8, 12, "#b89050")
        c.rect(4, 0, 4, 6, "#e8d8a8")
        c.rect(4, 7, 5, 12, "#e8d8a8")

    def front_door(c):
        c.rect(0, 0, 7, 15, "#1e1a14")  # the dark hall
        c.rect(8, 0, 9, 15, "#7a4a24")  # the door swung out

    def room_door(c):
        c.rect(0, 0, 9, 27, "#2a221a")
        c.rect(10, 0, 11, 27, "#8a5a30")

    out = {
        "cop_full": prop(3, 5, full_glass, (1, 0)), "noon_dish": prop(7, 2, plate),
        "noon_pasta": prop(5, 3, pasta), "noon_sauce": prop(3, 3, sauce),
        "sauce_kan": prop(4, 5, can(False), (2, 0)), "sauce_kan_open": prop(6, 8, can(True), (2, 0)),
        "pasta_bottle": prop(4, 8, jar, (2, 0)), "hisyaku": prop(10, 3, dipper, (5, 0)),
        "ladle": prop(3, 10, ladle, (1, 0)), "dogdish": prop(7, 3, bowl), "dogfood_food": prop(5, 3, food),
        "kitchen_stove_open": prop(12, 8, stove_open, (6, 0)), "danboll_put": prop(10, 13, boxes),
        "door_myhouse_open": prop(10, 16, front_door, (5, 0)), "door_room_open": prop(12, 28, room_door, (6, 0)),
    }
    for i in range(3):  # the steam rises and curls
        c = Canvas(9, 12)
        for k in range(4):
            y = (k * 3 + i) % 12
            x = 4 + (1 if (k + i) % 2 else -1) * (k % 3)
            c.rect(x, y, x + 1, y, "#f0f4f8" if k % 2 else "#d8e0e8")
        out[f"yuge {i}"] = c.sprite((4, 0))
    return out


def hour_12_controllers():
    return {"yuge": {"speed": 1, "states": {
        "Default": {"frames": [[f"yuge {i}", 0.3] for i in range(3)], "loop": True}}}}


def hour_12():
    room = ROOM_FLOOR
    dish = sprite_object("dish", "noon_dish", (290, room + 1), -1, active=False)
    pasta = sprite_object("dishPasta", "noon_pasta", (0, 1), -1, active=False)
    pasta["children"] = [sprite_object("dishPastaSauce", "noon_sauce", (0, 2), 0, active=False)]
    dish["children"] = [pasta]
    can = sprite_object("sauceKan", "sauce_kan", (281, room + 1), -1)
    # Where the man puts the can down; not its child, so the reset puts each back on its own.
    opened = sprite_object("sauceKan_open", "sauce_kan_open", (357, 193), 0, active=False)
    steam = sprite_object("yuge", "yuge 0", (247, 203), -20, active=False,
                          extra=[{"type": "spriteAnimator", "fields": {"controller": "yuge"}}])
    # The dog's dish and its food are the farm's one pair (hour 6's), referred to by id.
    props = [
        sprite_object("pastaBottle", "pasta_bottle", (300, room + 1), -1), dish, can, opened, steam,
        sprite_object("hisyaku", "hisyaku", (250, 195), -1),
        sprite_object("ladle", "ladle", (286, 203), -21),
        # The kitchen stove's own open door (the cheese stove's is another object).
        sprite_object("kitchenStoveOpen", "kitchen_stove_open", (209, room + 2), -21, active=False),
        sprite_object("danboll12", "danboll", (354, GROUND), -50, active=False),
        sprite_object("danboll_put", "danboll_put", (487, room + 5), -20),
        sprite_object("door_myhouse_open", "door_myhouse_open", (333, GROUND + 9), -55, active=False),
        sprite_object("door_room_open", "door_room_open", (405, room), -26, active=False),
    ]
    scene = {"id": "_12", "name": "_12", "active": False, "children": props, "components": [{"type": "_12", "fields": {
        "bottle": "pastaBottle", "dish": "dish", "dishPasta": "dishPasta", "dishPastaSauce": "dishPastaSauce",
        "sauceKan": "sauceKan", "sauceKan_open": "sauceKan_open", "cop": "cop",
        "copSprites": ["table_cop", "cop_full"], "ladle": "ladle", "yuge": "yuge", "dogdish": "dogdish",
        "dogfood_food": "dogfood_food", "hisyaku": "hisyaku", "kamado_open": "kitchenStoveOpen",
        "danboll": "danboll12", "danboll_put": "danboll_put", "door_myhouse_open": "door_myhouse_open",
        "door_room_open": "door_room_open",
        # What the man takes comes back here; what a step shows, hides or moves is put back by the lists.
        "parent": "_12", "parentReturnObjects": ["pastaBottle", "dish", "sauceKan", "hisyaku", "danboll12"],
        "resetActiveFalseObjects": ["kitchenStoveOpen", "yuge", "dish", "dishPasta", "dishPastaSauce",
                                    "sauceKan_open", "danboll12", "door_myhouse_open", "door_room_open"],
        "resetActiveTrueObjects": ["danboll_put", "pastaBottle", "cop", "hisyaku", "sauceKan", "ladle",
                                   "dogdish", "dogfood_food"]}}]}
    return {"objects": [scene]}


# ---------------------------------------------------------------- hour 15

HAY, HAY_DARK, HAY_LIGHT = "#d8c070", "#b09a48", "#f0dc90"
LOAD_X, LOAD_Y = -19, 11  # the load's foot on the wagon's bed, under its rim


def hay_mound(w, h, seed):
    """A mound of loose hay w wide and h high, stalks sticking out of its outline."""
    c = Canvas(w + 2, h + 2)
    for x in range(w):
        top = round(h * (1 - ((2 * x / max(1, w - 1)) - 1) ** 2) ** 0.5)  # a half ellipse
        for y in range(max(1, top)):
            c.set(x + 1, y, HAY_DARK if y < 1 else (HAY_LIGHT if (x * 3 + y * 5 + seed) % 7 == 0 else HAY))
        if (x + seed) % 4 == 0 and top > 0:
            c.set(x + 1, min(h + 1, top), HAY_DARK)  # a stray stalk
    c.outline(RIM)
    return c.sprite(((w + 2) // 2, 0))


# The man holds the rake and the fork 11 units behind and a little below his hand:
# each picture puts its grip that far from its pivot, the working end ahead of him.
def rake():
    c = Canvas(25, 8)
    c.line((7, 7), (20, 1), "#8a5a30")  # the shaft through the grip at (11, 5)
    c.rect(17, 1, 24, 1, "#6a4424")  # the head on the ground ahead
    for x in (17, 19, 21, 23):
        c.set(x, 0, "#5a5a5a")  # the teeth
    return c.sprite((0, 0))


def hay_fork(resting):
    if resting:  # leaning on the barn wall, tines up
        c = Canvas(5, 18)
        c.line((2, 0), (3, 13), "#8a5a30")
        for x in (1, 3, 4):
            c.line((x, 14), (x, 17), "#a0a8b0")
        c.rect(1, 14, 4, 14, "#a0a8b0")
        c.outline(RIM)
        return c.sprite((2, 0))
    c = Canvas(23, 6)
    c.line((4, 0), (18, 3), "#8a5a30")  # the shaft through the grip at (11, 1)
    for y in (2, 4):
        c.line((19, y), (22, y + 1), "#a0a8b0")  # the tines, ahead and up
    c.set(19, 3, "#a0a8b0")
    return c.sprite((0, 0))


def foreground_grass(w, seed):
    c = Canvas(w, 6)
    for x in range(w):
        h = 2 + (x * 7 + seed) % 4
        green = "#3f7a32" if (x + seed) % 3 else "#5a9a40"
        c.line((x, 0), (x + ((x + seed) % 3 - 1), h), green)
    return c.sprite((0, 0))


def horse_post():
    """The post the horse is tied to when it rests, its halter hanging on it."""
    c = Canvas(9, 16)
    c.rect(3, 0, 5, 13, "#7a5030")
    c.rect(2, 13, 6, 14, "#5a3a20")
    c.line((6, 11), (8, 6), "#c0a070")  # the rope
    c.rect(7, 4, 8, 6, "#6a3020")  # the halter
    c.outline(RIM)
    return c.sprite((4, 0))


def windrow(w, seed):
    """A row of cut hay drying on the meadow: low, loose, lighter on top."""
    c = Canvas(w, 4)
    for x in range(w):
        h = 1 + ((x * 5 + seed) % 7 > 1) + ((x * 3 + seed) % 11 > 6)
        if x < 2 or x > w - 3:
            h = 1
        for y in range(h):
            c.set(x, y, HAY_DARK if y == 0 else (HAY_LIGHT if (x + seed) % 5 == 0 else HAY))
    return c.sprite((w // 2, 0))


def hour_15_sprites():
    out = {f"hosikusa_car {n}": hay_mound(24 + n // 2, 3 + (13 * n) // 9, n) for n in range(10)}
    out.update({f"hosikusa_carry {n}": hay_mound(7 + 3 * n, 2 + 2 * n, n) for n in range(3)})
    out.update({"kumade": rake(), "noon_fork": hay_fork(False), "fork_sleep": hay_fork(True),
                "horse_post": horse_post()})
    out.update({f"kusakakusi {i}": foreground_grass(90, i) for i in range(2)})
    out.update({f"hay_meadow {i}": windrow(40 + 6 * i, i) for i in range(3)})
    return out


def hour_15():
    grass = {"id": "kusakakusi", "name": "kusakakusi", "active": False, "children": [
        sprite_object(f"kusakakusi{i}", f"kusakakusi {i % 2}", (x, GROUND - 6), 30)
        for i, x in enumerate(range(-1040, -600, 90))]}
    props = [sprite_object("fork_sleep", "fork_sleep", (121, ROOM_FLOOR), -18), grass]
    scene = {"id": "_15", "name": "_15", "active": False, "children": props, "components": [{"type": "_15", "fields": {
        "restartLoop": False, "car": "cart", "carAni": "cart", "bouSet": "horsePost",
        # The farm's one big barn door (the morning's) and the one hay meadow, by id.
        "soukoDoor": "barnDoorOpenOutside", "hosikusaFieldPrefab": "hosikusaMeadow",
        "hosikusa_carSprites": [f"hosikusa_car {n}" for n in range(10)],
        "hosikusa_carrySprites": [f"hosikusa_carry {n}" for n in range(3)],
        "hosikusa_car": "hosikusa_car", "hosikusa_carry": "hosikusa_carry", "fork": "hayFork",
        "kumade": "kumade", "fork_sleep": "fork_sleep", "kusakakusi": "kusakakusi",
        "houseKusaColor": [0.62, 0.56, 0.46, 1], "usiGroup": "usiGroup", "niwaGroup": "niwaGroup",
        # Rake, fork and heap ride home on the wagon; what a step shows or hides is put back by the lists.
        "parent": "cart", "parentReturnObjects": ["kumade", "hayFork", "hosikusa_carry"],
        "resetActiveFalseObjects": ["kumade", "hayFork", "hosikusa_car", "hosikusa_carry", "kusakakusi",
                                    "barnDoorOpenOutside", "usiGroup", "niwaGroup"],
        "resetActiveTrueObjects": ["fork_sleep", "horsePost"]}}]}
    return {"objects": [scene]}


def hour_15_cart():
    # What rides on the wagon in the hay hour, hidden until a step shows it.
    on_cart = [sprite_object("hosikusa_car", "hosikusa_car 0", (LOAD_X, LOAD_Y), -2, active=False),
               sprite_object("hosikusa_carry", "hosikusa_carry 0", (LOAD_X, LOAD_Y), 2, active=False),
               sprite_object("kumade", "kumade", (-30, 14), 1, active=False),
               sprite_object("hayFork", "noon_fork", (-10, 14), 1, active=False)]
    return {"objects": [{"parent": "cart", **o} for o in on_cart]}


def hay_meadow():
    """The hay meadow of the hay hour and the hay dream: rows of cut hay over the whole run
    but the yard by the house and the barn, drawn behind the figures."""
    rows = [sprite_object(f"hosikusaMeadow{i}", f"hay_meadow {i % 3}", (x, (i % 2) - 1), -6)
            for i, x in enumerate(x for x in range(-1000, 1560, 52) if not 40 <= x <= 440)]
    return {"templates": [{"id": "hosikusaMeadow", "name": "hosikusaField", "tag": "Back_World",
                           "transform": {"position": [0, GROUND]}, "children": rows}]}


def horse_post_part():
    # Beside the parked wagon's horse; it stands empty while the horse is out working.
    return {"objects": [sprite_object("horsePost", "horse_post", (252, GROUND), -31)]}


# ---------------------------------------------------------------- the tedder (hour 14 and the cart dream)

TEDDER_W, TEDDER_PIVOT = 80, 34
TEDDER_PARK = 309
TEDDER_RAKE = 15  # the forks, where the hay flies from: ahead of the origin in the facing
TEDDER_FRAME, TEDDER_DARK, TEDDER_FORK = "#7a7f86", "#4a4e54", "#b8bcc2"
MAN = {"skin": "#e0b090", "shirt": "#4a6a9a", "legs": "#5a4a3a", "hat": "#8a6a3a"}
ROBOT = {"skin": "#aab0b8", "shirt": "#8a9098", "legs": "#6a7078", "hat": "#5a6068"}


def seated(c, x, y, who, lean=0):
    """The man (or the robot) on the seat at (x, y): legs forward to the horse, hands on the reins."""
    p = ROBOT if who == "robot" else MAN
    c.rect(x, y, x + 5, y + 2, p["legs"])          # thighs
    c.rect(x + 5, y - 4, x + 6, y + 1, p["legs"])  # shins down to the footboard
    c.rect(x - 1 + lean, y + 3, x + 2 + lean, y + 9, p["shirt"])
    c.line((x + 2 + lean, y + 7), (x + 7, y + 5), p["shirt"])  # arms to the reins
    c.rect(x - 1 + lean, y + 10, x + 2 + lean, y + 13, p["skin"])
    c.rect(x - 2 + lean, y + 13, x + 3 + lean, y + 14, p["hat"])
    if who == "robot":
        c.rect(x + lean, y + 11, x + 2 + lean, y + 11, "#30c0e0")  # the visor


def climbing(c, x, y, who):
    """One foot on the step, a hand on the seat: getting on or off."""
    p = ROBOT if who == "robot" else MAN
    c.rect(x, y - 10, x + 1, y - 4, p["legs"])
    c.rect(x + 2, y - 7, x + 3, y - 1, p["legs"])
    c.rect(x - 1, y - 3, x + 3, y + 4, p["shirt"])
    c.line((x + 3, y + 2), (x + 6, y + 1), p["shirt"])
    c.rect(x, y + 5, x + 3, y + 8, p["skin"])
    c.rect(x - 1, y + 8, x + 4, y + 9, p["hat"])


def tedder_forks(c, x, lowered, turn):
    """The rotor of forks at x: down in the hay and turning, or raised for the road."""
    if lowered:
        for k in range(4):
            a = math.pi / 2 * k + (math.pi / 4 if turn % 2 else 0)
            c.line((x, 4), (x + 4 * math.cos(a), 4 + 3 * math.sin(a)), TEDDER_FORK)
        c.line((x, 4), (x - 3, 9), TEDDER_DARK)
    else:
        c.line((x - 3, 9), (x + 2, 12), TEDDER_DARK)
        for k in range(3):
            c.line((x + 2, 12), (x + 5, 10 + k), TEDDER_FORK)


def tedder_picture(kind, frame, who=None, lowered=True):
    c = Canvas(TEDDER_W, 34)
    walking = kind == "walk"
    lift = 1 - frame % 2 if walking else 0  # odd sprite numbers up a pixel
    px = TEDDER_PIVOT
    if kind in ("turn_1", "turn_2"):
        # The turn in two halves: the frame swings short while the horse comes round, then out again.
        step = frame if kind == "turn_1" else 1 - frame
        c.rect(px - 18 + 8 * step, 7, px + 8, 9, TEDDER_FRAME)
        tedder_forks(c, px + TEDDER_RAKE - 4 * step, False, frame)
        for wx in (px - 12 + 8 * step, px + 4):
            c.rect(wx - 2, 0, wx + 2, 5, TEDDER_DARK)
        horse = four_legged(*HORSE, 0, frame, False, horse=True) if step == 0 else None
        if horse:
            c.blit(horse, px + 20, 0)
        else:
            c.rect(px + 22, 4, px + 27, 15, HORSE[0])  # coming round towards us
            c.rect(px + 23, 15, px + 26, 19, HORSE[0])
    else:
        c.rect(px - 20, 6 + lift, px + 12, 9 + lift, TEDDER_FRAME)   # the frame
        c.rect(px - 8, 10 + lift, px - 2, 11 + lift, TEDDER_DARK)    # the seat
        c.line((px + 12, 8 + lift), (px + 22, 9), TEDDER_DARK)       # the shafts
        for wx in (px - 14, px + 2):
            for k in range(24):
                a = 2 * math.pi * k / 24
                c.set(wx + 4 * math.cos(a), 4 + 4 * math.sin(a), "#3a3a3a")
            c.set(wx, 4 + (frame % 2), TEDDER_FORK)
        tedder_forks(c, px + TEDDER_RAKE, lowered, frame)
        head = 1 if kind == "idle_empty" else 0  # parked: the horse grazes
        leg = frame if walking else None
        c.blit(four_legged(*HORSE, head, leg, False, horse=True), px + 20, lift)
        if who and kind in ("idle", "walk", "open"):
            seated(c, px - 7, 12 + lift, who, lean=frame if kind == "open" else 0)
        elif who and kind in ("risein", "getoff"):
            up = (frame == 1) == (kind == "risein")
            if up:
                seated(c, px - 7, 12, who)
            else:
                climbing(c, px - 12, 11, who)
    c.outline(RIM)
    return c.sprite((px, 0))


def tedder_states():
    """state -> (frames as (kind, frame, who, lowered), seconds a frame, loops)."""
    out = {
        "idle_empty": ([("idle_empty", 0, None, False)], 1, True),
        "idle": ([("idle", 0, None, True)], 1, True),
        "idle_close": ([("idle", 0, None, False)], 1, True),
        "turn_1": ([("turn_1", f, None, False) for f in (0, 1)], 0.75, False),
        "turn_2": ([("turn_2", f, None, False) for f in (0, 1)], 0.75, False),
    }
    for who, suffix in (("man", ""), ("robot", "_robot")):
        seat = "father" if who == "man" else "robot"
        out[f"idle_{seat}" if who == "man" else "idle_robot"] = ([("idle", 0, who, True)], 1, True)
        out["idle_father_close" if who == "man" else "idle_close_robot"] = ([("idle", 0, who, False)], 1, True)
        out["risein" + suffix] = ([("risein", f, who, True) for f in (0, 1)], 0.4, False)
        out["getoff" + suffix] = ([("getoff", f, who, True) for f in (0, 1)], 0.4, False)
        out["open" + suffix] = ([("open", 0, who, False), ("open", 1, who, True)], 0.5, False)
        out["walk" + suffix] = ([("walk", f, who, True) for f in (0, 1)], 0.3, True)
        out["walk_close" + suffix] = ([("walk", f, who, False) for f in (0, 1)], 0.3, True)
    return out


def tedder_numbers():
    """Sprite names "tedder N": each walking state starts on an odd number, so it bobs up there."""
    n, names = 1, {}
    for state, (frames, _, _) in tedder_states().items():
        if state.startswith("walk") and n % 2 == 0:
            n += 1
        names[state] = [f"tedder {n + i}" for i in range(len(frames))]
        n += len(frames)
    return names


def hay_row(variant):
    c = Canvas(34, 4)
    for x in range(34):
        h = 1 + (x * 7 + variant * 3) % 3
        for y in range(h):
            c.set(x, y, HAY if (x + y + variant) % 4 else HAY_DARK)
    c.outline(RIM)
    return c.sprite((17, 0))


def hay_clump(variant, height, spin):
    """One clump of a tumble, height pixels up; the sprite stands on the ground line."""
    c = Canvas(9, 22)
    y = 1 + height
    shapes = [[(0, 0, 5, 2)], [(1, 0, 4, 3)], [(0, 1, 6, 2), (2, 0, 3, 3)], [(0, 0, 3, 3), (3, 1, 6, 2)]]
    for x0, y0, x1, y1 in shapes[(variant + spin) % 4]:
        c.rect(1 + x0, y + y0, 1 + x1, y + y1, HAY)
    c.set(1 + (spin + variant) % 6, y + 1, HAY_DARK)
    c.outline(RIM)
    return c.sprite((4, 0))


# Each tumble: the heights of its frames (a different arc each).
CLUMP_ARCS = [(2, 7, 10, 7, 3, 0), (3, 9, 13, 11, 6, 1), (1, 5, 7, 5, 2, 0), (4, 11, 14, 9, 4, 0)]


def tedder_sprites():
    out = {}
    names = tedder_numbers()
    for state, (frames, _, _) in tedder_states().items():
        for name, (kind, f, who, lowered) in zip(names[state], frames):
            out[name] = tedder_picture(kind, f, who, lowered)
    for v in range(3):
        out[f"tedder_hay {v}"] = hay_row(v)
    for v, arc in enumerate(CLUMP_ARCS):
        for f, height in enumerate(arc):
            out[f"kusa_fry {v}{f}"] = hay_clump(v, height, f)
    return out


def tedder_controllers():
    names, states = tedder_numbers(), {}
    for state, (frames, seconds, loops) in tedder_states().items():
        states[state] = {"frames": [[n, seconds] for n in names[state]], "loop": loops}
    states["Default"] = states["idle_empty"]
    clump = {str(v): {"frames": [[f"kusa_fry {v}{f}", 0.1] for f in range(len(arc))], "loop": False}
             for v, arc in enumerate(CLUMP_ARCS)}
    clump["Default"] = {"frames": [["kusa_fry 00", 1]], "loop": False}
    return {"tedder": {"speed": 1, "states": states}, "kusa_fry": {"speed": 1, "states": clump}}


def tedder():
    # Parked in the yard, where every reset leaves it; the rake carries the point the hay flies from.
    machine = sprite_object("tedder", tedder_numbers()["idle_empty"][0], (TEDDER_PARK, GROUND), -30, extra=[
        {"type": "spriteAnimator", "fields": {"controller": "tedder", "startState": "idle_empty"}}])
    machine["children"] = [{"id": "tedderRake", "name": "tedderRake", "transform": {"position": [TEDDER_RAKE, 4]}}]
    # The hay turned over the field from -1100 to -700, and one flying clump, parked out of sight.
    rows = [sprite_object(f"tedderHay{i}", f"tedder_hay {i % 3}", (x, 0), 12)
            for i, x in enumerate(range(-1160, -630, 30))]
    field = sprite_object("tedderHayField", "tedder_hay 0", (0, GROUND), 12)
    field["children"] = rows
    clump = sprite_object("kusa_fry", "kusa_fry 00", (0, 1000), 14, extra=[
        {"type": "spriteAnimator", "fields": {"controller": "kusa_fry", "startState": "Default"}}])
    return {"templates": [field, clump], "objects": [machine]}


# ---------------------------------------------------------------- hour 14

def hour_14():
    scene = {"id": "_14", "name": "_14", "active": False, "components": [{"type": "_14", "fields": {
        "car": "tedder", "carAni": "tedder", "bouSet": "horsePost", "hosikusaPrefab": "tedderHayField",
        "kusa_fryPrefab": "kusa_fry", "usiGroup": "usiGroup", "niwaGroup": "niwaGroup",
        "turnPosition": "tedderRake",
        # The herd and the chickens go in again; the horse's post shows again by the reset itself.
        "resetActiveFalseObjects": ["usiGroup", "niwaGroup"]}}]}
    return {"objects": [scene]}


# ---------------------------------------------------------------- hour 13

MOWER_PARK_X = 282  # where every reset of the mowing hour leaves the mower
MOWER_W, MOWER_PIVOT = 64, 24
MOWER_IRON, MOWER_DARK, MOWER_RED = "#7a8088", "#3a3e44", "#b03a2a"
MAN_SHIRT, MAN_TROUSERS, MAN_SKIN = "#4a78b0", "#4a3a2a", "#e8b890"
ROBOT_BODY, ROBOT_DARK = "#b8c0c8", "#6a7078"
BLADE_GREENS = ["#5a9a3a", "#6aa844", "#4a8a34", "#78b048", "#58943c"]


def seated_rider(c, x, y, robot, pose):
    """The man or the robot at seat height y over x: pose "seated", "climb" (half up, one
    foot on the step) or "step" (stepping down beside the wheel)."""
    shirt, legs, head = (ROBOT_BODY, ROBOT_DARK, ROBOT_BODY) if robot else (MAN_SHIRT, MAN_TROUSERS, MAN_SKIN)
    if pose == "seated":
        c.rect(x, y + 1, x + 3, y + 8, shirt)  # the back upright on the seat
        c.line((x + 3, y + 1), (x + 7, y + 1), legs, width=2)  # the thighs forward
        c.line((x + 7, y), (x + 8, y - 5), legs)  # the shins to the foot board
        c.line((x + 3, y + 6), (x + 8, y + 4), shirt)  # the arms to the reins
        top = y + 9
    elif pose == "climb":
        c.rect(x - 3, y - 3, x, y + 4, shirt)  # leaning in over the step
        c.line((x - 2, y - 4), (x - 2, y - 9), legs)  # the foot on the step
        c.line((x, y - 4), (x + 3, y), legs)
        top = y + 5
    else:  # stepping down
        c.rect(x - 8, y - 6, x - 5, y + 1, shirt)
        c.line((x - 7, y - 7), (x - 9, y - 14), legs)  # one foot on the ground
        c.line((x - 5, y - 7), (x - 3, y - 10), legs)  # the other still on the step
        top = y + 2
    if robot:
        c.rect(x - 1 if pose == "seated" else x - 9 + (6 if pose == "climb" else 0), top,
               x + 4 if pose == "seated" else x - 4 + (6 if pose == "climb" else 0), top + 3, head)
        hx = x + 1 if pose == "seated" else x - 7 + (6 if pose == "climb" else 0)
        c.set(hx + 2, top + 2, "#40e0ff")  # the eye
        c.line((hx, top + 4), (hx, top + 5), ROBOT_DARK)  # the aerial
    else:
        hx = x if pose == "seated" else x - 8 + (6 if pose == "climb" else 0)
        c.rect(hx, top, hx + 3, top + 3, head)
        c.set(hx + 3, top + 2, RIM)  # the eye
        c.rect(hx - 1, top + 3, hx + 4, top + 4, "#c8a048")  # the straw hat


def mower_picture(kind, frame, rider=None, bar="down", lift=0):
    """Side view, facing right: the cutter bar low at the back (down) or standing up (up,
    or half-way while it lowers), the seat over the wheel, the box where the weak dog
    rides (its feet 11 left of the pivot at height 8), the horse in the shafts."""
    from make_animals import HORSE, four_legged
    from make_morning import horse_front

    c = Canvas(MOWER_W, 34)
    p = MOWER_PIVOT
    # the wheel, its spokes turning with the frame
    for k in range(24):
        a = 2 * math.pi * k / 24
        c.set(p + 5 * math.cos(a), 5 + 5 * math.sin(a), MOWER_DARK)
    spoke = frame % 2
    c.line((p - 3 + 6 * spoke, 2), (p + 3 - 6 * spoke, 8), MOWER_IRON)
    c.line((p - 3, 5), (p + 3, 5), MOWER_IRON)
    # the frame, the dog's box and the seat on its spring
    c.rect(p - 16, 8 + lift, p + 12, 9 + lift, MOWER_RED)
    c.rect(p - 15, 6 + lift, p - 8, 7 + lift, MOWER_IRON)
    c.line((p - 1, 10 + lift), (p - 3, 14 + lift), MOWER_DARK)
    c.rect(p - 5, 15 + lift, p, 15 + lift, MOWER_DARK)
    # the cutter bar with its teeth
    if bar == "down":
        c.rect(p - 22, 1, p - 6, 1, MOWER_IRON)
        for x in range(p - 22, p - 5, 2):
            c.set(x, 2, "#d8dce0")
        c.line((p - 6, 2), (p - 8, 7 + lift), MOWER_DARK)
    elif bar == "half":
        c.line((p - 9, 7 + lift), (p - 20, 13), MOWER_IRON, width=2)
    else:
        c.rect(p - 10, 8 + lift, p - 9, 24 + lift, MOWER_IRON)
        for y in range(10, 24, 2):
            c.set(p - 11, y + lift, "#d8dce0")
    # the shafts and the horse
    if kind in ("turn_1", "turn_2"):
        half = 0 if kind == "turn_1" else 1
        step = frame if half == 0 else 1 - frame
        c.line((p + 12, 9), (p + 20, 9 + 2 * step), MOWER_DARK)
        if step == 0:
            c.blit(four_legged(*HORSE, 0, frame, False, horse=True), p + 16, 0)
        else:
            c.blit(horse_front(0), p + 18, 0)
    else:
        c.line((p + 12, 9 + lift), (p + 20, 10), MOWER_DARK)
        leg = frame if kind.startswith("walk") else None
        c.blit(four_legged(*HORSE, 0, leg, False, horse=True), p + 16, lift)
    if rider:
        robot, pose = rider
        seated_rider(c, p - 4, 16 + lift, robot, pose)
    c.outline(RIM)
    return c.sprite((p, 0))


def mower_states():
    """State -> (frames as picture arguments, seconds a frame, loops). Walking frames bob:
    the first of each pair is lifted, and their numbers are odd."""
    out = {}
    for robot in (False, True):
        tail = "_robot" if robot else ""
        seated = (robot, "seated")
        for close, bar in (("", "down"), ("_close", "up")):
            walk = "walk" + close + tail
            out[walk] = ([("walk", f, seated, bar, 1 - f) for f in range(2)], 0.3, True)
            if robot:
                names = {"idle": "idle_robot" if not close else "idle_close_robot",
                         "risein": "risein" + close + "_robot", "getoff": "getoff" + close + "_robot"}
            else:
                names = {"idle": "idle_father" + close, "risein": "risein" + close, "getoff": "getoff" + close}
            out[names["idle"]] = ([("idle", 0, seated, bar, 0)], 1, True)
            out[names["risein"]] = ([("idle", 0, (robot, "step"), bar, 0), ("idle", 0, (robot, "climb"), bar, 0),
                                     ("idle", 0, seated, bar, 0)], 0.35, False)
            out[names["getoff"]] = ([("idle", 0, seated, bar, 0), ("idle", 0, (robot, "climb"), bar, 0),
                                     ("idle", 0, (robot, "step"), bar, 0)], 0.35, False)
    out["idle"] = ([("idle", 0, None, "down", 0)], 1, True)
    out["idle_close"] = ([("idle", 0, None, "up", 0)], 1, True)
    out["idle_empty"] = ([("idle", 0, None, "up", 0)], 1, True)
    out["open"] = ([("idle", 0, None, "up", 0), ("idle", 0, None, "half", 0), ("idle", 0, None, "down", 0)],
                   0.4, False)
    for turn in ("turn_1", "turn_2"):
        out[turn] = ([(turn, f, None, "down", 0) for f in range(2)], 0.75, False)
    return out


def mower_numbered():
    """The mower's sprites as "mower N" and its controller, N counted so that every
    walking state starts on an odd number."""
    sprites, states, n = {}, {}, 1
    for state, (frames, seconds, loops) in mower_states().items():
        if state.startswith("walk") and n % 2 == 0:
            n += 1
        names = []
        for args in frames:
            sprites[f"mower {n}"] = args
            names.append(f"mower {n}")
            n += 1
        states[state] = {"frames": [[name, seconds] for name in names], "loop": loops}
    states["Default"] = states["idle_empty"]
    return sprites, states


def long_blade(variant, frame):
    """One blade of the long grass in sway frame 0 (upright) to 2 (bent furthest)."""
    c = Canvas(14, 14)
    green = BLADE_GREENS[variant]
    for k in range(3):
        h = 9 + (variant + k) % 4
        lean = frame * (1 + k % 2)
        c.line((3 + 2 * k, 0), (2 + 3 * k + lean, h - frame // 2), green if k != 1 else shade(green, 1.15))
    return c.sprite((5, 0))


def hour_13_sprites():
    pictures, _ = mower_numbered()
    out = {name: mower_picture(*args) for name, args in pictures.items()}
    for v in range(5):
        for f in range(3):
            out[f"kusa_naga sway {v} {f}"] = long_blade(v, f)
    return out


def hour_13_controllers():
    _, states = mower_numbered()
    return {"mower": {"speed": 1, "states": states}}


def hour_13_blade_sprites():
    # Entry num * 6 + f is variant num's sway frame f; frames 3 to 5 repeat frame 2.
    return [f"kusa_naga sway {v} {min(f, 2)}" for v in range(5) for f in range(6)]


def hour_13():
    # One blade of the long grass: copied into rows at run time as "kusa_naga(Clone)". Its
    # player only plays the cut; the hour sets the sway's pictures itself.
    blade = {"id": "kusa_naga", "name": "kusa_naga", "tag": "Back_World", "components": [
        {"type": "spriteRenderer", "fields": {"spriteName": "kusa_naga sway 0 0", "sortingOrder": 3}},
        {"type": "spriteAnimator", "enabled": False, "fields": {"controller": "kusa_naga"}},
        {"type": "boxCollider2D", "fields": {"size": [2, 8], "offset": [0, 4], "pointerTarget": False}},
        {"type": "kusa_nagaScript", "fields": {"kusaSprite": "kusa_naga", "kusaAni": "kusa_naga"}}]}
    scene = {"id": "_13", "name": "_13", "active": False, "components": [{"type": "_13", "fields": {
        "car": "mower", "carAni": "mower", "bouSet": "horsePost", "usiGroup": "usiGroup", "niwaGroup": "niwaGroup",
        "kusa_naga_prefab": "kusa_naga", "kusaNagaSprites": hour_13_blade_sprites()}}]}
    return {"templates": [blade], "objects": [scene]}


def mower():
    # Outside any hour: a later dream may show it. Parked where the mowing hour's reset
    # leaves it; the cutter's trigger and body wake only while the hour mows.
    return {"objects": [sprite_object("mower", "mower 1", (MOWER_PARK_X, GROUND), -30, extra=[
        {"type": "spriteAnimator", "fields": {"controller": "mower", "startState": "idle_empty"}},
        {"type": "boxCollider2D", "enabled": False,
         "fields": {"isTrigger": True, "size": [6, 10], "offset": [-14, 4], "pointerTarget": False}},
        {"type": "rigidbody2D", "fields": {"bodyType": "dynamic", "gravityScale": 0, "simulated": False,
                                           "fixedRotation": True}},
        {"type": "car_cutScript", "fields": {"script13": "_13"}}])]}


# Part name -> (sprites, controllers, part); each hour adds its own line.
PARTS = {
    "delivery": (delivery_sprites, delivery_controllers, delivery),
    "_12": (hour_12_sprites, hour_12_controllers, hour_12),
    "_13": (hour_13_sprites, hour_13_controllers, hour_13),
    "mower": (lambda: {}, lambda: {}, mower),
    "_15": (hour_15_sprites, dict, hour_15),
    "_15_cart": (dict, dict, hour_15_cart),
    "horsePost": (dict, dict, horse_post_part),
    "hosikusaMeadow": (dict, dict, hay_meadow),
    "tedder": (tedder_sprites, tedder_controllers, tedder),
    "_14": (dict, dict, hour_14),
}


def main():
    write_parts(PARTS, "noon")


if __name__ == "__main__":
    main()
