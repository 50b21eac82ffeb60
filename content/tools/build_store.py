#!/usr/bin/env python3
"""Writes the shipped store: content/assets/store.json, content/templates/store.json and
content/scenes/Store.json. The layout and the balance (prices, timings, task worths) live
here in one place; run it after changing them and commit its output:

    python3 content/tools/build_store.py

Top view, the camera looking north (+z). The store floor is 44 x 54 m around the origin.

    north   tomato field   corn field    carrot field    apple trees
            sprayer spot   trash can     pumpkin field
    centre  tomato shelf   corn shelf    carrot shelf    pumpkin shelf   apple shelf
    south   register 1 + money pile      register 2 + money pile         upgrade zones
    west    dock tile, dock with its delivery trigger and money pile; the ship comes from the west
    entry   spawn point and exit at the south edge
"""

import json
import sys
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.dirname(HERE)

# ---- balance --------------------------------------------------------------------------------

START_MONEY = 30          # a new player can afford the first field tile with it
CARRY_START = 5           # items the player carries before any upgrade
CARRY_STEP = 2            # items per carry upgrade level
CARRY_PRICES = [60, 150, 300, 500]      # four levels
STOCKER_CARRY_START = 4
STOCKER_CARRY_STEP = 2
STOCKER_PRICES = [250, 400, 600]        # the second upgrade: the stocker's basket
CUSTOMER_SPAWN_DELAY = 5.0
QUEUE_LENGTH = 3          # customers queueing at each shelf (adds to the store maximum)
QUEUE_SPACING = 1.5       # metres between queue spots: 0.8 m wide customers stand apart

# kind: (colour, shape, size, task min, task max, worth per item, bed regrow seconds; apples
# grow on trees, whose timings are in the tuning asset)
KINDS = {
    "Tomato":  ([0.90, 0.15, 0.12, 1], "Sphere",   [0.34, 0.34, 0.34], 2, 3, 4, 1.0),
    "Corn":    ([0.98, 0.85, 0.20, 1], "Cylinder", [0.22, 0.45, 0.22], 2, 4, 4, 1.2),
    "Carrot":  ([1.00, 0.50, 0.10, 1], "Cone",     [0.24, 0.45, 0.24], 2, 4, 5, 1.2),
    "Pumpkin": ([0.95, 0.55, 0.05, 1], "Sphere",   [0.46, 0.38, 0.46], 1, 3, 6, 1.6),
    "Apple":   ([0.55, 0.85, 0.20, 1], "Sphere",   [0.30, 0.30, 0.30], 1, 3, 5, 0.0),
}
GROW_TIME = 1.5           # seconds a bed's item takes to grow

# Tiles in the order the floor opens up. Each entry: name, price, what it opens (its
# toActivateOnce), the tiles and upgrade zones its unlock shows next.
# The first tile is the tutorial's field; the second is the tutorial's step-6 tile, which
# the tutorial itself shows.
C, S = "Upgrades/CarryUpgrade", "Upgrades/StockerUpgrade"
TILES = [
    ("TomatoFieldTile",  30,  "Fields/TomatoField",   []),
    ("AppleShelfTile",   8,   "Shelves/AppleShelf",   ["Tiles/CornFieldTile", C]),
    ("CornFieldTile",    45,  "Fields/CornField",     ["Tiles/CornShelfTile", C]),
    ("CornShelfTile",    70,  "Shelves/CornShelf",    ["Tiles/Register2Tile", C]),
    ("Register2Tile",    120, "Registers/Register2",  ["Tiles/CashierTile", C]),
    ("CashierTile",      200, "Workers/Cashier",      ["Tiles/CarrotFieldTile", C]),
    ("CarrotFieldTile",  260, "Fields/CarrotField",   ["Tiles/CarrotShelfTile", C]),
    ("CarrotShelfTile",  320, "Shelves/CarrotShelf",  ["Tiles/StockerTile", C]),
    ("StockerTile",      380, "Workers/Stocker",      ["Tiles/SprayerTile", C, S]),
    ("SprayerTile",      450, "Sprayer",              ["Tiles/PumpkinFieldTile", C, S]),
    ("PumpkinFieldTile", 600, "Fields/PumpkinField",  ["Tiles/PumpkinShelfTile", C, S]),
    ("PumpkinShelfTile", 750, "Shelves/PumpkinShelf", ["Tiles/DockTile", C, S]),
    ("DockTile",         40,  "Dock",                 [C, S]),
]
# An upgrade zone switches itself off when a level is bought; every later unlock shows it
# again, so each unlock is a chance for one more level.
DOCK_ITEM = "Tomato"      # the dock tile is paid with this many items of this kind (its price)

# Sounds (content/audio, made by content/audio/src/make_sounds.py): asset name -> file, volume,
# start limit (game seconds) and extras. Coins rise a semitone a start through a run; the big
# moments dip the music. Levels measured over the bot's first 15 minutes (`farmstore --headless
# --sound-out`; each file's loudest 50 ms is -12 dBFS, so a volume v plays at -12 + 20 log v):
# the big moments loudest (-14 to -16), then money coming in and items landing (-18 to -19),
# money going out and harvesting (-21 to -23), the constant patter of notes on piles lowest
# (-26). The tutorial's chime follows its step's own sound instead of landing on it.
SOUNDS = {
    "ItemPickup":      ("item_pickup",      0.45, 0.06, {}),
    "ItemPlaced":      ("item_placed",      0.50, 0.06, {}),
    "ItemTrashed":     ("item_trashed",     0.55, 0.12, {}),
    "CoinDrop":        ("coin_drop",        0.30, 0.07, {}),
    "CoinCollect":     ("coin_collect",     0.55, 0.05, {"runPitchStep": 1, "runMaxSteps": 12, "runGap": 0.4}),
    "CoinPay":         ("coin_pay",         0.35, 0.05, {"runPitchStep": 0.5, "runMaxSteps": 12, "runGap": 0.4}),
    "TileUnlocked":    ("tile_unlocked",    0.80, 0.50, {"ducksMusic": True}),
    "UpgradeBought":   ("upgrade_bought",   0.75, 0.30, {"ducksMusic": True}),
    "RegisterServed":  ("register_served",  0.60, 0.25, {"ducksMusic": True}),
    "CustomerHappy":   ("customer_happy",   0.45, 0.20, {}),
    "TreeChop":        ("tree_chop",        0.50, 0.15, {}),
    "PlantHarvested":  ("plant_harvested",  0.55, 0.10, {}),
    "SprayerSpraying": ("sprayer_spraying", 0.45, 0.40, {}),
    "FieldPoisoned":   ("field_poisoned",   0.70, 0.50, {"ducksMusic": True}),
    "FieldCured":      ("field_cured",      0.70, 0.50, {"ducksMusic": True}),
    "ShipArriving":    ("ship_arriving",    0.75, 1.00, {"ducksMusic": True}),
    "ShipReward":      ("ship_reward",      0.75, 0.50, {"ducksMusic": True}),
    "TutorialStep":    ("tutorial_step",    0.60, 0.30, {"delay": 0.45}),
    "UiButton":        ("ui_button",        0.50, 0.05, {}),
}
MUSIC = ("StoreTune", "store_tune", 0.55)
# The relay's cues (game code plays these) -> sound.
SOUND_CUES = {
    "itemPickup": "ItemPickup", "itemPlaced": "ItemPlaced", "itemTrashed": "ItemTrashed", "coinDrop": "CoinDrop",
    "coinCollect": "CoinCollect", "coinPay": "CoinPay", "customerHappy": "CustomerHappy", "treeChop": "TreeChop",
    "plantHarvested": "PlantHarvested", "sprayerSpraying": "SprayerSpraying", "fieldPoisoned": "FieldPoisoned",
    "fieldCured": "FieldCured", "shipArriving": "ShipArriving", "shipReward": "ShipReward", "music": MUSIC[0],
}


def play(sound):
    """A scene-event binding that plays a sound."""
    return {"asset": sound, "method": "Play"}


def play_at(sound, path):
    """A scene-event binding that plays a sound heard from an object's place."""
    return {"asset": sound, "method": "PlayAt", "arg": ref(path)}


# ---- layout ---------------------------------------------------------------------------------

# Beside the first tile, and outside every trigger that takes money or items (checked below):
# a relaunch must never spend anything without the player's input.
PLAYER_START = [-9, 0, 11]
CAMERA_OFFSET = [0, 35.36, -35.36]   # metres from the player: 50 m away, 45 degrees down
CAMERA_VIEW_WIDTH = 18               # metres across at the player in portrait
SPAWN_POINT = [-3, 0, -24]
EXIT_POINT = [4, 0, -25]
ROAMING_CENTRE = [0, 0, -5]
# Floor each walker gets while customers roam (m²): the 5 m circle seats 26, more than the full
# store ever holds, so only a store crowded past that widens it.
ROAMING_AREA_PER_WALKER = 3

SHELF_Z = 0.0
SHELVES = {"Tomato": -12, "Corn": -6, "Carrot": 0, "Pumpkin": 6, "Apple": 12}
SHELF_TILE_Z = -2.6       # shelf tiles lie where the shelf's queue will stand

REGISTER_Z = -11.0
REGISTERS = {"Register1": -6, "Register2": 6}

FIELDS = {  # name: kind, centre
    "TomatoField": ("Tomato", [-13, 0, 15]),
    "CornField": ("Corn", [-3, 0, 15]),
    "CarrotField": ("Carrot", [7, 0, 15]),
    "PumpkinField": ("Pumpkin", [7, 0, 7.5]),
}
BED_OFFSETS = [[dx, 0, dz] for dz in (-1.5, 1.5) for dx in (-2.5, 0, 2.5)]

TREES = [[17, 0, 10], [17, 0, 14], [17, 0, 18]]
TREE_KINDS = {"Apple"}    # kinds that grow on trees, not in beds
# Out of every worker's way: a stocker walking from a bed to its shelf through the bin's trigger
# would have its whole load thrown away (checked below).
TRASH = [-19, 0, 19]
SPRAYER_SPOT = [-18, 0, 7.5]
DOCK_DELIVERY = [-20.2, 0, -1]
DOCK_MONEY = [-20, 0.03, -7]
SHIP_START = [-48, 0, 22]
# Berthed along the pier's sea end, heading south down the shore, its hull clear of the beach.
SHIP_DOCKED = [-25.6, 0, -1]
PIER = [-21, 0.05, -3]    # from the lawn's edge out over the beach to the berth
UPGRADES = {"CarryUpgrade": [15, 0, -15], "StockerUpgrade": [15, 0, -19.5]}
TILE_POS = {
    "TomatoFieldTile": FIELDS["TomatoField"][1],
    "AppleShelfTile": [SHELVES["Apple"], 0, SHELF_TILE_Z],
    "CornFieldTile": FIELDS["CornField"][1],
    "CornShelfTile": [SHELVES["Corn"], 0, SHELF_TILE_Z],
    "Register2Tile": [REGISTERS["Register2"], 0, -15],
    "CashierTile": [-1, 0, -18],
    "CarrotFieldTile": FIELDS["CarrotField"][1],
    "CarrotShelfTile": [SHELVES["Carrot"], 0, SHELF_TILE_Z],
    "SprayerTile": [-13, 0, 7.5],
    "StockerTile": [-1, 0, 5],
    "PumpkinFieldTile": FIELDS["PumpkinField"][1],
    "PumpkinShelfTile": [SHELVES["Pumpkin"], 0, SHELF_TILE_Z],
    "DockTile": [-18, 0, -4],
}

PLAYER_LAYER = 3          # the sprayer spot reacts to this layer only
TREE_LAYER = 8            # what the gathering checker searches

# The land and sea drawn round the store reach past anything the camera can show from
# anywhere the player, or a showcase, takes it (x west to east, z south to north).
SEA_EDGE = -22            # the shore: the floor's west edge
WATER_LEVEL = -0.35       # the sea's surface, a little under the lawn
# The fences meet at the corners: each run's end post stands on the other run's line, and a
# thicker corner post (fence_post) closes round both.
FENCE_POST = 0.14
FENCE_SOUTH = -27.4
GATE_Z = -25.4          # the gate's middle: its back on the south fence, its front eave 1 m past the spawn point
FENCE_EAST = 22.5 + FENCE_POST / 2
WORLD_WEST, WORLD_EAST = -170, 170
WORLD_SOUTH, WORLD_NORTH = -150, 170
TREE_REACH_NORTH = 82     # trees stop a little past where the camera can see
TREE_REACH_EAST = 72
TREE_REACH_SOUTH = -62

# ---- colours --------------------------------------------------------------------------------

GRASS = [0.42, 0.68, 0.32, 1]
FLOOR = [0.80, 0.76, 0.66, 1]
WOOD = [0.62, 0.42, 0.24, 1]
SOIL = [0.40, 0.26, 0.14, 1]
DARK = [0.25, 0.25, 0.28, 1]
TILE = [0.98, 0.86, 0.30, 1]
PAD = [0.30, 0.55, 0.95, 1]
MONEY = [0.30, 0.75, 0.35, 1]
WHITE = [1, 1, 1, 1]
ARROW = [1.0, 0.25, 0.55, 1]
WATER = [0.20, 0.45, 0.80, 1]
BORDER_GRASS = [0.38, 0.64, 0.30, 1]   # a shade darker than the store's own grass
MOWN = [0.46, 0.72, 0.35, 1]           # the lighter stripes of the mown lawn
FLOOR_DARK = [0.76, 0.71, 0.61, 1]     # every other plank of the shop floor
SAND = [0.90, 0.82, 0.58, 1]
PATH = [0.76, 0.68, 0.52, 1]

# ---- helpers --------------------------------------------------------------------------------


def obj(name, pos=None, comps=None, children=None, **extra):
    o = {"name": name}
    if pos is not None:
        o["position"] = [round(v, 3) for v in pos]
    for k, v in extra.items():
        o[k] = v
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def mesh(shape, size, color, model=None, **extra):
    """A mesh renderer; with a model (once its file exists) the model stands on the bottom of
    the shape's box (a plane's: its origin) in place of the shape."""
    c = {"type": "MeshRenderer", "shape": shape, "size": size, "color": color}
    if model and has_model(model):
        c["model"] = model
    c.update(extra)
    return c


def look(name, shape, size, color, pos=(0, 0, 0), model=None, **extra):
    """A child that only shows a shape (or the model in its place)."""
    return obj(name, list(pos), [mesh(shape, size, color, model)], **extra)


def looks(model, with_model, without):
    """Looks that one model replaces: `with_model` once it exists, else the shapes."""
    return with_model if has_model(model) else without


def has_model(name):
    """A model is used once its file is in content/models ("x_*": any file of the family)."""
    folder = os.path.join(CONTENT, "models")
    if name.endswith("*"):
        return os.path.isdir(folder) and any(
            f.startswith(name[:-1]) and f.endswith(".glb") for f in os.listdir(folder))
    return os.path.isfile(os.path.join(folder, name + ".glb"))


def trigger(size, center=None):
    c = {"type": "BoxCollider", "isTrigger": True, "size": size}
    if center is not None:
        c["center"] = center
    return c


def bind(path, comp, method, **extra):
    b = {"object": path, "component": comp, "method": method}
    b.update(extra)
    return b


def relay(path, comp, enter, exit_=None):
    return {"type": "ColliderTriggerEvent",
            "triggerEntered": [bind(path, comp, enter)],
            "triggerExited": [bind(path, comp, exit_)] if exit_ else []}


def asset(name):
    return {"asset": name}


def ref(path):
    return {"object": path}


def comp_ref(path, type_):
    return {"component": path, "type": type_}


def label(name, text, pos, size=48, color=WHITE, active=None, face=True):
    """A world-space canvas with one line of text, turned to the camera."""
    comps = [{"type": "Canvas"}]
    if face:
        comps.append({"type": "FaceCamera"})
    o = obj(name, pos, comps, [obj("Text", None, [{"type": "TextLabel", "text": text, "fontSize": size,
                                                      "color": color}])])
    if active is not None:
        o["active"] = active
    return o


def sub(a, b):
    return [a[i] - b[i] for i in range(3)]


def add(a, b):
    return [a[i] + b[i] for i in range(3)]


# ---- assets ---------------------------------------------------------------------------------

def build_assets():
    a = []
    # Shared values. Money, capacities, upgrade levels and flags are saved; the customer
    # count and maximum start at 0 at every load; input is allowed after every load.
    # What a save may bring back for each (savedMin, savedMax): money is never below 0, a
    # level lies within its zone's table and a capacity between its first and top level's.
    a += [
        {"name": "PlayerMoney", "type": "IntValue", "savable": True, "defaultValue": START_MONEY, "savedMin": 0},
        {"name": "CarryCapacity", "type": "IntValue", "savable": True, "defaultValue": CARRY_START,
         "savedMin": CARRY_START, "savedMax": CARRY_START + CARRY_STEP * len(CARRY_PRICES)},
        {"name": "CarryLevel", "type": "IntValue", "savable": True, "defaultValue": 1,
         "savedMin": 1, "savedMax": len(CARRY_PRICES) + 1},
        {"name": "StockerCapacity", "type": "IntValue", "savable": True, "defaultValue": STOCKER_CARRY_START,
         "savedMin": STOCKER_CARRY_START, "savedMax": STOCKER_CARRY_START + STOCKER_CARRY_STEP * len(STOCKER_PRICES)},
        {"name": "StockerLevel", "type": "IntValue", "savable": True, "defaultValue": 1,
         "savedMin": 1, "savedMax": len(STOCKER_PRICES) + 1},
        # Customers keep one capacity that nothing changes: their task sets their free slots.
        {"name": "CustomerCapacity", "type": "IntValue", "defaultValue": 10},
        {"name": "CustomerAmountInStore", "type": "IntValue", "defaultValue": 0, "resetOnEnable": True},
        {"name": "CustomerMaxInStore", "type": "IntValue", "defaultValue": 0, "resetOnEnable": True},
        {"name": "CanUseInput", "type": "BoolValue", "defaultValue": True, "resetOnEnable": True},
        {"name": "PlayerMovedOnce", "type": "BoolValue", "savable": True},
        {"name": "OnboardDone", "type": "BoolValue", "savable": True},
        {"name": "SprayerOnboardDone", "type": "BoolValue", "savable": True},
        {"name": "HapticOn", "type": "BoolValue", "savable": True, "defaultValue": True},
        {"name": "CompostUsed", "type": "BoolValue", "savable": True},
        {"name": "RoamingCentre", "type": "Vector3Value", "savable": True, "Value": ROAMING_CENTRE},
    ]
    # Event channels, one per announcement.
    for ev in ["OnGivingZoneAdded", "OnGroceryPlaceSpawned", "OnOrchardPlaceSpawned", "OnGroceryPlaceHasEmptySpot",
               "OnRegisterSpawned",
               "OnNewStockerAdded", "OnFieldAdded", "OnUnlockerUnlocked", "OnPlayerStartMoving",
               "OnPlayerStoppedMoving", "OnTutorialStepCompleted"]:
        a.append({"name": ev, "type": "GameEvent"})
    # Item kinds, the tree's gatherable kind and a plant kind nothing in the store uses.
    for kind in KINDS:
        a.append({"name": kind, "type": "ItemType"})
    a.append({"name": "AppleTree", "type": "ItemType"})
    a.append({"name": "Shrub", "type": "ItemType"})
    for kind, (_, _, _, lo, hi, worth, _) in KINDS.items():
        a.append({"name": kind + "Task", "type": "CustomerTask", "itemType": asset(kind), "taskIcon": kind.lower(),
                  "taskMinValue": lo, "taskMaxValue": hi, "taskWorth": worth})
    for name in FIELDS:
        a.append({"name": name + "Type", "type": "FieldType"})
    a += [
        {"name": "FieldSoil", "type": "Material", "colors": [{"name": "_BaseColor", "color": [0.52, 0.36, 0.20, 1]}]},
        {"name": "PoisonSoil", "type": "Material", "colors": [{"name": "_BaseColor", "color": [0.45, 0.20, 0.55, 1]}]},
        {"name": "Tuning", "type": "TweenSettingsValue",
         "itemPlacingPositionDuration": 0.22, "itemPlacingPositionEase": "OutQuad",
         "itemPlacingRotationDuration": 0.22, "itemPlacingRotationEase": "OutQuad",
         "itemTakingPositionDuration": 0.25, "itemTakingPositionEase": "OutQuad",
         "customerWaitTimeBeforeTake": 0.3, "customerDistanceToTaking": 1.2,
         "itemJumpStrength": 1.0, "itemJumpDuration": 0.35, "itemJumpEase": "Linear",
         "itemReorderDuration": 0.15, "itemReorderEase": "OutQuad",
         "moneyFlyDuration": 0.3, "moneyFlyEase": "InOutQuad", "moneySpeedUpPercent": 8,
         "treeShakeDuration": 0.45, "treeCutDelay": 0.15, "treeShakeStrength": [6, 0, 6], "treeShakeVibration": 10,
         "treeShakeEase": "Linear", "treeRegrowDelay": 8, "treeRegrowTime": 1.5, "treeRegrowEase": "OutBack",
         "treeResultJumpStrength": 1.0, "treeResultJumpDuration": 0.4, "treeResultJumpEase": "Linear"},
    ]
    for name, (file, volume, gap, extra) in SOUNDS.items():
        a.append({"name": name, "type": "Sound", "file": "audio/" + file + ".wav", "volume": volume,
                  "minInterval": gap, **extra})
    a.append({"name": MUSIC[0], "type": "Sound", "file": "audio/" + MUSIC[1] + ".wav", "volume": MUSIC[2],
              "loop": True})
    return {"assets": a}


# ---- templates ------------------------------------------------------------------------------

def build_templates():
    t = []
    for kind, (color, shape, size, *_rest) in KINDS.items():
        t.append(obj(kind + "Item", None, [{"type": "Item", "myItemType": asset(kind)},
                                           mesh(shape, size, color, kind.lower())]))
    t.append(obj("MoneyNote", None, [mesh("Box", [0.26, 0.05, 0.16], MONEY, "money_note")]))
    t.append(obj("Customer", None, [
        {"type": "NavMeshAgent", "speed": 3.5, "angularSpeed": 360, "acceleration": 12, "radius": 0.35},
        {"type": "Animator"},
        {"type": "CapsuleCollider", "radius": 0.35, "height": 1.7, "center": [0, 0.85, 0]},
        {"type": "ItemCarrier", "itemToCarryStartPlace": [0, 0.8, -0.55], "itemToCarryOffset": 0.25,
         "maxCarryingCapacity": asset("CustomerCapacity"), "tweenSettingsValue": asset("Tuning"),
         "itemsParent": ref("Customer")},
        {"type": "CustomerWalk", "animator": ref("Customer"), "roamingRadius": 5,
         "roamingAreaPerWalker": ROAMING_AREA_PER_WALKER, "roamingWorldCenter": asset("RoamingCentre"), "minWaitTimeBetweenRandomWalks": 1,
         "maxWaitTimeBetweenRandomWalks": 3, "normalWalkSpeed": 3.5, "reducedWalkSpeed": 2},
        {"type": "Customer", "taskCanvas": ref("Customer/TaskCanvas"),
         "taskImage": ref("Customer/TaskCanvas/Icon"), "taskAmountTxt": ref("Customer/TaskCanvas/Amount"),
         "myItemCarrier": ref("Customer"), "myWalkScript": ref("Customer")},
    ], [
        look("Body", "Capsule", [0.7, 1.7, 0.7], [0.85, 0.55, 0.75, 1], (0, 0.85, 0), "customer_*"),
        obj("TaskCanvas", [0, 2.4, 0], [{"type": "Canvas"}, {"type": "FaceCamera"}], [
            obj("Icon", [-0.3, 0, 0], [{"type": "UIImage", "size": [0.5, 0.5]}]),
            obj("Amount", [0.3, 0, 0], [{"type": "TextLabel", "fontSize": 40}]),
        ], active=False),
    ]))
    return {"templates": t}


# ---- scene ----------------------------------------------------------------------------------

def ground():
    return obj("Ground", None, None, [
        obj("Floor", [0, -0.5, 0], [{"type": "NavSurface", "size": [44, 1, 54]}, mesh("Box", [44, 1, 54], GRASS)]),
        look("ShopFloor", "Box", [30, 0.02, 16], FLOOR, (0, 0.01, -6)),
        # The sea runs west to the edge of anything the camera can see; its model has bands
        # of depth, foam at the beach and faceted swell, and casts no shadow.
        *looks("sea", [obj("Sea", [SEA_EDGE, WATER_LEVEL, 0],
                           [mesh("Plane", [SEA_EDGE - WORLD_WEST, 0.35, WORLD_NORTH - WORLD_SOUTH], WATER, "sea",
                                 castShadows=False)])],
               [look("Sea", "Box", [SEA_EDGE - WORLD_WEST, 0.5, WORLD_NORTH - WORLD_SOUTH], WATER,
                     ((SEA_EDGE + WORLD_WEST) / 2, WATER_LEVEL - 0.25, (WORLD_NORTH + WORLD_SOUTH) / 2))]),
        # Walls along the edges of the floor (not walkable, keep everyone on the ground), seen as fences.
        obj("WallNorth", [0, 0.5, 27.5], [{"type": "NavObstacle", "size": [44, 1, 1]}],
            fence_run("Fence", -22, FENCE_EAST, y=-0.5)),
        obj("WallEast", [22.5, 0.5, 0], [{"type": "NavObstacle", "size": [1, 1, 56]}],
            fence_run("Fence", FENCE_SOUTH - FENCE_POST / 2, 27.5 + FENCE_POST / 2, y=-0.5, along_z=True)),
    ])


def prop(name, model, size, pos, scale=1.0, turn=0.0, color=WHITE):
    """A decoration model standing on `pos` (its own origin), scaled and turned about y."""
    extra = {}
    if scale != 1.0:
        extra["scale"] = [round(scale, 3)] * 3 if not isinstance(scale, list) else [round(v, 3) for v in scale]
    if turn:
        extra["rotation"] = [0, round(turn, 1), 0]
    return obj(name, list(pos), [mesh("Plane", size, color, model)], **extra)


def fence_run(name, a, b, y=0.0, along_z=False):
    """Fence sections end to end from a to b (along x, or z), stretched a little to fit."""
    n = max(1, round((b - a) / 2.0))
    step = (b - a) / n
    out = []
    for i in range(n):
        c = a + (i + 0.5) * step
        pos = (0, y, c) if along_z else (c, y, 0)
        out.append(prop(name, "fence", [2.0, 0.95, 0.16], pos, [step / 2.0, 1, 1], 90 if along_z else 0))
    return out


def surroundings():
    """Land, trees, fences and a path around the store, so the camera never shows the void.
    Looks only: nothing here collides or changes where anyone can walk."""
    rng = random.Random(19)
    half_x, half_z = 22, 27  # the store's floor
    out = []

    # Grass on three sides (the sea is the fourth), level with the floor's top.
    def land(name, x0, x1, z0, z1, color=BORDER_GRASS, top=-0.01, thick=1.0):
        out.append(look(name, "Box", [x1 - x0, thick, z1 - z0], color,
                        ((x0 + x1) / 2, top - thick / 2, (z0 + z1) / 2)))

    # A flat patch of colour lying on the ground: no sides, which would show as thin seams
    # between patches a few millimetres apart, and no shadow.
    def patch(name, x0, x1, z0, z1, color, top):
        out.append(obj(name, [(x0 + x1) / 2, top, (z0 + z1) / 2],
                       [mesh("Plane", [x1 - x0, 0, z1 - z0], color, castShadows=False)]))
    land("GrassNorth", SEA_EDGE, WORLD_EAST, half_z, WORLD_NORTH)
    land("GrassEast", half_x, WORLD_EAST, WORLD_SOUTH, half_z)
    land("GrassSouth", SEA_EDGE, half_x, WORLD_SOUTH, -half_z)
    # Mown stripes on the store's lawn and planks of two tones on the shop floor: the ground
    # reads as ground, not a flat sheet, without busying the picture.
    for i in range(0, 11, 2):
        patch("Mown", -half_x + 4 * i, -half_x + 4 * i + 4, -half_z, half_z, MOWN, top=0.008)
    for i in range(0, 16, 2):
        patch("Plank", -15, 15, -14 + i, -13 + i, FLOOR_DARK, top=0.025)
    # The beach along the sea, sloping under the water.
    z = WORLD_SOUTH
    while z < WORLD_NORTH:
        out.append(prop("Shore", "shore", [2, 0.55, 4], (SEA_EDGE - 1, 0, z + 2)))
        z += 4

    # A path from the store's door out to the south, and one along the north wall.
    path_x = (SPAWN_POINT[0] + EXIT_POINT[0]) / 2
    land("PathSouth", path_x - 2.5, path_x + 2.5, WORLD_SOUTH, -half_z, PATH, top=0.0, thick=0.1)
    # ... and on inside the gate to the shop floor, wide enough for both doors, so customers
    # come in and go out along a walk rather than out of a slab on the lawn.
    land("PathIn", SPAWN_POINT[0] - 1.6, EXIT_POINT[0] + 1.9, -half_z, -14, PATH, top=0.012, thick=0.012)
    land("PathNorth", SEA_EDGE, WORLD_EAST, half_z + 1.5, half_z + 4, PATH, top=0.0, thick=0.1)

    # A fence along the south edge, open at the door, and hedges outside the east and south
    # fences.
    gap = (path_x - 4, path_x + 4)
    fence = fence_run("Fence", -half_x, gap[0]) + fence_run("Fence", gap[1], FENCE_EAST)
    out.append(obj("FenceSouth", [0, 0, FENCE_SOUTH], None, fence))
    # The gate over the road in: its roof covers the spawn point and the exit, so customers
    # walk out from under it and leave under it instead of appearing and vanishing on the walk.
    out.extend(looks("store_gate", [prop("Gate", "store_gate", [11.6, 4.25, 4.82], (path_x, 0, GATE_Z))], []))
    out.append(obj("FenceCorners", None, None, [
        prop("Corner", "fence_post", [0.18, 1.05, 0.18], (22.5, 0, z)) for z in (FENCE_SOUTH, 27.5)]))
    hedge = []
    z = -half_z - 1
    while z < half_z + 1:
        hedge.append(prop("Hedge", "bush", [1.41, 0.86, 0.96], (half_x + 1.9, 0, z), rng.uniform(1.0, 1.3),
                          rng.uniform(0, 360)))
        z += 1.3
    x = -half_x
    while x < half_x + 2:
        if not gap[0] - 1 < x < gap[1] + 1:
            hedge.append(prop("Hedge", "bush", [1.41, 0.86, 0.96], (x, 0, -half_z - 1.6), rng.uniform(1.0, 1.3),
                              rng.uniform(0, 360)))
        x += 1.3
    out.append(obj("Hedges", None, None, hedge))

    # A pond in the north-east field (a landscape screen shows it from the store's corner).
    out.extend(looks("pond", [obj("Pond", [44, 0, 46], [mesh("Plane", [19.4, 0.76, 12.65], WATER, "pond", castShadows=False)])], [
        look("Pond", "Cylinder", [16, 0.1, 10], WATER, (44, -0.03, 46)),
        look("PondBank", "Cylinder", [17.6, 0.06, 11.6], SAND, (44, -0.04, 46))]))

    # Trees, bushes and rocks scattered over the land, kept off the paths and the pond.
    def clear(x, z, margin=3):
        if -half_x - margin < x < half_x + margin and -half_z - margin < z < half_z + 5:
            return False  # the store and a strip round it
        if abs(x - path_x) < 4.5 and z < -half_z:
            return False
        if half_z + 0.5 < z < half_z + 5:
            return False
        if ((x - 44) / 10) ** 2 + ((z - 46) / 7) ** 2 < 1:
            return False
        return x > SEA_EDGE + 2
    plants = []
    step = 7.5
    z = TREE_REACH_SOUTH
    while z < TREE_REACH_NORTH:
        x = SEA_EDGE + 3
        while x < TREE_REACH_EAST:
            px, pz = x + rng.uniform(-2, 2), z + rng.uniform(-2, 2)
            kind = rng.random()
            if clear(px, pz):
                h = rng.uniform(0.85, 1.25)
                turn = rng.uniform(0, 360)
                if kind < 0.45:
                    plants.append(prop("Pine", "tree_pine", [2.24, 4.7, 2.19], (px, 0, pz), h, turn))
                elif kind < 0.8:
                    plants.append(prop("Oak", "tree_round", [2.52, 3.86, 2.1], (px, 0, pz), h * 1.15, turn))
                elif kind < 0.93:
                    plants.append(prop("Bush", "bush", [1.41, 0.86, 0.96], (px, 0, pz), h * 1.2, turn))
                else:
                    plants.append(prop("Rock", "rock", [0.88, 0.55, 0.66], (px, 0, pz), h * 1.4, turn))
            x += step
        z += step
    # Tufts and flowers over the near land, where the camera sees it.
    for _ in range(260):
        px, pz = rng.uniform(SEA_EDGE, half_x + 30), rng.uniform(-half_z - 25, half_z + 30)
        if clear(px, pz, margin=0.6):
            if rng.random() < 0.7:
                plants.append(prop("Tuft", "grass_tuft", [0.27, 0.42, 0.41], (px, 0, pz), rng.uniform(1.0, 1.6),
                                   rng.uniform(0, 360)))
            else:
                plants.append(prop("Flowers", "flower", [0.58, 0.61, 0.52], (px, 0, pz), rng.uniform(0.9, 1.3),
                                   rng.uniform(0, 360)))
    out.append(obj("Plants", None, None, plants))
    return obj("Surroundings", None, None, out)


def managers():
    tasks = [asset(k + "Task") for k in ["Tomato", "Apple", "Corn", "Carrot", "Pumpkin"]]
    records = []
    for name, _, _, opens in TILES:
        if not opens:
            continue
        records.append({"unlocker": comp_ref("Tiles/" + name, "GroundUnlockerItem" if name == "DockTile"
                                             else "GroundUnlockerMoney"),
                        "toActivateOnUnlockerUnlocked": [ref(p) for p in opens]})
    return [
        obj("Managers", None, [
            {"type": "CustomerTaskGiver", "possibleTasks": tasks},
            {"type": "CustomerGroceryFinder", "customerMaxInStore": asset("CustomerMaxInStore")},
            {"type": "RegistersManager", "registerSprite": "coin"},
            {"type": "StockerJobManager"},
            {"type": "FieldsManager", "fieldEventsManager": ref("Managers")},
            {"type": "FieldEventsManager", "sprayerUnlocker": comp_ref("Tiles/SprayerTile", "GroundUnlockerMoney"),
             "minFieldAmount": 1, "maxFieldAmount": 1, "minTimeBetweenPoison": 90, "maxTimeBetweenPoison": 150},
            {"type": "ProgressionUnlockerManager", "currentPlayCam": ref("PlayCam"), "canUseInput": asset("CanUseInput"),
             "initialCamDelay": 0.3, "camWaitTime": 1.0, "useCamShowcase": True, "unlockerEvents": records},
        ]),
        obj("SaveCenter", None, [{"type": "DataCenter", "dataContainers": []}]),
        obj("FrameRate", None, [{"type": "TargetFrameRATE"}]),
        obj("Haptics", None, [{"type": "CallHaptic", "hapticOn": asset("HapticOn")}],
            [obj("Indicator", [0, 0, 0])]),
        obj("Sounds", None, [{"type": "CallSound", **{cue: asset(s) for cue, s in SOUND_CUES.items()}}]),
        obj("Analytics", None, [
            {"type": "AnalyticsZorly", "onboardDone": asset("OnboardDone")},
            {"type": "GameEventListeners", "Event": asset("OnUnlockerUnlocked"),
             "OnRaiseSceneObject": [bind("Analytics", "AnalyticsZorly", "UnlockerUnlocked"), play("TileUnlocked")]},
            {"type": "GameEventListeners", "Event": asset("OnTutorialStepCompleted"),
             "OnRaiseEmpty": [bind("Analytics", "AnalyticsZorly", "OnTutorialStepCompleted"), play("TutorialStep")]},
        ]),
        obj("Relays", None, [
            {"type": "GameEventListeners", "Event": asset("OnGroceryPlaceSpawned"), "OnRaiseSceneObject": [
                bind("Managers", "CustomerGroceryFinder", "AddNewGroceryPlace"),
                bind("Managers", "CustomerTaskGiver", "UpdateTasksListBasedOnGroceryPlaceSpawned"),
                bind("Managers", "StockerJobManager", "AddNewPlacingZoneFromGroceryPlace")]},
            # The shelf of tree fruit announces itself apart: stockers only harvest beds, so the
            # stocker job manager never hears of it and gives stockers shelves they can fill.
            {"type": "GameEventListeners", "Event": asset("OnOrchardPlaceSpawned"), "OnRaiseSceneObject": [
                bind("Managers", "CustomerGroceryFinder", "AddNewGroceryPlace"),
                bind("Managers", "CustomerTaskGiver", "UpdateTasksListBasedOnGroceryPlaceSpawned")]},
            {"type": "GameEventListeners", "Event": asset("OnGroceryPlaceHasEmptySpot"), "OnRaiseSceneObject": [
                bind("Managers", "CustomerGroceryFinder", "GroceryPlaceAvailable")]},
            {"type": "GameEventListeners", "Event": asset("OnRegisterSpawned"), "OnRaiseSceneObject": [
                bind("Managers", "RegistersManager", "AddNewRegister")]},
            {"type": "GameEventListeners", "Event": asset("OnNewStockerAdded"), "OnRaiseSceneObject": [
                bind("Managers", "StockerJobManager", "AddNewStocker")]},
            {"type": "GameEventListeners", "Event": asset("OnFieldAdded"), "OnRaiseSceneObject": [
                bind("Managers", "FieldsManager", "AddField")]},
        ]),
    ]


def ui():
    return [
        # The joystick's canvas stays in screen pixels: its radius is the game's drag scale.
        # The window draws it only while a finger is down, where the finger went down.
        obj("HUD", None, [{"type": "Canvas", "renderMode": "ScreenSpace", "anchor": [0, 0], "sortOrder": 1}], [
            obj("JoystickBackground", [540, 420, 0], [{"type": "UIImage", "sprite": "joystick_base", "size": [300, 300],
                                                         "color": [1, 1, 1, 0.35]}]),
            obj("JoystickHandle", [540, 420, 0], [{"type": "UIImage", "sprite": "joystick_knob", "size": [120, 120],
                                                     "color": [1, 1, 1, 0.8]}]),
            # The money panel hangs from the top edge, below a safe margin for notches, and
            # keeps its proportions at any screen size.
            obj("TopBar", None, [{"type": "Canvas", "renderMode": "ScreenSpace", "anchor": [0.5, 1],
                                  "position": [0, -120], "sortOrder": 2, "scaleWithScreen": True}], [
                obj("MoneyPanel", [0, 0, 0], [{"type": "UIImage", "sprite": "money_panel", "size": [340, 104],
                                               "color": [0.1, 0.12, 0.16, 0.72]}]),
                obj("Coin", [-112, 0, 0], [{"type": "UIImage", "sprite": "coin", "size": [84, 84]}]),
                obj("Money", [36, 0, 0], [{"type": "TextLabel", "fontSize": 64, "color": WHITE},
                                          {"type": "WriteUISimple", "useScriptableValue": True,
                                           "valueToUse": asset("PlayerMoney")}]),
            ]),
            obj("MoveHint", None, [{"type": "Canvas", "renderMode": "ScreenSpace", "anchor": [0.5, 0.36],
                                    "sortOrder": 2, "scaleWithScreen": True}], [
                obj("Text", [0, 0, 0], [{"type": "TextLabel", "text": "Drag anywhere to walk", "fontSize": 56}]),
            ], active=False),
        ]),
        obj("Joystick", None, [{"type": "JoystickController",
            "background": ref("HUD/JoystickBackground"), "joystickHandle": ref("HUD/JoystickHandle"),
            "playerTransform": ref("Player"), "CanUseInput": asset("CanUseInput"),
            "playerMovedOnce": asset("PlayerMovedOnce"), "minMovementSpeed": 0, "maxMovementSpeed": 900,
            "rotationSpeed": 900, "minAnimationSpeed": 0.6, "maxAnimationSpeed": 1.4,
            "playerAnimator": ref("Player"),
            "OnPlayerStartMoving": asset("OnPlayerStartMoving"), "OnPlayerStoppedMoving": asset("OnPlayerStoppedMoving")}]),
        # A long lens from 50 m at 45 degrees: about 18 m across at the player in portrait, and
        # tall things stand straight at the screen's edges.
        obj("PlayCam", [0, 14, -24], [
            {"type": "Camera", "fieldOfView": 30, "nearClipPlane": 5, "farClipPlane": 400,
             "backgroundColor": [0.55, 0.75, 0.95, 1]},
            {"type": "PlayCamera", "follow": ref("Player"), "offset": CAMERA_OFFSET, "viewWidth": CAMERA_VIEW_WIDTH,
             "blendTime": 0.8}], tag="MainCamera"),
    ]


def player():
    return [
        obj("Player", PLAYER_START, [
            {"type": "Animator"},
            {"type": "CapsuleCollider", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]},
            # The stack is held in front of the chest, 0.7 m ahead (the carrier adds 1 m of
            # forward) and 1.15 m up: from behind, the play camera sees it over the head; from
            # anywhere else, in front of the body.
            {"type": "ItemCarrier", "itemToCarryStartPlace": [0, 1.15, -0.3], "itemToCarryOffset": 0.3,
             "maxCarryingCapacity": asset("CarryCapacity"), "tweenSettingsValue": asset("Tuning"),
             "itemsParent": ref("Player")},
            {"type": "Player", "playerMoney": asset("PlayerMoney"), "myItemCarrier": ref("Player"),
             "myJoystickController": ref("Joystick"), "animator": ref("Player"), "sickleObj": ref("Player/Sickle"),
             "myCart": ref("PlayerCart")},
            {"type": "TreeGatherer", "itemTakerObj": ref("Player"), "animator": ref("Player"),
             "axeObj": ref("Player/Axe")},
            {"type": "PlantGatherer", "itemTakerObj": ref("Player")},
            {"type": "GatheringChecker", "gatherLayer": 1 << TREE_LAYER, "itemCarrier": ref("Player"),
             "player": ref("Player"), "treeType": asset("AppleTree"),
             "treeGatherer": comp_ref("Player", "TreeGatherer"), "plantType": asset("Shrub"),
             "plantGatherer": comp_ref("Player", "PlantGatherer"), "gatherRadius": 1.0, "gatherRange": 1.2},
            # The checker looks for a tree in reach each time the player lets go.
            {"type": "GameEventListeners", "Event": asset("OnPlayerStoppedMoving"),
             "OnRaiseEmpty": [bind("Player", "GatheringChecker", "CheckForGathering")]},
            {"type": "MaxCarryBoard", "itemCarrier": ref("Player"), "maxBoardHolder": ref("Player/MaxBoard")},
        ], [
            look("Body", "Capsule", [0.8, 1.8, 0.8], [0.20, 0.45, 0.90, 1], (0, 0.9, 0), "farmer"),
            *([] if has_model("farmer") else
              [look("Hat", "Cylinder", [0.9, 0.12, 0.9], [0.95, 0.80, 0.30, 1], (0, 1.85, 0))]),
            look("Sickle", "Box", [0.08, 0.5, 0.3], [0.75, 0.75, 0.8, 1], (0.45, 1.0, 0.3), active=False),
            look("Axe", "Box", [0.1, 0.7, 0.25], [0.55, 0.35, 0.2, 1], (0.45, 1.1, 0.3), active=False),
            # Moved just over the stack whenever it shows.
            label("MaxBoard", "MAX", [0, 3.1, 0.7], size=56, color=[1, 0.3, 0.3, 1], active=False),
        ], tag="Player", layer=PLAYER_LAYER),
        # The cart the sprayer rides on; it trails the player and shows only with the sprayer.
        obj("PlayerCart", PLAYER_START, [
            {"type": "Cart", "sprayerObj": ref("PlayerCart/Sprayer"), "sprayerParticle": ref("PlayerCart/Sprayer/Spray")},
            {"type": "CartMovement", "playerTransform": ref("Player"), "offset": [0, 0, 0], "positionLerpSpeed": 12,
             "rotationLerpSpeed": 10, "childTransform": ref("PlayerCart/Sprayer/Body"),
             "leftWheel": ref("PlayerCart/Sprayer/WheelLeft"), "rightWheel": ref("PlayerCart/Sprayer/WheelRight"),
             "minRotationAngle": -4, "maxRotationAngle": 4, "minRotationSpeed": 5, "maxRotationSpeed": 20,
             "wheelRotationSpeed": 120},
        ], [
            obj("Sprayer", None, None, [
                *looks("sprayer_cart_body", [
                    # The body's model stands on the ground under the wheels, 0.55 m below the body.
                    look("Body", "Box", [0.8, 1.1, 0.9], [0.85, 0.15, 0.15, 1], (0, 0.55, 1.0), "sprayer_cart_body"),
                    look("WheelLeft", "Plane", [0.12, 0.4, 0.4], DARK, (-0.45, 0.2, 1.0), "sprayer_wheel"),
                    look("WheelRight", "Plane", [0.12, 0.4, 0.4], DARK, (0.45, 0.2, 1.0), "sprayer_wheel"),
                ], [
                    look("Body", "Box", [0.8, 0.5, 0.9], [0.85, 0.15, 0.15, 1], (0, 0.55, 1.0)),
                    look("Tank", "Cylinder", [0.5, 0.6, 0.5], [0.9, 0.9, 0.9, 1], (0, 1.1, 1.0)),
                    look("WheelLeft", "Cylinder", [0.35, 0.1, 0.35], DARK, (-0.45, 0.2, 1.0)),
                    look("WheelRight", "Cylinder", [0.35, 0.1, 0.35], DARK, (0.45, 0.2, 1.0)),
                ]),
                obj("Spray", [0, 1.0, 1.6], [{"type": "ParticleEffect", "loop": True, "color": [0.6, 0.9, 1, 1]}]),
            ], active=False),
        ]),
    ]


def shelf(kind, active):
    x = SHELVES[kind]
    color = KINDS[kind][0]
    # The shelf object is the first slot of its display grid; its parts are placed around it.
    origin = [x - 0.75, 0.95, SHELF_Z - 0.25]
    path = "Shelves/" + kind + "Shelf"
    local = lambda p: sub(p, origin)
    o = obj(kind + "Shelf", origin, [
        {"type": "PlacingZone", "persist": ["OccupiedSlots"], "acceptableItem": {"template": kind + "Item"},
         "tweenSettingsValue": asset("Tuning"), "takerSpot": ref(path + "/TakerSpot"),
         "triggerSpot": ref(path + "/TriggerSpot"), "width": 4, "widthSpacing": 0.1, "depth": 2,
         "depthSpacing": 0.1, "height": 2, "heightSpacing": 0.05, "layerOffset": [0, 0, 0], "cellSize": 0.4},
    ], [
        obj("Counter", local([x, 0.45, SHELF_Z]), [{"type": "NavObstacle", "size": [2.4, 0.9, 1]},
                                                   mesh("Box", [2.4, 0.9, 1], WOOD if not has_model("shelf") else color,
                                                        "shelf")]),
        *looks("shelf", [], [look("Sign", "Box", [2.4, 0.3, 0.08], color, local([x, 1.9, SHELF_Z + 0.45]))]),
        obj("StockTrigger", local([x, 1, SHELF_Z + 1.4]), [trigger([2.6, 2, 1.6]),
                                                         relay(path, "PlacingZone", "TriggerEntered", "TriggerExited")]),
        look("StockPad", "Box", [2.0, 0.03, 1.0], [0.9, 0.9, 0.9, 0.6], local([x, 0.02, SHELF_Z + 1.45])),
        obj("TriggerSpot", local([x, 0, SHELF_Z + 1.5])),
        obj("TakerSpot", local([x, 0, SHELF_Z - 1.1])),
        obj("Spot", local([x, 0, SHELF_Z - 1.1]), [
            {"type": "GroceryPlace", "myPlacingZone": ref(path),
             "registerQueuePositions": [[0, 0, -QUEUE_SPACING * i] for i in range(QUEUE_LENGTH)],
             "OnGroceryPlaceSpawned": asset("OnOrchardPlaceSpawned" if kind in TREE_KINDS else "OnGroceryPlaceSpawned"),
             "OnGroceryPlaceHasEmptySpot": asset("OnGroceryPlaceHasEmptySpot")}]),
    ])
    if not active:
        o["active"] = False
        o["persistActive"] = True
    return o


def register(name, active):
    x = REGISTERS[name]
    path = "Registers/" + name
    money = path + "/Money"
    reg = obj(name, [x, 0, REGISTER_Z], [
        {"type": "NavObstacle", "size": [2, 1, 1], "center": [0, 0.5, 0]},
        {"type": "Register", "customerTriggerSpot": ref(path + "/CustomerSpot"),
         "cashierTriggerSpot": ref(path + "/CashierSpot"),
         "registerQueuePositions": [[0, 0, 1.3 + QUEUE_SPACING * i] for i in range(4)],
         "OnRegisterSpawned": asset("OnRegisterSpawned")},
    ], [
        look("Counter", "Box", [2, 1, 1], [0.35, 0.35, 0.45, 1], (0, 0.5, 0), "register"),
        *looks("register", [], [look("Till", "Box", [0.6, 0.35, 0.45], DARK, (0.4, 1.17, 0))]),
        obj("CustomerSpot", [0, 0, 1.3], [trigger([1.4, 2, 1.4], [0, 1, 0]),
                                          relay(money, "MoneyStack", "TriggerEnterCustomer", "TriggerExitCustomer")],
            [look("Mark", "Box", [1.2, 0.03, 1.2], [0.9, 0.9, 0.5, 1], (0, 0.02, 0))], rotation=[0, 180, 0]),
        obj("CashierSpot", [0, 0, -1.4], [trigger([1.4, 2, 1.4], [0, 1, 0]),
                                           relay(path, "Register", "TriggerEnterCashier", "TriggerExitCashier")],
            [look("Pad", "Box", [1.2, 0.03, 1.2], PAD, (0, 0.02, 0))]),
        # The register's money pile, beside the cashier's side of the counter.
        money_pile("Money", [1.6, 0.03, -1.2], money,
                   [bind(path, "Register", "RemoveFirstCustomer"), bind(path, "Register", "UpdateWaitingQueue"),
                    play_at("RegisterServed", path + "/Money")]),
    ])
    if not active:
        reg["active"] = False
        reg["persistActive"] = True
    return reg


def money_pile(name, origin, path, on_done):
    # 3 x 3 notes a layer, 12 layers: more than any customer owes (4 carrots at 5).
    w, d, h = 3, 3, 12
    centre = [0.45, 0, 0.45]
    return obj(name, origin, [
        {"type": "MoneyStack", "width": w, "widthSpacing": 0.04, "depth": d, "depthSpacing": 0.12, "height": h,
         "heightSpacing": -0.2, "layerOffsets": [[0, 0, 0]] * h, "cellSize": 0.26,
         "tweenSettingsValue": asset("Tuning"), "moneyModel": {"template": "MoneyNote"},
         "customerWaitTimeToGiveMoney": 0.4, "givingMoneyBaseDelay": 0.12, "OnCustomerIsDone": on_done},
    ], [
        look("Base", "Box", [1.2, 0.04, 1.3], [0.2, 0.5, 0.25, 1], add(centre, [0, -0.02, 0])),
        obj("PlayerTrigger", centre, [trigger([1.8, 2, 1.8], [0, 1, 0]),
                                      relay(path, "MoneyStack", "TriggerEnterPlayer", "TriggerExitPlayer")]),
    ])


def field(name, active):
    kind, centre = FIELDS[name]
    path = "Fields/" + name
    color = KINDS[kind][0]
    regrow = KINDS[kind][6]
    beds = []
    bed_paths = []
    for i, off in enumerate(BED_OFFSETS):
        bname = "Bed%d" % (i + 1)
        bpath = path + "/" + bname
        bed_paths.append(comp_ref(bpath, "GivingZone"))
        beds.append(obj(bname, off, [
            {"type": "GivingZone", "useGrowing": True, "growTime": GROW_TIME, "growEase": "OutBack",
             "spawnTimeBetweenItems": regrow, "plantGrowEase": "OutQuad", "spawnRadius": 0.9,
             "width": 1, "depth": 1, "height": 1, "layerOffsets": [[0, 0.45, 0]], "cellSize": 0.5,
             "tweenSettingsValue": asset("Tuning"), "itemToGive": {"template": kind + "Item"},
             "plantModel": ref(bpath + "/Plant"), "particleToPlayOnItemGiven": ref(bpath + "/Puff"),
             "OnGivingZoneAdded": asset("OnGivingZoneAdded")},
            trigger([1.6, 2, 1.6], [0, 1, 0]),
            relay(bpath, "GivingZone", "TriggerEntered", "TriggerExited"),
        ], [
            look("Soil", "Box", [1.6, 0.2, 1.6], SOIL, (0, 0.1, 0), "bed"),
            # A plant model grows from the soil (scaled about its foot); the shape from its middle.
            *looks(kind.lower() + "_plant",
                   [look("Plant", "Plane", [0.7, 1, 0.7], [0.25, 0.6, 0.2, 1], (0, 0.2, 0), kind.lower() + "_plant")],
                   [look("Plant", "Cylinder", [0.7, 0.35, 0.7], [0.25, 0.6, 0.2, 1], (0, 0.3, 0))]),
            obj("Puff", [0, 0.5, 0], [{"type": "ParticleEffect", "duration": 0.4, "color": color}]),
        ]))
    f = obj(name, centre, [
        trigger([8.5, 2, 6.6], [0, 1, 0]),
        {"type": "Field", "fieldType": asset(name + "Type"), "groundMeshRenderer": ref(path + "/Ground"),
         "givingZones": bed_paths, "poisonMat": asset("PoisonSoil"), "poisonParticle": ref(path + "/Poison"),
         "poisonProgressCanvas": ref(path + "/PoisonCanvas"),
         "poisonUpdateSliderImage": ref(path + "/PoisonCanvas/Bar"), "poisonDuration": 5,
         "OnFieldAdded": asset("OnFieldAdded")},
    ], [
        obj("Ground", [0, 0.02, 0], [mesh("Box", [8.5, 0.04, 6.6], [0.52, 0.36, 0.20, 1], material=asset("FieldSoil"))]),
        obj("Poison", [0, 0.8, 0], [{"type": "ParticleEffect", "loop": True, "color": [0.6, 0.2, 0.8, 1]}]),
        obj("PoisonCanvas", [0, 3.2, 0], [{"type": "Canvas"}, {"type": "FaceCamera"}], [
            obj("Bar", None, [{"type": "UIImage", "sprite": "poison_bar", "size": [2.5, 0.3],
                               "color": [0.6, 0.2, 0.8, 1]}])], active=False),
    ] + beds)
    if not active:
        f["active"] = False
        f["persistActive"] = True
    return f


def trees():
    out = []
    for i, p in enumerate(TREES):
        path = "Trees/Tree%d" % (i + 1)
        pieces = [[0, 2.9, 0.75], [0.7, 2.6, -0.4], [-0.7, 2.6, -0.4]]
        out.append(obj("Tree%d" % (i + 1), p, [
            {"type": "SphereCollider", "isTrigger": True, "radius": 0.9, "center": [0, 1, 0]},
            {"type": "NavObstacle", "size": [0.8, 2, 0.8], "center": [0, 1, 0]},
            {"type": "CollectableTree", "tweenSettingsValue": asset("Tuning"), "myType": asset("AppleTree"),
             "collectablePieces": [ref(path + "/Piece%d" % j) for j in range(3)],
             "toSpawnAfterCut": {"template": "AppleItem"}, "amountToSpawnPerLostPiece": 2, "spawnRadius": 1.2},
        ], [
            look("Trunk", "Cylinder", [0.45, 2.0, 0.45], WOOD, (0, 1.0, 0), "apple_tree"),
            *looks("apple_tree", [], [look("Crown", "Sphere", [2.2, 1.9, 2.2], [0.2, 0.55, 0.22, 1], (0, 2.6, 0))]),
        ] + [look("Piece%d" % j, "Sphere", [0.5, 0.5, 0.5], KINDS["Apple"][0], pieces[j], "apple") for j in range(3)],
            layer=TREE_LAYER))
    return obj("Trees", None, None, out)


def tile(name, price, opens_once):
    pos = TILE_POS[name]
    path = "Tiles/" + name
    item = name == "DockTile"
    c = {"type": "GroundUnlockerItem" if item else "GroundUnlockerMoney", "persist": ["currentPrice"],
         "OnUnlockerUnlocked": asset("OnUnlockerUnlocked"),
         "unlocked": ref(path + "/Unlocked"), "locked": ref(path + "/Locked"), "toActivateOnce": ref(opens_once),
         "priceTxt": comp_ref(path + "/Locked/Price/Text", "TextLabel"),
         "tweenSettingsValue": asset("Tuning"), "objUnlockPrice": price}
    if item:
        c.update({"icon": comp_ref(path + "/Locked/Price/Icon", "UIImage"), "acceptableItemType": asset(DOCK_ITEM),
                  "itemIcon": DOCK_ITEM.lower()})
    else:
        c.update({"moneyModel": {"template": "MoneyNote"}, "takeMoneyCallDelay": 0.15})
    kind = "GroundUnlockerItem" if item else "GroundUnlockerMoney"
    price_children = [obj("Text", None, [{"type": "TextLabel", "text": str(price), "fontSize": 84}])]
    if item:
        price_children.append(obj("Icon", [-0.9, 0, 0], [{"type": "UIImage", "size": [0.7, 0.7]}]))
    o = obj(name, pos, [c], [
        obj("Locked", None, [trigger([2.2, 2, 2.2], [0, 1, 0]), relay(path, kind, "TriggerEntered", "TriggerExited")], [
            look("Pad", "Box", [2.2, 0.05, 2.2], TILE, (0, 0.03, 0), "unlock_tile"),
            obj("Price", [0, 1.2, 0], [{"type": "Canvas"}, {"type": "FaceCamera"}], price_children),
        ], persistActive=True),
        obj("Unlocked", None, active=False, persistActive=True),
    ])
    return o


def tiles():
    out = []
    for i, (name, price, opens_once, _) in enumerate(TILES):
        t = tile(name, price, opens_once)
        if i == 1:
            # The tutorial shows the step-6 tile (and keeps it shown after it is done).
            t["active"] = False
        elif i > 1:
            t["active"] = False
            t["persistActive"] = True
        out.append(t)
    return obj("Tiles", None, None, out)


def upgrade(name, pos, level, capacity, step, prices, text):
    path = "Upgrades/" + name
    entries = []
    for i, p in enumerate(prices):
        entries.append({"forLevel": i + 1, "priceForLevel": p, "onUpgrade": [
            {"asset": level, "method": "AutoIncreaseByOne"},
            {"asset": capacity, "method": "AddAmount", "arg": step}, play("UpgradeBought")]})
    # The top level: its forLevel is what the zone compares with; its price is never charged.
    entries.append({"forLevel": len(prices) + 1, "priceForLevel": 0, "onUpgrade": []})
    return obj(name, pos, [
        {"type": "UpgradeZone", "persist": ["currentPrice"], "myUpgradeLevel": asset(level),
         "canvasCost": ref(path + "/Cost"), "priceTxt": comp_ref(path + "/Cost/Price", "TextLabel"),
         "upgradeLevelTxt": comp_ref(path + "/Cost/Level", "TextLabel"), "upgradeText": text,
         "moneyModel": {"template": "MoneyNote"}, "tweenSettingsValue": asset("Tuning"),
         "upgradeEventsPerLevel": entries, "takeMoneyCallDelay": 0.15},
    ], [
        obj("Trigger", None, [trigger([2.2, 2, 2.2], [0, 1, 0]), relay(path, "UpgradeZone", "TriggerEntered", "TriggerExited")]),
        look("Pad", "Cylinder", [2.2, 0.05, 2.2], [0.55, 0.85, 0.95, 1], (0, 0.03, 0), "upgrade_zone"),
        obj("Cost", [0, 1.3, 0], [{"type": "Canvas"}, {"type": "FaceCamera"}], [
            obj("Level", [0, 0.45, 0], [{"type": "TextLabel", "fontSize": 40}]),
            obj("Price", [0, 0, 0], [{"type": "TextLabel", "fontSize": 56}]),
        ]),
    ], active=False, persistActive=True)


def workers():
    cashier = obj("Cashier", [0, 0, -18.5], [
        {"type": "NavMeshAgent", "speed": 4, "angularSpeed": 360, "radius": 0.35},
        {"type": "Animator"},
        {"type": "CapsuleCollider", "radius": 0.35, "height": 1.8, "center": [0, 0.9, 0]},
        {"type": "CustomerWalk", "animator": ref("Workers/Cashier"), "roamingRadius": 3,
         "roamingWorldCenter": asset("RoamingCentre"), "minWaitTimeBetweenRandomWalks": 2,
         "maxWaitTimeBetweenRandomWalks": 4, "normalWalkSpeed": 4, "reducedWalkSpeed": 2},
        {"type": "Cashier", "myWalkScript": ref("Workers/Cashier")},
    ], [look("Body", "Capsule", [0.75, 1.8, 0.75], [0.95, 0.6, 0.15, 1], (0, 0.9, 0), "cashier")],
        active=False, persistActive=True)
    stocker = obj("Stocker", [-1, 0, 3.5], [
        {"type": "NavMeshAgent", "speed": 4, "angularSpeed": 360, "radius": 0.35},
        {"type": "Animator"},
        {"type": "CapsuleCollider", "radius": 0.35, "height": 1.8, "center": [0, 0.9, 0]},
        {"type": "ItemCarrier", "itemToCarryStartPlace": [0, 0.9, -0.5], "itemToCarryOffset": 0.28,
         "maxCarryingCapacity": asset("StockerCapacity"), "tweenSettingsValue": asset("Tuning"),
         "itemsParent": ref("Workers/Stocker")},
        {"type": "CustomerWalk", "animator": ref("Workers/Stocker"), "roamingRadius": 3,
         "roamingWorldCenter": asset("RoamingCentre"), "minWaitTimeBetweenRandomWalks": 2,
         "maxWaitTimeBetweenRandomWalks": 4, "normalWalkSpeed": 4, "reducedWalkSpeed": 2.5},
        {"type": "Stocker", "myItemCarrier": ref("Workers/Stocker"), "customerWalkScript": ref("Workers/Stocker"),
         "animator": ref("Workers/Stocker"), "sickleObj": ref("Workers/Stocker/Sickle"),
         "maxAmountOfPlacesToWork": 2, "timeToTakeItems": 6, "OnNewStockerAdded": asset("OnNewStockerAdded")},
        # Beds that open after the stocker started reach it through their announcement.
        {"type": "GameEventListeners", "Event": asset("OnGivingZoneAdded"),
         "OnRaiseSceneObject": [bind("Workers/Stocker", "Stocker", "AddNewGivingZoneIfValid")]},
    ], [
        look("Body", "Capsule", [0.75, 1.8, 0.75], [0.3, 0.75, 0.45, 1], (0, 0.9, 0), "stocker"),
        look("Sickle", "Box", [0.08, 0.5, 0.3], [0.75, 0.75, 0.8, 1], (0.45, 1.0, 0.3), active=False),
    ], active=False, persistActive=True)
    return obj("Workers", None, None, [cashier, stocker])


def station_misc():
    trash = obj("Trashcan", TRASH, [
        {"type": "Trashcan", "compostUsed": asset("CompostUsed"), "compostUsedUi": ref("Trashcan/Hint"),
         "tweenSettingsValue": asset("Tuning"), "triggerSpot": ref("Trashcan/TriggerSpot")},
    ], [
        obj("Bin", [0, 0.6, 0], [{"type": "NavObstacle", "size": [1, 1.2, 1]}, mesh("Cylinder", [1, 1.2, 1], DARK, "compost_bin")]),
        obj("Trigger", None, [trigger([3, 2, 3], [0, 1, 0]), relay("Trashcan", "Trashcan", "TriggerEntered", "TriggerExited")]),
        obj("TriggerSpot", [0, 0, -1.2]),
        label("Hint", "Extra crops go here", [0, 2.2, 0], size=36),
    ])
    sprayer_children = [
        obj("SprayerSpot", SPRAYER_SPOT, [
            trigger([2, 2, 2], [0, 1, 0]),
            {"type": "SprayerSpot", "playerLayer": 1 << PLAYER_LAYER, "sprayerCart": ref("Sprayer/SprayerSpot/ParkedCart"),
             "regularCart": ref("Sprayer/SprayerSpot/EmptySpot")},
        ], [
            look("Pad", "Box", [2, 0.04, 2], [0.85, 0.3, 0.3, 1], (0, 0.02, 0)),
            obj("ParkedCart", None, None, looks("sprayer_cart", [
                look("Body", "Plane", [0.8, 1, 0.9], [0.85, 0.15, 0.15, 1], (0, 0, 0), "sprayer_cart")], [
                look("Body", "Box", [0.8, 0.5, 0.9], [0.85, 0.15, 0.15, 1], (0, 0.55, 0)),
                look("Tank", "Cylinder", [0.5, 0.6, 0.5], [0.9, 0.9, 0.9, 1], (0, 1.1, 0))])),
            # While the player has the sprayer: a parking sign at the back of the pad, so the
            # empty pad reads as the place to bring it back to.
            obj("EmptySpot", None, None, looks("parking_sign", [
                look("Sign", "Plane", [0.6, 1.38, 0.42], WOOD, (0, 0, 0.7), "parking_sign", scale=[1.4, 1.4, 1.4])], [
                look("Sign", "Box", [0.1, 1, 0.6], WOOD, (0, 0.5, -0.8))]), active=False),
        ]),
    ]
    sprayer = obj("Sprayer", None, None, sprayer_children, active=False, persistActive=True)
    entry = [
        obj("SpawnPoint", SPAWN_POINT, [
            {"type": "CustomerSpawner", "onboardDone": asset("OnboardDone"), "customerToSpawn": {"template": "Customer"},
             "customerAmountInStore": asset("CustomerAmountInStore"), "customerMaxInStore": asset("CustomerMaxInStore"),
             "customerSpawnDelay": CUSTOMER_SPAWN_DELAY}],
            looks("store_gate", [], [look("Door", "Box", [2.5, 0.05, 1.5], FLOOR, (0, 0.02, 0))])),
        obj("Exit", EXIT_POINT, [trigger([3, 2, 2], [0, 1, 0]),
                                 {"type": "CustomerExit", "customerAmountInStore": asset("CustomerAmountInStore")}],
            looks("store_gate", [], [look("Door", "Box", [3, 0.05, 2], [0.5, 0.5, 0.5, 1], (0, 0.02, 0))])),
    ]
    return [trash, sprayer] + entry


def dock_and_ship():
    dock = obj("Dock", None, None, [
        look("Pier", "Box", [6, 0.1, 12], WOOD, PIER, "pier"),
        obj("Delivery", DOCK_DELIVERY, [
            trigger([2.4, 2, 2.4], [0, 1, 0]),
            {"type": "DeckDelivery", "merchantShip": ref("Ship"), "moneyStack": ref("Dock/DockMoney")},
            relay("Dock/Delivery", "DeckDelivery", "TriggerEntered", "TriggerExited"),
        ], [look("Pad", "Box", [2.2, 0.04, 2.2], [0.3, 0.8, 0.9, 1], (0, 0.06, 0), "dock")]),
        money_pile("DockMoney", DOCK_MONEY, "Dock/DockMoney", []),
    ], active=False, persistActive=True)
    zones = []
    for i, lx in enumerate([-1.8, 1.0]):
        zpath = "Ship/Deck%d" % (i + 1)
        zones.append(obj("Deck%d" % (i + 1), [lx, 1.0, -0.6], [
            {"type": "DeckPlacingZone", "tweenSettingsValue": asset("Tuning"),
             "taskImage": comp_ref(zpath + "/Task/Icon", "UIImage"),
             "taskAmountTxt": comp_ref(zpath + "/Task/Amount", "TextLabel"),
             "width": 3, "widthSpacing": 0.05, "depth": 3, "depthSpacing": 0.05, "height": 2, "heightSpacing": 0.05,
             "layerOffset": [0, 0, 0], "cellSize": 0.35},
        ], [
            obj("Task", [0.5, 2.2, -1.0], [{"type": "Canvas"}, {"type": "FaceCamera"}], [
                obj("Icon", [-0.4, 0, 0], [{"type": "UIImage", "size": [0.6, 0.6]}]),
                obj("Amount", [0.4, 0, 0], [{"type": "TextLabel", "fontSize": 48}])]),
        ]))
    ship = obj("Ship", SHIP_START, [
        {"type": "MerchantShip", "canUseInput": asset("CanUseInput"), "currentPlayCam": ref("PlayCam"),
         "timeCanvas": ref("Ship/Holder/Timer"), "timerTxt": comp_ref("Ship/Holder/Timer/Text", "TextLabel"),
         "myHolder": ref("Ship/Holder"), "dockUnlocker": comp_ref("Tiles/DockTile", "GroundUnlockerItem"),
         "placingZones": [ref("Ship/Deck1"), ref("Ship/Deck2")],
         "waitingTime": 90, "initialCamDelay": 0.3, "camArrivalFollowTime": 2.5, "camDepartureFollowTime": 1.5,
         "tasksMinAmount": 1, "tasksMaxAmount": 2, "minAmountPerTask": 3, "maxAmountPerTask": 5,
         "arrivalDuration": 6, "arrivalEase": "OutQuad",
         "travelPointsArrival": [ref("ShipPath/In1"), ref("ShipPath/In2"), ref("ShipPath/Docked")],
         "departureDuration": 6, "departureEase": "InQuad",
         "travelPointsDeparture": [ref("ShipPath/Out1"), ref("ShipPath/Out2")],
         "spawnMinSecondsSinceLastSpawn": 45, "spawnMaxSecondsSinceLastSpawn": 90},
    ], [
        obj("Holder", None, None, [
            *looks("merchant_ship", [look("Hull", "Plane", [8, 1, 3], [0.55, 0.32, 0.18, 1], (0, 0, 0), "merchant_ship")], [
                look("Hull", "Box", [8, 1.4, 3], [0.55, 0.32, 0.18, 1], (0, 0.3, 0)),
                look("Deck", "Box", [7.6, 0.1, 2.6], [0.75, 0.6, 0.4, 1], (0, 1.0, 0)),
                look("Mast", "Cylinder", [0.25, 5, 0.25], WOOD, (0.5, 3.5, 0)),
                look("Sail", "Box", [0.05, 3, 2.4], WHITE, (0.6, 3.8, 0))]),
            # Over the stern cabin, on the pier side of the docked ship: in view while the
            # player delivers from the pad, and above both deck tasks rather than between them.
            label("Timer", "", [3.1, 4.6, -1.0], size=64),
        ], active=False),
        # The deck zones ride on the ship but start with the scene, so their capacity is known
        # when the first visit hands out tasks; the ship shows only the zones it uses.
    ] + zones)
    path = obj("ShipPath", None, None, [
        # The last leg runs straight down the shore, so the ship comes alongside and leaves
        # without its hull swinging over the sand.
        obj("In1", [-28, 0, 16]), obj("In2", [SHIP_DOCKED[0], 0, 8]), obj("Docked", SHIP_DOCKED),
        obj("Out1", [-28, 0, -10]), obj("Out2", [-50, 0, -30]),
    ])
    return [dock, ship, path]


def markers():
    def arrow(name, spot, height=2.4, placed=False):
        # Seen from the play camera (45 degrees down) a thing high over a spot looks to be
        # as far beyond it as it is high: set toward the camera, the cone's tip is seen on the spot.
        tip = height - 0.45
        pos = spot if placed else [spot[0], height, spot[2] - tip]
        return obj(name, pos, [{"type": "ScaleUpDown", "scaleAmount": 1.25, "duration": 0.6, "easeType": "InOutSine"}],
                   [obj("Cone", [0, 0, 0], [mesh("Cone", [0.6, 0.9, 0.6], ARROW, castShadows=False)],
                        rotation=[180, 0, 0])], active=False)
    tomato = FIELDS["TomatoField"][1]
    r1 = REGISTERS["Register1"]
    return obj("Markers", None, None, [
        arrow("FirstTile", add(tomato, [0, 3, 0])),
        arrow("Harvest", add(tomato, [0, 3, 1.5])),
        arrow("Stock", [SHELVES["Tomato"], 3, SHELF_Z + 1.5]),
        arrow("Register", [r1, 3, REGISTER_Z - 1.4]),
        arrow("Collect", [r1 + 2.05, 3, REGISTER_Z - 0.75]),
        arrow("NextTile", add(TILE_POS["AppleShelfTile"], [0, 3, 0])),
        arrow("Sprayer", add(SPRAYER_SPOT, [0, 3, 0])),
        arrow("PoisonedField", [0, 5, 0], placed=True),  # the tutorial moves it over the field
    ])


def onboard():
    return obj("Onboard", None, [
        {"type": "OnboardManager", "canUseInput": asset("CanUseInput"), "onboardDone": asset("OnboardDone"),
         "playerMovedOnce": asset("PlayerMovedOnce"), "playerMoveCanvas": ref("HUD/MoveHint"),
         "arrowForStep1": ref("Markers/FirstTile"),
         "fieldToUnlock": comp_ref("Tiles/TomatoFieldTile", "GroundUnlockerMoney"),
         "currentPlayCam": ref("PlayCam"), "initialCamDelay": 0.4, "customerFollowTime": 2.5,
         "arrowsForStep3": [ref("Markers/Harvest")], "arrowForStep4": ref("Markers/Stock"),
         "arrowForStep5": ref("Markers/Register"),
         "arrowsForStep6": [ref("Markers/Collect"), ref("Markers/NextTile")], "tree": ref("Trees/Tree1"),
         "unlockerForStep6": comp_ref("Tiles/AppleShelfTile", "GroundUnlockerMoney"),
         "sprayerOnboardDone": asset("SprayerOnboardDone"),
         "sprayerUnlocker": comp_ref("Tiles/SprayerTile", "GroundUnlockerMoney"),
         "arrowForSprayer": ref("Markers/Sprayer"), "arrowForPoisonedField": ref("Markers/PoisonedField"),
         "OnTutorialStepCompleted": asset("OnTutorialStepCompleted")},
        {"type": "PlayerMoveGuide"},
        {"type": "CustomerExitFinder"},
    ])


def build_scene():
    objects = []
    objects += managers()
    objects += ui()
    objects.append(ground())
    objects.append(surroundings())
    objects += player()
    objects.append(obj("Fields", None, None, [field(n, False) for n in FIELDS]))
    objects.append(obj("Shelves", None, None, [shelf(k, k == "Tomato") for k in SHELVES]))
    objects.append(obj("Registers", None, None, [register(n, n == "Register1") for n in REGISTERS]))
    objects.append(trees())
    objects.append(tiles())
    objects.append(obj("Upgrades", None, None, [
        upgrade("CarryUpgrade", UPGRADES["CarryUpgrade"], "CarryLevel", "CarryCapacity", CARRY_STEP, CARRY_PRICES,
                "Carry "),
        upgrade("StockerUpgrade", UPGRADES["StockerUpgrade"], "StockerLevel", "StockerCapacity", STOCKER_CARRY_STEP,
                STOCKER_PRICES, "Stocker basket "),
    ]))
    objects.append(workers())
    objects += station_misc()
    objects += dock_and_ship()
    objects.append(markers())
    objects.append(onboard())
    return {"objects": objects}


# How the UI draws each sprite name the content uses (there are no image files): a shape
# the renderer knows and how a partly filled one shows its fill.
SPRITES = {
    "joystick_base": {"shape": "joystickBase", "fill": "radial"},
    "joystick_knob": {"shape": "joystickHandle", "fill": "radial"},
    "money_panel": {"shape": "panel", "fill": "horizontal"},
    "coin": {"shape": "coin", "fill": "radial"},
    "poison_bar": {"shape": "bar", "fill": "horizontal"},
}
# Each item kind's icon (a customer's wish, a tile's price) is named after the kind.
SPRITES.update({kind.lower(): {"shape": kind.lower(), "fill": "radial"} for kind in KINDS})
# Fields that hold a sprite name an image is given at run time.
SPRITE_FIELDS = ("taskIcon", "itemIcon", "registerSprite")


def sprite_names(tree):
    """Every sprite name the built objects' images use."""
    names = set()
    if isinstance(tree, dict):
        if tree.get("type") == "UIImage" and tree.get("sprite"):
            names.add(tree["sprite"])
        names |= {tree[f] for f in SPRITE_FIELDS if tree.get(f)}
        for v in tree.values():
            names |= sprite_names(v)
    elif isinstance(tree, list):
        for v in tree:
            names |= sprite_names(v)
    return names


HEADER = {
    "assets": "// Shared values, event channels, item kinds, tasks, field kinds, materials and the tuning asset.\n"
              "// Written by content/tools/build_store.py; change the balance there.\n",
    "templates": "// Items, the money note and the customer. Written by content/tools/build_store.py.\n",
    "scene": "// The store. Written by content/tools/build_store.py from its layout and balance tables.\n",
    "sprites": "// How the UI draws each sprite name. Written by content/tools/build_store.py.\n",
}


def dumps(v, indent=0, width=112):
    """JSON with short lists and objects kept on one line, so the files stay readable."""
    flat = json.dumps(v, separators=(", ", ": "))
    if len(flat) + indent <= width or not isinstance(v, (dict, list)) or not v:
        return flat
    pad = " " * (indent + 2)
    if isinstance(v, list):
        items = [pad + dumps(x, indent + 2, width) for x in v]
        return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"
    items = [pad + json.dumps(k) + ": " + dumps(x, indent + 2, width) for k, x in v.items()]
    return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"


def write(path, header, data):
    text = dumps(data)
    with open(path, "w") as f:
        f.write(header)
        f.write(text)
        f.write("\n")


# Components whose trigger takes money or items from whoever stands in it.
TAKERS = {"GroundUnlockerMoney", "GroundUnlockerItem", "UpgradeZone", "Trashcan", "PlacingZone", "DeckPlacingZone"}


def trigger_boxes(scene):
    """(path, bound component, min x, max x, min z, max z) of every trigger relayed to a taker."""
    boxes = []

    def walk(o, parent_path, origin):
        path = parent_path + "/" + o["name"] if parent_path else o["name"]
        pos = o.get("position", [0, 0, 0])
        at = [origin[0] + pos[0], origin[2] + pos[2]]
        comps = o.get("components", [])
        relays = [c for c in comps if c["type"] == "ColliderTriggerEvent"]
        for c in comps:
            if c["type"] != "BoxCollider" or not c.get("isTrigger"):
                continue
            for r in relays:
                for b in r.get("triggerEntered", []):
                    if b["component"] in TAKERS:
                        cx, cz = at[0] + c.get("center", [0, 0, 0])[0], at[1] + c.get("center", [0, 0, 0])[2]
                        hx, hz = c["size"][0] / 2, c["size"][2] / 2
                        boxes.append((path, b["component"], cx - hx, cx + hx, cz - hz, cz + hz))
        for child in o.get("children", []):
            walk(child, path, [at[0], 0, at[1]])

    for o in scene["objects"]:
        walk(o, "", [0, 0, 0])
    return boxes


def segment_hits_box(a, b, box, margin):
    """Whether the straight walk from a to b (x, z) passes within margin of the box."""
    x0, x1, z0, z1 = box[2] - margin, box[3] + margin, box[4] - margin, box[5] + margin
    steps = 200
    for i in range(steps + 1):
        t = i / steps
        x, z = a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t
        if x0 <= x <= x1 and z0 <= z <= z1:
            return True
    return False


def check_layout(scene):
    """The store's layout rules; each broken rule is one line naming what is wrong."""
    problems = []
    boxes = trigger_boxes(scene)
    body = 0.5  # a walker's radius, and then some
    for box in boxes:
        if box[2] - body <= PLAYER_START[0] <= box[3] + body and box[4] - body <= PLAYER_START[2] <= box[5] + body:
            problems.append("the player starts at %s inside the trigger of %s (%s), which takes from whoever stands "
                            "there" % (PLAYER_START, box[0], box[1]))
    bins = [b for b in boxes if b[1] == "Trashcan"]
    for name, (kind, centre) in FIELDS.items():
        spot = [SHELVES[kind], SHELF_Z + 1.5]
        for off in BED_OFFSETS:
            bed = [centre[0] + off[0], centre[2] + off[2]]
            for b in bins:
                if segment_hits_box(bed, spot, b, body):
                    problems.append("a stocker walking from %s's bed at %s to the %s shelf passes the bin's trigger "
                                    "(%s)" % (name, bed, kind, b[0]))
    return problems


def main():
    scene = build_scene()
    templates = build_templates()
    assets = build_assets()
    problems = check_layout(scene)
    problems += ["sprite \"%s\" is used but has no entry in SPRITES" % n
                 for n in sorted(sprite_names([scene, templates, assets]) - SPRITES.keys())]
    if problems:
        for p in problems:
            print("build_store: " + p, file=sys.stderr)
        sys.exit(1)
    if "--check" in sys.argv[1:]:  # the layout rules only, nothing written
        return
    # Another folder (the content check of the tests) gets the same files without touching ours.
    out = sys.argv[1] if len(sys.argv) > 1 else CONTENT
    for sub in ("assets", "templates", "scenes", "ui"):
        os.makedirs(os.path.join(out, sub), exist_ok=True)
    write(os.path.join(out, "assets", "store.json"), HEADER["assets"], assets)
    write(os.path.join(out, "templates", "store.json"), HEADER["templates"], templates)
    write(os.path.join(out, "scenes", "Store.json"), HEADER["scene"], scene)
    write(os.path.join(out, "ui", "sprites.json"), HEADER["sprites"], {"sprites": SPRITES})


if __name__ == "__main__":
    main()
