/*
 * Turns the arguments into a CommandLine by looking each one up in a table of options whose
 * handlers check and store the value. Options that depend on an online start are held in
 * StartExtras until the whole line is read, then ApplyExtras checks the combination and copies
 * them over. Checks report through a string that is empty on success and otherwise says why. The
 * first fault goes to Refuse, which prints it with the usage text and gives status 2.
 */
#include "apps/rubble/command_line.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/object/content.h"

namespace {

using Kind = DirectStartOptions::Kind;

// A picture asked for without a frame count is taken once the scene has drawn this many frames.
constexpr int kScreenshotFrames = 30;
// Small enough for the cast to int in --frames: 100,000,000 is below the 32-bit limit of
// 2,147,483,647.
constexpr long kMostFrames = 100000000;
constexpr int kMostStartPlayers = 16;
// In seconds: 86,400, one day.
constexpr double kLongestRun = 24 * 60 * 60;

void PrintUsage(std::FILE* to) {
  std::fputs(
      "usage: rubble [--headless] [--frames N] [--scene NAME] [--mode NAME] [--screenshot FILE] [--name NAME]\n"
      "              [--host-direct PORT | --join-direct HOST:PORT | --host-lobby NAME [--private]\n"
      "               | --join-lobby CODE | --join-lobby-id ID] [--map N] [--start-when K] [--quit-after S]\n"
      "              [--lobby-url URL]\n"
      "       rubble --headless --map-report FILE [--mode NAME]\n"
      "  --headless           run without a window, until interrupted unless --frames is given\n"
      "  --frames N           stop after N frames\n"
      "  --scene NAME         open the scene NAME instead of the main menu\n"
      "  --mode NAME          play in the mode NAME: Demolition, Siege, Building or Deathmatch\n"
      "  --screenshot FILE    write the last frame drawn to FILE as a PNG and stop (after 30 frames\n"
      "                       unless --frames is given; with an online start, when the run ends)\n"
      "  --name NAME          play under the nickname NAME for this run only (it is not stored);\n"
      "                       the online starts below play as \"Host\" or \"Player\" without it\n"
      "  --host-direct PORT   host a match on 127.0.0.1:PORT (0 picks a free port)\n"
      "  --join-direct HOST:PORT  join a match hosted with --host-direct; give the host's --mode\n"
      "  --host-lobby NAME    create the lobby NAME on the lobby service and host its match\n"
      "  --private            make that lobby private: players join it by its code only\n"
      "  --join-lobby CODE    join the lobby with this code, exactly as typed\n"
      "  --join-lobby-id ID   join the lobby with this id\n"
      "  --map N              host on the map list's entry N (a number from 0, or the map's name)\n"
      "  --start-when K       the host starts the match once K players are in (2)\n"
      "  --quit-after S       stop after S seconds: status 0 when this peer got into the match with\n"
      "                       K players, 3 when it did not, 1 when the start failed\n"
      "  --lobby-url URL      the lobby service to use (default $RUBBLE_LOBBY_URL, else\n"
      "                       http://127.0.0.1:7780)\n"
      "  --map-report FILE    read the custom map FILE, load it on its level (in Building unless --mode\n"
      "                       is given), print what was built as JSON and stop: status 0 when it\n"
      "                       loaded, 3 when the file was refused\n"
      "  --vr                 play with the VR camera rig, the HUD floating in front of it\n",
      to);
}

// The whole text has to be the number: "30x" fails because parsing stops before the x, and an
// empty text or one with a leading space fails too. Both bounds are themselves allowed. `out` is
// written on success alone, so a caller's value survives a failure.
template <class T>
bool ParseNumber(std::string_view text, T low, T high, T& out) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) return false;
  out = value;
  return true;
}

// The scenes a player can open by name: the scene files of the content folder, sorted.
std::vector<std::string> SceneNames() {
  std::vector<std::string> names;
  std::error_code error;
  // With the error code passed in, a folder that cannot be opened gives an empty list instead of
  // an exception.
  for (const auto& entry : std::filesystem::directory_iterator(platform::Content::Root() / "scenes", error)) {
    const std::filesystem::path& file = entry.path();
    if (file.extension() == ".json" && file.stem() != "index") names.push_back(file.stem().string());
  }
  // Directory order is unspecified; sorting keeps the list in the error message steady.
  std::sort(names.begin(), names.end());
  return names;
}

// Empty when a scene file has that name, else why not, with the scenes listed.
std::string SceneFault(const std::string& scene) {
  const std::vector<std::string> names = SceneNames();
  if (std::find(names.begin(), names.end(), scene) != names.end()) return {};
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
  return "no scene is named \"" + scene + "\"; the scenes are: " + list;
}

// Sets the online start, which may be given once. Empty, or why it cannot.
std::string SetStart(CommandLine& line, Kind kind, std::string lobby = {}) {
  // The filled optional doubles as the mark that a start was given, so repeating the same option
  // is refused as well.
  if (line.online) return "give only one of --host-direct, --join-direct, --host-lobby, --join-lobby, --join-lobby-id";
  line.online.emplace();
  line.online->kind = kind;
  line.online->lobby = std::move(lobby);
  return {};
}

std::string SetJoinAddress(CommandLine& line, std::string_view value) {
  const std::size_t colon = value.rfind(':');
  std::uint16_t port = 0;
  if (colon == std::string_view::npos || colon == 0 || !ParseNumber<std::uint16_t>(value.substr(colon + 1), 1, 65535, port)) {
    return "bad value \"" + std::string(value) + "\" for --join-direct: give HOST:PORT, such as 127.0.0.1:7777";
  }
  if (std::string fault = SetStart(line, Kind::JoinDirect); !fault.empty()) return fault;
  line.online->address = std::string(value.substr(0, colon));
  line.online->port = port;
  return {};
}

// The options that only go with an online start, set once the whole line has been read.
struct StartExtras {
  bool privateLobby = false;
  // The optionals keep "not given" apart from a given value, which ApplyExtras needs to refuse
  // them without an online start.
  std::optional<std::string> map;
  std::optional<int> startWhen;
  std::optional<double> quitAfter;
};

using Handler = std::function<std::string(CommandLine&, StartExtras&, std::string_view)>;

// One row of the option table. `apply` gets an empty text when takesValue is false, and returns an
// empty string or the reason for refusing.
struct Option {
  std::string_view name;
  bool takesValue;
  Handler apply;
};

std::string BadValue(std::string_view option, std::string_view value, std::string_view wanted) {
  return "bad value \"" + std::string(value) + "\" for " + std::string(option) + ": give " + std::string(wanted);
}

// Built on the first call and kept until the program ends, so the pointers FindOption returns into
// it stay valid.
const std::vector<Option>& Options() {
  static const std::vector<Option> options = {
      {"--headless", false, [](CommandLine& l, StartExtras&, std::string_view) {
         l.app.headless = true;
         return std::string();
       }},
      {"--vr", false, [](CommandLine& l, StartExtras&, std::string_view) {
         l.vr = true;
         return std::string();
       }},
      {"--frames", true, [](CommandLine& l, StartExtras&, std::string_view v) {
         long frames = 0;
         // The 0L matters: ParseNumber deduces one type from the bounds and `frames`, and a plain
         // 0 would not compile.
         if (!ParseNumber(v, 0L, kMostFrames, frames)) {
           return BadValue("--frames", v, "a whole number from 0 to " + std::to_string(kMostFrames));
         }
         l.app.frames = static_cast<int>(frames);
         return std::string();
       }},
      {"--scene", true, [](CommandLine& l, StartExtras&, std::string_view v) {
         l.app.scene = std::string(v);
         return SceneFault(l.app.scene);
       }},
      {"--mode", true, [](CommandLine& l, StartExtras&, std::string_view v) {
         const std::optional<GamemodeManager::Gamemode> mode = GamemodeManager::ParseGamemode(v);
         if (!mode) return "no mode is named \"" + std::string(v) + "\"";
         l.mode = *mode;
         // Demolition is also the default, so the mode alone cannot show whether it was asked for.
         l.modeGiven = true;
         return std::string();
       }},
      {"--screenshot", true, [](CommandLine& l, StartExtras&, std::string_view v) {
         l.app.screenshot = std::string(v);
         return std::string();
       }},
      {"--name", true, [](CommandLine& l, StartExtras&, std::string_view v) {
         l.name = std::string(v);
         return std::string();
       }},
      {"--map-report", true, [](CommandLine& l, StartExtras&, std::string_view v) {
         l.mapReport = std::string(v);
         return std::string();
       }},
      {"--lobby-url", true, [](CommandLine& l, StartExtras&, std::string_view v) {
         l.lobbyUrl = std::string(v);
         return std::string();
       }},
      {"--host-direct", true, [](CommandLine& l, StartExtras&, std::string_view v) {
         std::uint16_t port = 0;
         if (!ParseNumber<std::uint16_t>(v, 0, 65535, port)) return BadValue("--host-direct", v, "a port from 0 to 65535");
         // SetStart has to succeed before the port is stored, since it creates line.online; after
         // a fault that may hold an earlier start, which must not be changed.
         std::string fault = SetStart(l, Kind::HostDirect);
         if (fault.empty()) l.online->port = port;
         return fault;
       }},
      {"--join-direct", true, [](CommandLine& l, StartExtras&, std::string_view v) { return SetJoinAddress(l, v); }},
      {"--host-lobby", true, [](CommandLine& l, StartExtras&, std::string_view v) {
         // The lobby's name, code and id share one field, and the kind tells which of them it
         // holds.
         return SetStart(l, Kind::HostLobby, std::string(v));
       }},
      {"--join-lobby", true, [](CommandLine& l, StartExtras&, std::string_view v) {
         return SetStart(l, Kind::JoinLobbyByCode, std::string(v));
       }},
      {"--join-lobby-id", true, [](CommandLine& l, StartExtras&, std::string_view v) {
         return SetStart(l, Kind::JoinLobbyById, std::string(v));
       }},
      {"--private", false, [](CommandLine&, StartExtras& e, std::string_view) {
         e.privateLobby = true;
         return std::string();
       }},
      {"--map", true, [](CommandLine&, StartExtras& e, std::string_view v) {
         e.map = std::string(v);
         return std::string();
       }},
      {"--start-when", true, [](CommandLine&, StartExtras& e, std::string_view v) {
         int players = 0;
         if (!ParseNumber(v, 1, kMostStartPlayers, players)) {
           return BadValue("--start-when", v, "a number of players from 1 to " + std::to_string(kMostStartPlayers));
         }
         e.startWhen = players;
         return std::string();
       }},
      {"--quit-after", true, [](CommandLine&, StartExtras& e, std::string_view v) {
         double seconds = 0;
         // ParseNumber accepts its lower bound, so zero is turned away here: 0.5 passes and 0 does
         // not.
         if (!ParseNumber(v, 0.0, kLongestRun, seconds) || seconds <= 0) {
           return BadValue("--quit-after", v, "a number of seconds above 0");
         }
         e.quitAfter = seconds;
         return std::string();
       }},
  };
  return options;
}

// Puts the start's own options on it; empty, or why they do not fit.
std::string ApplyExtras(CommandLine& line, const StartExtras& extras) {
  // Without an online start there is nothing to put the extras on, so giving one is an error
  // rather than being silently ignored.
  if (!line.online) {
    if (extras.privateLobby || extras.map || extras.startWhen || extras.quitAfter) {
      return "--private, --map, --start-when and --quit-after go with an online start such as --host-direct";
    }
    return {};
  }
  DirectStartOptions& start = *line.online;
  // The conflicts are checked before the first write to `start`, so a refused line leaves its
  // start without half of the extras.
  if (!line.app.scene.empty()) return "--scene cannot be combined with an online start";
  if (line.mapReport) return "--map-report cannot be combined with an online start";
  if (extras.privateLobby && start.kind != Kind::HostLobby) return "--private goes with --host-lobby";
  if (extras.map && !start.Hosts()) return "--map goes with --host-direct or --host-lobby";
  start.privateLobby = extras.privateLobby;
  start.map = extras.map;
  start.startWhen = extras.startWhen.value_or(DirectStartOptions::kDefaultStartWhen);
  start.quitAfter = extras.quitAfter;
  // A nickname given with --name wins, even an empty one, because the test is whether the option
  // was given.
  if (!line.name) line.name = start.Hosts() ? "Host" : "Player";
  // A headless peer keeps time with the processes it plays with.
  line.app.realTime = true;
  return {};
}

// Names must match exactly, so "--frames=30" is unknown while "--frames 30" works. Returns null
// when there is no such option.
const Option* FindOption(std::string_view name) {
  for (const Option& option : Options()) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

int Refuse(const std::string& why) {
  std::fprintf(stderr, "rubble: %s\n", why.c_str());
  PrintUsage(stderr);
  return 2;
}

}  // namespace

// Reads from left to right and stops at the first fault or help request: "--help --bogus" gives 0,
// "--bogus --help" gives 2. A value is taken unseen, so in "--name --help" the nickname is
// "--help". No status means the program should go on.
std::optional<int> ParseCommandLine(int argc, char** argv, CommandLine& line) {
  StartExtras extras;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      PrintUsage(stdout);
      return 0;
    }
    const Option* option = FindOption(arg);
    if (!option) return Refuse("unknown option \"" + std::string(arg) + "\"");
    if (option->takesValue && i + 1 >= argc) return Refuse(std::string(arg) + " needs a value");
    // Stepping `i` here consumes the value, so the loop does not read it as an option. The check
    // above ensures that it exists.
    const std::string fault = option->apply(line, extras, option->takesValue ? argv[++i] : "");
    if (!fault.empty()) return Refuse(fault);
  }
  // Runs after the loop so that order does not matter: --private may come before the --host-lobby
  // it belongs to.
  if (const std::string fault = ApplyExtras(line, extras); !fault.empty()) return Refuse(fault);
  // An online start's picture is taken when the run ends.
  if (!line.app.screenshot.empty() && line.app.frames < 0 && !line.online) line.app.frames = kScreenshotFrames;
  return std::nullopt;
}
