#!/usr/bin/env python3
"""Writes the floor items, weapons, projectiles and breakable props under content/templates/Items/.

    tools/make-items.py           rewrite every file (the output is committed)

Every item is built from the renderer's primitives (boxes, cylinders, spheres) in the house look:
chunky, saturated, readable from the street camera. Floor items spin and bob over a blob shadow and sit
on the "Item" layer, which rests on the ground but never pushes a unit; broken props and spent weapons
blink out with a FlickerEffect and remove themselves.
"""

import json
import os

from generated import header

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "templates", "Items")
ENVIRONMENT = 1 << 11  # the "Environment" layer: what counts as ground for shadows


# [SECTION] Building blocks ---------------------------------------------------------------------------

def shape(name, mesh, pos, size, color, rotation=None, emissive=None, children=None):
    fields = {"mesh": mesh, "size": list(size), "color": color}
    if emissive:
        fields["emissive"] = emissive
    o = {"name": name, "position": [round(v, 4) for v in pos], "components": [{"type": "MeshRenderer", "fields": fields}]}
    if rotation:
        o["rotation"] = rotation
    if children:
        o["children"] = children
    return o


def blob_shadow(radius, follow="Model"):
    return {"name": "BlobShadow", "components": [
        {"type": "BlobShadow", "fields": {"radius": radius, "strength": 0.5}},
        {"type": "SimpleBlobShadow", "fields": {"FollowBone": follow, "GroundLayerMask": ENVIRONMENT,
                                                 "followTerrainRotation": False}}]}


def burst(name, colors, count=16, comment=None):
    return {"name": name, "components": [
        {"type": "ParticleEmitter", "fields": {
            "burstCount": count, "lifetime": [0.3, 0.6], "speed": [1.2, 3.0], "size": [0.08, 0.18],
            "direction": [0, 1, 0], "spread": 70, "gravity": 1.5, "drag": 2.5, "emitRadius": 0.2,
            "additive": True, "colors": colors, "sizeOverLife": [1.0, 0.8, 0.2]}},
        {"type": "TimeToLive", "fields": {"LifeTime": 1.0}}]}


def floor_item(name, component, model, shadow=0.35, spin=90.0):
    """A pickup: a spinning model over its shadow, with a body so that a dropped copy pops and lands."""
    model["components"] = model.get("components", []) + [
        {"type": "Rotate_Around", "fields": {"RotateSpeed": spin}}, {"type": "PickupBob"}]
    return {"name": name, "layer": "Item", "components": [
        {"type": "RigidBody", "fields": {"mass": 1, "freezeRotation": True}},
        {"type": "BoxCollider", "fields": {"size": [0.5, 0.3, 0.5], "centre": [0, 0.15, 0]}},
        component], "children": [model, blob_shadow(shadow)]}


def debris(name, pieces, lifetime_pause=1.3):
    """What is left on the street: pieces that blink out and remove the whole object."""
    return {"name": name, "components": [
        {"type": "FlickerEffect", "fields": {"pauzeBeforeStart": lifetime_pause, "Duration": 1.2,
                                              "DestroyOnFinish": True, "GFX": [p["name"] for p in pieces]}}],
            "children": pieces}


# [SECTION] Pickups -----------------------------------------------------------------------------------

def health_pickup():
    pink, glow = "#ff4f7b", "#ff2a5c"
    model = {"name": "Model", "position": [0, 0.5, 0], "scale": 1.5, "children": [
        shape("Cross_H", "roundedBox", (0, 0, 0), (0.5, 0.16, 0.16), pink, emissive=glow),
        shape("Cross_V", "roundedBox", (0, 0, 0), (0.16, 0.5, 0.16), pink, emissive=glow),
        shape("Case", "roundedBox", (0, 0, -0.06), (0.42, 0.42, 0.08), "#ffffff")]}
    return floor_item("HealthPickup", {"type": "HealthPickup", "fields": {
        "RestoreHP": 25, "pickupSFX": "HealthPickup", "pickupEffect": {"template": "Items/HealthEffect"}}}, model)


def diamond_pickup():
    cyan, glint = "#5ff2ff", "#27d9ff"
    model = {"name": "Model", "position": [0, 0.5, 0], "scale": 1.3, "children": [
        shape("Gem", "box", (0, 0, 0), (0.3, 0.3, 0.3), cyan, rotation=[45, 0, 45], emissive=glint),
        shape("Glint", "sphere", (0.08, 0.12, 0.12), (0.06, 0.06, 0.06), "#ffffff", emissive="#ffffff")]}
    return floor_item("DiamondPickup", {"type": "DiamondPickup", "fields": {
        "DiamondGain": 2, "pickupSFX": "DiamondPickup", "pickupEffect": {"template": "Items/DiamondEffect"}}},
        model, shadow=0.25, spin=140.0)


# [SECTION] Weapons -----------------------------------------------------------------------------------
# Each weapon has three looks: on the floor, in the hand (under the fighter's WeaponBone, pointing along
# the forearm) and the end state left where it breaks.

BAT_WOOD, BAT_GRIP = "#c98a4b", "#3b2a20"
PIPE, PIPE_END = "#8d98a3", "#5b646d"
GUN, GUN_GRIP = "#2c2f36", "#6b4a32"


def bat_parts(prefix=""):
    return [shape(prefix + "BatEnd", "cylinder", (0, 0.45, 0), (0.11, 0.55, 0.11), BAT_WOOD),
            shape(prefix + "Handle", "cylinder", (0, 0.08, 0), (0.06, 0.3, 0.06), BAT_GRIP)]


def pipe_parts(prefix=""):
    return [shape(prefix + "Tube", "cylinder", (0, 0.35, 0), (0.07, 0.8, 0.07), PIPE),
            shape(prefix + "Joint", "cylinder", (0, 0.74, 0), (0.1, 0.08, 0.1), PIPE_END)]


def gun_parts(prefix=""):
    return [shape(prefix + "Slide", "roundedBox", (0, 0.04, 0.1), (0.08, 0.09, 0.3), GUN),
            shape(prefix + "Grip", "roundedBox", (0, -0.06, 0.0), (0.07, 0.16, 0.08), GUN_GRIP, rotation=[-15, 0, 0])]


def hand(name, parts, rotation, extra=None):
    children = parts + (extra or [])
    return {"name": name, "position": [0, 0, 0], "rotation": rotation, "children": children}


def floor_weapon(name, parts, weapon, lying=(0, 0, 80), scale=1.4):
    model = {"name": "Model", "position": [0, 0.3, 0], "scale": scale, "children": [
        {"name": "Lying", "rotation": list(lying), "children": parts}]}
    return floor_item(name, {"type": "WeaponPickup", "fields": {
        "weapon": weapon, "SFX": "WeaponPickup", "pickupEffect": {"template": "Items/WeaponEffect"}}},
        model, shadow=0.4, spin=60.0)


def move(trigger, damage, duration, hit_sfx, size, distance, height, knock_down=False):
    return {"animTrigger": trigger, "damage": damage, "duration": duration, "comboResetTime": 0.3,
            "hitSFX": hit_sfx, "knockDown": knock_down, "CollSize": size, "collDistance": distance,
            "collHeight": height}


WEAPONS = {
    # Wood wears by the blows that land: four hits, and the last one cracks it.
    "Weapon_Bat": (bat_parts, {
        "weaponName": "Baseball bat", "playerHandPrefab": {"template": "Items/BatHand"},
        "WeaponEndState": {"template": "Items/BatBroken"}, "timesToUse": 4, "degenerateType": "DEGENERATEONHIT",
        "damageObject": move("WeaponAttack", 8, 0.58, "BaseballBatHit", 1.2, 1.0, 1.0),
        "useSound": "WhooshHeavy", "breakSound": "BaseballBatBreak"}),
    # A pipe bends a little with every swing, hit or miss: six swings.
    "Weapon_Pipe": (pipe_parts, {
        "weaponName": "Lead pipe", "playerHandPrefab": {"template": "Items/PipeHand"},
        "WeaponEndState": {"template": "Items/PipeBent"}, "timesToUse": 6, "degenerateType": "DEGENERATEONUSE",
        "damageObject": move("WeaponAttack", 10, 0.58, "PipeHit", 1.3, 1.05, 1.0, knock_down=True),
        "useSound": "WhooshHeavy", "breakSound": "Drop"}),
    # A pistol fires a bullet per use (the clip raises SpawnProjectile); five rounds, then it is dropped.
    "Weapon_Gun": (gun_parts, {
        "weaponName": "Pistol", "playerHandPrefab": {"template": "Items/GunHand"},
        "WeaponEndState": {"template": "Items/GunDropped"}, "timesToUse": 5, "degenerateType": "DEGENERATEONUSE",
        "damageObject": move("WeaponShoot", 12, 0.45, "BulletHit", 0.0, 0.0, 0.0, knock_down=True),
        "useSound": "GunShot", "breakSound": "GunEmpty"}),
}


def bullet():
    return {"name": "Bullet", "components": [
        {"type": "RigidBody", "fields": {"mass": 0.05, "useGravity": False, "freezeRotation": True, "noSleep": True}},
        {"type": "SphereCollider", "fields": {"radius": 0.12, "isTrigger": True}},
        {"type": "Projectile", "fields": {"speed": 18, "destroyOnHit": True,
                                          "EffectOnSpawn": {"template": "Items/MuzzleFlash"}}},
        {"type": "TimeToLive", "fields": {"LifeTime": 1.2}}],
            "children": [shape("Slug", "capsule", (0, 0, 0), (0.07, 0.07, 0.22), "#ffd36b", rotation=[0, 90, 90],
                               emissive="#ffb020"),
                         {"name": "Trail", "components": [{"type": "ParticleEmitter", "fields": {
                             "burstCount": 3, "lifetime": [0.08, 0.12], "speed": [0, 0], "size": [0.1, 0.14],
                             "gravity": 0, "additive": True, "colors": ["#fff1b0", "#ffb02000"]}}]}]}


# [SECTION] Breakable props ---------------------------------------------------------------------------

def drops(*rows):
    return [{"spawnItem": {"template": "Items/" + n} if n else None, "spawnChance": w} for n, w in rows]


def breakable(name, sfx, broken, table, body, collider_size):
    return {"name": name, "layer": "DestroyableObject", "components": [
        {"type": "BoxCollider", "fields": {"size": list(collider_size), "centre": [0, collider_size[1] / 2, 0]}},
        {"type": "BreakableObject", "fields": {
            "hitSFX": sfx, "destroyedGO": {"template": "Items/" + broken}, "orientToImpactDir": True,
            "mySpawnItemList": table, "destroyOnHit": True}}],
            "children": body + [{"name": "BlobShadow", "components": [
                {"type": "BlobShadow", "fields": {"radius": max(collider_size[0], collider_size[2]) * 0.7}}]}]}


WOOD, WOOD_DARK = "#b9844f", "#7d5331"
DRUM, DRUM_RIM = "#c8452f", "#8a2c1e"
BIN, BIN_LID = "#4f7f5a", "#365a40"


def crate_body():
    parts = [shape("Box", "box", (0, 0.45, 0), (0.9, 0.9, 0.9), WOOD)]
    for y in (0.12, 0.78):
        parts.append(shape("Plank", "box", (0, y, 0), (0.94, 0.12, 0.94), WOOD_DARK))
    parts.append(shape("Brace", "box", (0, 0.45, 0.455), (0.12, 0.9, 0.02), WOOD_DARK, rotation=[0, 0, 45]))
    return parts


def barrel_body():
    return [shape("Drum", "cylinder", (0, 0.5, 0), (0.7, 1.0, 0.7), DRUM),
            shape("RimTop", "cylinder", (0, 0.85, 0), (0.74, 0.06, 0.74), DRUM_RIM),
            shape("RimLow", "cylinder", (0, 0.2, 0), (0.74, 0.06, 0.74), DRUM_RIM)]


def bin_body():
    return [shape("Can", "cylinder", (0, 0.42, 0), (0.6, 0.84, 0.6), BIN),
            shape("Lid", "cylinder", (0, 0.88, 0), (0.68, 0.08, 0.68), BIN_LID),
            shape("Handle", "box", (0, 0.95, 0), (0.2, 0.05, 0.05), BIN_LID)]


def pieces(color, dark, n=5, size=0.35):
    out = []
    spots = [(-0.35, 0.06, 0.1, 20), (0.3, 0.06, -0.2, -35), (0.05, 0.06, 0.35, 70), (-0.1, 0.2, -0.25, 10),
             (0.4, 0.06, 0.3, 50), (-0.45, 0.06, -0.3, -60)]
    for i, (x, y, z, yaw) in enumerate(spots[:n]):
        out.append(shape("Piece%d" % i, "box", (x, y, z), (size, 0.1, size * 0.5), color if i % 2 else dark,
                         rotation=[0, yaw, 8 * (i - 2)]))
    return out


def main():
    os.makedirs(ROOT, exist_ok=True)
    items = {
        "HealthPickup": health_pickup(),
        "DiamondPickup": diamond_pickup(),
        "HealthEffect": burst("HealthEffect", ["#ffffff", "#ff6f96", "#ff2a5c00"]),
        "DiamondEffect": burst("DiamondEffect", ["#ffffff", "#7ff6ff", "#27d9ff00"]),
        "WeaponEffect": burst("WeaponEffect", ["#ffffff", "#fff1b0", "#ffd36b00"], count=10),
        "MuzzleFlash": burst("MuzzleFlash", ["#ffffff", "#ffd36b", "#ff8a2000"], count=8),
        "Bullet": bullet(),
        "BatHand": hand("BatHand", bat_parts(), [180, 0, 0]),
        "PipeHand": hand("PipeHand", pipe_parts(), [180, 0, 0]),
        "GunHand": hand("GunHand", gun_parts(), [90, 0, 0],
                        extra=[{"name": "Muzzle", "position": [0, 0.04, 0.3], "components": [{"type": "ProjectileSpawnPos"}]}]),
        "BatBroken": debris("BatBroken", [shape("Half0", "cylinder", (0.2, 0.06, 0), (0.11, 0.35, 0.11), BAT_WOOD,
                                                rotation=[0, 0, 90]),
                                          shape("Half1", "cylinder", (-0.2, 0.05, 0.1), (0.07, 0.35, 0.07), BAT_GRIP,
                                                rotation=[0, 40, 90])]),
        "PipeBent": debris("PipeBent", [shape("Bent0", "cylinder", (0.15, 0.04, 0), (0.07, 0.45, 0.07), PIPE,
                                              rotation=[0, 0, 70]),
                                        shape("Bent1", "cylinder", (-0.2, 0.04, 0.05), (0.07, 0.4, 0.07), PIPE,
                                              rotation=[0, 30, 110])]),
        "GunDropped": debris("GunDropped", [shape("Gun", "roundedBox", (0, 0.05, 0), (0.3, 0.09, 0.1), GUN,
                                                  rotation=[0, 25, 0])]),
        "Crate": breakable("Crate", "CrateHit", "CrateBroken",
                           drops(("HealthPickup", 3), ("DiamondPickup", 4), ("Weapon_Bat", 1), (None, 2)),
                           crate_body(), (0.9, 0.9, 0.9)),
        "Barrel": breakable("Barrel", "DrumBarrelHit", "BarrelBroken",
                            drops(("DiamondPickup", 3), ("Weapon_Pipe", 2), (None, 3)),
                            barrel_body(), (0.7, 1.0, 0.7)),
        "Bin": breakable("Bin", "PipeHit", "BinBroken",
                         drops(("HealthPickup", 2), ("Weapon_Gun", 1), (None, 2)),
                         bin_body(), (0.6, 0.9, 0.6)),
        "CrateBroken": debris("CrateBroken", pieces(WOOD, WOOD_DARK, 6)),
        "BarrelBroken": debris("BarrelBroken", [
            shape("Drum", "cylinder", (0, 0.35, 0), (0.7, 0.7, 0.7), DRUM, rotation=[90, 0, 0]),
            shape("Lid", "cylinder", (0.6, 0.03, 0.3), (0.72, 0.05, 0.72), DRUM_RIM)]),
        "BinBroken": debris("BinBroken", [
            shape("Can", "cylinder", (0, 0.3, 0), (0.6, 0.84, 0.6), BIN, rotation=[90, 20, 0]),
            shape("Lid", "cylinder", (0.55, 0.04, -0.3), (0.68, 0.08, 0.68), BIN_LID)] + pieces("#d9d3c3", "#9c927d", 3, 0.2)),
    }
    for name, (parts, weapon) in WEAPONS.items():
        small = name == "Weapon_Gun"  # a pistol on the street needs a bigger look to read
        items[name] = floor_weapon(name, parts(), weapon, lying=(0, 90, 0) if small else (0, 0, 80),
                                   scale=2.2 if small else 1.4)
    for name, data in items.items():
        path = os.path.join(ROOT, name + ".json")
        with open(path, "w") as f:
            f.write(header("make-items.py") + json.dumps(data, indent=1) + "\n")
    print("wrote %d items under %s" % (len(items), os.path.normpath(ROOT)))


if __name__ == "__main__":
    main()
