#!/usr/bin/env python3
"""Writes every enemy kind from its compact description in KINDS below:

    tools/make-enemy-templates.py      (or tools/make-content, which runs every generator)

For each kind it writes
  content/anim/rigs/Enemy_<Kind>.json      the kind's body: build (widths, sizes), colours, pieces, scale;
  content/templates/Enemies/<Kind>.json    the enemy: root (tag "Enemy", layer "Enemy") with a rigid body,
                                           a capsule, health and EnemyAI (its attack list, timing, AI values);
                                           a "GFX" child built from the rig (animation controller, bridge,
                                           the state-end reporter, one RigPart and MeshRenderer per
                                           segment) and a "BlobShadow" child;
and the enemy catalogue, the "enermyData" list of content/data/LevelData.json (tier, health, walking
speed, the damage of the first three attacks, depth reach, block chance, groups), from the same
description, so the template and its catalogue record never disagree. The rest of LevelData.json is
authored by hand and left as it is.

An attack names a trigger of the enemy controller (ENEMY_ATTACKS in tools/make-anim.py); its hit box
comes from SHAPES below, grown with the kind's size, and its duration is its clip's length divided by
the kind's animation speed, so a faster kind both strikes and recovers sooner. Reads the clips, so run
it after tools/make-anim.py. Run from anywhere.
"""
import importlib.util
import json
import re
from pathlib import Path

from generated import header

ROOT = Path(__file__).resolve().parent.parent
CONTENT = ROOT / "content"
ENV_BIT = 1 << 11  # layer "Environment"

_found = importlib.util.spec_from_file_location("make_anim", Path(__file__).resolve().parent / "make-anim.py")
anim = importlib.util.module_from_spec(_found)
_found.loader.exec_module(anim)


def load(path):
    text = re.sub(r"^\s*//.*$", "", (CONTENT / path).read_text(), flags=re.M)
    return json.loads(text)


# [SECTION] Bodies --------------------------------------------------------------------------------

# Widths and sizes of a body. Leg lengths stay those of the clips (their poses keep the feet on the
# floor with them); a kind grows or shrinks as a whole with its scale.
AVERAGE = anim.BUILD
WIRY = {"torso": [0.42, 0.48, 0.24], "shoulder": 0.27, "head": [0.28, 0.3, 0.28], "arm": 0.13, "forearm": 0.115,
        "hand": 0.15, "thigh": 0.16, "shin": 0.145, "foot": [0.15, anim.FOOT, 0.28], "hips": [0.33, 0.2, 0.22],
        "hip_x": 0.1}
STOCKY = {"torso": [0.58, 0.5, 0.4], "shoulder": 0.36, "head": [0.32, 0.31, 0.32], "arm": 0.18, "forearm": 0.16,
          "hand": 0.19, "thigh": 0.21, "shin": 0.18, "foot": [0.19, anim.FOOT, 0.31], "hips": [0.44, 0.22, 0.32],
          "hip_x": 0.13}
BROAD = {"torso": [0.62, 0.54, 0.32], "shoulder": 0.39, "head": [0.3, 0.31, 0.3], "arm": 0.2, "forearm": 0.17,
         "hand": 0.21, "thigh": 0.2, "shin": 0.18, "foot": [0.2, anim.FOOT, 0.32], "hips": [0.4, 0.22, 0.27],
         "hip_x": 0.12}
ATHLETIC = {"torso": [0.5, 0.52, 0.27], "shoulder": 0.32, "head": [0.28, 0.3, 0.28], "arm": 0.15, "forearm": 0.13,
            "hand": 0.17, "thigh": 0.17, "shin": 0.15, "foot": [0.16, anim.FOOT, 0.29], "hips": [0.34, 0.2, 0.23],
            "hip_x": 0.105}


def body(build):
    """The segmented humanoid of tools/make-anim.py with the proportions of `build`, without its hair
    (hair, like caps and beards, is one of a kind's pieces): the build as used, the parts, the points."""
    b = dict(AVERAGE)
    b.update(build)
    r = anim.humanoid(build)
    return b, [p for p in r["parts"] if p["name"] != "Hair"], r["points"]


# Pieces: extra parts that give a kind its silhouette. Each takes the body's build (for sizes) and
# returns parts; colours are palette names.
def piece(name, parent, pos, size, color, shape="roundedBox", offset=(0, 0, 0), rotation=None):
    p = {"name": name, "parent": parent, "position": [round(v, 4) for v in pos], "shape": shape,
         "size": [round(v, 4) for v in size], "offset": list(offset), "color": color}
    if rotation:
        p["rotation"] = rotation
    return p


def hair(b):
    hw, hh, hd = b["head"]
    return [piece("Hair", "Head", [0, hh - 0.02, -0.02], [hw + 0.02, 0.1, hd + 0.02], "hair", "box")]


def beanie(b):
    hw, hh, hd = b["head"]
    return [piece("Beanie", "Head", [0, hh - 0.01, -0.01], [hw + 0.04, 0.14, hd + 0.04], "accent"),
            piece("BeanieBobble", "Head", [0, hh + 0.08, -0.01], [0.08, 0.08, 0.08], "accent", "sphere")]


def hood(b):
    tw, th, td = b["torso"]
    return [piece("Hood", "Torso", [0, th - 0.02, -td / 2 + 0.02], [tw * 0.7, 0.14, 0.12], "main")]


def headband(b):
    hw, hh, hd = b["head"]
    return [piece("Headband", "Head", [0, hh * 0.72, 0], [hw + 0.03, 0.05, hd + 0.03], "accent", "box"),
            piece("HeadbandTail", "Head", [0.04, hh * 0.68, -hd / 2 - 0.06], [0.04, 0.04, 0.14], "accent", "box",
                  rotation=[-25, 0, 0])]


def cap(b):
    hw, hh, hd = b["head"]
    return [piece("Cap", "Head", [0, hh, 0.03], [hw + 0.04, 0.09, hd + 0.08], "accent", offset=(0, 0, 0.02)),
            piece("CapPeak", "Head", [0, hh - 0.03, hd / 2 + 0.08], [hw * 0.8, 0.03, 0.14], "accent", "box")]


def bandana(b):
    hw, hh, hd = b["head"]
    return [piece("Bandana", "Head", [0, hh * 0.2, hd / 2 + 0.01], [hw + 0.02, 0.12, 0.04], "accent", "box")]


def ponytail(b):
    hw, hh, hd = b["head"]
    return [piece("Ponytail", "Head", [0, hh * 0.7, -hd / 2 - 0.04], [0.09, 0.24, 0.09], "hair", "capsule",
                  rotation=[20, 0, 0])]


def shades(b):
    hw, hh, hd = b["head"]
    return [piece("Shades", "Head", [0, hh * 0.6, hd / 2 + 0.015], [hw * 0.86, 0.07, 0.03], "shades", "box")]


def beard(b):
    hw, hh, hd = b["head"]
    return [piece("Beard", "Head", [0, hh * 0.15, hd / 2 - 0.03], [hw * 0.8, 0.14, 0.1], "hair")]


def belly(b):
    tw, th, td = b["torso"]
    return [piece("Belly", "Torso", [0, th * 0.3, td / 2 - 0.04], [tw * 0.85, th * 0.55, 0.2], "main", "sphere")]


def pads(b):
    s = b["arm"] + 0.1
    return [piece("ShoulderPad_" + sd, "UpperArm_" + sd, [0, 0.02, 0], [s, 0.12, s], "accent") for sd in ("L", "R")]


def spiked_pads(b):
    out = pads(b)
    for sd, sx in (("L", -1), ("R", 1)):
        out.append(piece("Spike_" + sd, "UpperArm_" + sd, [sx * 0.04, 0.1, 0], [0.06, 0.12, 0.06], "metal", "capsule"))
    return out


def mohawk(b):
    hw, hh, hd = b["head"]
    return [piece("Mohawk", "Head", [0, hh + 0.04, -0.01], [0.07, 0.14, hd + 0.04], "accent", "box")]


def vest(b):
    tw, th, td = b["torso"]
    return [piece("Vest_" + sd, "Torso", [sx * tw * 0.26, th * 0.5, td / 2 + 0.005], [tw * 0.3, th * 0.9, 0.03],
                  "accent", "box") for sd, sx in (("L", -1), ("R", 1))]


def belt(b):
    hw_, hh_, hd_ = b["hips"]
    return [piece("Belt", "Hips", [0, hh_ * 0.35, 0], [hw_ + 0.03, 0.06, hd_ + 0.03], "accent", "box"),
            piece("Buckle", "Hips", [0, hh_ * 0.35, hd_ / 2 + 0.02], [0.08, 0.06, 0.02], "metal", "box")]


def chain(b):
    tw, th, td = b["torso"]
    return [piece("Chain", "Torso", [0, th * 0.78, td / 2 + 0.01], [tw * 0.5, 0.04, 0.03], "metal", "box",
                  rotation=[0, 0, 0])]


def tie(b):
    tw, th, td = b["torso"]
    return [piece("Shirt", "Torso", [0, th * 0.68, td / 2 + 0.004], [tw * 0.26, th * 0.55, 0.02], "shirt", "box"),
            piece("Tie", "Torso", [0, th * 0.62, td / 2 + 0.016], [0.07, th * 0.5, 0.02], "accent", "box")]


def slick(b):
    hw, hh, hd = b["head"]
    return [piece("Hair", "Head", [0, hh - 0.03, -0.03], [hw + 0.02, 0.08, hd + 0.01], "hair"),
            piece("HairBack", "Head", [0, hh * 0.6, -hd / 2 - 0.01], [hw + 0.01, hh * 0.5, 0.05], "hair", "box")]


def crown_ring(b):
    hand = b["hand"]
    return [piece("Ring_" + sd, "Hand_" + sd, [0, -0.05, 0], [hand + 0.03, 0.04, hand + 0.03], "metal", "box")
            for sd in ("L", "R")]


def knee_pads(b):
    s = b["shin"] + 0.05
    return [piece("KneePad_" + sd, "LowerLeg_" + sd, [0, -0.02, 0.03], [s, 0.1, 0.08], "accent")
            for sd in ("L", "R")]


# [SECTION] Attacks -------------------------------------------------------------------------------

# Hit box of each attack at scale 1: (CollSize, collDistance, collHeight, hit sound). The box is
# CollSize wide and high, centred collDistance ahead at collHeight, and the kind's hitZRange deep.
SHAPES = {
    "Attack1": (0.9, 0.7, 1.2, "Punch1"),      # jab
    "Attack2": (0.9, 0.75, 1.2, "Punch2"),     # hook
    "Attack3": (1.0, 0.8, 0.9, "Kick1"),       # front kick
    "Uppercut": (0.9, 0.7, 1.3, "Punch3"),
    "Roundhouse": (1.1, 0.9, 1.0, "Kick2"),
    "Headbutt": (0.8, 0.6, 1.5, "HeavyHit"),
    "Haymaker": (1.1, 0.85, 1.2, "HeavyHit"),
    "Flurry": (0.9, 0.72, 1.2, "Punch1"),
    "SpinFist": (1.3, 0.85, 1.25, "Punch3"),
    "Slam": (1.2, 0.8, 0.9, "HeavyHit"),
    "Charge": (1.2, 1.1, 1.0, "HeavyHit"),
    "Stomp": (1.3, 0.75, 0.4, "HeavyHit"),
}


def clip_length(trigger):
    return load("anim/clips/%s.json" % anim.ENEMY_ATTACKS[trigger])["length"]


def attack_list(k):
    scale, speed = k["scale"], k["animSpeed"]
    out = []
    for a in k["attacks"]:
        trigger, damage = a[0], a[1]
        flags = dict(a[2]) if len(a) > 2 else {}
        size, dist, height, sfx = SHAPES[trigger]
        reach = flags.pop("reach", 1.0)
        rec = {"animTrigger": trigger, "damage": damage,
               "duration": round(clip_length(trigger) / speed + 0.05, 3), "hitSFX": sfx,
               "CollSize": round(size * scale, 3), "collDistance": round(dist * scale * reach, 3),
               "collHeight": round(height * scale, 3)}
        rec.update(flags)
        out.append(rec)
    return out


# [SECTION] Kinds ---------------------------------------------------------------------------------

# Colours: enemies are desaturated by tier, with the tier's accent (1 orange, 2 magenta, 3 teal, boss
# gold). `para` is the catalogue record (tier 4 is the boss tier); walkSpeed and the damage of the
# first three attacks in the catalogue are what the level applies, and the template carries the same.
# Groups: the enemy groups (Group1, Group2) whose levels may send this kind; a level names its group.
KINDS = {
    "Thug": dict(
        tier=1, groups=(0, 1), role="slow everyday street tough: telegraphed jab, hook and kick",
        build={}, scale=1.0, pieces=[hair, hood, beanie],
        palette={"main": "#7c807f", "trousers": "#4d5250", "gloves": "#e0782c", "hair": "#3a3a3a", "accent": "#e0782c"},
        hp=20, walk=1.0, backward=0.8, defend=10, hitZ=2.0, animSpeed=0.9, mass=1.0,
        ai=dict(attackInterval=1.5, KnockdownTimeout=1.1),
        attacks=[("Attack1", 1), ("Attack2", 2), ("Attack3", 2)]),
    "Runner": dict(
        tier=1, groups=(1, 2), role="quick and light: darts in with a jab, a kick and an uppercut, goes down easily",
        build=WIRY, scale=0.95, pieces=[hair, headband],
        palette={"main": "#6f7a5f", "trousers": "#3f4538", "gloves": "#e0782c", "hair": "#5a3a22", "accent": "#e0782c",
                 "shoes": "#d9d4c7"},
        hp=14, walk=1.7, backward=1.5, defend=5, hitZ=1.8, animSpeed=1.1, mass=0.85,
        ai=dict(attackInterval=1.0, KnockdownTimeout=0.8, knockdownHitCount=2),
        attacks=[("Attack1", 1), ("Attack3", 1), ("Uppercut", 2)]),
    "Lug": dict(
        tier=1, groups=(3, 4), role="big and soft: slow, soaks blows, a heavy haymaker and a headbutt",
        build=STOCKY, scale=1.05, pieces=[belly, beard],
        palette={"main": "#8a7a66", "trousers": "#4a4338", "gloves": "#e0782c", "hair": "#4a3526", "accent": "#e0782c",
                 "skin": "#d9a07a"},
        hp=30, walk=0.85, backward=0.7, defend=0, hitZ=2.0, animSpeed=0.85, mass=1.6,
        ai=dict(attackInterval=1.8, KnockdownTimeout=1.3, knockdownHitCount=4, KnockbackForce=3.0),
        attacks=[("Attack2", 2), ("Haymaker", 3), ("Headbutt", 3)]),
    "Brawler": dict(
        tier=2, groups=(0, 1), role="guarded scrapper: blocks often, mixes hook, haymaker and a knockdown kick at random",
        build={}, scale=1.0, pieces=[hair, cap],
        palette={"main": "#6d5a7a", "trousers": "#3e3946", "gloves": "#d23fa4", "hair": "#2b1d14", "accent": "#d23fa4"},
        hp=35, walk=1.1, backward=1.0, defend=25, hitZ=2.2, animSpeed=1.0, mass=1.2,
        ai=dict(attackInterval=1.4, KnockdownTimeout=1.2, PickRandomAttack=True),
        attacks=[("Attack2", 2), ("Haymaker", 3), ("Roundhouse", 3, {"knockDown": True})]),
    "Kicker": dict(
        tier=2, groups=(2, 3), role="long legs: fights from further out with front kicks and a roundhouse",
        build=WIRY, scale=1.0, pieces=[ponytail, hair, bandana, knee_pads],
        palette={"main": "#8f6b78", "trousers": "#3b4150", "gloves": "#d23fa4", "hair": "#1c1410", "accent": "#d23fa4",
                 "skin": "#e2b08c"},
        hp=28, walk=1.4, backward=1.3, defend=15, hitZ=2.0, animSpeed=1.05, mass=1.0,
        ai=dict(attackInterval=1.2, KnockdownTimeout=1.0, attackRangeDistance=1.7, closeRangeDistance=2.3),
        attacks=[("Attack3", 2, {"reach": 1.3}), ("Roundhouse", 3, {"reach": 1.25}), ("Attack3", 3, {"reach": 1.3})]),
    "Bouncer": dict(
        tier=2, groups=(3, 4), role="broad doorman in shades: slow, hard to knock down, headbutt and uppercut",
        build=BROAD, scale=1.1, pieces=[shades, chain],
        palette={"main": "#3b3a40", "trousers": "#2a292e", "gloves": "#d23fa4", "hair": "#111111", "accent": "#d23fa4",
                 "skin": "#a86b45", "shades": "#101014", "metal": "#c9c9cf"},
        hp=45, walk=0.95, backward=0.8, defend=20, hitZ=2.2, animSpeed=0.9, mass=1.8,
        ai=dict(attackInterval=1.6, KnockdownTimeout=1.3, knockdownHitCount=4, KnockbackForce=2.5,
                attackRangeDistance=1.5),
        attacks=[("Headbutt", 3), ("Uppercut", 4), ("Haymaker", 4, {"knockDown": True})]),
    "Striker": dict(
        tier=3, groups=(2, 3), role="fast boxer: quick flurries and uppercuts, blocks even mid-attack",
        build=ATHLETIC, scale=1.0, pieces=[hair, pads, belt],
        palette={"main": "#506673", "trousers": "#2e3a40", "gloves": "#1fc6b6", "skin": "#c99672", "hair": "#1b1b1b",
                 "accent": "#1fc6b6", "metal": "#d8d8d8"},
        hp=40, walk=1.9, backward=1.6, defend=30, hitZ=2.0, animSpeed=1.25, mass=1.1,
        ai=dict(attackInterval=0.8, KnockdownTimeout=0.9, canDefendDuringAttack=True),
        attacks=[("Flurry", 1), ("Uppercut", 3), ("Attack2", 3)]),
    "Viper": dict(
        tier=3, groups=(3, 4), role="fastest on the street: spinning backfists and roundhouses, picked at random",
        build=WIRY, scale=1.0, pieces=[mohawk, vest],
        palette={"main": "#3f4f52", "trousers": "#26302f", "gloves": "#1fc6b6", "skin": "#e0b48e", "accent": "#1fc6b6"},
        hp=34, walk=2.3, backward=2.0, defend=20, hitZ=2.0, animSpeed=1.3, mass=0.95,
        ai=dict(attackInterval=0.75, KnockdownTimeout=0.8, PickRandomAttack=True, attackRangeDistance=1.55),
        attacks=[("SpinFist", 3), ("Roundhouse", 4, {"knockDown": True}), ("Attack1", 2), ("Attack3", 3)]),
    "Bruiser": dict(
        tier=4, groups=(1, 2), role="huge, slow and heavy; hammer slam, shoulder charge and stomp",
        build=BROAD, scale=1.35, pieces=[spiked_pads, cap, beard],
        palette={"main": "#2a2a2e", "trousers": "#1a1a1d", "gloves": "#e8b923", "accent": "#e8b923", "skin": "#8c5a3c",
                 "hair": "#1a1a1a", "metal": "#e8e2c8"},
        hp=120, walk=1.0, backward=0.7, defend=30, hitZ=2.6, animSpeed=1.0, mass=3.0,
        ai=dict(attackInterval=1.7, KnockdownTimeout=1.4, knockdownHitCount=6, KnockbackForce=2.0,
                KnockdownUpForce=3.5, attackRangeDistance=1.9, closeRangeDistance=2.6, midRangeDistance=3.6,
                farRangeDistance=5.0, canDefendDuringAttack=True),
        attacks=[("Slam", 6, {"knockDown": True, "DefenceOverride": True}), ("Charge", 5, {"knockDown": True}),
                 ("Stomp", 4), ("Haymaker", 5)]),
    "Kingpin": dict(
        tier=4, groups=(3, 4), role="the street's boss in a white suit; quick, blocks, flurries, backfists, charges",
        build=ATHLETIC, scale=1.22, pieces=[slick, shades, tie, crown_ring],
        palette={"main": "#e9e4d6", "trousers": "#d8d2c0", "gloves": "#e8b923", "accent": "#b3262e", "skin": "#c99672",
                 "hair": "#141414", "shoes": "#5a3a22", "shades": "#101014", "shirt": "#1b1b1f", "metal": "#e8b923"},
        hp=150, walk=1.6, backward=1.4, defend=40, hitZ=2.4, animSpeed=1.15, mass=2.2,
        ai=dict(attackInterval=1.0, KnockdownTimeout=1.0, knockdownHitCount=5, KnockbackForce=2.5,
                attackRangeDistance=1.7, closeRangeDistance=2.4, midRangeDistance=3.4, canDefendDuringAttack=True,
                PickRandomAttack=True),
        attacks=[("Flurry", 2), ("SpinFist", 5, {"knockDown": True}), ("Charge", 5, {"knockDown": True}),
                 ("Uppercut", 4)]),
}

TIER_NAMES = {1: "tier 1", 2: "tier 2", 3: "tier 3", 4: "boss"}


# [SECTION] Output --------------------------------------------------------------------------------

def rig_of(kind, k):
    b, parts, points = body(k["build"])
    for make in k["pieces"]:
        parts += make(b)
    palette = {"skin": "#e8b48a", "hair": "#2b1d14", "main": "#7c807f", "trousers": "#4d5250",
               "gloves": "#f2f2f2", "shoes": "#1b1b1b", "accent": "#e0782c"}
    palette.update(k["palette"])
    return {"comment": "Generated by tools/make-enemy-templates.py: enemy %s (%s), %s." % (kind, TIER_NAMES[k["tier"]],
                                                                                          k["role"]),
            "controller": "anim/controllers/Enemy.json", "scale": k["scale"], "palette": palette, "parts": parts,
            "points": points}


def gfx_children(r):
    nodes = {}
    roots = []
    for p in r["parts"]:
        colour = r["palette"].get(p["color"], p["color"])
        node = {"name": p["name"], "position": p["position"], "rotation": p.get("rotation", [0, 0, 0]),
                "components": [{"type": "RigPart", "fields": {"shape": p["shape"], "size": p["size"],
                                                               "offset": p["offset"], "color": colour}}],
                "children": [{"name": p["name"] + "_Mesh", "position": p["offset"],
                              "components": [{"type": "MeshRenderer", "fields": {
                                  "mesh": p["shape"], "size": p["size"], "color": colour}}]}]}
        nodes[p["name"]] = node
        (nodes[p["parent"]]["children"] if p["parent"] else roots).append(node)
    for pt in r["points"]:
        node = {"name": pt["name"], "position": pt["position"]}
        nodes[pt["name"]] = node
        (nodes[pt["parent"]]["children"] if pt["parent"] else roots).append(node)
    return roots


def body_size(k):
    """Capsule radius and height: the rig's shoulders and height at the kind's scale."""
    b = dict(AVERAGE)
    b.update(k["build"])
    half_width = max(0.28, (b["torso"][0] / 2 + 0.04 + b["arm"] / 2) * 0.75)
    return round(half_width * k["scale"], 3), round(1.9 * k["scale"], 3)


# Hair colours a kind's men are drawn from, after its own.
HAIR_COLOURS = ["#2b1d14", "#5a3a22", "#a8742f", "#3a3a3a"]
TORSO = "GFX/Hips/Torso/Torso_Mesh"
HAIR = "GFX/Hips/Torso/Head/Hair/Hair_Mesh"


def looks(r):
    """Two men of one kind seldom look the same: each is cut square or rounded at the shoulders
    (Player_Change_Mess on the torso) and, where the hair is the kind's only hair-coloured part, gets
    a hair colour of his own (Player_Change_Color)."""
    out = [{"type": "Player_Change_Mess", "fields": {"myMesh": TORSO, "Mesh_Change": ["roundedBox", "box"]}}]
    hair = [p["name"] for p in r["parts"] if p["color"] == "hair"]
    if hair == ["Hair"]:
        own = r["palette"]["hair"]
        out.append({"type": "Player_Change_Color", "fields": {
            "bodyRender": HAIR, "Color_Chosen": -1, "bodyMaterial": [own] + [c for c in HAIR_COLOURS if c != own]}})
    return out


def template(kind, k, r):
    radius, height = body_size(k)
    lying = (round(4.0 * radius, 3), round(0.22 * height, 3))
    ai = {"enableAI": True, "animator": "GFX", "GFX": "GFX", "rb": ".", "capsule": ".", "lyingBody": ".",
          "pickupPos": "GFX/PickupPosition", "AttackList": attack_list(k), "CollisionLayer": ENV_BIT,
          "pickARandomName": True, "enemyNamesList": "EnemyNames/" + kind, "lookaheadDistance": 0.2,
          "walkSpeed": k["walk"], "walkBackwardSpeed": k["backward"], "defendChance": k["defend"],
          "hitZRange": k["hitZ"]}
    ai.update(k["ai"])
    gfx = {"name": "GFX", "scale": r["scale"],
           "components": [
               {"type": "Animator", "fields": {"controller": r["controller"], "speed": k["animSpeed"]}},
               {"type": "UnitAnimator", "fields": {
                   "HitEffect": {"template": "HitEffect"},
                   "DefendEffect": {"template": "DefendEffect"},
                   "DustEffectLand": {"template": "DustEffect"},
                   "DustEffectJump": {"template": "DustEffect"}}},
               # The defend state announces its end: this reports it to the bridge, which ends the block.
               {"type": "StateMachineFunctions", "fields": {"NotifyAnimatorOnFinish": True}}],
           "children": gfx_children(r)}
    return {
        "name": kind, "tag": "Enemy", "layer": "Enemy",
        "components": [
            {"type": "RigidBody", "fields": {"mass": k["mass"], "freezeRotation": True, "noSleep": True}},
            {"type": "CapsuleCollider", "fields": {"radius": radius, "height": height, "centre": [0, height / 2, 0]}},
            # The body while the enemy lies on the ground: as long as the enemy is tall along its depth axis (the
            # lying clips lay the rig along local z), about as wide as the spread arms; off while it stands.
            {"type": "BoxCollider", "fields": {"enabled": False, "size": [lying[0], lying[1], height],
                                               "centre": [0, round(lying[1] / 2, 3), 0]}},
            {"type": "HealthSystem", "fields": {"MaxHp": k["hp"], "CurrentHp": k["hp"]}},
            {"type": "EnemyAI", "fields": ai}] + looks(r),
        "children": [gfx, {"name": "BlobShadow", "components": [
            {"type": "BlobShadow", "fields": {"radius": round(radius * 1.6, 3)}},
            # Follows the hips: about 1 on the ground, growing as the enemy is thrown up.
            {"type": "SimpleBlobShadow", "fields": {"FollowBone": "GFX/Hips", "BlobShadowSize": round(0.5 * k["scale"], 3),
                                                     "GroundLayerMask": ENV_BIT, "followTerrainRotation": False}}]}]}


def catalogue(kinds):
    """The "enermyData" list, one record per kind in the order of KINDS, as JSON text lines."""
    lines = ["    \"enermyData\": [",
             "      // Written by tools/make-enemy-templates.py from its KINDS table (edit it there, then run it)."]
    for i, (kind, k) in enumerate(kinds.items()):
        dmg = [a[1] for a in k["attacks"][:3]]
        para = {"GhiChu": "%s: %s" % (TIER_NAMES[k["tier"]], k["role"]), "Level": k["tier"], "MaxHp": k["hp"],
                "WalkSpeed": k["walk"], "Damage_Attack1": dmg[0], "Damage_Attack2": dmg[1], "Damage_Attack3": dmg[2],
                "HitZ_Range": k["hitZ"], "DefendChance": float(k["defend"])}
        items = [json.dumps(key) + ": " + json.dumps(v, ensure_ascii=False) for key, v in para.items()]
        rec = ("      {\"name\": %s, \"enemyID\": \"E%02d\", \"Prefab\": {\"template\": \"Enemies/%s\"},\n"
               "       \"ThongSo_Enemy\": {%s,\n"
               "                         %s},\n"
               "       \"Group1\": %d, \"Group2\": %d}") % (json.dumps(kind), i + 1, kind, items[0], ", ".join(items[1:]),
                                                           k["groups"][0], k["groups"][1])
        lines.append(rec + ("," if i + 1 < len(kinds) else ""))
    lines.append("    ],")
    return "\n".join(lines) + "\n"


def write_catalogue(kinds):
    path = CONTENT / "data" / "LevelData.json"
    text = path.read_text()
    m = re.search(r"^    \"enermyData\": \[.*?^    \],\n", text, flags=re.M | re.S)
    if not m:
        raise SystemExit("make-enemy-templates: no \"enermyData\": [ ... ], block in %s" % path)
    new = text[:m.start()] + catalogue(kinds) + text[m.end():]
    if new != text:
        path.write_text(new)
    print("wrote the enemy catalogue of", path)


def lineup(kinds):
    """content/scenes/EnemyLineup.json: every kind standing in a row on a street, from tier 1 on the left
    to the bosses on the right, facing the camera (no fighter, so they stand idle)."""
    objects = [
        {"name": "Main Camera", "tag": "MainCamera", "position": [0, 2.3, 17.0], "rotation": [5, 180, 0],
         "components": [{"type": "Camera"}]},
        {"name": "Sun", "rotation": [40, 200, 0], "components": [{"type": "Light"}]},
        {"name": "Street", "layer": "Environment", "position": [0, -0.5, 0],
         "components": [{"type": "BoxCollider", "fields": {"size": [40, 1, 40]}},
                        {"type": "MeshRenderer", "fields": {"mesh": "box", "size": [40, 1, 40], "color": "#3b3d42",
                                                            "static": True}}]},
        {"name": "Kerb", "position": [0, 0.06, -2.4],
         "components": [{"type": "MeshRenderer", "fields": {"mesh": "box", "size": [40, 0.12, 1.4], "color": "#8a8c90",
                                                            "static": True}}]},
        {"name": "Building", "position": [0, 3, -4],
         "components": [{"type": "MeshRenderer", "fields": {"mesh": "box", "size": [40, 6, 0.8], "color": "#6e5a4e",
                                                            "static": True}}]},
    ]
    # Screen-right is world -x (the camera looks along -z): the row runs from +x to -x.
    x = 9.6
    for kind, k in kinds.items():
        x -= 0.75 + 0.55 * k["scale"]
        objects.append({"template": "Enemies/" + kind, "position": [round(x, 3), 0, 0],
                        "overrides": [{"components": [{"type": "EnemyAI", "fields": {"enableAI": False}}]}]})
        x -= 0.55 * k["scale"]
    text = header("make-enemy-templates.py")
    text += "// Every enemy kind in a row, tier 1 on the left to the bosses on the right (a picture of the cast).\n"
    (CONTENT / "scenes" / "EnemyLineup.json").write_text(text + json.dumps({"objects": objects}, indent=1) + "\n")


def main():
    out = CONTENT / "templates" / "Enemies"
    for kind, k in KINDS.items():
        assert len(k["attacks"]) >= 3, kind + ": the catalogue sets the damage of three attacks"
        r = rig_of(kind, k)
        rig_path = CONTENT / "anim" / "rigs" / ("Enemy_%s.json" % kind)
        rig_path.write_text(header("make-enemy-templates.py") + json.dumps(r, indent=1) + "\n")
        text = header("make-enemy-templates.py")
        text += "// Enemy \"%s\", %s: %s.\n// Body: anim/rigs/Enemy_%s.json.\n" % (kind, TIER_NAMES[k["tier"]], k["role"], kind)
        (out / (kind + ".json")).write_text(text + json.dumps(template(kind, k, r), indent=1) + "\n")
        print("wrote", out / (kind + ".json"))
    write_catalogue(KINDS)
    lineup(KINDS)


if __name__ == "__main__":
    main()
