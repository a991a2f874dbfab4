/*
 * Turns a controller's JSON into an AnimatorController in which names have become indices, and
 * evaluates the curves that its poses carry. Load fetches the JSON through Content and hands it to
 * Parse, which fills one controller step by step with the readers below. The order is fixed:
 * parameters, states, default state, transitions, because poses and conditions look up parameters,
 * and transitions look up states. A reader that returns false stops the parse, and the half-built
 * controller is dropped. Evaluate relies on the key order that ReadCurve enforces.
 */
#include "platform/anim/animator_controller.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/base/log.h"
#include "platform/object/content.h"

namespace platform {
namespace {

// A missing key succeeds and leaves `out` alone, so the caller's default stands. Names must match
// exactly, case included.
template <class E>
bool ReadName(const nlohmann::json& json, const char* key, std::initializer_list<std::pair<const char*, E>> names,
              E& out, std::string& error) {
  if (!json.contains(key)) return true;
  if (json[key].is_string()) {
    for (const auto& [name, value] : names) {
      if (json[key].get<std::string>() == name) {
        out = value;
        return true;
      }
    }
  }
  // dump() prints a value of whatever JSON type, so a wrong type is reported like a wrong name: 3
  // gives `unknown type 3` and "Vector" gives `unknown type "Vector"`.
  error = std::string("unknown ") + key + " " + json[key].dump();
  return false;
}

// Integers count as numbers and are converted to float. An explicit null is a present key, so it
// fails where a missing one would keep the default.
bool ReadNumber(const nlohmann::json& json, const char* key, float& out, std::string& error) {
  if (!json.contains(key)) return true;
  if (!json[key].is_number()) {
    error = std::string(key) + " is not a number";
    return false;
  }
  out = json[key].get<float>();
  return true;
}

bool ReadText(const nlohmann::json& json, const char* key, std::string& out, std::string& error) {
  if (!json.contains(key)) return true;
  if (!json[key].is_string()) {
    error = std::string(key) + " is not a text";
    return false;
  }
  out = json[key].get<std::string>();
  return true;
}

// Returns a reference so that the callers can loop without copying; the fallback is static because
// it must outlive the call. A value that is not an array reads as an empty list, so `"states": {}`
// ends in Parse as a controller without states.
const nlohmann::json& List(const nlohmann::json& json, const char* key) {
  static const nlohmann::json empty = nlohmann::json::array();
  auto it = json.find(key);
  return it != json.end() && it->is_array() ? *it : empty;
}

// Expects `error` to be empty on entry: an empty one after a failed check means that ReadText had
// no complaint, and the general reason is filled in instead.
bool ReadParameter(const nlohmann::json& j, AnimatorController& c, std::string& error) {
  AnimatorParameter p;
  if (!j.is_object() || !ReadText(j, "name", p.name, error) || p.name.empty()) {
    if (error.empty()) error = "a parameter has no name";
    return false;
  }
  using T = AnimatorParameterType;
  if (!ReadName<T>(j, "type", {{"Float", T::Float}, {"Int", T::Int}, {"Bool", T::Bool}, {"Trigger", T::Trigger}},
                   p.type, error))
    return false;
  // The four types share one float, so a JSON true is stored as 1 and false as 0. Anything else
  // has to be a number.
  if (j.contains("default") && j["default"].is_boolean()) {
    p.defaultValue = j["default"].get<bool>() ? 1.0f : 0.0f;
  } else if (!ReadNumber(j, "default", p.defaultValue, error)) {
    return false;
  }
  // FindParameter returns the first match, so a second parameter of the same name could never be
  // reached by name.
  if (c.FindParameter(p.name) >= 0) {
    error = "parameter " + p.name + " is declared twice";
    return false;
  }
  c.parameters.push_back(std::move(p));
  return true;
}

// A missing curve is fine and stays empty, which lets a pose drive position or rotation alone. A
// curve that is present needs at least one key.
bool ReadCurve(const nlohmann::json& j, const char* key, AnimatorCurve& curve, std::string& error) {
  if (!j.contains(key)) return true;
  const std::string what = std::string("the ") + key + " curve";
  if (!j[key].is_array() || j[key].empty()) {
    error = what + " is not a list of keys";
    return false;
  }
  for (const auto& k : j[key]) {
    // The size is checked before the indexing below, which reads exactly four elements.
    if (!k.is_array() || k.size() != 4 ||
        !std::all_of(k.begin(), k.end(), [](const nlohmann::json& n) { return n.is_number(); })) {
      error = what + " has a key that is not [time, x, y, z]";
      return false;
    }
    AnimatorCurveKey next{k[0].get<float>(), Vector3(k[1].get<float>(), k[2].get<float>(), k[3].get<float>())};
    // Times must rise strictly because Evaluate divides by the gap between keys; two keys at 0.5
    // would give a span of 0. The finite checks catch numbers such as 1e39, which fit the parser's
    // double but not a float.
    if (!std::isfinite(next.time) || !std::isfinite(next.value.x) || !std::isfinite(next.value.y) ||
        !std::isfinite(next.value.z) || (!curve.keys.empty() && next.time <= curve.keys.back().time)) {
      error = what + " needs finite keys in rising time";
      return false;
    }
    curve.keys.push_back(next);
  }
  return true;
}

// Gives each distinct path one index, adding it at its first use. If one state drives "Model/Bob"
// and "" and a later one "Model/Bob" again, the targets are 0, 1 and 0. Entries are only appended,
// so indices handed out earlier stay valid.
int DrivenTransform(AnimatorController& c, const std::string& path) {
  auto it = std::find(c.drivenTransforms.begin(), c.drivenTransforms.end(), path);
  if (it != c.drivenTransforms.end()) return static_cast<int>(it - c.drivenTransforms.begin());
  c.drivenTransforms.push_back(path);
  return static_cast<int>(c.drivenTransforms.size()) - 1;
}

// Without a "transform" the path stays empty, which stands for the animator's own object. The
// state is not in the controller yet and is passed in to receive the pose and to name itself in
// errors.
bool ReadPose(const nlohmann::json& j, AnimatorController& c, AnimatorState& s, std::string& error) {
  AnimatorPoseDriver driver;
  std::string path;
  std::string weight;
  if (!j.is_object() || !ReadText(j, "transform", path, error) || !ReadText(j, "weight", weight, error) ||
      !ReadCurve(j, "position", driver.position, error) || !ReadCurve(j, "rotation", driver.rotation, error)) {
    if (error.empty()) error = "state " + s.name + " has a pose that is not an object";
    return false;
  }
  if (!weight.empty()) {
    driver.weight = c.FindParameter(weight);
    // The test for a negative index has to come first, as it keeps the lookup from reading
    // parameters[-1].
    if (driver.weight < 0 || c.parameters[driver.weight].type != AnimatorParameterType::Float) {
      error = "a pose of state " + s.name + " is weighted by \"" + weight + "\", which is no float parameter";
      return false;
    }
  }
  driver.target = DrivenTransform(c, path);
  s.poses.push_back(std::move(driver));
  return true;
}

// The state is built aside and appended only when all of it has been read. Its poses may already
// have added driven paths by then, which does not matter on failure because Parse discards the
// whole controller.
bool ReadState(const nlohmann::json& j, AnimatorController& c, std::string& error) {
  AnimatorState s;
  if (!j.is_object() || !ReadText(j, "name", s.name, error) || s.name.empty()) {
    if (error.empty()) error = "a state has no name";
    return false;
  }
  if (!ReadText(j, "tag", s.tag, error) || !ReadNumber(j, "length", s.length, error) ||
      !ReadNumber(j, "speed", s.speed, error))
    return false;
  // Written as a negated >= so that a NaN is refused too; `length < 0` would let it through. Zero
  // is allowed and makes a state that ends at once.
  if (!(s.length >= 0)) {
    error = "state " + s.name + " has a negative length";
    return false;
  }
  // Only a JSON true makes the state loop; a number such as 1 does not.
  if (j.contains("loop")) s.loop = j["loop"].is_boolean() && j["loop"].get<bool>();
  for (const auto& e : List(j, "events")) {
    AnimatorEvent event;
    if (!e.is_object() || !ReadNumber(e, "time", event.time, error) || !ReadText(e, "function", event.function, error) ||
        event.function.empty()) {
      if (error.empty()) error = "state " + s.name + " has an event without a function";
      return false;
    }
    s.events.push_back(std::move(event));
  }
  for (const auto& pose : List(j, "poses")) {
    if (!ReadPose(pose, c, s, error)) return false;
  }
  if (c.FindState(s.name) >= 0) {
    error = "state " + s.name + " is declared twice";
    return false;
  }
  c.states.push_back(std::move(s));
  return true;
}

// A missing "parameter" leaves an empty name, which no parameter can have, so it is refused as
// unknown. Without a mode the condition is If, and without a threshold numbers are compared with
// 0.
bool ReadCondition(const nlohmann::json& j, const AnimatorController& c, AnimatorTransition& t, std::string& error) {
  AnimatorCondition condition;
  std::string parameter;
  if (!j.is_object() || !ReadText(j, "parameter", parameter, error)) return false;
  condition.parameter = c.FindParameter(parameter);
  if (condition.parameter < 0) {
    error = "a condition names the unknown parameter \"" + parameter + "\"";
    return false;
  }
  using M = AnimatorConditionMode;
  if (!ReadName<M>(j, "mode",
                   {{"If", M::If}, {"IfNot", M::IfNot}, {"Greater", M::Greater}, {"Less", M::Less},
                    {"Equals", M::Equals}, {"NotEqual", M::NotEqual}},
                   condition.mode, error) ||
      !ReadNumber(j, "threshold", condition.threshold, error))
    return false;
  t.conditions.push_back(condition);
  return true;
}

bool ReadTransition(const nlohmann::json& j, AnimatorController& c, std::string& error) {
  AnimatorTransition t;
  std::string from = "Any";
  std::string to;
  if (!j.is_object() || !ReadText(j, "from", from, error) || !ReadText(j, "to", to, error)) return false;
  // kAnyState and FindState's "not found" are both -1, so the check below must look at the name as
  // well as the index to tell them apart. A missing "to" is refused there, since no state has an
  // empty name.
  t.from = from == "Any" ? AnimatorTransition::kAnyState : c.FindState(from);
  t.to = c.FindState(to);
  if ((from != "Any" && t.from < 0) || t.to < 0) {
    error = "a transition from \"" + from + "\" to \"" + to + "\" names an unknown state";
    return false;
  }
  // Kept optional so that an exit time of 0 differs from none: 0 satisfies the check further down,
  // which asks only whether a value is present.
  if (j.contains("exitTime")) {
    float exit = 0;
    if (!ReadNumber(j, "exitTime", exit, error)) return false;
    t.exitTime = exit;
  }
  if (j.contains("canTransitionToSelf")) t.canTransitionToSelf = j["canTransitionToSelf"].is_boolean() && j["canTransitionToSelf"].get<bool>();
  for (const auto& condition : List(j, "conditions")) {
    if (!ReadCondition(condition, c, t, error)) return false;
  }
  if (t.conditions.empty() && !t.exitTime) {
    error = "a transition from \"" + from + "\" has neither conditions nor an exit time";
    return false;
  }
  c.transitions.push_back(std::move(t));
  return true;
}

}  // namespace

// Returns a zero offset for a curve without keys, so an absent curve moves nothing.
Vector3 AnimatorCurve::Evaluate(float time) const {
  if (keys.empty()) return Vector3(0);
  // A number that passes both holds lies strictly between the first and last key, so the search
  // below finds a key on either side of it. A single key is always caught here.
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                     [](float t, const AnimatorCurveKey& k) { return t < k.time; });
  // `next` is the first key later than `time`, so key i is at or before it. A time exactly on an
  // inner key gives u = 0, and the sum below is then that key's own value.
  const std::size_t i = static_cast<std::size_t>(next - keys.begin()) - 1;
  // Cubic between the two keys; each key's slope runs from its neighbours, flat at the ends.
  auto slope = [this](std::size_t k) {
    if (k == 0 || k + 1 == keys.size()) return Vector3(0);
    return (keys[k + 1].value - keys[k - 1].value) * (1.0f / (keys[k + 1].time - keys[k - 1].time));
  };
  const float span = keys[i + 1].time - keys[i].time;
  const float u = (time - keys[i].time) / span;
  const float u2 = u * u;
  const float u3 = u2 * u;
  // Hermite weights: the values blend from key i to i + 1, and the slopes are per unit of time,
  // hence the factor `span` to fit u. With x = 0, 1, 2 at times 0, 0.5, 1 and time 0.25: u = 0.5,
  // both values weigh 0.5, slope(0) = 0 and slope(1) = 2, so x = 0.5 - 2 * 0.125 * 0.5 = 0.375.
  return keys[i].value * (2 * u3 - 3 * u2 + 1) + slope(i) * ((u3 - 2 * u2 + u) * span) +
         keys[i + 1].value * (-2 * u3 + 3 * u2) + slope(i + 1) * ((u3 - u2) * span);
}

// The position in `states` is the index that transitions and defaultState store, so reordering the
// vector would break them. Callers must test for -1 before indexing.
int AnimatorController::FindState(std::string_view stateName) const {
  for (std::size_t i = 0; i < states.size(); ++i) {
    if (states[i].name == stateName) return static_cast<int>(i);
  }
  return -1;
}

int AnimatorController::FindParameter(std::string_view parameterName) const {
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    if (parameters[i].name == parameterName) return static_cast<int>(i);
  }
  return -1;
}

std::optional<AnimatorController> AnimatorController::Parse(const nlohmann::json& json, std::string& error) {
  AnimatorController c;
  if (!json.is_object()) {
    error = "a controller is a JSON object";
    return std::nullopt;
  }
  for (const auto& p : List(json, "parameters")) {
    if (!ReadParameter(p, c, error)) return std::nullopt;
  }
  for (const auto& s : List(json, "states")) {
    if (!ReadState(s, c, error)) return std::nullopt;
  }
  if (c.states.empty()) {
    error = "a controller needs at least one state";
    return std::nullopt;
  }
  // The first state is the default when none is named; the check above guarantees that it exists.
  std::string initial = c.states[0].name;
  if (!ReadText(json, "defaultState", initial, error)) return std::nullopt;
  c.defaultState = c.FindState(initial);
  if (c.defaultState < 0) {
    error = "the default state \"" + initial + "\" does not exist";
    return std::nullopt;
  }
  // All states are known by now, so a transition may name one that is declared after another that
  // leads to it.
  for (const auto& t : List(json, "transitions")) {
    if (!ReadTransition(t, c, error)) return std::nullopt;
  }
  return c;
}

std::shared_ptr<const AnimatorController> AnimatorController::Load(std::string_view path) {
  const std::string file = "animators/" + std::string(path) + ".json";
  auto json = Content::ReadJson(file);
  if (!json) return nullptr;
  std::string error;
  auto parsed = Parse(*json, error);
  if (!parsed) {
    // Parse knows nothing of files, so the file name is put in front of its reason here.
    Log::Error(file + ": " + error);
    return nullptr;
  }
  // Only Load sets the name, to the path as given, for example "Weapons/Rifle"; a controller that
  // comes straight from Parse has an empty one.
  parsed->name = std::string(path);
  return std::make_shared<const AnimatorController>(std::move(*parsed));
}

}  // namespace platform
