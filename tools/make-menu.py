#!/usr/bin/env python3
"""Writes the menu scene (build index 1): the title, the diamond wallet and the level selection,
whose buttons lead into the levels, and the settings screen (volumes and the key map).

    python3 tools/make-menu.py      (tools/make-content runs every generator)
"""
import importlib.util
import json
import os

from generated import header

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("make_ui", os.path.join(HERE, "make-ui.py"))
ui = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(ui)

ROOT = os.path.join(HERE, "..", "content")


def level_button():
    """The level button the selection clones: its number, or a lock while the level is not reached."""
    return ui.obj("LevelButton", ui.rect(size=(170, 170)), ui.image(ui.BLUE, "Button", sliced=True, scale=0.8),
                  {"type": "UiButton", "fields": {"onClick": [{"target": "Menu/Levels/LevelButton", "operation": "btnLevel_Click"}]}},
                  {"type": "UILevelbutton", "fields": {"txtLevel": "Menu/Levels/LevelButton/Label",
                                                        "objLock": "Menu/Levels/LevelButton/Lock"}},
                  children=[ui.obj("Label", ui.rect(stretch=0), ui.text("1", 96, "BebasNeue")),
                            ui.obj("Lock", ui.rect(stretch=0), ui.image([0.05, 0.06, 0.1, 0.7], "Rounded", sliced=True,
                                                                          scale=0.8, hit=False),
                                   children=[ui.obj("Text", ui.rect(stretch=0), ui.text("LOCKED", 40, "BebasNeue", ui.GOLD))])],
                  active=False)


# The settings screen's key map: label, keyboard field, pad field (None: the pad moves with the stick).
# The same list, in the same order, as FighterKeys::actions() in src/player/FighterKeys.cpp.
KEY_ACTIONS = [
    ("LEFT", "Left", None), ("RIGHT", "Right", None), ("UP", "Up", None), ("DOWN", "Down", None),
    ("JUMP", "JumpKey", "JoypadJump"), ("PUNCH", "PunchKey", "JoypadPunch"), ("KICK", "KickKey", "JoypadKick"),
    ("BLOCK", "DefendKey", "JoypadDefend"), ("LIFT / THROW", "PK_PickupKey", "JoypadPickUp"),
    ("PAUSE", "PauseKey", "JoypadPause"),
]
SETTINGS = "Settings"


def focus_mark():
    """The outline the keyboard / pad focus shows on an element of the settings screen."""
    return ui.obj("Focus", ui.rect(stretch=-10), ui.image(ui.GOLD, "RoundedOutline", sliced=True, scale=0.8, hit=False),
                  active=False)


def with_focus(o):
    o.setdefault("children", []).append(focus_mark())
    return o


def settings_button():
    """The menu's way into the settings screen, top left (the wallet is top right)."""
    b = ui.button("SettingsButton", "SETTINGS", (0, 0), (380, 130), [0.35, 0.38, 0.5, 1], SETTINGS, "Show", 56)
    b["components"][0] = ui.rect((230, -105), (380, 130), anchor=(0, 1))
    return b


def key_button(field, x, y):
    """A key of the map: tapped (or chosen with return / A), it waits for the new key."""
    b = ui.obj(field, ui.rect((x, y), (270, 78)), ui.image([0.16, 0.2, 0.34, 1], "Button", sliced=True, scale=0.45),
               {"type": "UiButton", "fields": {"onClick": [{"target": SETTINGS, "operation": "btnKey", "text": field}]}},
               children=[ui.obj("Label", ui.rect(stretch=0), ui.text("", 44, "BebasNeue"))])
    return with_focus(b)


def settings_screen():
    """Volumes on the left, the key map for the keyboard and the pad on the right; a status line says
    what to press and what changed."""
    s = SETTINGS + "/Screen"
    vol = s + "/Volumes"
    music = ui.slider("Music", "MUSIC", 120, vol + "/Music", "sliderVolumeMusic", SETTINGS)
    voice = ui.slider("Voice", "EFFECTS", -20, vol + "/Voice", "sliderVolumeVoice", SETTINGS)
    for sl in (music, voice):
        sl["children"][1]["components"][0] = ui.rect((130, 0), (520, 130))  # shorter: the key map is beside it
        with_focus(sl["children"][1])
    volumes = ui.obj("Volumes", ui.rect((-440, 0), (1000, 500)), children=[
        ui.obj("Caption", ui.rect((0, 240), (900, 80)), ui.text("VOLUME", 60, "BebasNeue", ui.GOLD)),
        music, voice])
    keys = []
    top, step = 350, 88
    for i, (label, key_field, pad_field) in enumerate(KEY_ACTIONS):
        y = top - i * step
        keys.append(ui.obj("Row_" + key_field, ui.rect((195, y), (310, 78)), ui.text(label, 46, "BebasNeue", align="Left")))
        keys.append(key_button(key_field, 490, y))
        if pad_field:
            keys.append(key_button(pad_field, 775, y))
        else:
            keys.append(ui.obj("Stick_" + key_field, ui.rect((775, y), (270, 78)),
                               ui.text("STICK", 40, "BebasNeue", [0.6, 0.63, 0.72, 1])))
    header = [ui.obj("Head" + name, ui.rect((x, 440), (300, 70)), ui.text(text, 44, "BebasNeue", ui.GOLD, align=align))
              for name, text, x, align in (("Action", "ACTION", 195, "Left"), ("Keyboard", "KEYBOARD", 490, None),
                                           ("Pad", "PAD", 775, None))]
    reset = with_focus(ui.button("Reset", "RESET KEYS", (-690, -380), (400, 140), ui.RED, SETTINGS, "btnResetKeys", 56))
    back = with_focus(ui.button("Back", "BACK", (-250, -380), (400, 140), ui.GREEN, SETTINGS, "Hide", 56))
    screen = ui.obj("Screen", ui.rect(stretch=0), children=[
        ui.obj("Background", ui.rect(stretch=0), ui.image([0.06, 0.07, 0.11, 1], hit=True)),
        ui.obj("Title", ui.rect((-470, 400), (900, 170)), ui.text("SETTINGS", 150, "BebasNeue", ui.GOLD, outline=4)),
        volumes,
        ui.obj("Status", ui.rect((-470, -185), (900, 150)), ui.text("", 40)),
        reset, back,
        ui.obj("Keys", ui.rect(stretch=0), children=header + keys),
    ], active=False)
    return ui.obj(SETTINGS, ui.canvas(20), {"type": "UiRect"},
                  {"type": "UISettings", "fields": {
                      "screen": s, "sliderVolume_Music": vol + "/Music/Slider", "sliderVolume_Voice": vol + "/Voice/Slider",
                      "txtStatus": s + "/Status", "keyButtons": s + "/Keys", "btnReset": s + "/Reset",
                      "btnBack": s + "/Back"}},
                  children=[screen])


def menu():
    levels = ui.obj("Levels", ui.rect((0, -150), (1200, 420)),
                    {"type": "UILevelSelection", "fields": {"btnLevel_parent": "Menu/Levels/Grid",
                                                            "btnLevel_prefabs": "Menu/Levels/LevelButton"}},
                    children=[
                        ui.obj("Caption", ui.rect((0, 170), (1200, 90)), ui.text("CHOOSE A LEVEL", 64, "BebasNeue")),
                        ui.obj("Grid", ui.rect((0, -60), (1200, 200)),
                               {"type": "UiGridLayout", "fields": {"cellSize": [170, 170], "spacing": [40, 40]}}),
                        level_button(),
                    ])
    wallet = ui.obj("Wallet", ui.rect((-60, -70), (360, 100), anchor=(1, 1)),
                    children=[ui.obj("Icon", ui.rect((-120, 0), (80, 80)), ui.image([0.45, 0.85, 1, 1], "Circle", hit=False)),
                              ui.obj("Balance", ui.rect((40, 0), (240, 100)), ui.text(": 0", 72, "BebasNeue", align="Left"),
                                     {"type": "An_Diamond", "fields": {"txtDiamond": "Menu/Wallet/Balance"}})])
    return {"objects": [
        {"template": "Master"},
        {"template": "SoundManager"},
        {"name": "Navigation", "components": [{"type": "GoToScene"}]},
        ui.obj("Menu", ui.canvas(10), {"type": "UiRect"}, {"type": "MenuManager"}, children=[
            ui.obj("Background", ui.rect(stretch=0), ui.image([0.07, 0.08, 0.13, 1], hit=False)),
            ui.obj("Title", ui.rect((0, 300), (1600, 260)), ui.text("KERBSIDE", 240, "BebasNeue", ui.GOLD, outline=6)),
            ui.obj("Subtitle", ui.rect((0, 150), (1600, 80)), ui.text("Clear the street, one block at a time.", 48)),
            wallet,
            levels,
            settings_button(),
        ]),
        settings_screen(),
    ]}


def main():
    path = os.path.join(ROOT, "scenes", "Menu.json")
    with open(path, "w") as f:
        f.write(header("make-menu.py") + "// Build index 1: the menu.\n" + json.dumps(menu(), indent=1) + "\n")


if __name__ == "__main__":
    main()
