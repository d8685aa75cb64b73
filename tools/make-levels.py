#!/usr/bin/env python3
"""Writes the level scenes of the five maps, content/scenes/Level1.json to Level30.json, and the level
lists of content/data/LevelData.json (the text between its "[levels" markers; the rest of that file is
authored by hand).

    python3 tools/make-levels.py      (tools/make-content runs every generator)

A level is a stretch of ground along world x; the fighter starts on screen-left (+x) and fights its
way to screen-right (-x). Each level holds the set-up objects (LevelInit, GameManager, the spawn point,
the input manager, the camera rig, the screens), the ground (a main strip, a front lane broken by open
pits with kill boxes, invisible bounds), the map's scenery, its items, and the wave system whose
children are the waves in order: tier placeholders, each wave closed by its gate.

Everything comes from the map table MAPS below: a map's look (sky, fog, light, colours, the scenery
style), its music and enemy group, where pits open, which weapons and props it offers, and its six
levels, each a line of waves such as "11 112 22B" (one word a wave, one letter an enemy: 1, 2, 3 a
placeholder of that tier, B the boss). Positions of enemies, gates, pits and items follow from that
line. Edit the table and run the script again; commit its output.
"""
import json
import math
import os
import random
import re

from generated import header

HERE = os.path.dirname(os.path.abspath(__file__))
SCENES = os.path.join(HERE, "..", "content", "scenes")
LEVEL_DATA = os.path.join(HERE, "..", "content", "data", "LevelData.json")
BUILD_LIST = os.path.join(HERE, "..", "content", "build.json")

WATER_LAYER_BIT = 1 << 4  # "Water" in content/physics/layers.json: the deadly ground
Z_BACK, Z_FRONT = -3.6, 3.6  # the walkable depth
PIT_Z = (2.0, Z_FRONT)  # pits open in the front lane
START, SPAWN = 15.0, 11.0  # x of the level's screen-left end and of the fighter's spawn
PROP_Z = -3.7  # breakable props stand against the back bound, leaving no pocket behind them
ENEMY_Z = [-1.1, 1.0, 0.0, -0.6, 1.4, -1.4, 0.5, -0.2]  # depth of the enemies of a wave, in turn


# [SECTION] The maps

# Colours: sky (top, horizon, bottom), fog (start, end), sun (colour, intensity, rotation), ambient (sky,
# ground), ground (main, front lane markings), walk (the strip behind the ground), edge (kerb or rim),
# fronts (building colours), window (dark, lit or None), signs (emissive), skyline, pit (the colour of the
# deadly bottom). The scenery style names a function of the [SECTION] Scenery below.
# pits: ("gaps", n) opens a pit in every n-th gap between waves; ("fights", k) also one under every k-th
# wave's fight from the map's third level on; length: a pit's length along x.
# groups: the enemy group of each of the six levels (which kinds fill the tiers, LevelData's catalogue).
# health: a health pickup before every n-th wave (and always one before the last).
# attackers: how many enemies engage at once, for levels 1-2, 3-4, 5-6 of the map.
MAPS = [
    dict(key="street", title="Day street", style="street", music="DayStreet", groups=(0, 0, 0, 1, 1, 1),
         sky=("#5b93e6", "#d3e2ee", "#9aa0aa"), fog=(20, 85), sun=("#fff0d2", 1.0, (50, 145, 0)),
         amb=("#8ea4c8", "#5c5650"), ground=("#3b3d44", "#e8dfb8"), walk="#a89f92", edge="#8a8c90",
         fronts=["#b86b4f", "#7fa39a", "#d8b56e", "#8b7fae", "#c4866a"], window=("#2e3e52", None),
         signs=["#ff4fa0", "#38d7ff", "#ffd23a"], skyline="#8e96a8", ends="#8a8c90", pit="#1a1c22",
         pits=(("gaps", 2), None), length=2.8, health=1, attackers=(2, 3, 3),
         weapons=["Weapon_Bat", "Weapon_Pipe"], props=["Crate", "Bin", "Barrel"],
         levels=["11 112 12",
                 "111 112 122",
                 "112 122 1122",
                 "112 1122 122 22",
                 "1122 1222 1122 222",
                 "1122 1222 1222 2B"]),
    dict(key="alley", title="Dusk alley", style="alley", music="DuskAlley", groups=(1, 1, 1, 2, 2, 2),
         sky=("#4a3a78", "#f29a62", "#6a4a56"), fog=(14, 62), sun=("#ffb77a", 0.9, (22, 118, 0)),
         amb=("#a27ca8", "#4a3438"), ground=("#3a3338", None), walk="#5e5050", edge="#6e605c",
         fronts=["#7a3f36", "#6a3a30", "#8c5a3c", "#5a4a4e", "#6e3a46"], window=("#2e2228", "#ffb35a"),
         signs=["#ff5a3c", "#b45cff", "#3cffb4"], skyline="#5a4868", ends="#4a3a3a", pit="#120c10",
         pits=(("gaps", 3), None), length=2.4, health=1, attackers=(3, 3, 3),
         weapons=["Weapon_Pipe", "Weapon_Bat"], props=["Bin", "Crate", "Bin"],
         levels=["112 122 1222",
                 "1122 1222 223",
                 "1122 1223 2223",
                 "1122 1222 1223 22",
                 "1222 1223 2223 122",
                 "1222 1223 2223 22B"]),
    dict(key="docks", title="Night docks", style="docks", music="NightDocks", groups=(2, 2, 2, 2, 3, 3),
         sky=("#0c1630", "#2a4670", "#141c2c"), fog=(14, 60), sun=("#9ec4ff", 0.75, (38, 200, 0)),
         amb=("#4a6aa8", "#1c2434"), ground=("#2e3238", "#c8a640"), walk="#4c525c", edge="#6a5a40",
         fronts=["#2c4a6e", "#6e2c2c", "#2c6e4a", "#8a6a2a", "#3a3a5a"], window=("#182030", "#ffe08a"),
         signs=["#38d7ff", "#ff4f6a", "#f0f0ff"], skyline="#1e2a44", ends="#3a3e46", pit="#0e2a5a",
         pits=(("gaps", 1), ("fights", 3)), length=3.2, health=1, attackers=(2, 3, 3),
         weapons=["Weapon_Pipe", "Weapon_Gun", "Weapon_Bat"], props=["Barrel", "Crate", "Barrel"],
         levels=["1122 1222 223",
                 "1122 1222 1223",
                 "1222 1223 2223 12",
                 "1222 1223 2223 122",
                 "1222 1223 1223 223",
                 "1222 1223 2223 22B"]),
    dict(key="subway", title="Subway platform", style="subway", music="Subway", groups=(3, 3, 3, 3, 3, 3),
         sky=("#060a08", "#1c3a2c", "#0a120e"), fog=(12, 48), sun=("#e8fff0", 0.8, (78, 170, 0)),
         amb=("#7aa890", "#2a3a32"), ground=("#8a948e", "#e8c020"), walk="#5a6660", edge="#e8c020",
         fronts=["#cfd8c8", "#b8c8b0", "#d8d2b8"], window=None,
         signs=["#ff6a3a", "#38d7ff", "#ffe05a", "#ff4fa0"], skyline="#0c1410", ends="#2a3a32", pit="#050806",
         pits=(("gaps", 1), ("fights", 2)), length=2.6, health=2, attackers=(3, 3, 3),
         weapons=["Weapon_Bat", "Weapon_Gun", "Weapon_Pipe"], props=["Bin", "Crate", "Bin"],
         levels=["1122 1222 1223",
                 "1222 1223 2223",
                 "1222 1223 2223 12",
                 "1222 1223 2223 122",
                 "1222 2223 2223 223",
                 "1222 2223 2233 22B"]),
    dict(key="rooftop", title="Rooftop at sunset", style="rooftop", music="Rooftop", groups=(3, 3, 4, 4, 4, 4),
         sky=("#3a2a6a", "#ff9a5a", "#6a3a5a"), fog=(18, 80), sun=("#ffa860", 1.0, (12, 100, 0)),
         amb=("#b08ab8", "#4a3040"), ground=("#4a4446", "#8a8078"), walk="#6a5e5a", edge="#9a8a80",
         fronts=["#5a4a5e", "#6a5048", "#4a4a5e", "#7a5a4a"], window=("#2a2030", "#ffc070"),
         signs=["#ff4f6a", "#ffd23a", "#38d7ff"], skyline="#4a3058", ends="#7a6a60", pit="#1a1020",
         pits=(("gaps", 1), ("fights", 2)), length=3.0, health=3, attackers=(3, 3, 3),
         weapons=["Weapon_Gun", "Weapon_Bat", "Weapon_Pipe"], props=["Crate", "Barrel", "Crate"],
         levels=["1222 2223 2233",
                 "1222 2223 2233 12",
                 "1222 2223 2233 122",
                 "1222 2223 2233 223",
                 "1222 2233 2233 22B",
                 "2223 2233 2233 23B"]),
]

# The enemy groups of LevelData (enemyGroup names, by index; the enemy catalogue says which kinds stand
# in which group, tools/make-enemy-templates.py) and the music clips (musicClip, by index).
GROUPS = ["Corner boys", "Street gang", "Dock crew", "Night crew", "The Kingpin's men"]
MUSIC = ["DayStreet", "DuskAlley", "NightDocks", "Subway", "Rooftop"]
MUSIC_NAMES = {"DayStreet": "Day Street", "DuskAlley": "Dusk Alley", "NightDocks": "Night Docks",
               "Subway": "Subway", "Rooftop": "Rooftop"}

# The game variants: the levels each one plays, in order, as (map index, level of the map from 1).
# Variant 0 plays every level in order; variant 1 (the pick-up camera) a tour of each map's first, third
# and last level.
VARIANTS = [
    [(m, k) for m in range(len(MAPS)) for k in range(1, 7)],
    [(m, k) for m in range(len(MAPS)) for k in (1, 3, 6)],
]


def level_number(m, k):
    return m * 6 + k


# [SECTION] Helpers


def r(v):
    return [round(x, 3) for x in v]


def box(name, pos, size, color, layer=None, collider=False, mesh="box", emissive=None, rotation=None,
        render=True, lit=True):
    o = {"name": name, "position": r(pos), "components": []}
    if layer:
        o["layer"] = layer
    if rotation:
        o["rotation"] = rotation
    if collider:
        o["components"].append({"type": "BoxCollider", "fields": {"size": r(size)}})
    if render:
        f = {"mesh": mesh, "size": r(size), "color": color, "static": True}
        if emissive:
            f["emissive"] = emissive
        if not lit:
            f["lit"] = False
        o["components"].append({"type": "MeshRenderer", "fields": f})
    return o


def group(name, pos, children, rotation=None):
    o = {"name": name, "position": r(pos), "children": children}
    if rotation:
        o["rotation"] = rotation
    return o


def dump(v, indent=0, width=118):
    """JSON with one short object or list to a line, so the files stay small and readable."""
    flat = json.dumps(v, ensure_ascii=False, separators=(", ", ": "))
    if len(flat) + indent <= width or not isinstance(v, (dict, list)) or not v:
        return flat
    pad, inner = " " * indent, " " * (indent + 1)
    if isinstance(v, dict):
        body = ",\n".join(inner + json.dumps(k, ensure_ascii=False) + ": " + dump(x, indent + 1, width)
                          for k, x in v.items())
        return "{\n" + body + "\n" + pad + "}"
    return "[\n" + ",\n".join(inner + dump(x, indent + 1, width) for x in v) + "\n" + pad + "]"


# [SECTION] Layout: enemies, gates, pits and items from a level's line of waves


def layout(m, k, line):
    """Where everything of a level stands. k is the level of the map, from 1."""
    waves, prev_gate, x_end = [], START, None
    words = line.split()
    for i, word in enumerate(words):
        ahead = list(word)
        behind = []
        # A big wave also comes from behind: one enemy at five, two at seven, from just past the gate.
        if i > 0 and len(word) >= 5:
            behind = [ahead.pop(0)] + ([ahead.pop(0)] if len(word) >= 7 else [])
        first = SPAWN - 4.5 if i == 0 else prev_gate - 7.0
        members = []
        for j, kind in enumerate(behind):
            members.append((kind, prev_gate + 3.0 + j * 1.2, ENEMY_Z[(j + 3) % len(ENEMY_Z)]))
        x = first
        for j, kind in enumerate(ahead):
            if kind == "B":
                x -= 1.0
                members.append((kind, x, 0.0))
            else:
                members.append((kind, x, ENEMY_Z[(j + i) % len(ENEMY_Z)]))
            x -= 1.7
        last = x + 1.7
        gate = None if i == len(words) - 1 else round(last - 4.5, 3)
        waves.append(dict(members=members, gate=gate, first=first, last=last, start=prev_gate))
        if gate is not None:
            prev_gate = gate
        else:
            x_end = last - 8.0
    # Pits: in the gaps between a gate and the next wave, and on the later levels under some fights.
    pits = []
    gaps, fights = m["pits"]
    for i in range(1, len(waves)):
        if gaps and i % gaps[1] == (k % gaps[1]):
            pits.append((round(waves[i]["start"] - 3.6, 3), m["length"]))
        if fights and k >= 3 and i % fights[1] == 0:
            c = (waves[i]["first"] + waves[i]["last"]) / 2
            pits.append((round(c, 3), m["length"] * 0.8))
    return waves, pits, x_end


def place_items(m, k, waves):
    """Floor items and breakable props: (template, x, z). A weapon and a prop at the start, then past
    every gate a diamond and a prop, a weapon every other wave, health as often as the map gives it
    (always before the last wave)."""
    weapons, props = m["weapons"], m["props"]
    out = [(weapons[(k - 1) % len(weapons)], SPAWN - 2.0, -1.5), (props[k % len(props)], SPAWN - 3.5, PROP_Z),
           ("DiamondPickup", waves[0]["first"] - 2.0, 0.5)]
    n = len(waves)
    # Items stand at least 1.5 m apart, so that taking one never takes its neighbour as well.
    for i in range(1, n):
        g = waves[i]["start"]
        out.append(("DiamondPickup", g - 1.0, 1.0 if i % 2 else -0.4))
        out.append((props[(k + i) % len(props)], g - 2.6, PROP_Z))
        if i % 2 == 0 or i == n - 1:
            out.append((weapons[(k + i) % len(weapons)], g - 3.8, 0.2))
        if i == n - 1 or i % m["health"] == 0:
            out.append(("HealthPickup", g - 2.2, -1.4))
    return out


# [SECTION] Set-up objects


def setup(m, x_end, attackers):
    cam_min, cam_max = x_end + 7.0, START - 7.0
    sun_c, sun_i, sun_rot = m["sun"]
    return [
        # The camera rig comes first: objects become active in file order, and the level start (LevelInit,
        # GameManager) looks for it on creation to place it in the variant's style.
        # Where the rig stands in the normal and in the pick-up style at the start (the follow takes over;
        # the pick-up style keeps this rotation).
        {"name": "CameraPoints", "children": [
            {"name": "Normal", "position": [SPAWN, 3.6, 11.5], "rotation": [12, 180, 0]},
            {"name": "PickUp", "position": [SPAWN, 11.3, 11.5], "rotation": [34, 180, 0]}]},
        {"template": "GameCamera", "position": [SPAWN, 3.6, 11.5], "overrides": [
            {"components": [{"type": "CameraFollow", "fields": {
                "MinLeft": cam_max, "MaxRight": round(cam_min, 3), "UseWaveAreaCollider": True,
                "AreaColliderViewOffset": 4.5}}]},
            {"path": "Main Camera", "components": [{"type": "Camera", "fields": {
                "skyTop": m["sky"][0], "skyHorizon": m["sky"][1], "skyBottom": m["sky"][2],
                "fogStart": m["fog"][0], "fogEnd": m["fog"][1]}}]}]},
        {"name": "LevelInit", "components": [{"type": "LevelInit", "fields": {"createAudioPlayer": True}}]},
        # The last blow of the level plays in slow motion (the camera's CamSlowMotionDelay) before the
        # level-complete sequence goes on.
        {"name": "GameManager", "components": [{"type": "GameManager", "fields": {
            "DeadGround_Layer": WATER_LAYER_BIT, "trsCamera_Nor": "CameraPoints/Normal",
            "trsCamera_PG": "CameraPoints/PickUp", "activateSlowMotionOnLastHit": True,
            "effectDuration": 1.5}}]},
        {"template": "InputManager"},
        {"template": "ReviveManager"},
        {"name": "Sun", "rotation": list(sun_rot), "components": [{"type": "Light", "fields": {
            "color": sun_c, "intensity": sun_i, "ambient": m["amb"][0], "ambientGround": m["amb"][1]}}]},
        {"template": "UI"},
        {"name": "PlayerSpawnPoint", "position": [SPAWN, 0, 0],
         "components": [{"type": "PlayerSpawnPoint", "fields": {"defaultPlayerPrefab": {"template": "Player/Hero"}}}]},
    ]


# [SECTION] Ground


def segments(start, end, holes):
    """[a, b] x ranges from start down to end, leaving out the holes (centre, length)."""
    out, x = [], start
    for c, n in sorted(holes, key=lambda h: -h[0]):
        a, b = c + n / 2, c - n / 2
        if a < x:
            out.append((x, a))
        x = b
    out.append((x, end))
    return out


def ground(m, x_end, pits):
    start, end = START + 1.0, x_end - 1.0
    length, mid = start - end, (start + end) / 2
    main, mark = m["ground"]
    g = [box("Ground", (mid, -0.5, (PIT_Z[0] + Z_BACK - 0.5) / 2), (length, 1, PIT_Z[0] - (Z_BACK - 0.5)), main,
             layer="Environment", collider=True)]
    for i, (a, b) in enumerate(segments(start, end, pits)):
        g.append(box("FrontLane%d" % (i + 1), ((a + b) / 2, -0.5, (PIT_Z[0] + Z_FRONT + 0.5) / 2),
                     (a - b, 1, Z_FRONT + 0.5 - PIT_Z[0]), main, layer="Environment", collider=True))
    # Bounds: stop bodies, but stand outside the units' environment probes (Default layer, no mesh).
    g.append(box("WallBack", (mid, 2.0, Z_BACK - 1.6), (length, 4, 2), None, layer="Default", collider=True,
                 render=False))
    g.append(box("WallFront", (mid, 2.0, Z_FRONT + 1.5), (length, 4, 2), None, layer="Default", collider=True,
                 render=False))
    for name, x, sgn in (("WallStart", start, 1), ("WallEnd", end, -1)):
        g.append(box(name, (x + sgn * 0.3, 1.5, 0), (0.6, 3, Z_FRONT - Z_BACK + 1.2), m["ends"], layer="Default",
                     collider=True))
    return {"name": "Ground", "children": g}, (start, end)


def pit_objects(m, pits, rim):
    out = []
    depth = PIT_Z[1] + 0.5 - PIT_Z[0]
    zc = (PIT_Z[0] + PIT_Z[1] + 0.5) / 2
    for i, (c, n) in enumerate(pits):
        out.append(group("Pit%d" % (i + 1), (c, 0, zc), [
            box("Rim", (0, -0.02, -depth / 2 - 0.06), (n, 0.06, 0.12), rim, emissive="#3a2a00"),
            box("Dark", (0, -2.2, 0), (n, 0.1, depth), "#07080c"),
            # The bottom is deadly ground; the kill box above it catches whatever falls.
            box("Bottom", (0, -3.0, 0), (n + 0.4, 1, depth + 0.4), m["pit"], layer="Water", collider=True,
                emissive="#061430" if m["key"] == "docks" else None),
            # Inset from the pit's walls: a trigger touching the ground would take the ground for a victim.
            {"name": "KillBox", "position": [0, -1.5, 0], "components": [
                {"type": "BoxCollider", "fields": {"size": r((n - 0.2, 1.6, depth - 0.2)), "isTrigger": True}},
                {"type": "KillBox", "fields": {"RestartOnPlayerKill": True}}]}]))
    return out


def clear_of_pits(x, pits, margin=0.6):
    return all(abs(x - c) > n / 2 + margin for c, n in pits)


# [SECTION] Scenery


def facade(rng, m, w, h, depth=1.2, lit_share=4, sign=None, door=True, awning=None):
    """A building front of width w and height h, its face at local z = depth / 2."""
    col = rng.choice(m["fronts"])
    dark, lit = m["window"]
    parts = [box("Front", (0, h / 2, 0), (w - 0.1, h, depth), col),
             box("Cornice", (0, h + 0.12, 0.1), (w, 0.24, depth + 0.2), "#3a3434")]
    floors = int((h - 1.0) // 1.3)
    face = depth / 2 + 0.02
    for f in range(1, floors + 1):
        for c in range(int(w // 1.6)):
            wx = -w / 2 + 0.9 + c * 1.6
            on = lit and rng.randrange(lit_share) == 0
            parts.append(box("Window", (wx, 0.4 + f * 1.3, face), (0.8, 0.75, 0.04), lit if on else dark,
                             emissive=lit if on else None))
    if door:
        parts.append(box("Door", (w / 2 - 1.0, 0.95, face), (0.9, 1.9, 0.05), "#3a2a22"))
    if sign:
        parts.append(box("ShopSign", (-0.6, 1.2, face + 0.04), (2.4, 0.5, 0.06), "#1a1a24", emissive=sign))
    if awning:
        parts.append(box("Awning", (-0.6, 2.15, face + 0.45), (2.8, 0.1, 0.9), awning, rotation=[-12, 0, 0]))
    return parts


def row_of(rng, x0, x1, widths):
    """(centre, width) of a row of blocks from x0 down to x1."""
    out, x = [], x0
    while x > x1:
        w = rng.choice(widths)
        out.append((x - w / 2, w))
        x -= w
    return out


def skyline(rng, start, color, z=-30.0, lit=None, base=0.0):
    """The far backdrop: blocks melting into the fog, a few lit windows on them."""
    out = []
    for i in range(12):
        h = 10 + rng.randrange(5) * 4
        bx = start + 10 - i * 7.5
        out.append(box("Skyline", (bx, base + h / 2, z - (i % 3) * 6), (6.5, h, 5), color))
        if lit:
            for j in range(3):
                out.append(box("FarLight", (bx - 2 + j * 2, base + h * (0.35 + 0.2 * j), z - (i % 3) * 6 + 2.55),
                               (0.6, 0.5, 0.05), lit, emissive=lit, lit=False))
    return out


def lamps(x0, x1, step, z, color, glow, height=3.4):
    out, x = [], x0
    while x > x1:
        out.append(box("LampPost", (x, height / 2, z), (0.12, height, 0.12), color, mesh="cylinder"))
        out.append(box("Lamp", (x + 0.35, height - 0.05, z), (0.5, 0.18, 0.3), "#fff2c8", mesh="roundedBox",
                       emissive=glow))
        x -= step
    return out


def street_scenery(rng, m, span, pits):
    start, end = span
    s = [box("LaneMark", (x, 0.006, -0.4), (1.6, 0.01, 0.14), m["ground"][1])
         for x in frange(start - 1.5, end + 1, -3.2)]
    s += [box("SidewalkBack", ((start + end) / 2, 0.07, Z_BACK - 0.55), (start - end, 0.14, 1.1), m["walk"]),
          box("KerbBack", ((start + end) / 2, 0.06, Z_BACK - 0.02), (start - end, 0.12, 0.16), m["edge"]),
          box("SidewalkFront", ((start + end) / 2, 0.02, Z_FRONT + 2.0), (start - end, 0.2, 3.0), m["walk"])]
    for i, (a, b) in enumerate(segments(start, end, pits)):
        s.append(box("KerbFront%d" % (i + 1), ((a + b) / 2, 0.06, Z_FRONT + 0.35), (a - b, 0.12, 0.3), m["edge"]))
    for i, (c, w) in enumerate(row_of(rng, start, end, [5.0, 6.5, 8.0])):
        h = 4.0 + rng.randrange(4) * 1.2
        sign = m["signs"][i % len(m["signs"])] if i % 2 == 0 else None
        awning = rng.choice(["#d84a3a", "#3a8ad8", "#e8c040"]) if i % 3 == 1 else None
        s.append(group("Building%d" % (i + 1), (c, 0, Z_BACK - 1.7),
                       facade(rng, m, w, h, sign=sign, awning=awning)))
    s += lamps(start - 3.0, end + 1, 6.0, Z_BACK - 0.4, "#2c3036", "#605030")
    for x in frange(start - 4.5, end + 1, -6.0):
        if clear_of_pits(x, pits):
            s.append(box("Bollard", (x, 0.45, Z_FRONT + 0.45), (0.18, 0.9, 0.18), "#d8d0b0", mesh="cylinder"))
    # Trees in planters and fire hydrants on the back sidewalk, a bus stop now and then.
    for j, x in enumerate(frange(start - 9.0, end + 3, -12.0)):
        s.append(group("Tree", (x, 0, Z_BACK - 0.75), [
            box("Planter", (0, 0.25, 0), (0.9, 0.5, 0.9), "#7a6a5a"),
            box("Trunk", (0, 1.2, 0), (0.16, 1.6, 0.16), "#5a3e2a", mesh="cylinder"),
            box("Crown", (0, 2.5, 0), (1.6, 1.5, 1.6), rng.choice(["#4f8a3a", "#5e9a44", "#44803a"]), mesh="sphere")]))
        if j % 2 == 1:
            s.append(box("Hydrant", (x - 4.0, 0.35, Z_BACK - 0.4), (0.28, 0.7, 0.28), "#c83a2a", mesh="cylinder"))
        else:
            s.append(group("BusStop", (x - 5.0, 0, Z_BACK - 0.8), [
                box("Roof", (0, 2.3, 0), (2.6, 0.08, 0.9), "#5a6a78"),
                box("Back", (0, 1.2, -0.35), (2.6, 2.0, 0.05), "#a8c8d8", emissive="#10202a"),
                box("Post", (1.25, 1.15, 0.35), (0.08, 2.3, 0.08), "#5a6a78"),
                box("Post", (-1.25, 1.15, 0.35), (0.08, 2.3, 0.08), "#5a6a78"),
                box("Advert", (0.6, 1.25, -0.3), (1.0, 1.4, 0.04), "#ffffff", emissive=rng.choice(m["signs"]))]))
    s += skyline(rng, start, m["skyline"])
    return s


def alley_scenery(rng, m, span, pits):
    start, end = span
    mid, length = (start + end) / 2, start - end
    s = [box("Gutter", (mid, 0.01, -0.9), (length, 0.02, 0.3), "#2a2428"),
         box("StepBack", (mid, 0.1, Z_BACK - 0.55), (length, 0.2, 1.1), m["walk"]),
         box("StepFront", (mid, -0.1, Z_FRONT + 1.0), (length, 0.2, 2.0), m["walk"]),
         box("WallFrontLow", (mid, 0.35, Z_FRONT + 1.8), (length, 0.7, 0.4), "#6a3a30")]
    # Puddles catch the dusk light.
    for x in frange(start - 5.0, end + 2, -7.3):
        s.append(box("Puddle", (x, 0.012, rng.choice([-2.2, -0.5, 1.2])), (1.6, 0.01, 0.9), "#6a5a8a",
                     emissive="#2a1a30"))
    for i, (c, w) in enumerate(row_of(rng, start, end, [4.5, 5.5, 7.0])):
        h = 6.5 + rng.randrange(3) * 1.3
        parts = facade(rng, m, w, h, lit_share=3, door=True)
        # A fire escape on every other building: landings on each floor and a ladder.
        if i % 2 == 0:
            for f in range(1, int((h - 1.0) // 1.3)):
                parts.append(box("Landing", (-w / 4, 0.05 + f * 1.3, 0.95), (2.2, 0.06, 0.7), "#1e1a1c"))
                parts.append(box("Rail", (-w / 4, 0.5 + f * 1.3, 1.28), (2.2, 0.05, 0.05), "#1e1a1c"))
            parts.append(box("Ladder", (-w / 4 + 1.0, h / 2, 1.2), (0.06, h - 1.5, 0.06), "#1e1a1c"))
        if i % 2 == 1:
            neon = m["signs"][i % len(m["signs"])]
            parts.append(box("Neon", (w / 2 - 0.5, 3.2, 0.9), (0.18, 2.2, 0.5), "#1a1a24", emissive=neon))
        parts.append(box("Pipe", (w / 2 - 0.15, h / 2, 0.68), (0.12, h, 0.12), "#4a4a50", mesh="cylinder"))
        s.append(group("Building%d" % (i + 1), (c, 0, Z_BACK - 1.7), parts))
    # Dumpsters against the walls, string lights across the top.
    for x in frange(start - 6.0, end + 3, -9.5):
        s.append(group("Dumpster", (x, 0, Z_BACK - 0.5), [
            box("Body", (0, 0.55, 0), (1.8, 1.1, 0.9), rng.choice(["#2f5a3a", "#2a3f6a"])),
            box("Lid", (0, 1.14, -0.05), (1.85, 0.08, 0.95), "#1e2a22")]))
    for x in frange(start - 2.0, end, -10.0):
        s.append(box("Wire", (x - 5.0, 4.6, Z_BACK - 0.8), (10.0, 0.03, 0.03), "#1a1618"))
        for b in range(7):
            s.append(box("Bulb", (x - 0.7 - b * 1.4, 4.5 - 0.12 * math.sin(b / 6 * math.pi), Z_BACK - 0.8),
                         (0.16, 0.2, 0.16), "#ffd890", mesh="sphere", emissive="#ffb040", lit=False))
    s += skyline(rng, start, m["skyline"], z=-26.0)
    return s


def docks_scenery(rng, m, span, pits):
    start, end = span
    mid, length = (start + end) / 2, start - end
    s = [box("Quay", (mid, 0.07, Z_BACK - 0.55), (length, 0.14, 1.1), m["walk"]),
         box("QuayWall", (mid, -0.55, Z_FRONT + 0.53), (length, 0.9, 0.04), "#161c26"),
         box("QuayEdge", (mid, -0.05, Z_FRONT + 0.56), (length, 0.12, 0.1), m["edge"]),
         # The harbour in front: dark water reaching into the fog.
         box("Harbour", (mid, -0.9, Z_FRONT + 10.5), (length + 40, 0.2, 20.0), "#12305a", lit=False)]
    # A few streaks of light on the water.
    s += [box("Ripple", (x, -0.78, Z_FRONT + 1.6 + (i % 3) * 0.9), (2.2, 0.01, 0.06), "#5a8ac8", lit=False)
          for i, x in enumerate(frange(start - 1.0, end + 1, -3.7))]
    s += [box("Plank", (x, 0.006, 0.0), (0.08, 0.01, 7.0), "#24282e") for x in frange(start - 1.0, end + 1, -2.4)]
    s += [box("SafetyLine", (mid, 0.008, PIT_Z[0] - 0.15), (length, 0.01, 0.1), m["ground"][1])]
    for x in frange(start - 2.0, end + 1, -5.0):
        if clear_of_pits(x, pits):
            s.append(box("Bollard", (x, 0.3, Z_FRONT + 0.3), (0.35, 0.6, 0.35), "#1a1c20", mesh="cylinder"))
    # Warehouses with corrugated fronts, then stacks of containers and cranes beyond.
    for i, (c, w) in enumerate(row_of(rng, start, end, [9.0, 11.0])):
        h = 5.5 + rng.randrange(3) * 1.0
        col = m["fronts"][i % len(m["fronts"])]
        parts = [box("Shed", (0, h / 2, 0), (w - 0.2, h, 1.2), col),
                 box("Roof", (0, h + 0.1, 0), (w, 0.2, 1.4), "#1a1e26")]
        parts += [box("Rib", (-w / 2 + 0.4 + j * 0.8, h / 2, 0.62), (0.1, h, 0.05), "#141a22")
                  for j in range(int((w - 0.4) // 0.8))]
        parts.append(box("RollerDoor", (-w / 4, 1.4, 0.66), (3.0, 2.8, 0.05), "#5a5e66"))
        parts.append(box("Number", (w / 4, h - 1.0, 0.66), (1.2, 0.8, 0.05), "#f0f0ff", emissive=m["signs"][i % 3]))
        parts.append(box("Floodlight", (w / 4, h - 0.2, 0.9), (0.5, 0.25, 0.3), "#ffe8b0", emissive="#ffd080"))
        s.append(group("Warehouse%d" % (i + 1), (c, 0, Z_BACK - 1.7), parts))
    for x in frange(start - 4.0, end - 4, -6.5):
        for level in range(rng.randrange(1, 4)):
            s.append(box("Container", (x + rng.uniform(-0.4, 0.4), 1.3 + level * 2.6, Z_BACK - 7.0),
                         (6.0, 2.6, 2.4), rng.choice(["#8a2a2a", "#2a5a8a", "#2a7a4a", "#b87a2a", "#5a5a6a"])))
    for x in frange(start - 10.0, end - 10, -28.0):
        s.append(group("Crane", (x, 0, Z_BACK - 12.0), [
            box("Leg", (-2.0, 7.0, 0), (0.5, 14.0, 0.5), "#c8a02a"),
            box("Leg", (2.0, 7.0, 0), (0.5, 14.0, 0.5), "#c8a02a"),
            box("Beam", (0, 14.2, 0), (4.6, 0.6, 0.6), "#c8a02a"),
            box("Boom", (3.0, 14.8, 6.0), (0.5, 0.5, 18.0), "#c8a02a"),
            box("Cab", (0, 13.0, 0.8), (1.6, 1.4, 1.4), "#3a3e46"),
            box("Beacon", (0, 15.2, 0), (0.3, 0.3, 0.3), "#ff3020", emissive="#ff2010", lit=False)]))
    s += lamps(start - 3.0, end + 1, 8.0, Z_BACK - 0.4, "#2c3036", "#ffb040", height=4.0)
    # Lights of ships far out on the water.
    for x in frange(start + 5, end - 10, -13.0):
        s.append(box("ShipLight", (x, 0.4, Z_FRONT + 22.0), (0.4, 0.3, 0.1), "#ffe0a0", emissive="#ffd080", lit=False))
    s += skyline(rng, start, m["skyline"], z=-36.0, lit="#ffe08a")
    return s


def frange(a, b, step):
    out, x = [], a
    while (x > b) if step < 0 else (x < b):
        out.append(round(x, 3))
        x += step
    return out


def subway_scenery(rng, m, span, pits):
    start, end = span
    mid, length = (start + end) / 2, start - end
    tile = m["fronts"]
    s = [
        # The platform's back wall: tiles, a coloured band and the station's name; the track bed in front.
        box("Wall", (mid, 3.0, Z_BACK - 1.2), (length, 6.0, 0.6), tile[0]),
        box("Band", (mid, 2.3, Z_BACK - 0.88), (length, 0.4, 0.05), "#2a7a4a"),
        box("Skirting", (mid, 0.25, Z_BACK - 0.88), (length, 0.5, 0.05), "#3a4a40"),
        box("Soffit", (mid, 6.1, Z_BACK - 0.5), (length, 0.2, 1.6), "#2a302c"),
        box("PlatformBack", (mid, 0.07, Z_BACK - 0.45), (length, 0.14, 0.9), m["walk"]),
        box("EdgeLine", (mid, 0.008, PIT_Z[1] - 0.25), (length, 0.01, 0.3), m["edge"], emissive="#3a3000"),
        box("PlatformFace", (mid, -0.7, Z_FRONT + 0.52), (length, 1.4, 0.05), "#3a403c"),
        box("TrackBed", (mid, -1.4, Z_FRONT + 3.5), (length + 20, 0.2, 6.0), "#1e1c1a"),
        box("Rail", (mid, -1.22, Z_FRONT + 2.4), (length + 20, 0.14, 0.1), "#8a8a90"),
        box("Rail", (mid, -1.22, Z_FRONT + 3.9), (length + 20, 0.14, 0.1), "#8a8a90"),
    ]
    s += [box("Sleeper", (x, -1.3, Z_FRONT + 3.15), (0.25, 0.08, 2.2), "#3a2e24")
          for x in frange(start + 4.0, end - 4.0, -1.4)]
    s += [box("TileLine", (mid, y, Z_BACK - 0.89), (length, 0.03, 0.02), "#9aa894") for y in (1.0, 1.6, 3.1, 3.8)]
    for i, x in enumerate(frange(start - 4.0, end + 1, -7.0)):
        # Pillars with a strip light, posters between them, a bench, now and then a vending machine.
        s.append(box("Pillar", (x, 3.0, Z_BACK - 0.65), (0.5, 6.0, 0.5), "#2a6a44"))
        s.append(box("StripLight", (x - 3.5, 4.6, Z_BACK - 0.7), (2.4, 0.1, 0.2), "#f0fff4", emissive="#d8ffe8",
                     lit=False))
        if i % 3 == 1:
            s.append(group("StationSign", (x - 3.5, 3.3, Z_BACK - 0.85), [
                box("Board", (0, 0, 0), (3.2, 0.6, 0.05), "#1a3a8a", emissive="#0a1a4a"),
                box("Letters", (0, 0, 0.03), (2.6, 0.22, 0.02), "#ffffff", emissive="#d0d0d0", lit=False)]))
        else:
            s.append(box("Poster", (x - 3.5, 1.7, Z_BACK - 0.86), (1.4, 1.0, 0.04), "#ffffff",
                         emissive=m["signs"][(i + 1) % len(m["signs"])]))
        if i % 2 == 0:
            s.append(group("Bench", (x - 2.0, 0, Z_BACK - 0.55), [
                box("Seat", (0, 0.45, 0), (1.6, 0.08, 0.45), "#8a5a2a"),
                box("Leg", (-0.7, 0.22, 0), (0.08, 0.45, 0.4), "#2a2a2a"),
                box("Leg", (0.7, 0.22, 0), (0.08, 0.45, 0.4), "#2a2a2a")]))
        elif i % 4 == 1:
            s.append(group("Vending", (x - 5.2, 0, Z_BACK - 0.6), [
                box("Body", (0, 0.95, 0), (0.9, 1.9, 0.7), "#c83a3a"),
                box("Panel", (-0.1, 1.2, 0.36), (0.55, 1.0, 0.02), "#ffffff", emissive="#ffd0a0")]))
    return s


def rooftop_scenery(rng, m, span, pits):
    start, end = span
    mid, length = (start + end) / 2, start - end
    # The parapet is the back bound here (its face is the walkable depth's edge): bodies stop at it and rest
    # on it. Default layer, like the walls, out of the units' environment probes.
    s = [box("Parapet", (mid, 0.5, Z_BACK - 0.5), (length, 1.0, 0.4), m["edge"], layer="Default", collider=True),
         box("Coping", (mid, 1.03, Z_BACK - 0.5), (length, 0.06, 0.5), "#b8a898"),
         box("EdgeFront", (mid, 0.2, Z_FRONT + 0.6), (length, 0.4, 0.3), m["edge"]),
         # The street far below, lost in the haze.
         box("StreetBelow", (mid, -14.0, Z_FRONT + 10.5), (length + 40, 0.2, 20.0), "#2a1a2a")]
    s += [box("Seam", (x, 0.006, 0.0), (0.06, 0.01, 7.0), m["ground"][1]) for x in frange(start - 2.0, end + 1, -4.0)]
    for x in frange(start - 3.0, end + 1, -4.5):
        if rng.randrange(3) == 0:
            s.append(box("Gravel", (x, 0.01, rng.uniform(-2.5, 1.5)), (1.4, 0.02, 1.0), "#5a5250"))
    # Structures on this roof: stair houses, air units, a water tower, a lit billboard.
    for i, x in enumerate(frange(start - 4.0, end + 2, -8.5)):
        kind = i % 4
        if kind == 0:
            s.append(group("StairHouse", (x, 0, Z_BACK - 2.4), [
                box("Block", (0, 1.4, 0), (3.0, 2.8, 2.4), "#7a6a60"),
                box("Roof", (0, 2.86, 0), (3.2, 0.12, 2.6), "#3a3034"),
                box("Door", (0.6, 1.0, 1.22), (0.9, 2.0, 0.05), "#5a3a2a"),
                box("DoorLight", (0.6, 2.2, 1.3), (0.3, 0.15, 0.15), "#ffe0a0", emissive="#ffc060", lit=False)]))
        elif kind == 1:
            s.append(group("AirUnit", (x, 0, Z_BACK - 1.3), [
                box("Case", (0, 0.55, 0), (1.6, 1.1, 1.0), "#a8aab0"),
                box("Fan", (0, 1.12, 0), (0.9, 0.05, 0.9), "#3a3c40", mesh="cylinder")]))
        elif kind == 2:
            s.append(group("WaterTower", (x, 0, Z_BACK - 3.2), [
                box("Leg", (-0.7, 1.5, -0.7), (0.12, 3.0, 0.12), "#3a3034"),
                box("Leg", (0.7, 1.5, -0.7), (0.12, 3.0, 0.12), "#3a3034"),
                box("Leg", (-0.7, 1.5, 0.7), (0.12, 3.0, 0.12), "#3a3034"),
                box("Leg", (0.7, 1.5, 0.7), (0.12, 3.0, 0.12), "#3a3034"),
                box("Tank", (0, 4.2, 0), (2.2, 2.4, 2.2), "#8a5a3a", mesh="cylinder"),
                box("Cap", (0, 5.6, 0), (2.4, 0.5, 2.4), "#5a3a2a", mesh="cylinder")]))
        else:
            s.append(group("Billboard", (x, 0, Z_BACK - 2.0), [
                box("Post", (-1.5, 2.0, 0), (0.15, 4.0, 0.15), "#2a2a2a"),
                box("Post", (1.5, 2.0, 0), (0.15, 4.0, 0.15), "#2a2a2a"),
                box("Board", (0, 4.4, 0), (4.6, 2.0, 0.12), "#ffffff", emissive=m["signs"][i % len(m["signs"])])]))
    # Neighbouring roofs at other heights behind, an antenna here and there, the skyline beyond.
    for i, (c, w) in enumerate(row_of(rng, start + 6, end - 6, [7.0, 9.0, 11.0])):
        h = rng.choice([-3.0, -1.5, 2.0, 4.0])
        parts = facade(rng, m, w, 8.0, depth=4.0, lit_share=3, door=False)
        s.append(group("NextRoof%d" % (i + 1), (c, h - 8.0, -11.5), parts))
        if i % 2 == 0:
            s.append(box("Antenna", (c, h + 1.5, -11.0), (0.08, 3.0, 0.08), "#2a2a2a"))
            s.append(box("AntennaLight", (c, h + 3.05, -11.0), (0.18, 0.18, 0.18), "#ff3020", emissive="#ff2010",
                         mesh="sphere", lit=False))
    s += skyline(rng, start, m["skyline"], z=-44.0, lit="#ffc070", base=-12.0)
    # The low sun, seen through the haze.
    s.append(box("Sun", (START - 30.0, 7.0, -70.0), (14.0, 14.0, 1.0), "#ffd080", mesh="sphere",
                 emissive="#ffb060", lit=False))
    return s


STYLES = {"street": street_scenery, "alley": alley_scenery, "docks": docks_scenery, "subway": subway_scenery,
          "rooftop": rooftop_scenery}
PIT_RIMS = {"street": "#e0b020", "alley": "#8a6a40", "docks": "#c8a640", "subway": "#e8c020", "rooftop": "#c8b090"}


# [SECTION] Items and waves


def item_objects(placed):
    return {"name": "Items", "children": [{"template": "Items/" + kind, "position": r((x, 0, z))}
                                          for kind, x, z in placed]}


def wave_objects(waves, attackers):
    kids = []
    for wi, w in enumerate(waves):
        for kind, x, z in w["members"]:
            tier = {"1": "lv1", "2": "lv2", "3": "lv3", "B": "boss"}[kind]
            tag = "enemy_boss" if tier == "boss" else "enemy_" + tier
            kids.append({"name": "Spawn%d_%s" % (wi + 1, tier), "tag": tag, "position": r((x, 0, z))})
        if w["gate"] is not None:
            # Solid while its wave runs (the wave's area ends here); a trigger once the wave is cleared.
            kids.append({"name": "Gate%d" % (wi + 1), "layer": "Default", "position": [w["gate"], 0, 0],
                         "components": [{"type": "BoxCollider", "fields": {
                             "size": [0.6, 4, Z_FRONT - Z_BACK + 1], "centre": [0, 2, 0]}}],
                         "children": [
                             box("Barrier", (0, 0.55, -1.8), (0.25, 1.1, 2.6), "#f08a1c", mesh="roundedBox"),
                             box("Barrier", (0, 0.55, 1.2), (0.25, 1.1, 2.6), "#f08a1c", mesh="roundedBox"),
                             box("Tape", (0, 0.95, -0.3), (0.05, 0.12, 7.0), "#f4e23a", emissive="#3a3000")]})
    return {"name": "EnemyWaveSystem", "components": [{"type": "EnemyWaveSystem", "fields": {"MaxAttackers": attackers}}],
            "children": kids}


def level(mi, k):
    m = MAPS[mi]
    line = m["levels"][k - 1]
    waves, pits, x_end = layout(m, k, line)
    attackers = m["attackers"][(k - 1) // 2]
    rng = random.Random("%s-%d" % (m["key"], k))
    grounds, span = ground(m, x_end, pits)
    scenery = {"name": "Scenery", "children": STYLES[m["style"]](rng, m, span, pits)}
    objs = (setup(m, x_end, attackers) + [grounds] + pit_objects(m, pits, PIT_RIMS[m["key"]]) +
            [scenery, item_objects(place_items(m, k, waves)), wave_objects(waves, attackers)])
    title = "// Level %d: %s, level %d of 6 (waves %s).\n" % (level_number(mi, k), m["title"], k, line)
    return header("make-levels.py") + title + dump({"objects": objs}) + "\n"


# [SECTION] The level lists of LevelData.json


def wrapped(key, items, indent, width=118):
    """`"key": [a, b, ...]` over as many lines as it takes, the items aligned after the bracket."""
    head = " " * indent + '"%s": [' % key
    lines, line = [], head
    for i, item in enumerate(items):
        piece = item + ("," if i + 1 < len(items) else "]")
        if len(line) + len(piece) + 1 > width and line.strip() != head.strip():
            lines.append(line.rstrip())
            line = " " * len(head)
        line += piece + " "
    lines.append(line.rstrip())
    return "\n".join(lines)


def level_lists():
    """The text of each marked block of LevelData.json, by marker name."""
    blocks = {}
    quoted = lambda names: ['"%s"' % n for n in names]
    blocks["levels"] = "\n".join([
        wrapped("enemyGroup", quoted(GROUPS), 4) + ",",
        wrapped("mapData", quoted("Level%d" % n for n in range(1, len(MAPS) * 6 + 1)), 4) + ",",
        wrapped("musicClip", quoted("sounds/music/%s.ogg" % s for s in MUSIC), 4) + ",",
        wrapped("musicName", quoted(MUSIC_NAMES[s] for s in MUSIC), 4) + ",",
        wrapped("musicID", quoted("M%02d" % (i + 1) for i in range(len(MUSIC))), 4) + ","])
    for v, levels in enumerate(VARIANTS):
        rows = ['{"sceneName": %d, "enemyGroup": %d, "music": %d}' % (
            level_number(m, k) - 1, MAPS[m]["groups"][k - 1], MUSIC.index(MAPS[m]["music"])) for m, k in levels]
        blocks["levels of variant %d" % v] = wrapped("enemy_Level_Scene", rows, 7)
    return blocks


def write_level_lists():
    with open(LEVEL_DATA, encoding="utf-8") as f:
        text = f.read()
    for name, body in level_lists().items():
        pat = re.compile(r"(\n[ ]*// \[%s\][^\n]*\n)(.*?)([ ]*// \[end %s\])" % (re.escape(name), re.escape(name)),
                         re.S)
        if not pat.search(text):
            raise SystemExit("make-levels: LevelData.json has no block \"// [%s]\" ... \"// [end %s]\"" % (name, name))
        text = pat.sub(lambda mt: mt.group(1) + body + "\n" + mt.group(3), text)
    # The number of levels sits in each variant's setting: the n-th "NumberLevel" is variant n's.
    counts = iter([len(v) for v in VARIANTS])
    text = re.sub(r'"NumberLevel": \d+', lambda mt: '"NumberLevel": %d' % next(counts), text)
    with open(LEVEL_DATA, "w", encoding="utf-8") as f:
        f.write(text)


def check_build_list():
    with open(BUILD_LIST, encoding="utf-8") as f:
        listed = set(re.findall(r'"(\w+)"', f.read()))
    missing = ["Level%d" % n for n in range(1, len(MAPS) * 6 + 1) if "Level%d" % n not in listed]
    if missing:
        raise SystemExit("make-levels: content/build.json lacks %s" % ", ".join(missing))


def main():
    for mi in range(len(MAPS)):
        for k in range(1, 7):
            with open(os.path.join(SCENES, "Level%d.json" % level_number(mi, k)), "w", encoding="utf-8") as f:
                f.write(level(mi, k))
    write_level_lists()
    check_build_list()


if __name__ == "__main__":
    main()
