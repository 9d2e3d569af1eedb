/*
 * Plays a text script against the running game, one command after another, by injecting input and
 * reading screens, states and labels. Parse turns the text into lines with checked argument
 * counts. AfterFrame then drives them: for each line it makes a Pending, calls Begin once to check
 * the arguments, and calls Continue frame after frame until the line is done and can be reported.
 * Fail sets failed_, which ends the script for good. Objects are found by slash-separated names
 * through Resolve, and the screens seen on top are collected for Path.
 */
#include "support/ScriptPlayer.h"

#include <chrono>
#include <thread>

#include <cstdio>
#include <sstream>

#include "missions/LevelManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/input/InputSystem.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Time.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/UiRoot.h"
#include "platform/widgets/UiSystem.h"
#include "platform/widgets/Widget.h"
#include "ui/MenuScreenManager.h"

namespace tv {

namespace {
constexpr int kSettleFrames = 600;     // a slide takes a third of a second
constexpr int kWaitFrames = 60 * 120;  // two minutes of game time for a screen or a state
constexpr int kFlyFrames = 60 * 60 * 30;
constexpr int kDragSteps = 8;
constexpr int kPointer = 1;

std::string NoSpaces(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != ' ') out += c;
  return out;
}
// Spaces are ignored on both sides, so PlayButton in a script finds "Play Button" without quotes.
bool NameMatches(const std::string& name, std::string_view wanted) {
  return name == wanted || NoSpaces(name) == NoSpaces(wanted);
}

GameObject* FindBelow(GameObject& from, std::string_view name) {
  // The direct children are tried before deeper levels, so a near match wins over one nested in an
  // earlier sibling. Below that the search is depth-first: the first child's whole subtree comes
  // before the second's.
  for (Transform* child : from.GetTransform().Children()) {
    GameObject& o = child->GetGameObject();
    if (NameMatches(o.Name(), name)) return &o;
  }
  for (Transform* child : from.GetTransform().Children())
    if (GameObject* found = FindBelow(child->GetGameObject(), name)) return found;
  return nullptr;
}

bool IsBelow(const GameObject* o, const GameObject* ancestor) {
  // The walk starts at o itself, so an object counts as below itself; a null o gives false.
  for (const Transform* t = o ? &o->GetTransform() : nullptr; t; t = t->Parent())
    if (&t->GetGameObject() == ancestor) return true;
  return false;
}

// Splits a line into words; "quoted text" is one word (with \n and \" inside).
bool Words(std::string_view line, std::vector<std::string>& out, std::string& error) {
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    std::string word;
    // A quote opens a text only at the start of a word: ab"c d" splits into ab"c and d". An empty
    // pair of quotes gives an empty word.
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      for (; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
          ++i;
          word += line[i] == 'n' ? '\n' : line[i];
        } else if (line[i] == '"') {
          closed = true;
          ++i;
          break;
        } else {
          word += line[i];
        }
      }
      if (!closed) {
        error = "a quoted text is not closed";
        return false;
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') word += line[i++];
    }
    out.push_back(std::move(word));
  }
  return true;
}

struct Syntax {
  const char* command;
  size_t args;
};
// The counts leave out the command's own words: "wait label" takes the object and the text. A
// command added here also needs a branch in Continue.
constexpr Syntax kSyntax[] = {{"tap", 1},         {"hold", 2},          {"drag", 3},         {"key", 1},
                              {"wait screen", 1}, {"wait state", 1},    {"wait frames", 1},  {"wait label", 2},
                              {"fly", 0},         {"expect screen", 1}, {"expect label", 2}, {"screenshot", 1},
                              {"mark", 1}};
}  // namespace

// Progress of the line being run, kept between frames. AfterFrame makes a fresh one for each line,
// so the counts start at zero.
struct ScriptPlayer::Pending {
  // For tap and hold, 0 is the press, 1 the release and 2 done; for drag, 0 is the press, 1 to 8
  // the moves, 9 the release and 10 done.
  int Step = 0;
  int Frames = 0;
  float Seconds = 0;
  Vector2 Point;
};

// Stops at the first bad line; lines read before it stay in out, which is appended to and not
// cleared.
bool ScriptPlayer::Parse(std::string_view text, std::vector<Line>& out, std::string& error) {
  std::istringstream in{std::string(text)};
  std::string raw;
  for (int number = 1; std::getline(in, raw); ++number) {
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    const size_t start = raw.find_first_not_of(" \t");
    // A # starts a comment only as the first character of a line; later on it belongs to a word.
    // Lines that get past this hold at least one word, which words[0] below needs.
    if (start == std::string::npos || raw[start] == '#') continue;
    std::vector<std::string> words;
    if (!Words(raw, words, error)) {
      error = "line " + std::to_string(number) + ": " + error;
      return false;
    }
    Line line{.Number = number, .Command = words[0], .Args = {}};
    size_t first = 1;
    // "wait screen Main" becomes the command "wait screen" with one argument; a lone "wait" is
    // refused as unknown.
    if ((words[0] == "wait" || words[0] == "expect") && words.size() > 1) {
      line.Command += " " + words[1];
      first = 2;
    }
    line.Args.assign(words.begin() + static_cast<long>(first), words.end());
    const Syntax* syntax = nullptr;
    for (const Syntax& s : kSyntax)
      if (line.Command == s.command) syntax = &s;
    if (!syntax) {
      error = "line " + std::to_string(number) + ": unknown command \"" + line.Command + "\"";
      return false;
    }
    if (line.Args.size() != syntax->args) {
      error = "line " + std::to_string(number) + ": " + line.Command + " takes " + std::to_string(syntax->args) +
              " argument(s)";
      return false;
    }
    out.push_back(std::move(line));
  }
  return true;
}

ScriptPlayer::ScriptPlayer(Engine& engine, InputSystem& input, std::vector<Line> lines, Hooks hooks)
    : engine_(engine), input_(input), lines_(std::move(lines)), hooks_(std::move(hooks)) {}

ScriptPlayer::~ScriptPlayer() = default;

std::string ScriptPlayer::TopScreen() const {
  const MenuScreenManager* screens = MenuScreenManager::Instance;
  if (!screens || screens->ActiveScreens.empty()) return "none";
  return MenuScreenManager::ScreenName(screens->GetScreenName(screens->ActiveScreens.back().Get()));
}

std::string ScriptPlayer::StateName() const {
  const LevelManager* lm = LevelManager::Instance;
  if (!lm) return "none";
  switch (lm->ActiveLevelState) {
    case LevelManager::PlayerLevelStates::Menu: return "Menu";
    case LevelManager::PlayerLevelStates::PlaneSelection: return "PlaneSelection";
    case LevelManager::PlayerLevelStates::Loading: return "Loading";
    case LevelManager::PlayerLevelStates::Ingame: return "Ingame";
    case LevelManager::PlayerLevelStates::Win: return "Win";
    case LevelManager::PlayerLevelStates::Fail: return "Fail";
  }
  return "none";
}

void ScriptPlayer::TrackTop() {
  const std::string top = TopScreen();
  // Only changes are kept: A, A, B, A is recorded as A>B>A. A screen that comes and goes between
  // two calls leaves no trace.
  if (top != "none" && (path_.empty() || path_.back() != top)) path_.push_back(top);
}

std::string ScriptPlayer::Path() const {
  std::string out;
  for (const std::string& s : path_) out += (out.empty() ? "" : ">") + s;
  return out;
}

GameObject* ScriptPlayer::Resolve(const std::string& path, std::string& error) const {
  Scene& scene = engine_.GetScene();
  GameObject* at = nullptr;
  size_t start = 0;
  // For "A/B" the parts start at 0 and 2, and start then becomes 4, past the size of 3. Each later
  // part is searched below the object found before it, with no going back to try another match.
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    const std::string part = path.substr(start, slash - start);
    if (!at) {
      // The menu's own screens come first, and of several with a matching name the last one wins.
      // The scene's lookup follows, then a walk from the roots that also accepts names differing
      // in spaces.
      if (const MenuScreenManager* screens = MenuScreenManager::Instance)
        for (const Ref<GameObject>& s : screens->ScreenObjects)
          if (s && NameMatches(s->Name(), part)) at = s.Get();
      if (!at) at = scene.FindIncludingInactive(part);
      for (GameObject* r : scene.Roots()) {
        if (at) break;
        at = NameMatches(r->Name(), part) ? r : FindBelow(*r, part);
      }
    } else {
      at = FindBelow(*at, part);
    }
    if (!at) {
      error = "no object \"" + part + "\" in " + path;
      return nullptr;
    }
    start = slash + 1;
  }
  return at;
}

bool ScriptPlayer::WindowPoint(GameObject* target, Vector2& out, std::string& error) const {
  if (!target->ActiveInHierarchy()) {
    error = target->Name() + " is not shown";
    return false;
  }
  const Widget* w = target->GetComponent<Widget>();
  const UiRoot* root = UiRoot::Of(target->GetTransform());
  if (!w || !root) {
    error = target->Name() + " is not a widget";
    return false;
  }
  const auto c = w->WorldCorners();
  out = root->WorldToScreen((c[0] + c[2]) * 0.5f);
  UiSystem* ui = UiSystem::Find();
  GameObject* hit = ui ? ui->HitTest(out) : nullptr;
  // A hit on a child or a parent counts as well, since a label may lie on the button that takes
  // the touch. With no hit at all the target is refused.
  if (hit != target && !IsBelow(hit, target) && !IsBelow(target, hit)) {
    error = target->Name() + " is covered by " + (hit ? hit->Name() : std::string("nothing that takes touches"));
    return false;
  }
  return true;
}

void ScriptPlayer::Report(const Line& line) {
  std::string args;
  for (const std::string& a : line.Args) {
    const bool quoted = a.find(' ') != std::string::npos || (line.Command == "expect label" && &a == &line.Args.back());
    args += " " + (quoted ? "\"" + a + "\"" : a);
  }
  std::printf("player: line=%d %s%s -> screen=%s state=%s frame=%lld\n", line.Number, line.Command.c_str(),
              args.c_str(), TopScreen().c_str(), StateName().c_str(), static_cast<long long>(Time::FrameCount()));
  std::fflush(stdout);
}

void ScriptPlayer::Fail(const Line& line, const std::string& reason) {
  std::printf("player: line=%d failed: %s\n", line.Number, reason.c_str());
  std::fflush(stdout);
  failed_ = true;
}

// Meant to be called once after each frame: true means the script needs more frames, false that it
// has finished or failed. Lines that need no frame run on within the same call, so several expects
// can judge one frame.
bool ScriptPlayer::AfterFrame() {
  TrackTop();
  while (!failed_ && next_ < lines_.size()) {
    const Line& line = lines_[next_];
    if (!pending_) {
      pending_ = std::make_unique<Pending>();
      if (!Begin(line)) return false;
    }
    if (!Continue(line)) return !failed_;
    Report(line);
    pending_.reset();
    ++next_;
    TrackTop();
  }
  return false;
}

// Runs once per line before Continue, with pending_ already made, because hold stores its seconds
// there.
bool ScriptPlayer::Begin(const Line& line) {
  auto number = [&](const std::string& s, float& out) {
    try {
      size_t used = 0;
      out = std::stof(s, &used);
      // stof stops at the first character it cannot use, so "12px" would pass as 12 without this
      // length check.
      if (used == s.size()) return true;
    } catch (const std::exception&) {}
    Fail(line, "\"" + s + "\" is not a number");
    return false;
  };
  float ignored = 0;
  if (line.Command == "hold") return number(line.Args[1], pending_->Seconds);
  if (line.Command == "drag") return number(line.Args[1], ignored) && number(line.Args[2], ignored);
  if (line.Command == "wait frames") return number(line.Args[0], ignored);
  if (line.Command == "key" && line.Args[0] != "Escape") {
    Fail(line, "only the Back key (Escape) is a key of the game");
    return false;
  }
  return true;
}

// The running line: true once it is done (after the frames it needs), false while it waits.
bool ScriptPlayer::Continue(const Line& line) {
  Pending& p = *pending_;
  const std::string& cmd = line.Command;
  const MenuScreenManager* screens = MenuScreenManager::Instance;
  const bool settled = !screens || !screens->IsTransitioning();
  if (cmd == "tap" || cmd == "hold" || cmd == "drag") {
    if (p.Step == 0) {
      // A widget is tapped where it rests, never half-way through a slide.
      if (!settled && ++p.Frames < kSettleFrames) return false;
      std::string error;
      GameObject* target = Resolve(line.Args[0], error);
      if (!target || !WindowPoint(target, p.Point, error)) {
        Fail(line, error);
        return false;
      }
      input_.InjectPointer(kPointer, Touch::TouchPhase::Began, p.Point);
      p.Step = 1;
      p.Frames = 0;
      return false;
    }
    const int releaseStep = cmd == "drag" ? kDragSteps + 1 : 1;
    if (cmd == "hold" && p.Step == 1) {
      // Unscaled time keeps the hold independent of the game's own time scale: 0.5 seconds at 60
      // frames a second is about 30 frames. Once it runs out, control falls through to the
      // release.
      p.Seconds -= Time::UnscaledDeltaTime();
      if (p.Seconds > 0) return false;
    }
    if (cmd == "drag" && p.Step <= kDragSteps) {
      const UiRoot* root = engine_.GetScene().FindComponent<UiRoot>();
      const float scale = root ? root->PixelsPerUnit() : 1;
      // k grows from 1/8 to 1. With a scale of 2, a drag of 80 40 puts the pointer at (+20, -10)
      // from the start in step 1 and at (+160, -80) in step 8.
      const float k = static_cast<float>(p.Step) / kDragSteps;
      // Window pixels grow downwards.
      const Vector2 to{p.Point.x + std::stof(line.Args[1]) * scale * k,
                       p.Point.y - std::stof(line.Args[2]) * scale * k};
      input_.InjectPointer(kPointer, Touch::TouchPhase::Moved, to);
      ++p.Step;
      return false;
    }
    if (p.Step == releaseStep) {
      Vector2 at = p.Point;
      if (cmd == "drag") {
        const UiRoot* root = engine_.GetScene().FindComponent<UiRoot>();
        const float scale = root ? root->PixelsPerUnit() : 1;
        at = {p.Point.x + std::stof(line.Args[1]) * scale, p.Point.y - std::stof(line.Args[2]) * scale};
      }
      input_.InjectPointer(kPointer, Touch::TouchPhase::Ended, at);
      ++p.Step;
      return false;
    }
    return true;  // the release frame has run
  }
  if (cmd == "key") {
    if (p.Step == 0) {
      if (!settled && ++p.Frames < kSettleFrames) return false;
      input_.InjectKey(KeyCode::Escape, true);
    } else if (p.Step == 1) {
      input_.InjectKey(KeyCode::Escape, false);
    }
    // Once the screens rest this takes three calls: the press, the release a frame later, and one
    // more so that the release frame has run before the next line.
    return ++p.Step > 2;
  }
  if (cmd == "wait screen" || cmd == "wait state") {
    // A screen must also have stopped sliding; a state counts as soon as it is reached.
    const bool there = cmd == "wait screen" ? TopScreen() == line.Args[0] && settled : StateName() == line.Args[0];
    if (there) return true;
    if (++p.Frames >= kWaitFrames) Fail(line, "still " + (cmd == "wait screen" ? TopScreen() : StateName()));
    return false;
  }
  // With 3, the calls see 0, 1 and 2 and wait, and the fourth sees 3 and ends, so three frames
  // pass. With 0 the line is done at once.
  if (cmd == "wait frames") return p.Frames++ >= std::stoi(line.Args[0]);
  if (cmd == "wait label") {
    std::string error;
    GameObject* o = Resolve(line.Args[0], error);
    const Label* label = o ? o->GetComponent<Label>() : nullptr;
    if (label && label->Text() == line.Args[1]) return true;
    // What a label waits for may happen outside the game's clock (a download): real time too.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (++p.Frames >= kWaitFrames)
      Fail(line, !o       ? error
                 : !label ? line.Args[0] + " is not a label"
                          : line.Args[0] + " shows \"" + label->Text() + "\"");
    return false;
  }
  if (cmd == "fly") {
    if (!hooks_.Fly) {
      Fail(line, "this run has no pilot to fly the mission");
      return false;
    }
    // The hook is called once a frame, with true on the first call only, and returns true when the
    // flight is over.
    if (hooks_.Fly(p.Frames == 0)) return true;
    if (++p.Frames >= kFlyFrames) Fail(line, "the flight did not end");
    return false;
  }
  if (cmd == "expect screen") {
    // The expect commands judge the current frame and do not wait, so a script puts a wait before
    // them when the game needs time.
    if (TopScreen() != line.Args[0]) Fail(line, "the screen on top is " + TopScreen());
    return !failed_;
  }
  if (cmd == "expect label") {
    std::string error;
    GameObject* o = Resolve(line.Args[0], error);
    const Label* label = o ? o->GetComponent<Label>() : nullptr;
    if (!label)
      Fail(line, o ? line.Args[0] + " is not a label" : error);
    else if (label->Text() != line.Args[1])
      Fail(line, line.Args[0] + " shows \"" + label->Text() + "\"");
    return !failed_;
  }
  if (cmd == "screenshot") {
    const std::filesystem::path file =
        hooks_.ScreenshotDir.empty() ? std::filesystem::path(line.Args[0]) : hooks_.ScreenshotDir / line.Args[0];
    if (!hooks_.Screenshot)
      Fail(line, "screenshots need the OpenGL renderer (--screenshots DIR)");
    else if (!hooks_.Screenshot(file))
      Fail(line, "could not write " + file.string());
    return !failed_;
  }
  if (cmd == "mark") {
    AudioSystem::Mark(line.Args[0]);
    return true;
  }
  // Lines from Parse do not get here, as each command in kSyntax has a branch above; it catches
  // lines built another way.
  Fail(line, "unknown command");
  return false;
}

}  // namespace tv
