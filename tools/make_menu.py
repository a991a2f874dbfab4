#!/usr/bin/env python3
"""Builds the main menu scene (content/scenes/MainMenu.json) with its map list taken from the built-in
levels of make_levels.py, and the settings panel that the menu and the HUD share
(content/templates/Ui/Settings.json with its rows Ui/Setting, Ui/Label and Ui/PlayerNameField). Run it
again after changing a layout; the output is committed.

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
    options = option_list("Options", screen + "/Panel/Options", (420, -168), (340, 136))
    body = [
        text("Title", "Map selection", pos=(0, 310), size=(800, 60), font=44),
        maplist, box, options,
        button("Play", "Play", [(screen, "OnPlayButtonPressed")], pos=(420, -280), size=(340, 70)),
        button("Back", "Back", [(screen, "ReturnToMenu")], pos=(-480, -300), size=(200, 56)),
        button("Settings", "Settings", [(screen, "OpenMapSettings")], pos=(-260, -300), size=(200, 56)),
        host_server_button(),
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


def lobby_options():
    return [
        choice("Difficulty", ["Easy", "Normal", "Hard", "Very hard"], 1, ["siege", "demolition", "deathmatch"],
               "How many enemies come and how much they can take"),
        choice("Time", ["Day", "Night"], 0, ["siege", "demolition", "building", "deathmatch"],
               "Day or night on the map"),
        choice("AI navmesh generation", ["Off", "On"], 0, ["demolition", "building", "deathmatch"],
               "Makes NPC avoid obstacles. This setting affects performance"),
        choice("Bots", ["On", "Off"], 0, ["deathmatch"], "Bots fight in the match"),
        choice("Number of bots", [str(n) for n in range(1, 9)], 3, ["deathmatch"], "How many bots fight at once"),
        choice("Bot respawn time", ["%d s" % n for n in range(1, 11)], 2, ["deathmatch"],
               "Time between the bots' returns"),
        choice("Explosive", ["Allowed", "Not allowed"], 0, ["deathmatch"],
               "Whether C4 and the rocket launcher can be chosen"),
    ]


ROOM = "LobbyRoom"
FORM = ROOM + "/LobbyCreationMenu"
VIEW = ROOM + "/LobbyView"
PLAYERS = VIEW + "/Players"
INFO = VIEW + "/MapInfo"
WINDOW = VIEW + "/SettingsWindow"
CHAT = VIEW + "/Chat"


def option_list(name, path, pos, size):
    """A scrolling column of match option rows; its content is the rows' parent."""
    return {"name": name,
            "components": [rect(pos, size), {"type": "Image", "fields": {"color": "#161C24C0"}},
                           {"type": "ScrollRect", "fields": {"content": path + "/Viewport/Content",
                                                             "viewport": path + "/Viewport",
                                                             "horizontal": False, "vertical": True}}],
            "children": [{"name": "Viewport", "components": [rect(size=(0, 0), stretch=True), {"type": "RectMask"}],
                          "children": [{"name": "Content",
                                        "components": [rect((0, 0), (size[0], size[1]), anchor=(0.5, 1),
                                                            pivot=(0.5, 1)),
                                                       {"type": "LayoutGroup",
                                                        "fields": {"axis": "Vertical", "spacing": 4,
                                                                   "padding": [0, 0, 2, 2], "stretchChildren": True,
                                                                   "fitContent": True}}]}]}]}


def host_server_button():
    return button("HostServer", "Host server", [(ROOM, "StartCreatingLobby")], pos=(-40, -300), size=(200, 56))


def private_toggle():
    path = FORM + "/Panel/PrivateLobby"
    return {"name": "PrivateLobby",
            "components": [rect((-150, 10), (40, 40)), {"type": "Image", "fields": {"color": DARK}},
                           {"type": "Toggle", "fields": {"graphic": path + "/Check"}}],
            "children": [{"name": "Check", "components": [rect(size=(26, 26)),
                                                          {"type": "Image", "fields": {"color": "#6CC24A",
                                                                                       "raycastTarget": False}}]},
                         text("Label", "Private lobby", pos=(16, 0), size=(360, 40), font=26, align="MiddleLeft",
                              anchor=(1, 0.5), pivot=(0, 0.5))]}


def lobby_creation_form():
    field = FORM + "/Panel/LobbyName"
    name_field = {"name": "LobbyName",
                  "components": [rect((0, 90), (560, 64)), {"type": "Image", "fields": {"color": DARK}},
                                 {"type": "InputField",
                                  "fields": {"textComponent": field + "/Text", "placeholder": field + "/Placeholder",
                                             "characterLimit": 40}}],
                  "children": [text("Placeholder", "Lobby name", size=(-24, 0), font=28, align="MiddleLeft",
                                    colour=GREY, stretch=True),
                               text("Text", "", size=(-24, 0), font=28, align="MiddleLeft", stretch=True,
                                    localized=False)]}
    body = [text("Title", "Create lobby", pos=(0, 180), size=(700, 60), font=40),
            name_field, private_toggle(),
            text("ErrorMsg", "", pos=(0, -60), size=(700, 40), font=24, colour="#E06C5A", localized=False),
            button("Create", "Create lobby", [(ROOM, "StartLobby")], pos=(-150, -150), size=(260, 60)),
            button("Back", "Back", [(ROOM, "OnLobbyQuit")], pos=(150, -150), size=(260, 60), colour=GREY)]
    return group("LobbyCreationMenu", [panel("Panel", body, size=(760, 460))], active=False)


def lobby_map_info():
    return {"name": "MapInfo",
            "components": [rect((390, 40), (420, 440)), {"type": "Image", "fields": {"color": "#161C24E0"}}],
            "children": [{"name": "MapIcon", "components": [rect((0, 70), (220, 220)),
                                                            {"type": "Image", "fields": {"color": "#FFFFFF",
                                                                                         "raycastTarget": False}}]},
                         text("Map", "", pos=(0, -90), size=(400, 40), font=26, localized=False),
                         text("Gamemode", "", pos=(0, -140), size=(400, 40), font=26, localized=False)]}


def lobby_settings_window():
    return {"name": "SettingsWindow", "active": False,
            "components": [rect((390, 40), (420, 440)), {"type": "Image", "fields": {"color": "#161C24F0"}}],
            "children": [text("Title", "Lobby settings", pos=(0, 190), size=(400, 44), font=28),
                         option_list("Options", WINDOW + "/Options", (0, -10), (400, 330)),
                         button("Close", "Back", [(ROOM, "CloseSettings")], pos=(0, -195), size=(200, 44),
                                font=22)]}


def lobby_chat_box():
    """The room's chat: it stays open and keeps every line, newest at the bottom."""
    lines = CHAT + "/Box/Viewport/Content"
    box = {"name": "Box",
           "components": [rect((0, 30), (360, 360)), {"type": "Image", "fields": {"color": "#161C24C0"}},
                          {"type": "ScrollRect", "fields": {"content": lines, "viewport": CHAT + "/Box/Viewport",
                                                            "horizontal": False, "vertical": True}}],
           "children": [{"name": "Viewport", "components": [rect(size=(-12, -12), stretch=True), {"type": "RectMask"}],
                         "children": [{"name": "Content",
                                       "components": [{"type": "RectTransform",
                                                       "fields": {"anchorMin": [0, 1], "anchorMax": [1, 1],
                                                                  "pivot": [0.5, 1], "sizeDelta": [0, 0]}},
                                                      {"type": "LayoutGroup",
                                                       "fields": {"axis": "Vertical", "spacing": 2,
                                                                  "stretchChildren": True, "fitContent": True}}]}]}]}
    field = input_field("ChatField", CHAT + "/ChatField", "Enter message", (-55, -185), (250, 50), limit=100)
    send = button("SendButton", "Send", [(ROOM, "SendChatMessage")], pos=(130, -185), size=(100, 50),
                  colour="#3FA34D", font=22)
    return {"name": "Chat", "components": [rect((-10, 40), (360, 440))], "children": [box, field, send]}


def lobby_chat():
    return {"type": "Chat",
            "fields": {"Content": CHAT + "/Box/Viewport/Content", "text": CHAT + "/ChatField",
                       "ChatField": CHAT + "/ChatField", "SendButton": CHAT + "/SendButton",
                       "ChatOpened": True, "MessagesDisappear": False, "MessagesGoUp": False}}


def lobby_view():
    player_list = {"name": "Players",
                   "components": [rect((-420, 40), (400, 440)), {"type": "Image", "fields": {"color": "#161C24C0"}}],
                   "children": [text("Heading", "Players", pos=(0, 195), size=(360, 40), font=26, colour=GREY),
                                {"name": "List",
                                 "components": [rect((0, -56), (370, 370), anchor=(0.5, 1), pivot=(0.5, 1)),
                                                {"type": "LayoutGroup",
                                                 "fields": {"axis": "Vertical", "spacing": 6,
                                                            "stretchChildren": True}}]},
                                text("Loading", "Loading", pos=(0, 0), size=(360, 60), font=30, colour=GREY)]}
    body = [text("Title", "Lobby", pos=(0, 305), size=(1100, 60), font=40, localized=False),
            player_list, lobby_chat_box(), lobby_map_info(), lobby_settings_window(),
            button("StartServer", "Start game", [(ROOM, "StartServer")], pos=(390, -270), size=(300, 64)),
            button("Settings", "Lobby settings", [(ROOM, "OpenLobbySettings")], pos=(-80, -270), size=(260, 56)),
            button("Leave", "Leave lobby", [(ROOM, "OnLobbyQuit")], pos=(-380, -270), size=(260, 56), colour=GREY)]
    return panel("LobbyView", body, colour="#1E2630FF", stretch=True, size=(0, 0), active=False)


def lobby_room():
    """The lobby room's own canvas, above the menu's, with its match options beside it."""
    return canvas(ROOM, [lobby_creation_form(), lobby_view()], order=10,
                  extra=[{"type": "NetworkObject"}, lobby_chat(),
                         {"type": "ServerLobbyUi",
                          "fields": {"PrivateLobby": FORM + "/Panel/PrivateLobby", "ErrorMsg": FORM + "/Panel/ErrorMsg",
                                     "LobbyCreationMenu": FORM, "LobbyView": VIEW,
                                     "lobbyNameField": FORM + "/Panel/LobbyName", "LobbyPlayerList": PLAYERS + "/List",
                                     "mapicon": INFO + "/MapIcon", "selectedMap": INFO + "/Map",
                                     "selectedGamemode": INFO + "/Gamemode", "LobbyNameText": VIEW + "/Title",
                                     "StartServerButton": VIEW + "/StartServer", "LoadingImage": PLAYERS + "/Loading",
                                     "MapInfo": INFO}},
                         {"type": "LobbySettings",
                          "fields": {"Settings": lobby_options(), "SettingsWindow": WINDOW,
                                     "List": WINDOW + "/Options/Viewport/Content",
                                     "SinglePlayerList": "Canvas/MapSelection/Panel/Options/Viewport/Content"}}])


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


BROWSER = "Canvas/ServerBrowser"
FIELD = "#3A4452"
PLATFORM_ICONS = ["textures/Icons/Platforms/Desktop.png", "textures/Icons/Platforms/Phone.png"]
LOCK_ICON = "textures/Icons/Lock.png"
# The lobby row's columns, left to right: (name, heading, left edge, width).
SERVER_COLUMNS = [("LobbyName", "Lobby name", 84, 320), ("OwnerName", "Owner", 410, 200), ("Map", "Map", 616, 180),
                  ("Gamemode", "Gamemode", 802, 160), ("Players", "Players", 968, 70), ("Version", "Version", 1042, 70)]


def input_field(name, path, hint, pos, size, limit=0, content_type="Standard"):
    fields = {"textComponent": path + "/Text", "placeholder": path + "/Placeholder", "characterLimit": limit,
              "contentType": content_type}
    return {"name": name,
            "components": [rect(pos, size), {"type": "Image", "fields": {"color": FIELD}},
                           {"type": "InputField", "fields": fields}],
            "children": [text("Placeholder", hint, size=(-20, 0), font=24, align="MiddleLeft", colour=GREY,
                              stretch=True),
                         text("Text", "", size=(-20, 0), font=24, align="MiddleLeft", stretch=True, localized=False)]}


def toggle(name, path, label, pos):
    return {"name": name,
            "components": [rect(pos, (40, 40)), {"type": "Image", "fields": {"color": FIELD}},
                           {"type": "Toggle", "fields": {"graphic": path + "/Check"}}],
            "children": [{"name": "Check", "components": [rect(size=(24, 24)),
                                                           {"type": "Image", "fields": {"color": BLUE,
                                                                                        "raycastTarget": False}}]},
                         text("Label", label, pos=(12, 0), size=(240, 40), font=22, align="MiddleLeft",
                              anchor=(1, 0.5), pivot=(0, 0.5))]}


def column_text(name, words, left, width, localized):
    return text(name, words, pos=(left, 0), size=(width, 40), font=20, align="MiddleLeft", anchor=(0, 0.5),
                pivot=(0, 0.5), localized=localized)


def server_list_panel():
    panel_path = BROWSER + "/Panel"
    viewport = panel_path + "/ServerList/Viewport"
    headings = {"name": "Headings", "components": [rect((0, 190), (1120, 40))],
                "children": [column_text(name, heading, left, width, True)
                             for name, heading, left, width in SERVER_COLUMNS]}
    server_list = {"name": "ServerList",
                   "components": [rect((0, -40), (1120, 420)), {"type": "Image", "fields": {"color": "#161C24C0"}},
                                  {"type": "ScrollRect", "fields": {"content": viewport + "/Content",
                                                                    "viewport": viewport, "horizontal": False,
                                                                    "vertical": True}}],
                   "children": [{"name": "Viewport", "components": [rect(size=(0, 0), stretch=True), {"type": "RectMask"}],
                                 "children": [{"name": "Content",
                                               "components": [rect((0, 0), (1120, 420), anchor=(0.5, 1),
                                                                   pivot=(0.5, 1)),
                                                              {"type": "LayoutGroup",
                                                               "fields": {"axis": "Vertical", "spacing": 4,
                                                                          "padding": [0, 0, 4, 4],
                                                                          "stretchChildren": True,
                                                                          "fitContent": True}}]}]}]}
    body = [
        text("Title", "Server browser", pos=(0, 300), size=(800, 56), font=40),
        input_field("SearchField", panel_path + "/SearchField", "Search", (-370, 240), (360, 50), limit=32),
        toggle("HideLocked", panel_path + "/HideLocked", "Hide locked", (-150, 240)),
        button("Refresh", "Refresh", [(BROWSER, "RefreshButtonPressed")], pos=(250, 240), size=(200, 50), font=24),
        button("JoinByCode", "Join by code", [(BROWSER, "OpenJoinByCodeWindow")], pos=(470, 240), size=(220, 50),
               font=24),
        headings, server_list,
        button("Back", "Back", [(BROWSER, "CloseServerBrowser")], pos=(0, -300), size=(260, 56)),
    ]
    return panel("Panel", body, size=(0, 0), colour="#1E2630FF", active=False, stretch=True)


def chosen_server_window():
    path = BROWSER + "/ServerInfo"
    body = [
        text("LobbyName", "", pos=(0, 200), size=(760, 56), font=36, localized=False),
        {"name": "MapIcon", "components": [rect((-230, 40), (200, 200)),
                                           {"type": "Image", "fields": {"color": "#FFFFFF", "raycastTarget": False}}]},
        text("Gamemode", "", pos=(150, 110), size=(440, 40), font=24, align="MiddleLeft", localized=False),
        text("OwnerName", "", pos=(150, 60), size=(440, 40), font=24, align="MiddleLeft", localized=False),
        text("MapName", "", pos=(150, 10), size=(440, 40), font=24, align="MiddleLeft", localized=False),
        text("PlayerCount", "", pos=(150, -40), size=(440, 40), font=24, align="MiddleLeft", localized=False),
        text("HasPasswordText", "The lobby is locked", pos=(0, -100), size=(600, 34), font=22, colour=GREY),
        input_field("PasswordField", path + "/Panel/PasswordField", "Password", (0, -145), (360, 46),
                    content_type="Password"),
        text("DisconnectionMessage", "", pos=(0, -195), size=(700, 36), font=24, colour="#E06C5A", localized=False),
        button("Connect", "Connect", [(BROWSER, "OnConnectToChosenServer")], pos=(150, -255), size=(260, 60)),
        button("Back", "Back", [(BROWSER, "BackToServerList")], pos=(-150, -255), size=(260, 60), colour=GREY),
    ]
    return group("ServerInfo", [panel("Panel", body, size=(860, 600))], active=False)


def join_by_code_window():
    path = BROWSER + "/JoinByCodeWindow"
    body = [
        text("Title", "Join by code", pos=(0, 120), size=(700, 56), font=36),
        input_field("JoinCode", path + "/Panel/JoinCode", "Lobby code", (0, 40), (420, 60), limit=16),
        text("JoinByCodeError", "", pos=(0, -25), size=(700, 36), font=24, colour="#E06C5A", localized=False),
        button("Join", "Join", [(BROWSER, "JoinByCode")], pos=(150, -100), size=(260, 60)),
        button("Cancel", "Cancel", [(BROWSER, "JoinByCodeCancel")], pos=(-150, -100), size=(260, 60), colour=GREY),
    ]
    return group("JoinByCodeWindow", [panel("Panel", body, size=(760, 340))], active=False)


def connection_screen():
    return {"name": "ConnectionScreen",
            "components": [rect(size=(0, 0), stretch=True), {"type": "Image", "fields": {"color": "#0A0E14E8"}},
                           {"type": "Text", "fields": {"text": "", "fontSize": 40, "alignment": "MiddleCenter",
                                                       "color": LIGHT, "shadow": True}}],
            "children": [button("Cancel", "Cancel", [(BROWSER, "CancelConnection")], pos=(0, -120), size=(260, 60),
                                colour=GREY)],
            "active": False}


def server_browser():
    info = BROWSER + "/ServerInfo/Panel/"
    panel_path = BROWSER + "/Panel/"
    code = BROWSER + "/JoinByCodeWindow/Panel/"
    fields = {"ServerListParent": panel_path + "ServerList/Viewport/Content", "ServerInfo": BROWSER + "/ServerInfo",
              "MapIcon": info + "MapIcon", "LobbyName": info + "LobbyName", "OwnerName": info + "OwnerName",
              "Gamemode": info + "Gamemode", "MapName": info + "MapName", "PlayerCount": info + "PlayerCount",
              "hasPasswordText": info + "HasPasswordText", "passwordField": info + "PasswordField",
              "hideLocked": panel_path + "HideLocked", "SearchField": panel_path + "SearchField",
              "ConnectigScreen": BROWSER + "/ConnectionScreen",
              "DisconnectionMessage": info + "DisconnectionMessage", "JoinByCodeWindow": BROWSER + "/JoinByCodeWindow",
              "JoinCode": code + "JoinCode", "JoinByCodeError": code + "JoinByCodeError"}
    return {"name": "ServerBrowser",
            "components": [rect(size=(0, 0), stretch=True), {"type": "ServerBrowser", "fields": fields}],
            "children": [server_list_panel(), chosen_server_window(), join_by_code_window(), connection_screen()]}


def server_row():
    columns = [column_text(name, "", left, width, False) for name, _, left, width in SERVER_COLUMNS]
    symbols = [{"name": "Lock", "components": [rect((8, 0), (32, 32), anchor=(0, 0.5), pivot=(0, 0.5)),
                                               {"type": "Image", "fields": {"sprite": LOCK_ICON,
                                                                            "raycastTarget": False}}]},
               {"name": "PlatformIcon", "components": [rect((44, 0), (32, 32), anchor=(0, 0.5), pivot=(0, 0.5)),
                                                       {"type": "Image", "fields": {"raycastTarget": False}}]}]
    fields = {name: "./" + name for name, _, _, _ in SERVER_COLUMNS}
    fields.update({"lockImg": "./Lock", "PlatformIcon": "./PlatformIcon", "PlatformIcons": PLATFORM_ICONS})
    return {"name": "Server",
            "components": [{"type": "RectTransform", "fields": {"sizeDelta": [1120, 52]}},
                           {"type": "Image", "fields": {"color": "#2A313BE0"}},
                           {"type": "Button", "fields": {"onClick": [{"target": ".", "method": "OnClicked"}]}},
                           {"type": "ServerUi", "fields": fields}],
            "children": symbols + columns}


def browser_icons():
    """The platform symbols (1: a desktop screen, 2: a phone) and the lock, drawn as level icons are."""
    white, blue, dark, gold = (232, 236, 242), (58, 123, 213), (30, 38, 48), (232, 182, 64)
    background = [0.16, 0.19, 0.24]
    shapes = {
        PLATFORM_ICONS[0]: [(-3.2, -0.6, 3.2, 3.0, white), (-2.8, -0.2, 2.8, 2.6, blue), (-0.4, -2.2, 0.4, -0.6, white),
                            (-1.8, -2.8, 1.8, -2.2, white)],
        PLATFORM_ICONS[1]: [(-1.8, -3.4, 1.8, 3.4, white), (-1.4, -2.5, 1.4, 2.8, blue), (-0.4, -3.1, 0.4, -2.8, dark)],
        LOCK_ICON: [(-2.4, -3.2, 2.4, 0.6, gold), (-1.8, 0.6, -1.0, 2.8, gold), (1.0, 0.6, 1.8, 2.8, gold),
                    (-1.8, 2.2, 1.8, 3.0, gold), (-0.35, -2.0, 0.35, -0.4, dark)],
    }
    icons = {}
    for path, footprints in shapes.items():
        icon = make_levels.Level(os.path.basename(path), 8, False, background, make_levels.SKY)
        icon.footprints = footprints
        icons[path] = icon.icon(64)
    return icons


def write_browser_content(content):
    for path, png in browser_icons().items():
        os.makedirs(os.path.dirname(os.path.join(content, path)), exist_ok=True)
        with open(os.path.join(content, path), "wb") as out:
            out.write(png)
    with open(os.path.join(content, "templates", "Ui", "Server.json"), "w") as out:
        json.dump(server_row(), out, indent=1)
        out.write("\n")


# The settings panel ------------------------------------------------------------------------------
SETTINGS_CONTENT = "Panel/Rows/Viewport/Content"


def settings_row():
    """A row of the settings screen: its label, then a checkbox or a list stepped by two arrows."""
    checkbox = {"name": "Checkbox",
                "components": [rect((-60, 0), (44, 44), anchor=(1, 0.5)), {"type": "Image", "fields": {"color": DARK}},
                               {"type": "Button", "fields": {"onClick": [{"target": ".", "method": "OnTicked"}]}}],
                "children": [{"name": "Tick", "components": [rect(size=(28, 28)),
                                                             {"type": "Image", "fields": {"color": BLUE,
                                                                                          "raycastTarget": False}}]}]}
    options = group("OptionList", [
        button("Previous", "<", [(".", "SelectPreviousOption")], pos=(-300, 0), size=(52, 44), anchor=(1, 0.5)),
        text("SelectedOption", "", pos=(-170, 0), size=(200, 44), font=22, anchor=(1, 0.5), localized=False),
        button("Next", ">", [(".", "SelectNextOption")], pos=(-40, 0), size=(52, 44), anchor=(1, 0.5))])
    return {"name": "Setting",
            "components": [rect(size=(860, 56)), {"type": "Image", "fields": {"color": "#161C24C0"}},
                           {"type": "UiSettingInstance",
                            "fields": {"OptionName": "Name", "Checkbox": "Checkbox", "OptionList": "OptionList",
                                       "SelectedOptionLabel": "OptionList/SelectedOption",
                                       "Tick": "Checkbox/Tick"}}],
            "children": [text("Name", "", pos=(20, 0), size=(460, 48), font=22, align="MiddleLeft", anchor=(0, 0.5),
                              pivot=(0, 0.5), localized=False), checkbox, options]}


def settings_label():
    return {"name": "Label", "components": [rect(size=(860, 50))],
            "children": [text("Text", "", pos=(12, -4), size=(0, 0), font=26, align="LowerLeft", colour=BLUE,
                              stretch=True, localized=False)]}


def player_name_field():
    field = {"name": "Field",
             "components": [rect((-190, 8), (300, 44), anchor=(1, 0.5)), {"type": "Image", "fields": {"color": DARK}},
                            {"type": "InputField", "fields": {"textComponent": "Field/Text",
                                                              "placeholder": "Field/Placeholder",
                                                              "characterLimit": 24}}],
             "children": [text("Placeholder", "Player name", size=(-16, 0), font=22, align="MiddleLeft",
                               colour=GREY, stretch=True),
                          text("Text", "", size=(-16, 0), font=22, align="MiddleLeft", stretch=True,
                               localized=False)]}
    return {"name": "PlayerNameField",
            "components": [rect(size=(860, 84)), {"type": "Image", "fields": {"color": "#161C24C0"}},
                           {"type": "PlayerNameField", "fields": {"field": "Field", "ErrorMsg": "Error"}}],
            "children": [text("Name", "Player name", pos=(20, 8), size=(460, 48), font=22, align="MiddleLeft",
                              anchor=(0, 0.5), pivot=(0, 0.5)),
                         field,
                         text("Error", "", pos=(-190, -26), size=(300, 24), font=16, colour="#E06C5A",
                              anchor=(1, 0.5), localized=False)]}


def volume_slider():
    fill = {"name": "Fill", "components": [{"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1],
                                                                                "sizeDelta": [0, 0]}},
                                           {"type": "Image", "fields": {"color": BLUE, "raycastTarget": False}}]}
    handle = {"name": "Handle", "components": [rect(size=(24, 44)),
                                               {"type": "Image", "fields": {"color": LIGHT, "raycastTarget": False}}]}
    slider = {"name": "Slider",
              "components": [rect((120, 0), (420, 28)), {"type": "Image", "fields": {"color": DARK}},
                             {"type": "Slider", "fields": {"fillRect": "Panel/Volume/Slider/Fill",
                                                           "handleRect": "Panel/Volume/Slider/Handle", "value": 1,
                                                           "onValueChanged": [{"target": ".",
                                                                               "method": "UpdateVolume"}]}}],
              "children": [fill, handle]}
    return {"name": "Volume", "components": [rect((0, 230), (860, 56))],
            "children": [text("Label", "Volume", pos=(-280, 0), size=(260, 48), font=24, align="MiddleLeft"),
                         slider]}


def settings_panel():
    """The settings object: its first child is the panel, hidden until opened; the two post-processing
    volumes that the graphics rows switch come after it."""
    rows = {"name": "Rows",
            "components": [rect((0, -50), (880, 480)), {"type": "Image", "fields": {"color": "#10141AC0"}},
                           {"type": "ScrollRect", "fields": {"content": SETTINGS_CONTENT, "viewport": "Panel/Rows/Viewport",
                                                             "horizontal": False, "vertical": True}}],
            "children": [{"name": "Viewport", "components": [rect(size=(0, 0), stretch=True), {"type": "RectMask"}],
                          "children": [{"name": "Content",
                                        "components": [rect((0, 0), (860, 480), anchor=(0.5, 1), pivot=(0.5, 1)),
                                                       {"type": "LayoutGroup",
                                                        "fields": {"axis": "Vertical", "spacing": 6,
                                                                   "padding": [10, 10, 10, 10],
                                                                   "fitContent": True}}]}]}]}
    body = [text("Title", "Settings", pos=(0, 310), size=(800, 60), font=44),
            {"name": "Estr", "components": [rect((0, 310), (320, 60)),
                                             {"type": "Image", "fields": {"color": "#00000000"}},
                                             {"type": "Button", "fields": {"onClick": [{"target": ".",
                                                                                        "method": "Estr"}]}}]},
            volume_slider(), rows,
            button("Close", "Back", [(".", "CloseSettings")], pos=(-480, -300), size=(220, 56))]
    return {"name": "Settings",
            "components": [rect(size=(0, 0), stretch=True),
                           {"type": "SettingsManager", "fields": {"ColorAdjPp": "ColorAdjPp", "BloomPp": "BloomPp",
                                                                  "SettingsParent": SETTINGS_CONTENT}},
                           {"type": "VolumeSlider"}],
            "children": [panel("Panel", body, colour="#1E2630FF", stretch=True, size=(0, 0), active=False),
                         {"name": "ColorAdjPp", "components": [{"type": "ColorAdjustments", "enabled": False}]},
                         {"name": "BloomPp", "components": [{"type": "Bloom", "enabled": False}]}]}


def settings_templates():
    return {"Settings": settings_panel(), "Setting": settings_row(), "Label": settings_label(),
            "PlayerNameField": player_name_field()}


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
        server_browser(),
        map_selection(maps),
        map_creator(),
        {"template": "Ui/Settings"},
    ]
    loading = canvas("LoadingScreen", [panel("Overlay", [text("Label", "Loading", size=(600, 80), font=48)],
                                             colour="#0A0E14FF", stretch=True, size=(0, 0), active=False)],
                     order=100, extra=[{"type": "LoadingScreen"}])
    objects = [
        {"name": "Main Camera", "tag": "MainCamera", "position": [0, 1, -10]},
        {"name": "Sun", "rotation": [50, -35, 0], "components": [{"type": "Light"}]},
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
    write_browser_content(content)
    for name, template in settings_templates().items():
        with open(os.path.join(content, "templates", "Ui", name + ".json"), "w") as out:
            json.dump(template, out, indent=1)
            out.write("\n")


if __name__ == "__main__":
    main()
