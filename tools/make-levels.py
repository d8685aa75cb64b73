#!/usr/bin/env python3
"""Writes the level scenes of the first map: content/scenes/Level1.json, Level2.json, Level3.json.

    python3 tools/make-levels.py      (tools/make-content runs every generator)

A level is a stretch of street along world x; the fighter starts on screen-left (+x) and fights its
way to screen-right (-x). Each level holds the set-up objects (LevelInit, GameManager, the spawn point,
the input manager, the camera rig, the screens), the street (ground segments, open pits with kill
boxes, walls), and the wave system whose children are the waves in order: enemies and tier
placeholders, each wave closed by its gate. Edit the tables below and run the script again; commit its
output.
"""
import json
import math
import os

from generated import header

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "scenes")

WATER_LAYER_BIT = 1 << 4  # "Water" in content/physics/layers.json: the deadly ground
Z_BACK, Z_FRONT = -3.6, 3.6  # the street's walkable depth
PIT_Z = (2.0, Z_FRONT)  # pits open in the front lane, along the kerb


def r(v):
    return [round(x, 3) for x in v]


def box(name, pos, size, color, layer=None, collider=False, mesh="box", emissive=None, rotation=None,
        render=True, children=None):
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
        o["components"].append({"type": "MeshRenderer", "fields": f})
    if children:
        o["children"] = children
    return o


def look(direction):
    x, y, z = direction
    return [round(math.degrees(math.atan2(-y, math.hypot(x, z))), 3), round(math.degrees(math.atan2(x, z)), 3), 0]


# [SECTION] The three moods of the first map


MOODS = {
    "day": dict(sky=("#5b93e6", "#d3e2ee", "#9aa0aa"), fog=(20, 85), sun="#fff0d2", sunI=1.0,
                amb="#8ea4c8", ambG="#5c5650", road="#3b3d44", lane="#e8dfb8", walk="#a89f92", kerb="#8a8c90",
                fronts=["#b86b4f", "#7fa39a", "#d8b56e", "#8b7fae", "#c4866a"], window="#2e3e52",
                windowLit=None, signs=["#ff4fa0", "#38d7ff", "#ffd23a"], skyline="#8e96a8", water="#1f4fa0"),
    "dusk": dict(sky=("#4a3a78", "#f29a62", "#6a4a56"), fog=(16, 70), sun="#ffb77a", sunI=0.9,
                 amb="#a27ca8", ambG="#4a3438", road="#34303a", lane="#d8b070", walk="#7d6e6a", kerb="#75706e",
                 fronts=["#7a3f36", "#5c4a5e", "#8c5a3c", "#4f5a6a", "#6e3a46"], window="#3a2a30",
                 windowLit="#ffb35a", signs=["#ff5a3c", "#b45cff", "#3cffb4"], skyline="#5a4868", water="#2a3a6a"),
    "docks": dict(sky=("#0c1630", "#2a4670", "#141c2c"), fog=(14, 60), sun="#9ec4ff", sunI=0.75,
                  amb="#4a6aa8", ambG="#1c2434", road="#2a2e36", lane="#c8d0e0", walk="#4c525c", kerb="#5a606a",
                  fronts=["#2c4a6e", "#6e2c2c", "#2c6e4a", "#8a6a2a", "#3a3a5a"], window="#182030",
                  windowLit="#ffe08a", signs=["#38d7ff", "#ff4f6a", "#f0f0ff"], skyline="#1e2a44", water="#0e2a5a"),
}

# x of the street's ends, the spawn, the pits (x centre, length) and the waves. A wave lists its entries
# ("lv1", "lv2", "lv3", "boss" for placeholders, or a template name) at (x, z), then the x of its gate
# (None: the last wave has no gate of its own).
LEVELS = {
    "Level1": dict(title="Day street", mood="day", start=15.0, end=-34.0, spawn=11.0,
                   pits=[(-3.5, 3.0)],
                   waves=[([("Enemies/Thug", 4.5, -1.0), ("lv1", 6.5, 1.2)], 1.0),
                          ([("lv1", -8.0, 0.8), ("lv1", -10.0, -1.2), ("lv2", -12.0, 0.2)], -16.0),
                          ([("lv2", -24.0, -0.8), ("boss", -27.0, 0.6)], None)]),
    "Level2": dict(title="Dusk alley", mood="dusk", start=15.0, end=-46.0, spawn=11.0,
                   pits=[(-2.5, 2.5), (-20.0, 3.0)],
                   waves=[([("lv1", 4.0, -1.2), ("lv1", 5.5, 1.0), ("lv1", 7.0, 0.0)], 0.0),
                          ([("lv2", -8.0, 1.0), ("lv1", -10.5, -1.0), ("lv1", -12.0, 1.4)], -16.0),
                          ([("lv2", -26.0, -1.0), ("lv2", -28.0, 1.0)], -31.0),
                          ([("lv1", -37.0, 0.8), ("boss", -40.0, -0.4)], None)]),
    "Level3": dict(title="Night docks", mood="docks", start=15.0, end=-50.0, spawn=11.0,
                   pits=[(-4.0, 3.0), (-22.0, 3.5), (-36.0, 2.5)],
                   waves=[([("lv1", 4.0, 1.0), ("lv2", 6.5, -1.0)], -0.5),
                          ([("lv1", -9.0, -1.2), ("lv2", -11.0, 1.0), ("lv1", -13.0, 0.0)], -17.0),
                          ([("lv2", -26.0, 1.2), ("lv2", -28.0, -1.2), ("lv1", -29.5, 0.0)], -33.0),
                          ([("lv2", -40.0, 1.0), ("boss", -44.0, -0.2)], None)]),
}


# [SECTION] Set-up objects


def setup(lv, mood):
    m = MOODS[mood]
    cam_min, cam_max = lv["end"] + 7.0, lv["start"] - 7.0

    return [
        # The camera rig comes first: objects become active in file order, and the level start (LevelInit,
        # GameManager) looks for it on creation to place it in the variant's style.
        # Where the rig stands in the normal and in the pick-up style at the start (the follow takes over;
        # the pick-up style keeps this rotation).
        {"name": "CameraPoints", "children": [
            {"name": "Normal", "position": [lv["spawn"], 3.6, 11.5], "rotation": [12, 180, 0]},
            {"name": "PickUp", "position": [lv["spawn"], 11.3, 11.5], "rotation": [34, 180, 0]}]},
        {"template": "GameCamera", "position": [lv["spawn"], 3.6, 11.5], "overrides": [
            {"components": [{"type": "CameraFollow", "fields": {
                "MinLeft": cam_max, "MaxRight": cam_min, "UseWaveAreaCollider": True,
                "AreaColliderViewOffset": 4.5}}]},
            {"path": "Main Camera", "components": [{"type": "Camera", "fields": {
                "skyTop": m["sky"][0], "skyHorizon": m["sky"][1], "skyBottom": m["sky"][2],
                "fogStart": m["fog"][0], "fogEnd": m["fog"][1]}}]}]},
        {"name": "LevelInit", "components": [{"type": "LevelInit", "fields": {"createAudioPlayer": True}}]},
        {"name": "GameManager", "components": [{"type": "GameManager", "fields": {
            "DeadGround_Layer": WATER_LAYER_BIT, "trsCamera_Nor": "CameraPoints/Normal",
            "trsCamera_PG": "CameraPoints/PickUp"}}]},
        {"template": "InputManager"},
        {"template": "ReviveManager"},
        {"name": "Sun", "rotation": [50, 145, 0], "components": [{"type": "Light", "fields": {
            "color": m["sun"], "intensity": m["sunI"], "ambient": m["amb"], "ambientGround": m["ambG"]}}]},
        {"template": "UI"},
        {"name": "PlayerSpawnPoint", "position": [lv["spawn"], 0, 0],
         "components": [{"type": "PlayerSpawnPoint", "fields": {"defaultPlayerPrefab": {"template": "Player/Hero"}}}]},
    ]


# [SECTION] The street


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


def street(lv, m):
    start, end = lv["start"] + 1.0, lv["end"] - 1.0
    length, mid = start - end, (start + end) / 2
    g = []
    main_depth = PIT_Z[0] - (Z_BACK - 0.5)
    g.append(box("Road", (mid, -0.5, (PIT_Z[0] + Z_BACK - 0.5) / 2), (length, 1, main_depth), m["road"],
                 layer="Environment", collider=True))
    for i, (a, b) in enumerate(segments(start, end, lv["pits"])):
        g.append(box("FrontLane%d" % (i + 1), ((a + b) / 2, -0.5, (PIT_Z[0] + Z_FRONT + 0.5) / 2),
                     (a - b, 1, Z_FRONT + 0.5 - PIT_Z[0]), m["road"], layer="Environment", collider=True))
    x = start - 1.5
    while x > end + 1:
        g.append(box("LaneMark", (x, 0.006, -0.4), (1.6, 0.01, 0.14), m["lane"], render=True))
        x -= 3.2
    g.append(box("SidewalkBack", (mid, 0.07, Z_BACK - 0.55), (length, 0.14, 1.1), m["walk"]))
    g.append(box("KerbBack", (mid, 0.06, Z_BACK - 0.02), (length, 0.12, 0.16), m["kerb"]))
    g.append(box("SidewalkFront", (mid, 0.02, Z_FRONT + 2.0), (length, 0.2, 3.0), m["walk"]))
    for i, (a, b) in enumerate(segments(start, end, lv["pits"])):
        g.append(box("KerbFront%d" % (i + 1), ((a + b) / 2, 0.06, Z_FRONT + 0.35), (a - b, 0.12, 0.3), m["kerb"]))
    # Bounds: stop bodies, but stand outside the units' environment probes (Default layer, no mesh).
    g.append(box("WallBack", (mid, 2.0, Z_BACK - 1.6), (length, 4, 2), None, layer="Default", collider=True,
                 render=False))
    g.append(box("WallFront", (mid, 2.0, Z_FRONT + 1.5), (length, 4, 2), None, layer="Default", collider=True,
                 render=False))
    for name, x, sgn in (("WallStart", start, 1), ("WallEnd", end, -1)):
        g.append(box(name, (x + sgn * 0.3, 1.5, 0), (0.6, 3, Z_FRONT - Z_BACK + 1.2), m["kerb"], layer="Default",
                     collider=True))
    return {"name": "Street", "children": g}


def pits(lv, m):
    out = []
    depth = PIT_Z[1] + 0.5 - PIT_Z[0]
    zc = (PIT_Z[0] + PIT_Z[1] + 0.5) / 2
    for i, (c, n) in enumerate(lv["pits"]):
        out.append({"name": "Pit%d" % (i + 1), "position": [c, 0, zc], "children": [
            box("Rim", (0, -0.02, -depth / 2 - 0.06), (n, 0.06, 0.12), "#e0b020", emissive="#3a2a00"),
            box("Dark", (0, -2.2, 0), (n, 0.1, depth), "#07080c"),
            # The water at the bottom is deadly ground; the kill box above it catches whatever falls.
            box("Water", (0, -3.0, 0), (n + 0.4, 1, depth + 0.4), m["water"], layer="Water", collider=True,
                emissive="#061430"),
            # Inset from the pit's walls: a trigger touching the street would take the street for a victim.
            {"name": "KillBox", "position": [0, -1.5, 0], "components": [
                {"type": "BoxCollider", "fields": {"size": r((n - 0.2, 1.6, depth - 0.2)), "isTrigger": True}},
                {"type": "KillBox", "fields": {"RestartOnPlayerKill": True}}]}]})
    return out


def buildings(lv, m, seed):
    start, end = lv["start"] + 1.0, lv["end"] - 1.0
    out, x, i = [], start, 0
    while x > end:
        w = 5.0 + ((i * 7 + seed) % 3) * 1.5
        h = 4.0 + ((i * 5 + seed) % 4) * 1.2
        cx = x - w / 2
        col = m["fronts"][(i + seed) % len(m["fronts"])]
        parts = [box("Front", (0, h / 2, 0), (w - 0.1, h, 1.2), col),
                 box("Cornice", (0, h + 0.12, 0.1), (w, 0.24, 1.4), "#3a3434")]
        floors = int((h - 1.0) // 1.3)
        for f in range(1, floors + 1):
            for k in range(int(w // 1.6)):
                wx = -w / 2 + 0.9 + k * 1.6
                lit = m["windowLit"] and (i * 3 + f * 5 + k) % 4 == 0
                parts.append(box("Window", (wx, 0.4 + f * 1.3, 0.62), (0.8, 0.75, 0.04),
                                 m["windowLit"] if lit else m["window"],
                                 emissive=m["windowLit"] if lit else None))
        parts.append(box("Door", (w / 2 - 1.0, 0.95, 0.62), (0.9, 1.9, 0.05), "#3a2a22"))
        if i % 2 == 0:
            sc = m["signs"][i % len(m["signs"])]
            parts.append(box("ShopSign", (-0.6, 1.2 + (0.0 if floors < 2 else 0.9) * 0, 0.66), (2.4, 0.5, 0.06),
                             "#1a1a24", emissive=sc))
        out.append({"name": "Building%d" % (i + 1), "position": [round(cx, 3), 0, round(Z_BACK - 1.7, 3)],
                    "children": parts})
        x -= w
        i += 1
    return {"name": "Buildings", "children": out}


def props(lv, m, mood):
    start, end = lv["start"], lv["end"]
    out = []
    x, k = start - 3.0, 0
    while x > end + 1:
        # Lamp posts along the back kerb, bollards along the front one (clear of the pits).
        out.append(box("LampPost", (x, 1.7, Z_BACK - 0.4), (0.12, 3.4, 0.12), "#2c3036", mesh="cylinder"))
        out.append(box("Lamp", (x + 0.35, 3.35, Z_BACK - 0.4), (0.5, 0.18, 0.3), "#fff2c8", mesh="roundedBox",
                       emissive="#d8c080" if mood != "day" else "#605030"))
        if all(abs(x - c) > n / 2 + 0.5 for c, n in lv["pits"]):
            out.append(box("Bollard", (x - 1.5, 0.45, Z_FRONT + 0.45), (0.18, 0.9, 0.18), "#d8d0b0", mesh="cylinder"))
        x -= 6.0
        k += 1
    # Parked boxes along the back: a van and a car per stretch, and crates by the walls.
    x = start - 7.0
    while x > end + 4:
        if mood == "docks":
            out.append(box("Container", (x, 1.3, Z_BACK - 3.6), (6.0, 2.6, 2.4), m["fronts"][int(-x) % 5]))
        out.append(box("Crate", (x + 2.0, 0.4, Z_BACK - 0.75), (0.8, 0.8, 0.8), "#b07a3c", mesh="roundedBox"))
        out.append(box("Barrel", (x + 3.0, 0.5, Z_BACK - 0.8), (0.6, 1.0, 0.6), "#3f6f8a", mesh="cylinder"))
        x -= 11.0
    # The far backdrop melts into the fog.
    for i in range(12):
        h = 10 + (i * 7) % 5 * 4
        out.append(box("Skyline", (start + 10 - i * 7.5, h / 2, -30 - (i % 3) * 6), (6.5, h, 5), m["skyline"]))
    return {"name": "Props", "children": out}


# [SECTION] Items

# Floor items and breakable props of each level (tools/make-items.py makes them): (template, x, z). A
# weapon near the start, health before the later waves, diamonds along the way and props by the back
# wall whose drops pop onto the street.
ITEMS = {
    "Level1": [("Weapon_Bat", 9.0, -1.5), ("Crate", 7.5, -2.8), ("DiamondPickup", 2.5, 0.5),
               ("Barrel", -6.0, -2.8), ("HealthPickup", -14.0, -1.0), ("Weapon_Pipe", -18.5, -0.5),
               ("Bin", -19.5, -2.6), ("DiamondPickup", -20.5, 1.0)],
    "Level2": [("Weapon_Pipe", 9.5, -1.5), ("Crate", 8.0, -2.8), ("DiamondPickup", 1.5, 0.0),
               ("Barrel", -7.0, -2.8), ("HealthPickup", -14.0, -1.0), ("DiamondPickup", -22.0, -1.0),
               ("Bin", -23.5, -2.6), ("Crate", -33.0, -2.8), ("Weapon_Gun", -33.5, 0.5),
               ("HealthPickup", -34.0, -0.5), ("DiamondPickup", -35.0, 1.0)],
    "Level3": [("Weapon_Gun", 9.5, -1.5), ("Crate", 8.0, -2.8), ("DiamondPickup", 2.0, 0.5),
               ("Barrel", -7.0, -2.8), ("Weapon_Bat", -15.0, -1.0), ("HealthPickup", -15.5, 1.0),
               ("Crate", -19.0, -2.8), ("DiamondPickup", -24.0, -1.0), ("Barrel", -31.0, -2.8),
               ("Weapon_Pipe", -35.0, -1.5), ("HealthPickup", -35.5, 0.5), ("Bin", -38.5, -2.6),
               ("DiamondPickup", -38.0, -1.0)],
}


def items(name):
    return {"name": "Items", "children": [{"template": "Items/" + kind, "position": [x, 0, z]}
                                          for kind, x, z in ITEMS[name]]}


# [SECTION] Waves


def waves(lv):
    kids, n = [], 0
    for wi, (entries, gate) in enumerate(lv["waves"]):
        for kind, x, z in entries:
            n += 1
            if kind in ("lv1", "lv2", "lv3", "boss"):
                tag = "enemy_boss" if kind == "boss" else "enemy_" + kind
                kids.append({"name": "Spawn%d_%s" % (wi + 1, kind), "tag": tag, "position": [x, 0, z]})
            else:
                kids.append({"template": kind, "position": [x, 0, z]})
        if gate is not None:
            # Solid while its wave runs (the wave's area ends here); a trigger once the wave is cleared.
            kids.append({"name": "Gate%d" % (wi + 1), "layer": "Default", "position": [gate, 0, 0],
                         "components": [{"type": "BoxCollider", "fields": {
                             "size": [0.6, 4, Z_FRONT - Z_BACK + 1], "centre": [0, 2, 0]}}],
                         "children": [
                             box("Barrier", (0, 0.55, -1.8), (0.25, 1.1, 2.6), "#f08a1c", mesh="roundedBox"),
                             box("Barrier", (0, 0.55, 1.2), (0.25, 1.1, 2.6), "#f08a1c", mesh="roundedBox"),
                             box("Tape", (0, 0.95, -0.3), (0.05, 0.12, 7.0), "#f4e23a", emissive="#3a3000")]})
    return {"name": "EnemyWaveSystem", "components": [{"type": "EnemyWaveSystem"}], "children": kids}


def level(name, lv, seed):
    m = MOODS[lv["mood"]]
    objs = setup(lv, lv["mood"]) + [street(lv, m)] + pits(lv, m) + [buildings(lv, m, seed), props(lv, m, lv["mood"]),
                                                                    items(name), waves(lv)]
    return header("make-levels.py") + "// %s: %s.\n" % (name, lv["title"]) + json.dumps({"objects": objs}, indent=1) + "\n"


def main():
    for i, (name, lv) in enumerate(LEVELS.items()):
        with open(os.path.join(ROOT, name + ".json"), "w") as f:
            f.write(level(name, lv, i * 3))


if __name__ == "__main__":
    main()
