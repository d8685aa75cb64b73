#!/usr/bin/env python3
"""Writes the menu scene (build index 1): the title, the diamond wallet and the level selection,
whose buttons lead into the levels.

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
        ]),
    ]}


def main():
    path = os.path.join(ROOT, "scenes", "Menu.json")
    with open(path, "w") as f:
        f.write(header("make-menu.py") + "// Build index 1: the menu.\n" + json.dumps(menu(), indent=1) + "\n")


if __name__ == "__main__":
    main()
