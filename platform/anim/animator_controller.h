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
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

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

struct AnimatorState {
  std::string name;
  std::string tag;
  float length = 1;  // seconds at speed 1
  float speed = 1;
  bool loop = false;
  std::vector<AnimatorEvent> events;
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
  int defaultState = 0;

  int FindState(std::string_view stateName) const;
  int FindParameter(std::string_view parameterName) const;

  // None, with the reason in `error`, when the controller is malformed.
  static std::optional<AnimatorController> Parse(const nlohmann::json& json, std::string& error);
  // Reads content/animators/<path>.json; none, with an error line, when missing or malformed.
  static std::shared_ptr<const AnimatorController> Load(std::string_view path);
};

}  // namespace platform
