#!/usr/bin/env python3
"""Writes the start-up scene (build index 0: the game's logo and a bar that fills over its 5 s wait) and
the menu scene (build index 1): the title screen with PLAY and SETTINGS, the fighter shop
(the character selection: one button per fighter of the active variant with its picture, name, ratings
and lock, the pop-ups that unlock it, CONTINUE), the level selection, the settings screen (volumes and
the key map), and the diamond wallet above them all. Title, shop and level selection are screens of the
menu's own screen manager; BACK leads to the screen before.

    python3 tools/make-menu.py      (tools/make-content runs every generator)

The fighter buttons, the level buttons and their locks are filled from content/data/LevelData.json when
the menu starts; nothing here names a fighter or a level.
"""
import copy
import importlib.util
import json
import os

from generated import header

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("make_ui", os.path.join(HERE, "make-ui.py"))
ui = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(ui)

ROOT = os.path.join(HERE, "..", "content")

MENU = "Menu"
TEMPLATES = MENU + "/Templates"
SHOP = MENU + "/CharacterSelection"
LEVELS = MENU + "/LevelSelection"
FRAME = [1, 0.86, 0.3, 1]  # the keyboard's focus frame


def clicks(*calls):
    """A button's bindings: (target, operation) or (target, operation, argument)."""
    out = []
    for c in calls:
        b = {"target": c[0], "operation": c[1]}
        if len(c) > 2:
            b["number" if isinstance(c[2], (int, float)) else "text"] = c[2]
        out.append(b)
    return {"type": "UiButton", "fields": {"onClick": out}}


def button(name, label, pos, size, color, *calls, font_size=64, icon=None):
    children = [ui.obj("Label", ui.rect(stretch=0), ui.text(label, font_size, "BebasNeue"))]
    if icon:
        children.insert(0, ui.obj("Icon", ui.rect((-size[0] / 2 + size[1] / 2, 4), (size[1] * 0.55, size[1] * 0.55)),
                                  ui.image([1, 1, 1, 1], icon, hit=False, preserve=True)))
    return ui.obj(name, ui.rect(pos, size), ui.image(color, "Button", sliced=True, scale=0.8), clicks(*calls),
                  children=children)


def show(screen):
    """Bindings of a button that switches the menu to `screen`, with the interface sound."""
    return [(MENU, "ShowMenu", screen), ("Navigation", "PlaySound_Button")]


def back_button(to):
    return button("Back", "BACK", (-760, -360), (300, 130), ui.BLUE, *show(to), font_size=56)


def focus_frame():
    """The frame the keys and the pad move over a screen's buttons."""
    return ui.obj("Focus", ui.rect(size=(100, 100)), ui.image(FRAME, "RoundedOutline", sliced=True, scale=0.8, hit=False),
                  active=False)


def navigation(path, items=None, back=None):
    # The settings screen, drawn over the menu, takes the keys while it is open.
    f = {"focusFrame": path + "/Focus", "blockedBy": [SETTINGS + "/Screen"]}
    if items:
        f["items"] = items
    if back:
        f["backButton"] = back
    return {"type": "MenuNavigation", "fields": f}


def screen(name, *components, children=()):
    return ui.obj(name, ui.rect(stretch=0), *components, children=list(children), active=False)


# [SECTION] Title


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
    # The settings open over the menu like a tab: the tab sound.
    b["components"][2]["fields"]["onClick"].append({"target": "Navigation", "operation": "PlaySoundTab"})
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
    top, step = 395, 86  # the last row stays above the banner at the bottom
    for i, (label, key_field, pad_field) in enumerate(KEY_ACTIONS):
        y = top - i * step
        keys.append(ui.obj("Row_" + key_field, ui.rect((195, y), (310, 78)), ui.text(label, 46, "BebasNeue", align="Left")))
        keys.append(key_button(key_field, 490, y))
        if pad_field:
            keys.append(key_button(pad_field, 775, y))
        else:
            keys.append(ui.obj("Stick_" + key_field, ui.rect((775, y), (270, 78)),
                               ui.text("STICK", 40, "BebasNeue", [0.6, 0.63, 0.72, 1])))
    header = [ui.obj("Head" + name, ui.rect((x, 475), (300, 70)), ui.text(text, 44, "BebasNeue", ui.GOLD, align=align))
              for name, text, x, align in (("Action", "ACTION", 195, "Left"), ("Keyboard", "KEYBOARD", 490, None),
                                           ("Pad", "PAD", 775, None))]
    reset = with_focus(ui.button("Reset", "RESET KEYS", (-690, -340), (400, 140), ui.RED, SETTINGS, "btnResetKeys", 56))
    back = with_focus(ui.button("Back", "BACK", (-250, -340), (400, 140), ui.GREEN, SETTINGS, "Hide", 56))
    screen = ui.obj("Screen", ui.rect(stretch=0), children=[
        ui.obj("Background", ui.rect(stretch=0), ui.image([0.06, 0.07, 0.11, 1], hit=True)),
        ui.obj("Title", ui.rect((-470, 400), (900, 170)), ui.text("SETTINGS", 150, "BebasNeue", ui.GOLD, outline=4)),
        volumes,
        ui.obj("Status", ui.rect((-470, -165), (900, 150)), ui.text("", 40)),
        reset, back,
        ui.obj("Keys", ui.rect(stretch=0), children=header + keys),
    ], active=False)
    return ui.obj(SETTINGS, ui.canvas(20), {"type": "UiRect"},
                  {"type": "UISettings", "fields": {
                      "screen": s, "sliderVolume_Music": vol + "/Music/Slider", "sliderVolume_Voice": vol + "/Voice/Slider",
                      "txtStatus": s + "/Status", "keyButtons": s + "/Keys", "btnReset": s + "/Reset",
                      "btnBack": s + "/Back"}},
                  children=[screen])


def logo(pos=(0, 300), width=1600):
    """The game's title, as the menu's title screen and the start-up screen show it."""
    return ui.obj("Title", ui.rect(pos, (width, 260)), ui.text("KERBSIDE", 240, "BebasNeue", ui.GOLD, outline=6))


def continue_offer(path):
    """CONTINUE LEVEL and DISCARD, beside PLAY, shown only when a killed run left a level unfinished."""
    go = button("Button", "CONTINUE LEVEL", (0, 60), (460, 140), ui.GOLD, (path, "btnContinueLevel"), font_size=56)
    drop = button("Discard", "DISCARD", (0, -85), (300, 100), [0.35, 0.38, 0.5, 1], (path, "btnDiscard"), font_size=44)
    return ui.obj("Continue", ui.rect((600, -60), (480, 300)),
                  {"type": "ContinueLevelOffer", "fields": {"label": "Button/Label"}}, children=[go, drop])


def title_screen():
    path = MENU + "/Title"
    settings = settings_button()
    settings["components"][0] = ui.rect((0, -150), (460, 130))
    buttons = [button("Play", "PLAY", (0, 30), (560, 170), ui.GREEN, (MENU, "ShowMenu", "CharacterSelection"),
                      ("Navigation", "PlaySoundButtonStart"), font_size=90, icon="IconPlay"), settings]
    return screen("Title", navigation(path, items=path + "/Buttons"), children=[
        logo(),
        ui.obj("Subtitle", ui.rect((0, 150), (1600, 80)), ui.text("Clear the street, one block at a time.", 48)),
        ui.obj("Buttons", ui.rect((0, -60), (600, 400)), children=buttons),
        continue_offer(path + "/Continue"),
        ui.obj("Keys", ui.rect((0, -380), (1600, 60)),
               ui.text("ARROWS choose    RETURN confirm    ESC back", 34, color=[0.7, 0.74, 0.85, 1])),
        focus_frame(),
    ])


# [SECTION] Fighter shop


def rating(name, label, y):
    bar = TEMPLATES + "/CharButton/Stats/" + name
    return ui.obj(name, ui.rect((0, y), (230, 40)), children=[
        ui.obj("Label", ui.rect((-60, 0), (110, 40)), ui.text(label, 30, "BebasNeue", [0.75, 0.8, 0.9, 1], align="Left",
                                                             shadow=False)),
        ui.obj("Bar", ui.rect((55, 0), (110, 16)), ui.image([0.2, 0.22, 0.28, 1], "Rounded", sliced=True, scale=0.15, hit=False),
               {"type": "UiSlider", "fields": {"value": 0.5, "interactable": False, "fillRect": bar + "/Bar/Fill"}},
               children=[ui.obj("Fill", ui.rect(stretch=0), ui.image(ui.GOLD, "Rounded", sliced=True, scale=0.15, hit=False))]),
    ])


def lock_button(name, pos, color, op, children):
    return ui.obj(name, ui.rect(pos, (220, 120)), ui.image(color, "Button", sliced=True, scale=0.6),
                  clicks((TEMPLATES + "/CharButton", op)), children=children, active=False)


def fighter_button():
    """The fighter button the screen manager clones once per fighter of the variant (btnChar0, ...)."""
    b = TEMPLATES + "/CharButton"
    icon = lambda sprite, x: ui.obj("Icon", ui.rect((x, 0), (64, 64)), ui.image([1, 1, 1, 1], sprite, hit=False, preserve=True))
    return ui.obj("CharButton", ui.rect(size=(250, 600)), ui.image(ui.SOLID, "Rounded", sliced=True, scale=0.8),
                  {"type": "UICharSelectionPortrait", "fields": {
                      "Textname": b + "/Name", "posCharPic": b + "/Pic",
                      "posStat": [b + "/Stats/Power/Bar", b + "/Stats/Speed/Bar", b + "/Stats/Jump/Bar"],
                      "Border": b + "/Border", "BorderColorDefault": [0.35, 0.4, 0.55, 1],
                      "BorderColorOver": [0.6, 0.8, 1, 1], "BorderColorHighlight": ui.GOLD,
                      "imgLock": b + "/Lock", "btnViewAds": b + "/Video", "btnDiamond": b + "/Diamond",
                      "btnLevel": b + "/Level", "txtDiamond": b + "/Diamond/Price", "txtLevel": b + "/Level/Number"}},
                  children=[
                      ui.obj("PicBack", ui.rect((0, 158), (226, 272)), ui.image([0.16, 0.2, 0.3, 1], "Rounded", sliced=True,
                                                                              scale=0.6, hit=False)),
                      # The fighter's picture; a fighter without one shows this stand-in.
                      ui.obj("Pic", ui.rect((0, 158), (220, 266)), ui.image([1, 1, 1, 1], "IconFist", hit=False,
                                                                          preserve=True)),
                      ui.obj("Name", ui.rect((0, -10), (240, 60)), ui.text("FIGHTER", 52, "BebasNeue")),
                      ui.obj("Stats", ui.rect((0, -100), (230, 130)), children=[
                          rating("Power", "POWER", 40), rating("Speed", "SPEED", 0), rating("Jump", "JUMP", -40)]),
                      ui.obj("Lock", ui.rect(stretch=0), ui.image([0.02, 0.03, 0.06, 0.62], "Rounded", sliced=True, scale=0.8,
                                                                  hit=False),
                             children=[ui.obj("Icon", ui.rect((0, 158), (110, 110)),
                                              ui.image([1, 1, 1, 0.9], "IconLock", hit=False, preserve=True))],
                             active=False),
                      # Over the lock's shade: the frame shows the pointer or the keys on a locked card too.
                      ui.obj("Border", ui.rect(stretch=0), ui.image([0.35, 0.4, 0.55, 1], "RoundedOutline", sliced=True,
                                                                    scale=0.8, hit=False)),
                      lock_button("Video", (0, -225), ui.BLUE, "btnViewAdClick",
                                  [icon("IconPlay", -60), ui.obj("Label", ui.rect((30, 0), (140, 100)),
                                                                 ui.text("WATCH", 44, "BebasNeue"))]),
                      lock_button("Diamond", (0, -225), ui.GREEN, "btnDiamondClick",
                                  [icon("IconDiamond", -60), ui.obj("Price", ui.rect((30, 0), (140, 100)),
                                                                    ui.text("0", 56, "BebasNeue"))]),
                      lock_button("Level", (0, -225), [0.45, 0.45, 0.55, 1], "btnLevelClick",
                                  [ui.obj("Label", ui.rect((-30, 0), (130, 100)), ui.text("CLEAR LV", 36, "BebasNeue")),
                                   ui.obj("Number", ui.rect((65, 0), (70, 100)), ui.text("1", 56, "BebasNeue", ui.GOLD))]),
                  ], active=False)


def shop_screen():
    return screen("CharacterSelection",
                  {"type": "CharSelection", "fields": {"ContinueButton": SHOP + "/Continue"}},
                  navigation(SHOP, back=SHOP + "/Back"),
                  children=[
                      ui.obj("Caption", ui.rect((0, 420), (1400, 110)), ui.text("CHOOSE YOUR FIGHTER", 84, "BebasNeue",
                                                                                 ui.GOLD, outline=3)),
                      # The screen manager sizes the strip for the variant's fighters and fills it.
                      ui.obj("Strip", ui.rect((0, 40), (1680, 600)),
                             {"type": "UiGridLayout", "fields": {"cellSize": [250, 600], "spacing": [30, 0],
                                                                 "childAlignment": "Center"}}),
                      back_button("Title"),
                      button("Continue", "CONTINUE", (640, -360), (480, 150), ui.GREEN,
                             (SHOP, "OnContinueButtonClick"), ("Navigation", "PlaySoundCharSelect"), font_size=72,
                             icon="IconPlay"),
                      focus_frame(),
                  ])


# [SECTION] Level selection


def level_button():
    """The level button the selection clones: its number, or a lock while the level is not reached."""
    return ui.obj("LevelButton", ui.rect(size=(120, 120)), ui.image(ui.BLUE, "Button", sliced=True, scale=0.8),
                  clicks((TEMPLATES + "/LevelButton", "btnLevel_Click")),
                  {"type": "UILevelbutton", "fields": {"txtLevel": TEMPLATES + "/LevelButton/Label",
                                                        "objLock": TEMPLATES + "/LevelButton/Lock",
                                                        "txtUnlock": TEMPLATES + "/LevelButton/Lock/Unlock"}},
                  children=[ui.obj("Label", ui.rect(stretch=0), ui.text("1", 72, "BebasNeue")),
                            ui.obj("Lock", ui.rect(stretch=0), ui.image([0.05, 0.06, 0.1, 0.7], "Rounded", sliced=True,
                                                                          scale=0.8, hit=False),
                                   children=[ui.obj("Icon", ui.rect((0, 26), (48, 48)),
                                                    ui.image(ui.GOLD, "IconLock", hit=False, preserve=True)),
                                             # What opens the level: the one before it, won.
                                             ui.obj("Unlock", ui.rect((0, -28), (112, 56)),
                                                    ui.text("", 26, "BebasNeue", shadow=False))])],
                  active=False)


def level_screen():
    return screen("LevelSelection",
                  {"type": "UILevelSelection", "fields": {"btnLevel_parent": LEVELS + "/Grid",
                                                          "btnLevel_prefabs": TEMPLATES + "/LevelButton",
                                                          "levelLoader": "Loading"}},
                  navigation(LEVELS, items=LEVELS + "/Grid", back=LEVELS + "/Back"),
                  children=[
                      ui.obj("Caption", ui.rect((0, 420), (1400, 110)), ui.text("CHOOSE A LEVEL", 84, "BebasNeue",
                                                                                 ui.GOLD, outline=3)),
                      # Six a row, one map of six levels to a row (five rows for 30), centred and clear of
                      # the caption above and the BACK button below left.
                      ui.obj("Grid", ui.rect((0, -10), (840, 680)),
                             {"type": "UiGridLayout", "fields": {"cellSize": [120, 120], "spacing": [20, 20],
                                                                 "childAlignment": "Center"}}),
                      back_button("CharacterSelection"),
                      focus_frame(),
                  ])


# [SECTION] Wallet, pop-ups, fade


def wallet():
    """The balance, on every screen, and the button that opens the more-diamonds pop-up."""
    return ui.obj("Wallet", ui.rect((-40, -40), (440, 120), anchor=(1, 1), pivot=(1, 1)),
                  ui.image(ui.DARK, "Rounded", sliced=True, scale=0.6, hit=False), children=[
        ui.obj("Icon", ui.rect((-160, 0), (80, 80)), ui.image([0.45, 0.85, 1, 1], "IconDiamond", hit=False, preserve=True)),
        ui.obj("Balance", ui.rect((0, 0), (220, 100)), ui.text(": 0", 72, "BebasNeue", align="Left"),
               {"type": "An_Diamond", "fields": {"txtDiamond": MENU + "/Wallet/Balance"}}),
        ui.obj("More", ui.rect((155, 0), (100, 100)), ui.image(ui.GREEN, "Button", sliced=True, scale=0.5),
               clicks(("Panels", "Show_Panel_DiamondAds")),
               children=[ui.obj("Label", ui.rect(stretch=0), ui.text("+", 80, "BebasNeue"))]),
    ])


def menu_panels():
    """The level's sliding panels with the shop's pop-ups live: BUY pays for the fighter; no pause."""
    p = copy.deepcopy(ui.panels())
    for c in p["components"]:
        if c["type"] == "Panel_Fly_Controler":
            c["fields"]["pauseOnSignals"] = False

    def find(o, name):
        if o.get("name") == name:
            return o
        for ch in o.get("children", []):
            r = find(ch, name)
            if r:
                return r
    # The pause panel's MENU goes through the canvas's GoToScene; here the menu's own (never shown).
    for c in find(find(p, "Pause"), "Menu")["components"]:
        if c["type"] == "UiButton":
            for click in c["fields"]["onClick"]:
                click["target"] = "Navigation"
    action = find(find(p, "CharDiamond"), "Action")
    for c in action["components"]:
        if c["type"] == "UiButton":
            c["fields"]["onClick"] = [{"target": "Panels", "operation": "btnCharDiamond_unlock"}]
    return p


def loading_screen():
    """Over everything once a level is chosen: its scene loads in the background, the bar and the
    percentage follow (switched on by the level selection; it loads on its first frame)."""
    return ui.obj("Loading", ui.canvas(45), {"type": "UiRect"},
                  {"type": "LevelLoader", "fields": {"loadingScreen": "Loading", "slider_progress": "Loading/Bar",
                                                     "txtProgress": "Loading/Percent"}},
                  children=[
                      ui.obj("Background", ui.rect(stretch=0), ui.image([0.04, 0.05, 0.08, 1], hit=True)),
                      ui.obj("Title", ui.rect((0, 120), (1400, 200)), ui.text("LOADING", 160, "BebasNeue", ui.GOLD, outline=4)),
                      ui.obj("Bar", ui.rect((0, -60), (1000, 40)), ui.image([0.2, 0.22, 0.28, 1], "Rounded", sliced=True,
                                                                         scale=0.3, hit=False),
                             {"type": "UiSlider", "fields": {"value": 0, "interactable": False, "fillRect": "Loading/Bar/Fill"}},
                             children=[ui.obj("Fill", ui.rect(stretch=0), ui.image(ui.GREEN, "Rounded", sliced=True, scale=0.3,
                                                                                  hit=False))]),
                      ui.obj("Percent", ui.rect((0, -160), (400, 110)), ui.text("0%", 90, "BebasNeue")),
                  ], active=False)


def fader():
    # Opaque at the start: the menu fades in from black when its first screen shows.
    return ui.obj("Fader", ui.canvas(40), ui.rect(stretch=0), ui.image([0, 0, 0, 1], hit=False),
                  {"type": "UIFader", "fields": {"img": MENU + "/Fader"}})


def menu():
    table = [{"UI_Name": n, "UI_Gameobject": MENU + "/" + n} for n in ("Title", "CharacterSelection", "LevelSelection")]
    screens = [title_screen(), shop_screen(), level_screen()]
    # The input manager's touch pass asks for the touch controls; the menu is played by tapping its
    # buttons, so the name shows an empty screen.
    table.append({"UI_Name": "TouchScreenControls", "UI_Gameobject": MENU + "/NoTouchControls"})
    return {"objects": [
        {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},  # behind the canvas
        {"template": "Master"},
        {"template": "SoundManager"},
        {"template": "AdsControl"},
        {"template": "InputManager"},
        {"name": "Navigation", "components": [{"type": "GoToScene"}]},
        ui.obj(MENU, ui.canvas(10), {"type": "UiRect"},
               {"type": "UIManager", "fields": {"UI_fader": MENU + "/Fader", "UIMenus": table,
                                                "charBtnPrefab": TEMPLATES + "/CharButton",
                                                "CharBtn_Panel": SHOP + "/Strip", "survivesSceneLoads": False}},
               {"type": "MenuManager", "fields": {"showMenuAtStart": "Title"}},
               children=[
                   ui.obj("Background", ui.rect(stretch=0), ui.image([0.07, 0.08, 0.13, 1], hit=False)),
                   *screens,
                   ui.obj("NoTouchControls", ui.rect(stretch=0), active=False),
                   wallet(),
                   # Switched off: what the screens clone, kept out of their hierarchy.
                   ui.obj("Templates", ui.rect(stretch=0), children=[fighter_button(), level_button()], active=False),
                   fader(),
               ]),
        menu_panels(),
        settings_screen(),
        loading_screen(),
    ]}


# [SECTION] Start-up scene

STARTUP = "Startup"


def startup():
    """The logo over the menu's background and a bar under it that ReMote_Constants fills as its 5 s
    wait passes; then it loads the menu. A tap anywhere skips the wait: the flag is recorded as the wait
    does, and the next scene in build order (the menu) loads. The sound manager starts the menu music
    here already."""
    bar = STARTUP + "/Loading/Bar"
    # Scaled between the window's width and height: the logo and the bar also fit a phone held upright.
    canvas = ui.canvas(10)
    canvas["fields"]["matchHeight"] = 0.5
    return {"objects": [
        {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},  # behind the canvas
        {"name": "ReMote_Constants", "components": [{"type": "ReMote_Constants", "fields": {
            "isRemote_Enable": False, "loadingBar": bar}}]},
        {"template": "SoundManager"},
        {"name": "Navigation", "components": [{"type": "GoToScene"}]},
        ui.obj(STARTUP, canvas, {"type": "UiRect"}, children=[
            ui.obj("Skip", ui.rect(stretch=0), ui.image([0.07, 0.08, 0.13, 1]),
                   clicks(("ReMote_Constants", "UpdateConstants"), ("Navigation", "OnClick_NextScene"))),
            logo((0, 120), width=900),  # the word is about 700 wide: room on an upright phone too
            ui.obj("Loading", ui.rect((0, -170), (900, 140)), children=[
                ui.obj("Bar", ui.rect((0, 30), (900, 36)),
                       ui.image([0.2, 0.22, 0.28, 1], "Rounded", sliced=True, scale=0.3, hit=False),
                       {"type": "UiSlider", "fields": {"value": 0, "interactable": False, "fillRect": bar + "/Fill"}},
                       children=[ui.obj("Fill", ui.rect(stretch=0),
                                        ui.image(ui.GOLD, "Rounded", sliced=True, scale=0.3, hit=False))]),
                ui.obj("Label", ui.rect((0, -40), (900, 70)),
                       ui.text("LOADING", 56, "BebasNeue", color=[0.7, 0.74, 0.85, 1])),
            ]),
            ui.obj("Hint", ui.rect((0, -380), (900, 60)),
                   ui.text("TAP TO SKIP", 40, "BebasNeue", color=[0.5, 0.54, 0.65, 1])),
        ]),
    ]}


def main():
    path = os.path.join(ROOT, "scenes", "Menu.json")
    with open(path, "w") as f:
        f.write(header("make-menu.py") + "// Build index 1: the menu.\n" + json.dumps(menu(), indent=1) + "\n")
    path = os.path.join(ROOT, "scenes", STARTUP + ".json")
    with open(path, "w") as f:
        f.write(header("make-menu.py") + "// Build index 0: the logo and a loading bar over a 5 s wait of game time (a tap skips it);\n"
                "// records the remote flag, then loads build index 1.\n" + json.dumps(startup(), indent=1) + "\n")


if __name__ == "__main__":
    main()
