/*
 * Turns the command line into one run of the program. A table ties each option to the AppOptions
 * field it fills and, where needed, to its allowed values, a check and the function that runs it
 * as a mode. The arguments are parsed against the table, then a parse error or a call for help is
 * answered, then the checks may refuse the options, and only then does a mode or the game start. A
 * refusal is a text throughout, and an empty one means accepted.
 */
#include <cstdio>
#include <span>
#include <string>

#include "app/AircraftGallery.h"
#include "app/AppOptions.h"
#include "app/Arguments.h"
#include "app/AudioRun.h"
#include "app/AuthorRingsRun.h"
#include "app/GameRun.h"
#include "app/HdMapReport.h"
#include "app/HostSetup.h"
#include "app/HudRun.h"
#include "app/ListLevelsRun.h"
#include "app/MediaRun.h"
#include "app/MissionRun.h"
#include "app/NotifyRun.h"
#include "app/PlayerRun.h"
#include "app/TestFlight.h"
#include "app/ValidateContentRun.h"
#include "app/ValidateWorldRun.h"
#include "app/WorldSceneRun.h"
#include "app/WorldTrace.h"

using namespace tv;

namespace {
// Declared ahead because the table's --help row needs its address, while its body reads the table
// and so has to come after it.
int RunHelp(const AppOptions&);

// The command line. A new mode is one row here (its Run in its own src/app/*Run.cpp) and its
// field in AppOptions.
const OptionRow kOptions[] = {
    {.Name = "--headless",
     .Help = "run with no window: the game prints a start-up report; with --screenshot or\n"
             "--scene showcase it renders offscreen (also what happens with no display)",
     .Target = &AppOptions::Headless},
    {.Name = "--scene",
     .Value = "S",
     .Help = "the game (default), the media showcase, every sound of the game in turn,\n"
             "every aircraft's camera views or every aircraft from four sides (with --screenshots\n"
             "DIR), or the world at an hour and weather (--time, --weather, --view, --strike)",
     .Target = &AppOptions::Scene,
     .Choices = "game|showcase|sound-tour|camera-views|aircraft-gallery|world"},
    {.Name = "--time",
     .Value = "H",
     .Help = "the world scene's hour, 0 to under 24",
     .Target = &AppOptions::Time,
     .Check = [](const AppOptions& o) { return WorldScene::CheckTime(o.Time); }},
    {.Name = "--weather",
     .Value = "W",
     .Help = "the world scene's weather: Sunny, Clear, Cloudy, MinRain, MidRain, HeavyRain,\n"
             "ThunderStorms",
     .Target = &AppOptions::Weather,
     .Check = [](const AppOptions& o) { return WorldScene::CheckWeather(o.Weather); }},
    {.Name = "--view",
     .Value = "V",
     .Help = "the world scene's viewpoint: air (above the city's shore) or threshold:ID (an\n"
             "airport's forward threshold)",
     .Target = &AppOptions::View,
     .Check = [](const AppOptions& o) { return WorldScene::CheckView(o.View); }},
    {.Name = "--strike",
     .Help = "the world scene's picture at a lightning strike's first flash",
     .Target = &AppOptions::Strike},
    {.Name = "--fly",
     .Value = "N",
     .Help = "a free test flight with aircraft N on the first runway, engine off;\n"
             "nothing is saved, and --frames counts the frames flown",
     .Target = &AppOptions::FlyPlane,
     .Check =
         [](const AppOptions& o) {
           // The aircraft is looked for in the content folder of the same options, so the answer
           // depends on --content as well as on the number given.
           std::string refused = TestFlight::CheckPlane(o.ContentDir, o.FlyPlane);
           // An empty answer has to go back untouched: with the prefix added, an accepted value
           // would become a text and so count as a refusal. A refusal such as "no such aircraft"
           // becomes "--fly: no such aircraft", which tells the user which option to change. The
           // rows below that add their name follow the same rule.
           return refused.empty() ? refused : "--fly: " + refused;
         }},
    {.Name = "--screenshot",
     .Value = "FILE",
     .Help = "write the last frame as a PNG",
     .Target = &AppOptions::Screenshot,
     .Check =
         [](const AppOptions& o) {
           // This helper also judges the files of --audio-out and --audio-marks, so a change to
           // what it accepts reaches all three options.
           std::string refused = CheckScreenshotPath(o.Screenshot);
           return refused.empty() ? refused : "--screenshot: " + refused;
         }},
    {.Name = "--frames",
     .Value = "N",
     .Help = "run exactly N frames (default: until start-up finishes)",
     .Target = &AppOptions::Frames},
    {.Name = "--data-dir",
     .Value = "DIR",
     .Help = "keep the saved game in DIR (default: $XDG_DATA_HOME/tervalis)",
     .Target = &AppOptions::DataDir},
    {.Name = "--content",
     .Value = "DIR",
     .Help = "read the game's content from DIR",
     .Target = &AppOptions::ContentDir},
    {.Name = "--audio-out",
     .Value = "FILE",
     .Help = "mix the sound in step with the game clock (headless) and write the master as a\n"
             "48 kHz stereo WAV",
     .Target = &AppOptions::AudioOut,
     .Check =
         [](const AppOptions& o) {
           // The path here is a WAV's in spite of the helper's name. A rule about picture files
           // put into the helper would refuse sound files as well.
           std::string refused = CheckScreenshotPath(o.AudioOut);
           return refused.empty() ? refused : "--audio-out: " + refused;
         }},
    {.Name = "--audio-stems",
     .Value = "DIR",
     .Help = "also write each group after its own gain: DIR/Music.wav, Effects.wav,\n"
             "RadioChatter.wav",
     .Target = &AppOptions::AudioStems,
     .Check =
         [](const AppOptions& o) {
           // The folder test is shared with --screenshots, which uses it when a tap script is
           // given.
           std::string refused = CheckStemsFolder(o.AudioStems);
           return refused.empty() ? refused : "--audio-stems: " + refused;
         }},
    {.Name = "--audio-marks",
     .Value = "FILE",
     .Help = "write the output time of every scripted mark: lines \"mark NAME SECONDS\"",
     .Target = &AppOptions::AudioMarks,
     .Check =
         [](const AppOptions& o) {
           // The marks are plain text lines, yet their path goes through the same test as the
           // picture and the sound.
           std::string refused = CheckScreenshotPath(o.AudioMarks);
           return refused.empty() ? refused : "--audio-marks: " + refused;
         }},
    {.Name = "--world-trace",
     .Value = "PATH",
     .Help = "(headless) fly aircraft 0 along PATH (lines \"T X Y Z\") over the map and print\n"
             "each terrain cell that changes quality",
     .Target = &AppOptions::WorldTrace,
     .Run = RunWorldTrace},
    {.Name = "--quality",
     .Value = "Q",
     .Help = "the saved quality the world trace flies with: low, mid, high or a number",
     .Target = &AppOptions::Quality,
     .Check =
         [](const AppOptions& o) {
           // Only there to receive the parsed number, which is then dropped. The options are const
           // in a check, so this row can say whether the text is readable but can't store the
           // result.
           int q = 0;
           // The explicit std::string() gives both branches one type: the literal is converted to
           // it, and the lambda returns a std::string rather than a bare pointer.
           return ParseQuality(o.Quality, q) ? std::string() : "--quality is low, mid, high or a whole number";
         }},
    {.Name = "--hd", .Help = "the world trace flies with the HD map marked as downloaded", .Target = &AppOptions::HD},
    {.Name = "--cache-dir",
     .Value = "DIR",
     .Help = "the bundle cache's folder (default: $XDG_CACHE_HOME/tervalis/bundles)",
     .Target = &AppOptions::CacheDir},
    {.Name = "--asset-server",
     .Value = "URL",
     .Help = "fetch the HD map from URL instead of the publisher's server (https, or http on\n"
             "this machine's loopback)",
     .Target = &AppOptions::AssetServer,
     .Check =
         [](const AppOptions& o) {
           // The rule on which addresses are accepted is kept in CheckAssetServer; this row only
           // puts the option's name before its answer.
           std::string refused = CheckAssetServer(o.AssetServer);
           return refused.empty() ? refused : "--asset-server: " + refused;
         }},
    {.Name = "--frame-time",
     .Value = "S",
     .Help = "seconds per frame of a headless run or the world trace (default 1/60)",
     .Target = &AppOptions::FrameTime,
     .Check =
         [](const AppOptions& o) {
           // Only the lower bound is compared here, so the limit of 1 in the message depends on
           // FrameTimeOf giving 0 or less for a longer frame. A value that is not a number fails
           // the comparison too and is refused.
           return FrameTimeOf(o) > 0 ? std::string() : "--frame-time wants seconds above 0 and at most 1";
         }},
    {.Name = "--list-levels",
     .Help = "print one line per level: kind, page, timer, allowed aircraft, destinations,\n"
             "their regions and whether it has a bonus star",
     .Target = &AppOptions::ListLevels,
     .Run = RunListLevels},
    {.Name = "--validate-content",
     .Help = "check every playable level against the baked island: starts, destinations, goals,\n"
             "hopping, runway lengths, heights of gates and stars, timers; exit 1 on a problem",
     .Target = &AppOptions::ValidateContent,
     .Run = RunValidateContent},
    {.Name = "--author-rings",
     .Help = "draw the ring hunt's candidate positions over the island (with --seed) and write\n"
             "them to the content folder's rings.json",
     .Target = &AppOptions::AuthorRings,
     .Run = RunAuthorRings},
    {.Name = "--mission",
     .Value = "LEVEL",
     .Help = "fly level LEVEL headless as a player would (the menus' and the cockpit's controls)\n"
             "and print what happened; without --data-dir the saved game stays in memory",
     .Target = &AppOptions::MissionLevel,
     .Max = 1000,
     .Check = [](const AppOptions& o) { return CheckMissionOptions(o); },
     .Run = RunMission},
    {.Name = "--aircraft",
     .Value = "ID",
     .Help = "the runner's aircraft (granted if not owned)",
     .Target = &AppOptions::Aircraft,
     .Max = 1000},
    {.Name = "--seed",
     .Value = "N",
     .Help = "seed the game's random draws; with --validate-world, the island's seed instead of\n"
             "world.json's",
     .Target = &AppOptions::Seed},
    {.Name = "--controls",
     .Value = "C",
     .Help = "the runner's answer to the first flight's control choice",
     .Target = &AppOptions::Controls,
     .Choices = "buttons|tilt"},
    {.Name = "--difficulty",
     .Value = "D",
     .Help = "the runner's difficulty (default: as saved)",
     .Target = &AppOptions::Difficulty,
     .Choices = "easy|normal|hard"},
    {.Name = "--flights",
     .Value = "PLAN",
     .Help = "the runner's flights, PILOT[:AFTER],... with PILOT land, idle, leave, crash or quit\n"
             "and AFTER respawn, retry, skip or menu",
     .Target = &AppOptions::Flights},
    {.Name = "--unlocked", .Help = "the runner flies a locked level", .Target = &AppOptions::Unlocked},
    {.Name = "--as-is", .Help = "the runner leaves the aircraft's training as saved", .Target = &AppOptions::AsIs},
    {.Name = "--validate-world",
     .Help = "(headless) build the island and check it: terrain, chunks, colliders, sea, layers,\n"
             "sky and the HD map's bundle; one line per check, then \"problems: N\"",
     .Target = &AppOptions::ValidateWorld,
     .Run = RunValidateWorld},
    {.Name = "--assets",
     .Value = "DIR",
     .Help = "the baked assets the world validation reads (default: the build's)",
     .Target = &AppOptions::AssetDir},
    {.Name = "--hud-check",
     .Help = "the runner compares every head-up read-out with the flight each frame and the\n"
             "display's controls with each other (hud_mismatches, hud_overlaps)",
     .Target = &AppOptions::HudCheck},
    {.Name = "--player",
     .Value = "FILE",
     .Help = "play a tap script through taps and keys only (tests/scripts/*.tap), headless;\n"
             "without --data-dir on a fresh game that saves nothing",
     .Target = &AppOptions::PlayerScript,
     .Check = CheckPlayerScript,
     .Run = RunPlayer},
    {.Name = "--size",
     .Value = "WxH",
     .Help = "the screen size of a headless run or a scripted one (default 1280x720)",
     .Target = &AppOptions::Size,
     .Check = [](const AppOptions& o) { return o.PlayerScript.empty() ? CheckHudRunOptions(o) : CheckPlayerSize(o); }},
    {.Name = "--screenshots",
     .Value = "DIR",
     .Help = "the runner draws the flight with OpenGL and writes DIR/takeoff.png, turn.png,\n"
             "approach.png and landing.png; the camera views and the aircraft gallery write theirs;\n"
             "a scripted run's screenshot lines write into DIR",
     .Target = &AppOptions::Screenshots,
     .Check =
         [](const AppOptions& o) {
           // The option serves two kinds of run. Without a tap script the check of the head-up run
           // decides alone, and its text is returned without a prefix; the folder test below is
           // then not reached from this row. The --size row splits on PlayerScript in the same
           // way.
           if (o.PlayerScript.empty()) return CheckHudRunOptions(o);
           std::string refused = CheckStemsFolder(o.Screenshots);
           return refused.empty() ? refused : "--screenshots: " + refused;
         }},
    {.Name = "--host",
     .Value = "H",
     .Help = "the host application: none (the desktop's: no adverts, no publisher buttons) or\n"
             "script:FILE, a test host that plays FILE's replies and callbacks",
     .Target = &AppOptions::Host,
     .Check = CheckHostOptions},
    {.Name = "--host-log",
     .Value = "FILE",
     .Help = "the script host writes each call the game makes as a JSON line",
     .Target = &AppOptions::HostLog,
     .Check = CheckHostOptions},
    {.Name = "notify",
     .Value = "JSON",
     .Help = "tervalis notify [--data-dir DIR] JSON: hand a push notification\n"
             "{\"message\":\"...\",\"data\":{...}} to the game running on DIR, or queue it in DIR/inbox/",
     .Target = &AppOptions::NotifyMessage,
     .Run = RunNotify,
     .ValueLast = true},
    {.Name = "--realtime",
     .Help = "(headless) pace the frames at wall-clock time, so tervalis notify can reach the game",
     .Target = &AppOptions::Realtime},
    {.Name = "--help", .Alias = "-h", .Help = "this text", .Target = &AppOptions::Help, .Run = RunHelp},
};

// The parameter is unused but has to stay, since the function must match the signature shared by
// the Run functions in the table.
int RunHelp(const AppOptions&) {
  // The usage text is built from the table, so a new row shows up in the help by itself. The
  // temporary string lives until the call ends, which keeps the pointer valid. fputs prints a
  // percent sign as it stands and adds no newline, so the text must bring its own.
  std::fputs(Usage(kOptions).c_str(), stdout);
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  AppOptions options;  // its clock starts with the process
  // The program's own name in argv[0] is left out, and the count shrinks with it: "tervalis
  // --frames 10" has an argc of 3 and gives a span of two, while a bare "tervalis" gives an empty
  // one. The options are handed over to be filled, and the returned value keeps what the later
  // steps need to know about the arguments given.
  const ParsedArguments parsed =
      ParseArguments(kOptions, std::span<const char* const>(argv + 1, static_cast<size_t>(argc - 1)), options);
  // This comes before any use of the options, because after a failed parse they may be only partly
  // filled.
  if (!parsed.Error.empty()) {
    // The message is passed as an argument and not as the format, since it may repeat what the
    // user typed, percent signs included. It goes to stderr, which keeps stdout for the output of
    // the modes.
    std::fprintf(stderr, "%s (tervalis --help lists the options)\n", parsed.Error.c_str());
    // A refused command line ends with 2, which a script can tell apart from the 1 that
    // --validate-content gives when it finds a problem.
    return 2;
  }
  // Help is answered before the checks, so it is still printed beside options that CheckArguments
  // would refuse. A parse error, however, wins over it.
  if (options.Help) return RunHelp(options);
  // The checks need the parsed arguments as well as the options. They run before any mode, so a
  // refused combination ends here with nothing started.
  if (std::string refused = CheckArguments(parsed, options); !refused.empty()) {
    std::fprintf(stderr, "%s\n", refused.c_str());
    return 2;
  }
  // The mode's return value becomes the exit code of the process. A null pointer means no mode was
  // given.
  if (const OptionRow* mode = GivenMode(parsed)) return mode->Run(options);
  // Options whose rows have no Run, such as --scene, --fly and --screenshot, don't select a mode,
  // so on their own they arrive here and RunGame has to act on them.
  return RunGame(options);
}
