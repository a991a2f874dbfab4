/*
 * Advances a state machine and turns its current state into method calls and poses. SetController
 * resets everything that is indexed by the controller, then enters the default state. Each Advance
 * tries a transition, moves normalised time, fires the events passed on the way, tries a second
 * transition and writes the poses. Transitions and Play both go through Enter, which raises the
 * exit and enter events.
 */
#include "platform/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/base/log.h"
#include "platform/object/game_object.h"
#include "platform/object/method_registry.h"
#include "platform/object/transform.h"
#include "platform/time/clock.h"

namespace platform {
namespace {

// A frame longer than this many loops of a looping state only fires that many loops' events.
constexpr int kMaxLoopsPerAdvance = 4;

const char* ParameterTypeName(AnimatorParameterType type) {
  switch (type) {
    case AnimatorParameterType::Float: return "float";
    case AnimatorParameterType::Int: return "int";
    case AnimatorParameterType::Bool: return "bool";
    case AnimatorParameterType::Trigger: return "trigger";
  }
  // Reached only by a value outside the enumeration.
  return "";
}

}  // namespace

void Animator::Awake() {
  // A controller already set by code takes precedence over the path.
  if (!controller.empty() && !controller_) SetController(AnimatorController::Load(controller));
}

void Animator::SetController(std::shared_ptr<const AnimatorController> c) {
  controller_ = std::move(c);
  values_.clear();
  // Must be cleared before Enter, which would otherwise use the old state's index in the new
  // controller to name the state being left. Changing controllers therefore raises no exit event.
  state_ = -1;
  BindDrivenTransforms();
  if (!controller_) return;
  // Values follow the controller's parameter order, so one index serves both lists. They are
  // filled before Enter, whose handlers may already read them.
  for (const AnimatorParameter& p : controller_->parameters) values_.push_back(p.defaultValue);
  Enter(controller_->defaultState, 0);
}

namespace {

void SetLocalPose(Transform& target, Vector3 position, Quaternion rotation) {
  target.SetLocalPosition(position);
  target.SetLocalRotation(rotation);
}

}  // namespace

// A new controller starts from the rest poses the last one left.
void Animator::BindDrivenTransforms() {
  // This has to come before the rest poses are read below, or the last controller's pose would be
  // recorded as the new rest.
  for (DrivenTransform& d : driven_) {
    if (d.posed && d.target) SetLocalPose(*d.target, d.restPosition, d.restRotation);
  }
  driven_.clear();
  if (!controller_) return;
  for (const std::string& path : controller_->drivenTransforms) {
    DrivenTransform d;
    // An empty path stands for the animator's own object.
    d.target = path.empty() ? &transform() : transform().Find(path);
    if (d.target) {
      d.restPosition = d.target->LocalPosition();
      d.restRotation = d.target->LocalRotation();
    } else {
      Log::Warning("animator " + controller_->name + " drives \"" + path + "\", which is not below the object",
                   gameObject().Name());
    }
    // Added even when the target was not found, because pose drivers refer to these entries by
    // index.
    driven_.push_back(d);
  }
}

// Builds each pose from rest and not from the previous frame's pose, so offsets do not pile up
// over time.
void Animator::ApplyPoses() {
  if (driven_.empty() || !controller_ || state_ < 0) return;
  const AnimatorState& s = controller_->states[state_];
  // A looping state at 2.25 is sampled at 0.25, while one that does not loop holds its last pose
  // from 1 onwards.
  const float t = s.loop ? normalizedTime_ - std::floor(normalizedTime_) : std::clamp(normalizedTime_, 0.0f, 1.0f);
  for (DrivenTransform& d : driven_) {
    d.offsetPosition = Vector3(0);
    d.offsetRotation = Identity();
    d.drivenNow = false;
  }
  for (const AnimatorPoseDriver& pose : s.poses) {
    DrivenTransform& d = driven_[static_cast<std::size_t>(pose.target)];
    // A negative index means no weight parameter, and the pose then applies in full.
    const float weight = pose.weight >= 0 ? values_[static_cast<std::size_t>(pose.weight)] : 1.0f;
    if (!pose.position.Empty()) d.offsetPosition += pose.position.Evaluate(t) * weight;
    // The weight scales the angles before they become a rotation: 10 degrees at weight 0.5 turns
    // by 5. Several drivers of one transform combine in their authored order.
    if (!pose.rotation.Empty()) d.offsetRotation = d.offsetRotation * Euler(pose.rotation.Evaluate(t) * weight);
    d.drivenNow = true;
  }
  for (DrivenTransform& d : driven_) {
    // A transform that has just stopped being driven gets one more pass. Its offsets are zero, so
    // this writes the rest pose, and afterwards the transform is left alone for other code to
    // move.
    if (!d.target || (!d.drivenNow && !d.posed)) continue;
    SetLocalPose(*d.target, d.restPosition + d.offsetPosition, d.restRotation * d.offsetRotation);
    d.posed = d.drivenNow;
  }
}

// A parameter of another type counts as missing: SetFloat on a bool changes nothing, and GetFloat
// on it returns 0.
int Animator::Parameter(std::string_view name, AnimatorParameterType type) const {
  int index = controller_ ? controller_->FindParameter(name) : -1;
  const bool matches = index >= 0 && controller_->parameters[index].type == type;
  if (!matches) {
    Log::Limited(LogLevel::Warning, "animator-parameter-" + std::string(name),
                 "animator has no " + std::string(ParameterTypeName(type)) + " parameter named " + std::string(name));
    return -1;
  }
  return index;
}

void Animator::Set(std::string_view name, AnimatorParameterType type, float value) {
  if (int i = Parameter(name, type); i >= 0) values_[i] = value;
}

float Animator::Get(std::string_view name, AnimatorParameterType type) const {
  int i = Parameter(name, type);
  return i >= 0 ? values_[i] : 0.0f;
}

void Animator::SetBool(std::string_view name, bool value) { Set(name, AnimatorParameterType::Bool, value ? 1.0f : 0.0f); }
bool Animator::GetBool(std::string_view name) const { return Get(name, AnimatorParameterType::Bool) != 0; }
void Animator::SetInteger(std::string_view name, int value) { Set(name, AnimatorParameterType::Int, static_cast<float>(value)); }
int Animator::GetInteger(std::string_view name) const { return static_cast<int>(Get(name, AnimatorParameterType::Int)); }
void Animator::SetFloat(std::string_view name, float value) { Set(name, AnimatorParameterType::Float, value); }
float Animator::GetFloat(std::string_view name) const { return Get(name, AnimatorParameterType::Float); }
// The trigger stays set until a transition that tests it is taken or ResetTrigger is called, so it
// can wait across frames.
void Animator::SetTrigger(std::string_view name) { Set(name, AnimatorParameterType::Trigger, 1); }
void Animator::ResetTrigger(std::string_view name) { Set(name, AnimatorParameterType::Trigger, 0); }

void Animator::Play(std::string_view state, float normalizedTime) {
  int index = controller_ ? controller_->FindState(state) : -1;
  if (index < 0) {
    Log::Warning("animator has no state named " + std::string(state), gameObject().Name());
    return;
  }
  // Negative and non-finite times start the state at 0. Playing the current state restarts it and
  // raises both of its events.
  Enter(index, std::isfinite(normalizedTime) ? std::max(normalizedTime, 0.0f) : 0.0f);
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo() const {
  AnimatorStateInfo info;
  // Without a current state the caller gets the defaults: empty names and zero length.
  if (!controller_ || state_ < 0) return info;
  const AnimatorState& s = controller_->states[state_];
  info.name = s.name;
  info.tag = s.tag;
  info.normalizedTime = normalizedTime_;
  info.length = s.length;
  info.speed = s.speed * speed;
  return info;
}

void Animator::Enter(int state, float normalizedTime) {
  // Exit handlers still see the old state as current, while enter handlers below see the new one.
  if (state_ >= 0) onStateExit.Invoke(controller_->states[state_].name);
  state_ = state;
  normalizedTime_ = normalizedTime;
  justEntered_ = true;
  onStateEnter.Invoke(controller_->states[state_].name);
}

bool Animator::Holds(const AnimatorTransition& t) const {
  if (t.from != AnimatorTransition::kAnyState && t.from != state_) return false;
  if (t.from == AnimatorTransition::kAnyState && t.to == state_ && !t.canTransitionToSelf) return false;
  // The exit time is compared with the whole time and not with the place in the loop: with 0.9, a
  // looping state at 1.2 already qualifies.
  if (t.exitTime && normalizedTime_ < *t.exitTime) return false;
  // All conditions must hold, so a transition without any is taken as soon as the checks above
  // pass.
  for (const AnimatorCondition& c : t.conditions) {
    float v = values_[c.parameter];
    bool ok = false;
    switch (c.mode) {
      case AnimatorConditionMode::If: ok = v != 0; break;
      case AnimatorConditionMode::IfNot: ok = v == 0; break;
      case AnimatorConditionMode::Greater: ok = v > c.threshold; break;
      case AnimatorConditionMode::Less: ok = v < c.threshold; break;
      case AnimatorConditionMode::Equals: ok = v == c.threshold; break;
      case AnimatorConditionMode::NotEqual: ok = v != c.threshold; break;
    }
    if (!ok) return false;
  }
  return true;
}

bool Animator::TakeTransition() {
  // Transitions from any state are checked first, then the current state's, each in authored order.
  for (bool fromAny : {true, false}) {
    for (const AnimatorTransition& t : controller_->transitions) {
      if ((t.from == AnimatorTransition::kAnyState) != fromAny || !Holds(t)) continue;
      for (const AnimatorCondition& c : t.conditions) {
        // Only the triggers of the transition being taken are used up; others stay pending. This
        // comes before Enter, so its handlers see them cleared.
        if (controller_->parameters[c.parameter].type == AnimatorParameterType::Trigger) values_[c.parameter] = 0;
      }
      Enter(t.to, 0);
      return true;
    }
  }
  return false;
}

// Fires the events after from and up to to, so one lying on a frame's edge fires once. includeFrom
// adds the start itself, without which an event at time 0 would be lost on entry. In a looping
// state going from 0.9 to 1.2, an event at 0.1 is tried at 0.1, too early, and at 1.1, where it
// fires.
void Animator::FireEvents(float from, float to, bool includeFrom) {
  const AnimatorState& s = controller_->states[state_];
  if (s.events.empty()) return;
  const std::string stateName = s.name;
  const std::vector<AnimatorEvent> events = s.events;  // a handler may change the state
  // A state that does not loop looks at loop 0 only, so its events do not repeat as its time grows
  // past 1.
  const int firstLoop = s.loop ? static_cast<int>(std::floor(from)) : 0;
  const int lastLoop = s.loop ? std::min(static_cast<int>(std::floor(to)), firstLoop + kMaxLoopsPerAdvance) : 0;
  for (int loop = firstLoop; loop <= lastLoop; ++loop) {
    for (const AnimatorEvent& e : events) {
      float at = static_cast<float>(loop) + e.time;
      bool after = includeFrom ? at >= from : at > from;
      if (!after || at > to) continue;
      if (MethodRegistry::Instance().Invoke(gameObject(), e.function) == 0) {
        Log::Limited(LogLevel::Warning, "animator-event-" + e.function,
                     "animation event " + e.function + " of state " + stateName + " has no receiver");
      }
    }
  }
}

void Animator::Advance(float seconds) {
  if (!controller_ || state_ < 0) return;
  // Taken before time moves, so parameters set during this frame's updates act at once and the
  // step goes to the new state.
  TakeTransition();
  const AnimatorState& s = controller_->states[state_];
  const float rate = s.speed * speed;
  const float before = normalizedTime_;
  // A state without length is over as soon as it starts.
  normalizedTime_ = s.length > 0 ? normalizedTime_ + seconds * rate / s.length : std::max(normalizedTime_, 1.0f);
  const int entered = state_;
  FireEvents(before, normalizedTime_, justEntered_);
  // Cleared before the second transition, which may set it again for the next advance.
  justEntered_ = false;
  // Skipped when an event handler has already changed the state, which then stays at least until
  // the next advance.
  if (state_ == entered) TakeTransition();
  // Comes last, so the pose belongs to the state in which the frame ends.
  ApplyPoses();
}

void Animator::LateUpdate() { Advance(Time::DeltaTime()); }

}  // namespace platform
