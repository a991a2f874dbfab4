// Runs a controller's state machine on an object: parameters set by game code, one current state
// whose normalised time advances with game time, transitions taken instantly when their
// conditions hold, events that call methods registered by name on the object's components, and
// pose drivers that move transforms below the object while a state plays (back to rest once no
// state drives them). It advances in LateUpdate, after every Update of the frame has set its parameters.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animator_controller.h"
#include "platform/base/event.h"
#include "platform/object/behaviour.h"
#include "platform/object/ref.h"

namespace platform {

struct AnimatorStateInfo {
  std::string name;
  std::string tag;
  float normalizedTime = 0;  // grows past 1 as a state plays on; a looping state's whole part counts loops
  float length = 0;
  float speed = 1;
  bool IsName(std::string_view n) const { return name == n; }
  bool IsTag(std::string_view t) const { return tag == t; }
};

class Animator : public Behaviour {
 public:
  std::string controller;  // a path under content/animators, loaded on Awake
  float speed = 1;
  Event<const std::string&> onStateEnter;
  Event<const std::string&> onStateExit;

  void SetController(std::shared_ptr<const AnimatorController> c);
  bool HasController() const { return controller_ != nullptr; }

  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);

  // Jumps to a state at once, at a normalised time.
  void Play(std::string_view state, float normalizedTime = 0);
  AnimatorStateInfo GetCurrentAnimatorStateInfo() const;

  // Advances by `seconds` of game time; LateUpdate calls it with the frame's time.
  void Advance(float seconds);

  void Awake() override;
  void LateUpdate() override;

 private:
  struct DrivenTransform {
    Ref<Transform> target;
    Vector3 restPosition{0};
    Quaternion restRotation{1, 0, 0, 0};
    bool posed = false;  // away from rest since the last pass
    Vector3 offsetPosition{0};
    Quaternion offsetRotation{1, 0, 0, 0};
    bool drivenNow = false;
  };

  int Parameter(std::string_view name, AnimatorParameterType type) const;
  void Set(std::string_view name, AnimatorParameterType type, float value);
  float Get(std::string_view name, AnimatorParameterType type) const;
  bool Holds(const AnimatorTransition& t) const;
  bool TakeTransition();
  void Enter(int state, float normalizedTime);
  void FireEvents(float from, float to, bool includeFrom);
  void BindDrivenTransforms();
  void ApplyPoses();

  std::shared_ptr<const AnimatorController> controller_;
  std::vector<float> values_;
  std::vector<DrivenTransform> driven_;
  int state_ = -1;
  float normalizedTime_ = 0;
  bool justEntered_ = false;  // events at the entry time fire on the first advance
};

}  // namespace platform
