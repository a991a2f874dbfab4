// An animator's authored state machine, read from content/animators/<path>.json:
//
//   {"parameters": [{"name": "Reload", "type": "Trigger"}, {"name": "Ammo", "type": "Int", "default": 30}],
//    "defaultState": "Idle",
//    "states": [{"name": "Idle", "length": 1, "loop": true, "tag": "Ready"},
//               {"name": "Reload", "length": 2.5, "speed": 1, "tag": "Busy",
//                "events": [{"time": 0.6, "function": "OnMagazineIn"}]}],
//    "transitions": [{"from": "Any", "to": "Reload", "conditions": [{"parameter": "Reload", "mode": "If"}]},
//                    {"from": "Reload", "to": "Idle", "exitTime": 1}]}
//
// Condition modes: If, IfNot (bools and triggers), Greater, Less, Equals, NotEqual (numbers).
//
// A state may drive transforms below the animator's object by curves over its normalised time, as
// offsets from their rest pose; keys are [time, x, y, z], position in metres and rotation in Euler
// degrees, and an optional float parameter scales the offsets:
//
//   {"name": "Walk", "length": 0.6, "loop": true,
//    "poses": [{"transform": "Hands", "weight": "WalkSpeed",
//               "position": [[0, 0, 0, 0], [0.5, 0, -0.02, 0], [1, 0, 0, 0]],
//               "rotation": [[0, 0, 0, 0], [0.5, 2, 0, 0], [1, 0, 0, 0]]}]}
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/math.h"

namespace platform {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Float;
  float defaultValue = 0;
};

struct AnimatorEvent {
  float time = 0;  // normalised, 0..1 of the state's length
  std::string function;
};

struct AnimatorCurveKey {
  float time = 0;  // normalised, 0..1 of the state's length
  Vector3 value{0};
};

// Three values over normalised time: held before the first key and after the last, smooth between.
struct AnimatorCurve {
  std::vector<AnimatorCurveKey> keys;  // by rising time

  bool Empty() const { return keys.empty(); }
  Vector3 Evaluate(float time) const;
};

struct AnimatorPoseDriver {
  int target = 0;  // index into the controller's driven transforms
  AnimatorCurve position;
  AnimatorCurve rotation;
  int weight = -1;  // a float parameter scaling the offsets; -1 for full weight
};

struct AnimatorState {
  std::string name;
  std::string tag;
  float length = 1;  // seconds at speed 1
  float speed = 1;
  bool loop = false;
  std::vector<AnimatorEvent> events;
  std::vector<AnimatorPoseDriver> poses;
};

struct AnimatorCondition {
  int parameter = 0;  // index into the parameters
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  float threshold = 0;
};

struct AnimatorTransition {
  static constexpr int kAnyState = -1;
  int from = kAnyState;  // index into the states
  int to = 0;
  std::optional<float> exitTime;  // normalised time after which it may fire
  bool canTransitionToSelf = false;
  std::vector<AnimatorCondition> conditions;
};

struct AnimatorController {
  std::string name;
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  // Paths of names below the animator's object that some state drives; "" is the object itself.
  std::vector<std::string> drivenTransforms;
  int defaultState = 0;

  int FindState(std::string_view stateName) const;
  int FindParameter(std::string_view parameterName) const;

  // None, with the reason in `error`, when the controller is malformed.
  static std::optional<AnimatorController> Parse(const nlohmann::json& json, std::string& error);
  // Reads content/animators/<path>.json; none, with an error line, when missing or malformed.
  static std::shared_ptr<const AnimatorController> Load(std::string_view path);
};

}  // namespace platform
