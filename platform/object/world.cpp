/*
 * Drives a world frame by frame and carries its objects from creation to deletion. Step advances
 * the clock, runs the physics steps the frame has time for, then the update passes, and flushes
 * destruction between passes. A behaviour passes through Wake, which makes it live and queues its
 * Start, then RunPendingStarts, then the ForEachLive passes, and ends in Retire. Destroy only
 * marks and queues a handle; FlushDestroyed does the deleting, so objects don't vanish under a
 * running pass. Game code finds its world through a per-thread current pointer that Scope sets and
 * restores.
 */
#include "platform/object/world.h"

#include <algorithm>
#include <cmath>

#include "platform/base/log.h"
#include "platform/object/type_registry.h"

namespace platform {
namespace {

// Each thread has its own current world, so a Scope affects only the thread that opened it.
thread_local World* current = nullptr;
// Shared by all worlds and threads, unlike the current world.
World::SceneLoader sceneLoader;

// Peer-locals touched while no world is current (plain tests of game rules).
std::vector<std::unique_ptr<PeerSlotBase>>& DetachedSlots() {
  static thread_local std::vector<std::unique_ptr<PeerSlotBase>> slots;
  return slots;
}

// The clock and the routine scheduler have current pointers of their own, so the three must change
// together; otherwise game code would read one world's time while acting on another.
void MakeCurrent(World* world) {
  current = world;
  Time::SetCurrent(world ? &world->GetClock() : nullptr);
  RoutineScheduler::SetCurrent(world ? &world->Routines() : nullptr);
}

}  // namespace

// Numbers run 0, 1, 2 and are not reused. The same number indexes each world's own slot vector,
// which gives one peer-local a separate value per world.
std::size_t NextPeerLocalSlot() {
  static std::size_t next = 0;
  return next++;
}

// The reference points into a vector that grows on demand, so don't keep it across a request for a
// higher slot. A slot not yet filled holds a null pointer.
std::unique_ptr<PeerSlotBase>& PeerLocalStorage(std::size_t slot) {
  if (World* w = World::Current()) return w->PeerSlot(slot);
  auto& slots = DetachedSlots();
  if (slots.size() <= slot) slots.resize(slot + 1);
  return slots[slot];
}

// The first scene is unnamed and takes id 1, so objects made before any load still belong to a
// scene. The name source reads the current world at the time of the call, and gives an empty
// string when there is none.
World::World(std::string name) : name_(std::move(name)) {
  activeScene_ = {nextSceneId_++, "", -1};
  if (!current) MakeCurrent(this);
  Log::SetPeerNameSource([] { return current ? current->Name() : std::string(); });
}

World::~World() {
  {
    // OnDestroy handlers and destructors below may ask for the current world, so it must be this
    // one.
    Scope scope(*this);
    tearingDown_ = true;
    routines_.StopAll();
    // Every object is told it is going away before any is deleted, so handlers see a consistent world.
    std::vector<GameObject*> all;
    for (auto& o : objects_) all.push_back(o.get());
    for (GameObject* o : all) {
      // Only roots are queued, since DestroyNow takes their children along.
      if (!o->transform().Parent() && !o->destroying_) Destroy(*o);
    }
    FlushDestroyed();
    // Objects go before systems, and systems before peer slots. Left to the members' own
    // destruction, which runs in reverse order of declaration, the slots and systems would be gone
    // while objects were still being deleted.
    objects_.clear();
    systems_.clear();
    systemsByType_.clear();
    peerSlots_.clear();
  }
  // The scope above may have restored this very world as current.
  if (current == this) MakeCurrent(nullptr);
}

World* World::Current() { return current; }

// Scopes nest like a stack: each puts back the world it found, so they must end in reverse order.
World::Scope::Scope(World& world) : previous_(current) { MakeCurrent(&world); }
World::Scope::~Scope() { MakeCurrent(previous_); }

std::unique_ptr<PeerSlotBase>& World::PeerSlot(std::size_t slot) {
  if (peerSlots_.size() <= slot) peerSlots_.resize(slot + 1);
  return peerSlots_[slot];
}

// The sort is stable, so systems with equal Order run in the order they were added. With orders 0
// and 10 present, a new 0 lands between them. Only the owning pointers move, so the raw pointers
// in the map stay valid.
void World::AddSystem(std::type_index type, std::unique_ptr<WorldSystem> system) {
  systemsByType_[type] = system.get();
  systems_.push_back(std::move(system));
  std::stable_sort(systems_.begin(), systems_.end(),
                   [](const auto& a, const auto& b) { return a->Order() < b->Order(); });
}

std::vector<WorldSystem*> World::SystemsNow() const {
  // A system may be made while another one runs (a first sound played from a network call);
  // the phase goes on over the systems it started with, and the new one joins the next phase.
  std::vector<WorldSystem*> now;
  now.reserve(systems_.size());
  for (const auto& s : systems_) now.push_back(s.get());
  return now;
}

void World::Step(float deltaSeconds) {
  Scope scope(*this);
  // A negative, infinite or NaN delta counts as zero: the frame still runs, but time stands still.
  const float unscaled = std::isfinite(deltaSeconds) && deltaSeconds > 0 ? deltaSeconds : 0.0f;
  // The clamp applies to game time only; unscaledTime and realtime take the full delta.
  const float scaled = std::min(unscaled, Clock::kMaximumDeltaTime) * clock_.timeScale;
  ++clock_.frameCount;
  clock_.unscaledDeltaTime = unscaled;
  clock_.unscaledTime += unscaled;
  clock_.realtime += unscaled;
  clock_.frameDeltaTime = scaled;
  clock_.frameTime += scaled;

  for (WorldSystem* s : SystemsNow()) s->FrameBegin();

  // Enough steps to reach the frame's time, bounded by the longest frame.
  const int maxSteps = static_cast<int>(std::ceil(Clock::kMaximumDeltaTime / clock_.fixedDeltaTime)) + 1;
  // Time too short for a step carries over to later frames. From zero, a frame of 0.05 with steps
  // of 0.02 runs steps at 0.02 and 0.04 and leaves 0.01. The small tolerance keeps rounding from
  // pushing a due step into the next frame.
  for (int steps = 0; steps < maxSteps && clock_.fixedTime + clock_.fixedDeltaTime <= clock_.frameTime + 1e-7;
       ++steps) {
    RunFixedStep();
  }

  // The physics steps left the clock showing fixed time; Update and what follows must see frame
  // time again.
  clock_.inFixedStep = false;
  clock_.time = clock_.frameTime;
  clock_.deltaTime = clock_.frameDeltaTime;
  RunPendingStarts();
  ForEachLive([](Behaviour& b) { b.Update(); });
  routines_.Resume(RoutinePhase::Frame);
  ForEachLive([](Behaviour& b) { b.LateUpdate(); });
  ProcessDelayedDestroys();
  FlushDestroyed();
  for (WorldSystem* s : SystemsNow()) s->FrameEnd();
  for (WorldSystem* s : SystemsNow()) s->Render();
  routines_.Resume(RoutinePhase::EndOfFrame);
  // Catches what FrameEnd, Render and the end-of-frame routines destroyed.
  FlushDestroyed();
  // Comes last because it may replace the objects that the passes above walk over.
  RunPendingSceneLoad();
}

void World::RunFixedStep() {
  clock_.fixedTime += clock_.fixedDeltaTime;
  clock_.inFixedStep = true;
  clock_.time = clock_.fixedTime;
  clock_.deltaTime = clock_.fixedDeltaTime;
  // Starts are run here as well as before Update, so a behaviour gets its Start before its first
  // FixedUpdate.
  RunPendingStarts();
  ForEachLive([](Behaviour& b) { b.FixedUpdate(); });
  for (WorldSystem* s : SystemsNow()) s->PhysicsStep(clock_.fixedDeltaTime);
  routines_.Resume(RoutinePhase::PhysicsStep);
  FlushDestroyed();
}

void World::StepFrames(int frames, float deltaSeconds) {
  for (int i = 0; i < frames; ++i) Step(deltaSeconds);
}

void World::StepSeconds(float seconds, float deltaSeconds) {
  // The small subtraction stops a quotient that rounds to just above 60 from becoming 61 frames. A
  // real remainder still rounds up: 0.1 seconds at 0.04 is 2.5, so 3 frames.
  const int frames = static_cast<int>(std::ceil(seconds / deltaSeconds - 1e-4f));
  StepFrames(frames, deltaSeconds);
}

// Walks by index because a call may append to live_ and reallocate it. Behaviours that stop being
// live leave a null in their slot, so the others keep their places until the pass ends.
template <class F>
void World::ForEachLive(F&& call) {
  // Behaviours that become live during the pass wait for the next one.
  const std::size_t count = live_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Behaviour* b = live_[i];
    if (b && b->live_ && b->started_) call(*b);
  }
  if (liveHasGaps_) {
    std::erase(live_, nullptr);
    // Closing gaps shifts later entries, so their slots must be renumbered: [A, null, C] becomes
    // [A, C] and C's slot goes from 2 to 1.
    for (std::size_t i = 0; i < live_.size(); ++i) live_[i]->updateSlot_ = static_cast<int>(i);
    liveHasGaps_ = false;
  }
}

void World::Register(Behaviour& behaviour) {
  behaviour.updateSlot_ = static_cast<int>(live_.size());
  live_.push_back(&behaviour);
}

// Uses the remembered slot instead of a search, and checks that the slot really holds this
// behaviour. The slot is then -1, so a second call does nothing.
void World::Unregister(Behaviour& behaviour) {
  if (behaviour.updateSlot_ >= 0 && behaviour.updateSlot_ < static_cast<int>(live_.size()) &&
      live_[static_cast<std::size_t>(behaviour.updateSlot_)] == &behaviour) {
    live_[static_cast<std::size_t>(behaviour.updateSlot_)] = nullptr;
    liveHasGaps_ = true;
  }
  behaviour.updateSlot_ = -1;
}

void World::QueueStart(Behaviour& behaviour) {
  if (behaviour.queuedForStart_) return;
  behaviour.queuedForStart_ = true;
  pendingStart_.emplace_back(&behaviour);
}

void World::RunPendingStarts() {
  // Start may create objects whose Start must also run before the first Update.
  for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
    Behaviour* b = pendingStart_[i].Get();
    if (!b) continue;
    // Cleared before the checks, so a behaviour skipped here because it was disabled can be queued
    // again when it is next enabled.
    b->queuedForStart_ = false;
    if (b->started_ || !b->live_ || b->IsBeingDestroyed()) continue;
    b->started_ = true;
    b->Start();
  }
  pendingStart_.clear();
}

GameObject& World::CreateGameObject(std::string name, Transform* parent) {
  Scope scope(*this);
  objects_.push_back(std::unique_ptr<GameObject>(new GameObject(*this, std::move(name))));
  GameObject& o = *objects_.back();
  o.worldIndex_ = objects_.size() - 1;
  o.scene_ = activeScene_.id;
  if (parent) o.transform().SetParent(parent, false);
  return o;
}

GameObject& World::Instantiate(const GameObject& original, Transform* parent) {
  Scope scope(*this);
  return TypeRegistry::Instance().Clone(*this, original, parent);
}

GameObject& World::Instantiate(const GameObject& original, Vector3 position, Quaternion rotation, Transform* parent) {
  Scope scope(*this);
  return TypeRegistry::Instance().Clone(*this, original, parent, position, rotation);
}

// Without a delay the object is marked at once, so look-ups skip it and repeated calls do nothing,
// though it exists until the flush. With a delay it stays unmarked and findable until the time
// comes.
void World::Destroy(GameObject& target, float delaySeconds) {
  if (target.destroying_) return;
  if (delaySeconds > 0) {
    delayedDestroy_.push_back({clock_.time + delaySeconds, target.GetHandle()});
    return;
  }
  target.destroying_ = true;
  pendingDestroy_.push_back(target.GetHandle());
}

void World::Destroy(Component& target, float delaySeconds) {
  if (target.destroying_) return;
  if (dynamic_cast<Transform*>(&target)) {
    Log::Error("A transform cannot be removed from its object", target.Name());
    return;
  }
  if (delaySeconds > 0) {
    delayedDestroy_.push_back({clock_.time + delaySeconds, target.GetHandle()});
    return;
  }
  target.destroying_ = true;
  pendingDestroy_.push_back(target.GetHandle());
}

void World::DestroyImmediate(GameObject& target) {
  Scope scope(*this);
  DestroyNow(target);
}

// A target destroyed at time 2.0 with a delay of 0.5 is due in the first frame whose time reaches
// 2.5. Handles are resolved only then, so a target that has gone meanwhile matches neither cast
// and is skipped.
void World::ProcessDelayedDestroys() {
  if (delayedDestroy_.empty()) return;
  std::vector<DelayedDestroy> due;
  std::erase_if(delayedDestroy_, [&](const DelayedDestroy& d) {
    if (d.when <= clock_.time) due.push_back(d);
    return d.when <= clock_.time;
  });
  for (const DelayedDestroy& d : due) {
    Object* o = Object::Resolve(d.target);
    if (auto* g = dynamic_cast<GameObject*>(o)) {
      Destroy(*g);
    } else if (auto* c = dynamic_cast<Component*>(o)) {
      Destroy(*c);
    }
  }
}

void World::FlushDestroyed() {
  // OnDestroy handlers may destroy more; keep going until nothing is left.
  while (!pendingDestroy_.empty()) {
    std::vector<Handle> batch;
    // Swapping the queue out lets handlers add to pendingDestroy_ without disturbing the loop over
    // this batch.
    batch.swap(pendingDestroy_);
    for (Handle h : batch) {
      Object* o = Object::Resolve(h);
      if (auto* g = dynamic_cast<GameObject*>(o)) {
        DestroyNow(*g);
      } else if (auto* c = dynamic_cast<Component*>(o)) {
        DestroyComponentNow(*c);
      }
    }
  }
}

// live_ is cleared before any handler runs, so a pass in progress skips the behaviour. OnDisable
// is called only if it was live, and OnDestroy only if Awake ran.
void World::Retire(Behaviour& b) {
  b.destroying_ = true;
  const bool wasLive = b.live_;
  if (wasLive) {
    b.live_ = false;
    Unregister(b);
  }
  routines_.StopOwner(b.InstanceId());
  if (wasLive) b.OnDisable();
  if (b.awoken_) b.OnDestroy();
}

void World::DestroyComponentNow(Component& component) {
  component.destroying_ = true;
  if (auto* b = dynamic_cast<Behaviour*>(&component)) Retire(*b);
  component.owner_->ForgetLookups();
  auto& list = component.owner_->components_;
  // Searched for after Retire, because handlers may have changed the list. The component leaves
  // the list before it is deleted, so its destructor doesn't run in the middle of the erase.
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &component; });
  if (it != list.end()) {
    std::unique_ptr<Component> doomed = std::move(*it);
    list.erase(it);
  }
}

void World::DestroyNow(GameObject& target) {
  // Tell the components of the whole hierarchy first, then delete it bottom-up.
  std::vector<Ref<Behaviour>> behaviours;
  std::vector<Transform*> stack{&target.transform()};
  while (!stack.empty()) {
    GameObject& o = stack.back()->gameObject();
    stack.pop_back();
    o.destroying_ = true;
    for (Behaviour* b : o.GetComponents<Behaviour>()) behaviours.emplace_back(b);
    for (Transform* child : o.transform().Children()) stack.push_back(child);
  }
  // Held as Refs since one handler may delete another behaviour in the list.
  for (const Ref<Behaviour>& ref : behaviours) {
    if (Behaviour* b = ref.Get()) Retire(*b);
  }
  Remove(target);
}

void World::Remove(GameObject& target) {
  // A copy, because each removed child detaches itself from the parent's own list.
  std::vector<Ref<Transform>> children(target.transform().Children().begin(), target.transform().Children().end());
  for (const Ref<Transform>& child : children) {
    if (Transform* t = child.Get()) Remove(t->gameObject());
  }
  target.transform().DetachFromParent();
  const std::size_t index = target.worldIndex_;
  if (index >= objects_.size() || objects_[index].get() != &target) return;
  // The last object fills the hole, which avoids shifting the rest: removing B from [A, B, C, D]
  // gives [A, D, C], and D's index becomes 1. The doomed object is deleted on return, once the
  // array is consistent again.
  std::unique_ptr<GameObject> doomed = std::move(objects_[index]);
  if (index + 1 != objects_.size()) {
    objects_[index] = std::move(objects_.back());
    objects_[index]->worldIndex_ = index;
  }
  objects_.pop_back();
}

// Moves the whole tree from its root, even when called on a child, because UnloadScene picks roots
// by scene id.
void World::DontDestroyOnLoad(GameObject& target) {
  GameObject& root = target.transform().Root().gameObject();
  std::vector<Transform*> stack{&root.transform()};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    t->gameObject().scene_ = kPersistentScene;
    for (Transform* c : t->Children()) stack.push_back(c);
  }
}

GameObject* World::Find(std::string_view name) const {
  for (const auto& o : objects_) {
    if (!o->destroying_ && o->activeInHierarchy_ && o->name_ == name) return o.get();
  }
  return nullptr;
}

GameObject* World::FindWithTag(std::string_view tag) const {
  for (const auto& o : objects_) {
    if (!o->destroying_ && o->activeInHierarchy_ && o->tag_ == tag) return o.get();
  }
  return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> found;
  for (const auto& o : objects_) {
    if (!o->destroying_ && o->activeInHierarchy_ && o->tag_ == tag) found.push_back(o.get());
  }
  return found;
}

std::vector<GameObject*> World::RootObjects(SceneId scene) const {
  std::vector<GameObject*> roots;
  for (const auto& o : objects_) {
    if (!o->destroying_ && o->scene_ == scene && !o->transform().Parent()) roots.push_back(o.get());
  }
  return roots;
}

void World::SetSceneLoader(SceneLoader loader) { sceneLoader = std::move(loader); }

// Only records the request; a later call in the same frame replaces it.
void World::LoadScene(int buildIndex) { pendingScene_ = SceneRequest{buildIndex, ""}; }

void World::LoadScene(std::string_view name) { pendingScene_ = SceneRequest{-1, std::string(name)}; }

void World::UnloadScene(SceneId scene) {
  for (WorldSystem* s : SystemsNow()) s->SceneUnloading();
  // Must stay set through the flush, as OnDestroy handlers ask IsSceneUnloading during it.
  unloadingScene_ = scene;
  for (GameObject* root : RootObjects(scene)) Destroy(*root);
  FlushDestroyed();
  unloadingScene_.reset();
}

SceneInfo& World::BeginScene(std::string name, int buildIndex) {
  Scope scope(*this);
  UnloadScene(activeScene_.id);
  activeScene_ = {nextSceneId_++, std::move(name), buildIndex};
  return activeScene_;
}

void World::RunPendingSceneLoad() {
  if (!pendingScene_) return;
  SceneRequest request = *pendingScene_;
  // Cleared before the loader runs, so a request made by the loader or a SceneLoaded handler is
  // kept for the next frame.
  pendingScene_.reset();
  if (!sceneLoader) {
    Log::Error("No scene loader is installed; the scene was not loaded");
    return;
  }
  if (!sceneLoader(*this, request)) return;
  // Reports the active scene's index rather than the request's, which is -1 for a load by name.
  sceneLoaded_.Invoke(activeScene_.buildIndex);
}

void World::Activate(GameObject& root) {
  std::vector<Ref<GameObject>> order;
  std::vector<Transform*> stack{&root.transform()};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    order.emplace_back(&t->gameObject());
    // Pushed in reverse so siblings come off the stack in order: a root with children A and B,
    // where A has child A1, gives root, A, A1, B.
    for (auto it = t->Children().rbegin(); it != t->Children().rend(); ++it) stack.push_back(*it);
  }
  for (const Ref<GameObject>& ref : order) {
    GameObject* o = ref.Get();
    if (!o || o->destroying_ || !o->activeInHierarchy_) continue;
    // Collected first because Awake may add components to the list being read.
    std::vector<Ref<Behaviour>> behaviours;
    for (const auto& c : o->components_) {
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) behaviours.emplace_back(b);
    }
    for (const Ref<Behaviour>& bref : behaviours) {
      if (Behaviour* b = bref.Get()) Wake(*b);
    }
  }
}

void World::Wake(Behaviour& b) {
  if (b.IsBeingDestroyed() || !b.gameObject().activeInHierarchy_) return;
  if (!b.awoken_) {
    // Set before the call, so a Wake reached from inside Awake doesn't run it twice.
    b.awoken_ = true;
    b.Awake();
  }
  // Awake may have disabled, deactivated or destroyed it.
  if (b.enabled_ && !b.live_ && b.gameObject().activeInHierarchy_ && !b.IsBeingDestroyed()) {
    b.live_ = true;
    Register(b);
    b.OnEnable();
    // Start waits for the next RunPendingStarts, which drops the behaviour if OnEnable has
    // disabled it again.
    if (!b.started_) QueueStart(b);
  }
}

// Follows ForEachLive's rules, so a behaviour must be both live and started to be told.
void World::NotifyQuit() {
  Scope scope(*this);
  ForEachLive([](Behaviour& b) { b.OnApplicationQuit(); });
}

}  // namespace platform
