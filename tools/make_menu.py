#!/usr/bin/env python3
"""Builds the main menu scene (content/scenes/MainMenu.json) with its map list taken from the built-in
levels of make_levels.py. Run it again after changing the menu's layout; the output is committed.

    tools/make_menu.py [content folder]
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import make_levels  # noqa: E402

BLUE, DARK, PANEL, LIGHT, GREY = "#3A7BD5", "#1E2630", "#2A313BF0", "#F2F2F2", "#B8C0CC"


def rect(pos=(0, 0), size=(100, 40), anchor=(0.5, 0.5), pivot=(0.5, 0.5), stretch=False):
    fields = {"anchoredPosition": list(pos), "sizeDelta": list(size), "pivot": list(pivot)}
    if stretch:
        fields.update({"anchorMin": [0, 0], "anchorMax": [1, 1]})
    else:
        fields.update({"anchorMin": list(anchor), "anchorMax": list(anchor)})
    return {"type": "RectTransform", "fields": fields}


def text(name, words, pos=(0, 0), size=(400, 40), font=26, align="MiddleCenter", colour=LIGHT, anchor=(0.5, 0.5),
         stretch=False, localized=True, pivot=(0.5, 0.5)):
    components = [rect(pos, size, anchor, pivot, stretch),
                  {"type": "Text", "fields": {"text": words, "fontSize": font, "alignment": align, "color": colour,
                                              "shadow": True, "raycastTarget": False}}]
    if localized:
        components.append({"type": "LocalizedText"})
    return {"name": name, "components": components}


def button(name, label, calls, pos=(0, 0), size=(360, 64), colour=BLUE, font=28, anchor=(0.5, 0.5), extra=()):
    return {"name": name,
            "components": [rect(pos, size, anchor), {"type": "Image", "fields": {"color": colour}},
                           {"type": "Button", "fields": {"onClick": [{"target": t, "method": m} for t, m in calls]}}]
            + list(extra),
            "children": [text("Label", label, size=(0, 0), font=font, stretch=True)]}


def panel(name, children, pos=(0, 0), size=(1280, 720), colour=PANEL, active=True, stretch=False, extra=()):
    entry = {"name": name,
             "components": [rect(pos, size, stretch=stretch), {"type": "Image", "fields": {"color": colour}}]
             + list(extra),
             "children": children}
    if not active:
        entry["active"] = False
    return entry


def group(name, children, active=True, extra=()):
    entry = {"name": name, "components": [rect(size=(0, 0), stretch=True)] + list(extra), "children": children}
    if not active:
        entry["active"] = False
    return entry


def canvas(name, children, order=0, extra=()):
    return {"name": name,
            "components": [{"type": "RectTransform"}, {"type": "Canvas", "fields": {"sortingOrder": order}},
                           {"type": "CanvasScaler", "fields": {"referenceResolution": [1280, 720],
                                                                "matchWidthOrHeight": 0.5}}] + list(extra),
            "children": children}


MENU = "MainMenu"
BUTTONS = "Canvas/Buttons"
CREATOR = "Canvas/MapCreator"


def column(buttons, top=120, step=80):
    return [button(name, label, calls, pos=(0, top - i * step)) for i, (name, label, calls) in enumerate(buttons)]


def mode_button(name, label, description, call, y):
    return {"name": name,
            "components": [rect((0, y), (520, 86)), {"type": "Image", "fields": {"color": BLUE}},
                           {"type": "Button", "fields": {"onClick": [{"target": MENU, "method": call}]}}],
            "children": [text("Label", label, pos=(0, 14), size=(500, 40), font=30),
                         text("Description", description, pos=(0, -22), size=(500, 30), font=18, colour=GREY)]}


def menu_buttons():
    main = column([
        ("Play", "Play", [(BUTTONS, "OpenModeSelection")]),
        ("Multiplayer", "Multiplayer", [(MENU, "OpenServerBrowser")]),
        ("Settings", "Settings", [(MENU, "OpenSettings")]),
        ("Workshop", "Workshop", [(MENU, "OpenWorkshop")]),
        ("Quit", "Quit", [(MENU, "Quit")]),
    ])
    modes = [
        mode_button("Demolition", "Demolition", "Sandbox with infinite supply", "OpenDemolitionMode", 170),
        mode_button("Siege", "Siege", "Defend supply against enemies", "OpenSiegeMode", 70),
        mode_button("Deathmatch", "Deathmatch", "Fight against other players", "OpenDeathmatchMode", -30),
        {"name": "Building",
         "components": [rect((0, -130), (520, 86)), {"type": "Image", "fields": {"color": BLUE}},
                        {"type": "Button", "fields": {"onClick": [{"target": BUTTONS,
                                                                   "method": "OpenBuildingModeSelection"}]}}],
         "children": [text("Label", "Building", pos=(0, 14), size=(500, 40), font=30),
                      text("Description", "Build your own map", pos=(0, -22), size=(500, 30), font=18,
                           colour=GREY)]},
        button("Back", "Back", [(BUTTONS, "ToMainButtons")], pos=(0, -230), size=(260, 56)),
    ]
    building = [
        button("CreateNewMap", "Create new map", [(CREATOR, "StartCreating")], pos=(0, 80), size=(420, 70)),
        button("Edit", "Edit", [(MENU, "OpenBuildingModeEdit")], pos=(0, -10), size=(420, 70)),
        button("Back", "Back", [(BUTTONS, "OpenModeSelection")], pos=(0, -110), size=(260, 56)),
    ]
    return group("Buttons", [group("MainButtons", main), group("GamemodeSelectionButtons", modes, active=False),
                             group("BuildingModeSelection", building, active=False)],
                 extra=[{"type": "MainMenuButtons",
                         "fields": {"MainButtons": BUTTONS + "/MainButtons",
                                    "GamemodeSelectionButtons": BUTTONS + "/GamemodeSelectionButtons",
                                    "BuildingModeSelection": BUTTONS + "/BuildingModeSelection",
                                    "BuildingModeEditButton": BUTTONS + "/BuildingModeSelection/Edit"}}])


def map_selection(maps):
    screen = "Canvas/MapSelection"
    content = screen + "/Panel/MapList/Viewport/Content"
    selected = screen + "/Panel/SelectedMap"
    maplist = {"name": "MapList",
               "components": [rect((-170, 10), (820, 520)), {"type": "Image", "fields": {"color": "#161C24C0"}},
                              {"type": "ScrollRect", "fields": {"content": content, "viewport": screen + "/Panel/MapList/Viewport",
                                                                "horizontal": False, "vertical": True}}],
               "children": [{"name": "Viewport", "components": [rect(size=(0, 0), stretch=True), {"type": "RectMask"}],
                             "children": [{"name": "Content",
                                           "components": [rect((0, 0), (820, 520), anchor=(0.5, 1), pivot=(0.5, 1)),
                                                          {"type": "LayoutGroup",
                                                           "fields": {"axis": "Grid", "cellSize": [190, 170],
                                                                      "spacing": 12, "padding": [10, 10, 12, 12],
                                                                      "fitContent": True}}]}]}]}
    box = {"name": "SelectedMap",
           "components": [rect((420, 90), (340, 340)), {"type": "Image", "fields": {"color": "#161C24E0"}},
                          {"type": "Animator", "fields": {"controller": "Ui/SelectedMap"}}],
           "children": [text("Heading", "Selected map", pos=(0, 140), size=(320, 40), font=24, colour=GREY),
                        {"name": "Icon", "components": [rect((0, 10), (200, 200)),
                                                        {"type": "Image", "fields": {"color": "#FFFFFF",
                                                                                     "raycastTarget": False}}]},
                        text("Name", "", pos=(0, -125), size=(320, 44), font=30, localized=False)]}
    options = {"name": "Options", "components": [rect((420, -170), (340, 120)),
                                                  {"type": "LayoutGroup", "fields": {"axis": "Vertical", "spacing": 6}}]}
    body = [
        text("Title", "Map selection", pos=(0, 310), size=(800, 60), font=44),
        maplist, box, options,
        button("Play", "Play", [(screen, "OnPlayButtonPressed")], pos=(420, -280), size=(340, 70)),
        button("Back", "Back", [(screen, "ReturnToMenu")], pos=(-480, -300), size=(200, 56)),
        button("Settings", "Settings", [(screen, "OpenMapSettings")], pos=(-260, -300), size=(200, 56)),
    ]
    return {"name": "MapSelection",
            "components": [rect(size=(0, 0), stretch=True), {"type": "NetworkObject"},
                           {"type": "MapSelectionScreen",
                            "fields": {"MaplistParent": content, "Maps": maps,
                                       "selectedmapAnim": selected, "SelectedMapNameText": selected + "/Name",
                                       "SelectedMapIcon": selected + "/Icon",
                                       "CustomMapIcon": "textures/Icons/Maps/Custom.png"}}],
            "children": [panel("Panel", body, colour="#1E2630FF", stretch=True, size=(0, 0))]}


def choice(name, choices, default, modes, description=""):
    return {"SettingName": name, "Choice": default, "Gamemodes": modes, "Choices": choices, "Description": description}


def lobby_room():
    settings = [
        choice("Difficulty", ["Easy", "Normal", "Hard", "Very hard"], 1, ["siege", "demolition", "deathmatch"]),
        choice("Time", ["Day", "Night"], 0, ["siege", "demolition", "building", "deathmatch"]),
        choice("AI navmesh generation", ["Off", "On"], 0, ["demolition", "building", "deathmatch"],
               "Makes NPC avoid obstacles. This setting affects performance"),
        choice("Bots", ["On", "Off"], 0, ["deathmatch"]),
        choice("Number of bots", [str(n) for n in range(1, 9)], 3, ["deathmatch"]),
        choice("Bot respawn time", ["%d s" % n for n in range(1, 11)], 2, ["deathmatch"]),
        choice("Explosive", ["Allowed", "Not allowed"], 0, ["deathmatch"]),
    ]
    return {"name": "LobbyRoom", "components": [{"type": "NetworkObject"}, {"type": "ServerLobbyUi"},
                                                 {"type": "LobbySettings", "fields": {"Settings": settings}}]}


def map_creator():
    name_field = {"name": "MapName",
                  "components": [rect((0, 40), (560, 64)), {"type": "Image", "fields": {"color": DARK}},
                                 {"type": "InputField",
                                  "fields": {"textComponent": CREATOR + "/Panel/MapName/Text",
                                             "placeholder": CREATOR + "/Panel/MapName/Placeholder",
                                             "characterLimit": 40}}],
                  "children": [text("Placeholder", "Map name", size=(-24, 0), font=28, align="MiddleLeft",
                                    colour=GREY, stretch=True),
                               text("Text", "", size=(-24, 0), font=28, align="MiddleLeft", stretch=True,
                                    localized=False)]}
    body = [text("Title", "Create map", pos=(0, 150), size=(700, 60), font=40),
            name_field,
            text("ErrorText", "", pos=(0, -20), size=(700, 40), font=24, colour="#E06C5A", localized=False),
            button("Create", "Create map", [(CREATOR, "Create")], pos=(-150, -100), size=(260, 60)),
            button("Cancel", "Cancel", [(CREATOR, "Cancel")], pos=(150, -100), size=(260, 60), colour=GREY),
            text("MapsFolderText", "", pos=(0, -180), size=(780, 50), font=18, colour=GREY, localized=False)]
    return group("MapCreator", [panel("Panel", body, size=(860, 440))],
                 extra=[{"type": "MapCreator",
                         "fields": {"MapsFolderText": CREATOR + "/Panel/MapsFolderText",
                                    "ErrorText": CREATOR + "/Panel/ErrorText",
                                    "MapName": CREATOR + "/Panel/MapName",
                                    "BuildingModeSelectionButtons": BUTTONS + "/BuildingModeSelection"}}])


def closable(name, heading, body, close_calls, component):
    return {"name": name, "components": [rect(size=(0, 0), stretch=True), {"type": component}],
            "children": [panel("Panel", [text("Title", heading, pos=(0, 200), size=(800, 60), font=40),
                                         text("Body", body, pos=(0, 20), size=(760, 260), font=24,
                                              align="UpperCenter", colour=GREY),
                                         button("Back", "Back", close_calls, pos=(0, -220), size=(260, 56))],
                               size=(880, 560), active=False)]}


def menu_scene(maps):
    hud = [
        {"name": "Background", "components": [rect(size=(0, 0), stretch=True),
                                               {"type": "Image", "fields": {"color": DARK, "raycastTarget": False}}]},
        {"name": "BgDarkening", "components": [rect(size=(0, 0), stretch=True),
                                                {"type": "Image", "fields": {"color": "#0A0E1480",
                                                                             "raycastTarget": False}}]},
        text("Title", "RUBBLE", pos=(0, -70), size=(1000, 90), font=72, anchor=(0.5, 1), localized=False),
        menu_buttons(),
        group("WebButtons", [button("Website", "Website", [("Canvas/WebButtons/Website", "OnClicked")],
                                    pos=(-110, 40), size=(180, 48), font=22, anchor=(1, 0),
                                    extra=[{"type": "WebButton", "fields": {"link": "https://example.com/rubble"}}])]),
        text("Version", "", pos=(16, 20), size=(400, 30), font=18, align="LowerLeft", colour=GREY, anchor=(0, 0),
             localized=False, pivot=(0, 0)),
        panel("NotificationView", [text("Message", "", pos=(0, 40), size=(640, 160), font=28,
                                        localized=False),
                                   button("Close", "OK", [(MENU, "ClearNotificationString"), (MENU, "ShowMenu")],
                                          pos=(0, -100), size=(220, 56))],
              size=(720, 320), active=False),
        closable("Workshop", "Workshop",
                 "Custom maps are files in the maps folder. To share a map, send its .lwk file; to play a map "
                 "you were given, put the file into your maps folder and it shows in the map lists.",
                 [("Canvas/Workshop", "ToggleUi"), (MENU, "ShowMenu")], "WorkshopUi"),
        closable("ServerBrowser", "Server browser", "In development",
                 [("Canvas/ServerBrowser", "ToggleView"), (MENU, "ShowMenu")], "ServerBrowser"),
        map_selection(maps),
        map_creator(),
    ]
    loading = canvas("LoadingScreen", [panel("Overlay", [text("Label", "Loading", size=(600, 80), font=48)],
                                             colour="#0A0E14FF", stretch=True, size=(0, 0), active=False)],
                     order=100, extra=[{"type": "LoadingScreen"}])
    objects = [
        {"name": "Main Camera", "tag": "MainCamera", "position": [0, 1, -10]},
        {"name": "NetworkManager", "components": [{"type": "NetworkManager",
                                                   "fields": {"PlayerTemplate": "Network/Player",
                                                              "ConnectionApproval": True}}]},
        {"name": "NetworkManagerSinglePlayer", "components": [{"type": "NetworkManager",
                                                               "fields": {"PlayerTemplate": "Network/Player",
                                                                          "ConnectionApproval": False}}]},
        {"name": MENU, "components": [{"type": "MainMenu",
                                       "fields": {"Title": "Canvas/Title", "Buttons": BUTTONS,
                                                  "BgDarkening": "Canvas/BgDarkening", "webButtons": "Canvas/WebButtons",
                                                  "Version": "Canvas/Version",
                                                  "NotificationView": "Canvas/NotificationView",
                                                  "NotificationMessage": "Canvas/NotificationView/Message"}}]},
        lobby_room(),
        {"name": "StorefrontManager", "components": [{"type": "StorefrontManager"}]},
        {"name": "RelayManager", "components": [{"type": "RelayManager"}]},
        {"name": "Ad", "components": [{"type": "Ad"}]},
        canvas("Canvas", hud),
        loading,
    ]
    return {"objects": objects}


def maps_list():
    maps = []
    for i, (level, modes) in enumerate(make_levels.LEVELS):
        entry = {"MapName": level.name, "MapSceneId": i + 1, "MapIcon": "textures/Icons/Maps/%s.png" % level.name}
        for mode in ["Demolition", "Siege", "Building", "Deathmatch"]:
            entry["gm_" + mode] = mode in modes
        maps.append(entry)
    return maps


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
    with open(os.path.join(content, "scenes", "MainMenu.json"), "w") as out:
        json.dump(menu_scene(maps_list()), out, indent=1)
        out.write("\n")


if __name__ == "__main__":
    main()
