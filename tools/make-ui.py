#!/usr/bin/env python3
"""Writes the level's interface: the canvas template "UI" (screen manager, HUD, pause panel, the
game-over and level-complete screens, the fade overlay), the level caption "txtLevel_Canvas", and the
panels' slide animations (content/anim/clips/Panel*.json, content/anim/controllers/Panels.json).

    python3 tools/make-ui.py      (tools/make-content runs every generator)

Canvas units are 1920 x 1080 scaled by the window's height, so everything keeps its place from a
phone-sized 960 x 540 window up. Touch targets are at least 130 units tall: 9 mm on a 6-inch phone.
"""
import json
import os

from generated import header

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")

GOLD = [1, 0.86, 0.3, 1]
INK = [0.92, 0.94, 1, 1]
DARK = [0.06, 0.07, 0.1, 0.82]
SOLID = [0.06, 0.07, 0.1, 0.95]  # panels read over a busy street
RED = [0.93, 0.26, 0.22, 1]
GREEN = [0.3, 0.85, 0.5, 1]
BLUE = [0.25, 0.5, 0.95, 1]
DIAMOND = [0.45, 0.85, 1, 1]  # the wallet's diamond
NOTE = [1, 0.55, 0.5, 1]  # a refusal or a condition under a pop-up's line
OFF_TOP = 1250  # a panel this far up is off screen


def rect(pos=(0, 0), size=(100, 100), anchor=(0.5, 0.5), pivot=None, stretch=None):
    if stretch is not None:
        return {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [-2 * stretch, -2 * stretch]}}
    f = {"anchorMin": list(anchor), "anchorMax": list(anchor), "anchoredPosition": list(pos), "size": list(size)}
    if pivot is not None:
        f["pivot"] = list(pivot)
    return {"type": "UiRect", "fields": f}


def image(color, sprite=None, sliced=False, scale=None, hit=True, preserve=False):
    f = {"color": color}
    if sprite:
        f["sprite"] = sprite
    if sliced:
        f["imageType"] = "Sliced"
    if scale is not None:
        f["sliceScale"] = scale
    if not hit:
        f["raycastTarget"] = False
    if preserve:
        f["preserveAspect"] = True
    return {"type": "UiImage", "fields": f}


def text(value, size, font="Inter", color=INK, align=None, outline=0, shadow=True):
    f = {"text": value, "font": font, "fontSize": size, "color": color}
    if align:
        f["alignment"] = align
    if outline:
        f["outlineWidth"] = outline
    if shadow:
        f["shadowOffset"] = [0, -4]
    return {"type": "UiText", "fields": f}


def canvas(order):
    return {"type": "Canvas", "fields": {"referenceSize": [1920, 1080], "matchHeight": 1, "sortOrder": order}}


def obj(name, *components, children=None, active=True):
    o = {"name": name, "components": list(components)}
    if children:
        o["children"] = children
    if not active:
        o["active"] = False
    return o


def button(name, label, pos, size, color, target, op, font_size=64, extra=None):
    comps = [rect(pos, size), image(color, "Button", sliced=True, scale=0.8),
             {"type": "UiButton", "fields": {"onClick": [{"target": target, "operation": op}]}}]
    if extra:
        comps.append(extra)
    return obj(name, *comps, children=[obj("Label", rect(stretch=0), text(label, font_size, "BebasNeue"))])


def slider(name, label, y, path, op, target="Panels"):
    """A volume slider: its label on the left, the track on the right. The track is 130 units tall to
    the finger; the visible bar inside is thinner. `op` is called on `target` when the value changes."""
    return obj(name, rect((0, y), (1000, 130)), children=[
        obj("Label", rect((-330, 0), (300, 100)), text(label, 54, "BebasNeue", align="Left")),
        obj("Slider", rect((160, 0), (640, 130)), image([1, 1, 1, 0], hit=True),
            {"type": "UiSlider", "fields": {"fillRect": path + "/Slider/Track/Fill", "handleRect": path + "/Slider/Handle",
                                            "onValueChanged": [{"target": target, "operation": op}]}},
            children=[
                obj("Track", rect(size=(0, 26), anchor=(0, 0.5)) | {"fields": {"anchorMin": [0, 0.5], "anchorMax": [1, 0.5],
                                                                               "size": [0, 26]}},
                    image([0.2, 0.22, 0.28, 1], "Rounded", sliced=True, scale=0.22, hit=False),
                    children=[obj("Fill", rect(stretch=0), image(GREEN, "Rounded", sliced=True, scale=0.22, hit=False))]),
                obj("Handle", {"type": "UiRect", "fields": {"anchorMin": [1, 0.5], "anchorMax": [1, 0.5], "size": [70, 70]}},
                    image([1, 1, 1, 1], "Circle", hit=False)),
            ]),
    ])


def screen(name, title, subtitle, extra_children=(), components=()):
    children = [
        obj("Shade", rect(stretch=0), image([0.03, 0.04, 0.08, 0.72], hit=False)),
        obj("Title", rect((0, 110), (1500, 230)), text(title, 190, "BebasNeue", GOLD, outline=4)),
        obj("Subtitle", rect((0, -30), (1500, 80)), text(subtitle, 46)),
    ] + list(extra_children)
    return obj(name, canvas(20), {"type": "UiRect"}, *components, children=children, active=False)


def hud():
    player = obj("PlayerBar", rect((40, -40), (620, 170), anchor=(0, 1), pivot=(0, 1)),
                 image(DARK, "Panel", sliced=True, scale=0.6, hit=False), children=[
        obj("Portrait", rect((95, 0), (130, 130), anchor=(0, 0.5)), image([0.95, 0.55, 0.2, 1], "Circle", hit=False),
            {"type": "HUDPlayerPortrait", "fields": {"playerPortrait": "HUD/PlayerBar/Portrait/Icon"}},
            children=[obj("Icon", rect(size=(80, 80)), image([1, 1, 1, 1], "IconFist", hit=False, preserve=True))]),
        obj("Name", rect((185, 38), (400, 64), anchor=(0, 0.5), pivot=(0, 0.5)),
            text("FIGHTER", 60, "BebasNeue", align="Left"), {"type": "HUDPlayerName"}),
        obj("Health", rect((185, -30), (400, 40), anchor=(0, 0.5), pivot=(0, 0.5)),
            image([0.2, 0.22, 0.28, 1], "Rounded", sliced=True, scale=0.3, hit=False),
            {"type": "UiSlider", "fields": {"value": 1, "interactable": False, "fillRect": "HUD/PlayerBar/Health/Fill"}},
            {"type": "HealthBar", "fields": {"HpSlider": "HUD/PlayerBar/Health", "isPlayer": True}},
            children=[obj("Fill", rect(stretch=0), image([0.95, 0.3, 0.4, 1], "Rounded", sliced=True, scale=0.3, hit=False))]),
    ])
    enemy = obj("EnemyBar", rect((60, -50), (560, 120), anchor=(0.5, 1), pivot=(0.5, 1)),
                {"type": "HealthBar", "fields": {"HpSlider": "HUD/EnemyBar/Health", "nameField": "HUD/EnemyBar/Name",
                                                 "isPlayer": False}}, children=[
        obj("Name", rect((0, 30), (560, 60)), text("", 54, "BebasNeue", outline=2)),
        obj("Health", rect((0, -28), (520, 34)), image([0.2, 0.22, 0.28, 0.95], "Rounded", sliced=True, scale=0.3, hit=False),
            {"type": "UiSlider", "fields": {"value": 1, "interactable": False, "fillRect": "HUD/EnemyBar/Health/Fill"}},
            children=[obj("Fill", rect(stretch=0), image([0.98, 0.62, 0.18, 1], "Rounded", sliced=True, scale=0.3, hit=False))]),
    ])
    # Under the fighter's panel (its bottom edge is 210 units down), clear of it by 25.
    help_text = obj("HelpText", rect((0, -235), (1500, 96), anchor=(0.5, 1), pivot=(0.5, 1)),
                    image(DARK, "Panel", sliced=True, scale=0.5, hit=False),
                    {"type": "UIHelpText", "fields": {"helpText": "HUD/HelpText/Text"}}, children=[
        obj("Text", rect(stretch=10),
            text("ARROWS move    C punch    X kick    Z defend    SPACE jump    D lift / throw    ESC pause", 34)),
    ])
    hand = obj("HandPointer", rect((-170, 40), (170, 170), anchor=(1, 0.5)),
               {"type": "HandPointer", "fields": {"sprite": "HUD/HandPointer/Hand", "sfx": "HandPointer"}}, children=[
        obj("Hand", rect(size=(170, 170)), image([1, 1, 1, 1], "IconHand", hit=False, preserve=True)),
    ])
    # Top right, between the enemy bar and the pause button, clear of the help text.
    fps = obj("FPS", rect((-230, -50), (300, 50), anchor=(1, 1), pivot=(1, 1)), text("FPS:", 36, "BebasNeue", align="Right"),
              {"type": "FPSCounter"})
    # The help text is drawn first: when it slides up after its time it passes under the bars.
    return obj("HUD", canvas(5), {"type": "UiRect"}, children=[help_text, player, enemy, hand, fps])


def panels():
    p = "Panels/Pause/Box"
    pause_box = obj("Box", rect((0, OFF_TOP), (1120, 820)), image(SOLID, "Rounded", sliced=True, scale=0.8, hit=True), children=[
        obj("Outline", rect(stretch=0), image([0.5, 0.7, 1, 0.9], "RoundedOutline", sliced=True, scale=0.8, hit=False)),
        obj("Title", rect((0, 300), (900, 160)), text("PAUSED", 150, "BebasNeue", GOLD, outline=3)),
        slider("Music", "MUSIC", 140, p + "/Music", "sliderVolumeMusic"),
        slider("Voice", "EFFECTS", -10, p + "/Voice", "sliderVolumeVoice"),
        button("Resume", "RESUME", (-360, -250), (320, 150), GREEN, "Panels", "btnResume"),
        button("Restart", "RESTART", (0, -250), (320, 150), RED, "Panels", "btnResetGame"),
        pause_menu_button(),
    ])
    def popup(name, title, body, icon, icon_x, action, op=None, note=None, close=True, icon_color=(1, 1, 1, 1)):
        """One shop pop-up: its title, a line with its icon (the price, the video or the level), a note
        under it, the action and a close button. The fighter's name, shared by the pop-ups, sits above
        the line. An action without an operation here is bound by the shop (the diamond purchase)."""
        clicks = [{"target": "Panels", "operation": op}] if op else []
        children = [
            obj("Title", rect((0, 290), (1000, 130)), text(title, 110, "BebasNeue", GOLD, outline=3)),
            obj("Icon", rect((icon_x, 40), (90, 90)), image(list(icon_color), icon, hit=False, preserve=True)),
            # Left-aligned beside its icon, so the two read as one.
            obj("Text", rect((icon_x + 470, 40), (800, 110)), text(body, 80, "BebasNeue", align="Left")),
            obj("Note", rect((0, -55), (1000, 64)), text(note or "", 44, "BebasNeue", NOTE)),
            obj("Action", rect((0, -160 if close else -230), (520, 150)), image(GREEN, "Button", sliced=True, scale=0.8),
                {"type": "UiButton", "fields": {"onClick": clicks}},
                children=[obj("Label", rect(stretch=0), text(action, 60, "BebasNeue"))]),
        ]
        if close:
            children.append(button("Close", "CLOSE", (0, -320), (420, 140), RED, "Panels", "btnExit", 56))
        return obj(name, rect(stretch=0), children=children, active=False)

    pop = "Panels/PopUps/Box"
    popups = obj("PopUps", rect(stretch=0), children=[
        obj("Box", rect((0, -OFF_TOP), (1120, 820)), image(SOLID, "Rounded", sliced=True, scale=0.8, hit=True), children=[
            obj("Outline", rect(stretch=0), image([1, 0.86, 0.3, 0.9], "RoundedOutline", sliced=True, scale=0.8, hit=False)),
            # The fighter a pop-up is about; the shop button that opens one names it.
            obj("Name", rect((0, 170), (1000, 100)), text("", 90, "BebasNeue")),
            popup("CharAds", "UNLOCK FIGHTER", "Watch one video", "IconPlay", -270, "WATCH", "btnCharAds_unlock"),
            popup("CharDiamond", "UNLOCK FIGHTER", "0", "IconDiamond", -70, "BUY", icon_color=DIAMOND),
            # Nothing to do but acknowledge: one button.
            popup("CharLevel", "LOCKED", "Level 1", "IconLock", -120, "OK", "btnExit", note="WIN IT TO UNLOCK",
                  close=False),
            popup("DiamondAds", "MORE DIAMONDS", "Watch one video", "IconPlay", -270, "WATCH", "btn_AddDiamon_Reward"),
        ])])
    return obj("Panels", canvas(30), {"type": "UiRect"},
               {"type": "Animator", "fields": {"controller": "anim/controllers/Panels.json"}},
               {"type": "Panel_Fly_Controler", "fields": {
                   "Panel_Background": "Panels/Background", "Panel_Pause": "Panels/Pause",
                   "Panel_CharAds": pop + "/CharAds", "Panel_CharDiamond": pop + "/CharDiamond",
                   "txtPanel_CharDiamond": pop + "/CharDiamond/Text", "Panel_CharLevel": pop + "/CharLevel",
                   "txtPanel_CharLevel": pop + "/CharLevel/Text", "Panel_DiamondAds": pop + "/DiamondAds",
                   "txtPanel_CharName": pop + "/Name", "txtPanel_CharMessage": pop + "/CharDiamond/Note",
                   "sliderVolume_Music": p + "/Music/Slider", "sliderVolume_Voice": p + "/Voice/Slider",
                   "pauseOnSignals": True}},
               children=[
                   obj("Background", rect(stretch=0), image([0.02, 0.03, 0.06, 0.6], hit=True), active=False),
                   obj("Pause", rect(stretch=0), children=[pause_box], active=False),
                   popups,
               ])


def pause_menu_button():
    """The pause panel's way back to the menu (the canvas's GoToScene sets the time scale back to 1).
    Leaving a level half-fought asks for an interstitial (paced by the ad controller)."""
    b = button("Menu", "MENU", (360, -250), (320, 150), BLUE, ".", "loadTheSceneIndex")
    b["components"][2]["fields"]["onClick"][0]["number"] = 1
    b["components"][2]["fields"]["onClick"].append({"target": ".", "operation": "OnClick_ShowPopup"})
    return b


def menu_button(x=0):
    """Back to the menu scene, by its name, through the canvas's GoToScene, which switches to the menu
    music."""
    b = button("Menu", "MENU", (x, -335), (460, 130), BLUE, ".", "loadTheScene", 56)
    b["components"][2]["fields"]["onClick"][0]["text"] = "Menu"
    return b


def watch_replay_button(screen_name):
    """Plays the level just ended (the newest kept recording) in a window of its own, beside MENU."""
    return button("WatchReplay", "WATCH REPLAY", (250, -335), (460, 130), GREEN, screen_name + "/WatchReplay",
                  "btnWatchReplay", 56, extra={"type": "WatchReplayButton"})


def retry_from_before_button():
    """Plays the lost level again from 5 s before the fall; dark letters, as white ones are hard to read
    on gold."""
    b = button("RetryFromBefore", "RETRY FROM 5 S BEFORE", (250, -165), (460, 150), GOLD,
               "GameOver/RetryFromBefore", "btnRetryFromBefore", 48, extra={"type": "RetryFromBeforeButton"})
    label = b["children"][0]["components"][1]["fields"]
    label["color"] = [0.12, 0.1, 0.05, 1]
    label.pop("shadowOffset", None)
    return b


def victory_wallet():
    """The diamond balance on the victory screen; a rewarded video's diamonds show on it as they come."""
    return obj("Wallet", rect((-40, -40), (440, 120), anchor=(1, 1), pivot=(1, 1)),
               image(DARK, "Rounded", sliced=True, scale=0.6, hit=False), children=[
        obj("Icon", rect((-160, 0), (80, 80)), image([0.45, 0.85, 1, 1], "IconDiamond", hit=False, preserve=True)),
        obj("Balance", rect((30, 0), (300, 100)), text(": 0", 72, "BebasNeue", align="Left"),
            {"type": "An_Diamond", "fields": {"txtDiamond": "LevelComplete/Wallet/Balance"}}),
    ])


def ui_template():
    game_over = screen("GameOver", "Game over", "The street won this time.",
                       extra_children=[button("Restart", "TRY AGAIN", (-250, -165), (460, 150), RED, "GameOver", "RestartLevel",
                                              extra={"type": "ButtonFlicker", "fields": {"buttonText": "GameOver/Restart/Label"}}),
                                       retry_from_before_button(),
                                       menu_button(-250), watch_replay_button("GameOver"),
                                       # The card's panel is a sibling drawn first, so the text lies on it.
                                       obj("WhyYouFellPanel", rect((-725, 0), (410, 300)),
                                           image(DARK, "Rounded", sliced=True, scale=0.6, hit=False)),
                                       obj("WhyYouFell", rect((-725, 0), (370, 260)),
                                           text("WHY YOU FELL", 25, align="TopLeft", shadow=False))],
                       components=[{"type": "GameOverScrn", "fields": {"text": "GameOver/Title", "fader": "Fader"}}])
    # The last level won: the player is asked to rate the game (the store page opens in the browser),
    # sees the diamond balance, and is offered once more diamonds for a video (the offer then goes).
    complete = screen("LevelComplete", "Streets cleared", "Every street of every map is yours.",
                      extra_children=[button("Rate", "RATE KERBSIDE", (-310, -165), (560, 150), BLUE, "LevelComplete/Rate",
                                             "btnRate", extra={"type": "Rate_Control"}),
                                      button("imgChoe_MoreDiamond", "+10 DIAMONDS", (310, -165), (560, 150), GREEN,
                                             "LevelComplete/Wallet/Balance", "btn_AddDiamon_Reward_Victory"),
                                      victory_wallet(), menu_button(-250),
                                      watch_replay_button("LevelComplete")])
    fader = obj("Fader", canvas(40), rect(stretch=0), image([0, 0, 0, 0], hit=False), {"type": "UIFader", "fields": {"img": "Fader"}})
    touch = {"template": "UI/TouchScreenControls", "active": False, "overrides": [
        {"path": "PauseButton", "components": [
            {"type": "UiButton", "fields": {"onClick": [{"target": "Panels", "operation": "btnPause_Game"}]}}]}]}
    return {
        "name": "UI", "tag": "UI",
        "components": [
            {"type": "UIManager", "fields": {
                "UI_fader": "Fader",
                "UIMenus": [{"UI_Name": "TouchScreenControls", "UI_Gameobject": "TouchScreenControls"},
                            {"UI_Name": "GameOver", "UI_Gameobject": "GameOver"},
                            {"UI_Name": "LevelComplete", "UI_Gameobject": "LevelComplete"}],
                "btnPickUp": "TouchScreenControls/GrabButton", "btnThrow": "TouchScreenControls/ThrowButton",
                "btnColor": [[255, 255, 255, 160], [255, 225, 110, 255]]}},
            {"type": "GoToScene"},
            # The game-over screen's card of the last blows taken, gathered while the screen is hidden.
            {"type": "WhyYouFellCard", "fields": {"text": "GameOver/WhyYouFell"}},
        ],
        "children": [hud(), touch, panels(), complete, game_over, fader],
    }


def caption():
    return {"name": "txtLevel_Canvas", "components": [canvas(25), {"type": "UiRect"}], "children": [
        obj("Caption", rect((0, 170), (1400, 220)), text("LEVEL", 170, "BebasNeue", GOLD, outline=5),
            {"type": "txtLevel_Control"})]}


def clip(path, key_from, key_to, length):
    return {"length": length, "loop": False, "tracks": [
        {"path": path, "kind": "property", "component": "UiRect", "field": "anchoredPosition", "interp": "smooth",
         "keys": [[0, [0, key_from]], [length, [0, key_to]]]}]}


def write(rel, data, comment):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(header("make-ui.py") + "// " + comment + "\n" + json.dumps(data, indent=1) + "\n")


def main():
    write("templates/UI.json", ui_template(), "The level's interface canvas: screens, HUD, pause panel, fade.")
    write("templates/txtLevel_Canvas.json", caption(), "The level caption, shown for 2.5 s at the level start.")
    # The pause panel drops in from the top ("Down") and goes back up ("Down_return"); the shop's
    # pop-ups rise from the bottom ("Up") and sink back ("Up_return").
    write("anim/clips/PanelDown.json", clip("Pause/Box", OFF_TOP, 0, 0.5), "The pause panel drops in.")
    write("anim/clips/PanelDownReturn.json", clip("Pause/Box", 0, OFF_TOP, 0.4), "The pause panel leaves.")
    write("anim/clips/PanelUp.json", clip("PopUps/Box", -OFF_TOP, 0, 0.5), "A pop-up rises in.")
    # Once a pop-up has left, the pop-ups and the backdrop are switched off, so the backdrop no longer
    # takes the taps meant for the screen below.
    write("anim/clips/PanelUpReturn.json", clip("PopUps/Box", 0, -OFF_TOP, 0.4) | {"events": [
        {"time": 0.4, "op": "Disable_All_Panel"}]}, "A pop-up leaves.")
    write("anim/clips/PanelIdle.json", {"length": 0.1, "loop": False, "tracks": []}, "Panels at rest.")
    write("anim/controllers/Panels.json", {
        "default": "Idle",
        "states": [{"name": "Idle", "clip": "anim/clips/PanelIdle.json"},
                   {"name": "Down", "clip": "anim/clips/PanelDown.json"},
                   {"name": "Down_return", "clip": "anim/clips/PanelDownReturn.json"},
                   {"name": "Up", "clip": "anim/clips/PanelUp.json"},
                   {"name": "Up_return", "clip": "anim/clips/PanelUpReturn.json"}],
        "transitions": []}, "The sliding panels' moves, played by name.")


if __name__ == "__main__":
    main()
