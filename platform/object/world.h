// One peer's whole runtime: its objects and scenes, clocks, routines, random source, statics
// (PeerLocal) and platform systems. The world steps frames; see Step for the order inside one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/base/event.h"
#include "platform/object/game_object.h"
#include "platform/object/peer_local.h"
#include "platform/object/random.h"
#include "platform/object/world_system.h"
#include "platform/time/clock.h"
#include "platform/time/routine_scheduler.h"

namespace platform {

struct SceneRequest {
  int buildIndex = -1;  // used when the name is empty
  std::string name;
};

struct SceneInfo {
  SceneId id = 0;
  std::string name;
  int buildIndex = -1;
};

class World {
 public:
  // The scene that objects kept with DontDestroyOnLoad move to.
  static constexpr SceneId kPersistentScene = -1;

  explicit World(std::string name = "world");
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  const std::string& Name() const { return name_; }

  // The world being stepped, or the one a Scope made current; the first world made is current
  // until another is chosen.
  static World* Current();
  class Scope {
   public:
    explicit Scope(World& world);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    World* previous_;
  };

  // One frame: systems' FrameBegin; physics steps (FixedUpdate, simulation, routines waiting for the
  // step, destruction flushed) as many as the frame's time calls for; Update; routines; LateUpdate;
  // destruction flushed; systems' FrameEnd and Render; end-of-frame routines; a requested scene load.
  void Step(float deltaSeconds);
  void StepFrames(int frames, float deltaSeconds = 1.0f / 60.0f);
  void StepSeconds(float seconds, float deltaSeconds = 1.0f / 60.0f);
  Clock& GetClock() { return clock_; }
  RoutineScheduler& Routines() { return routines_; }
  Random& GetRandom() { return random_; }

  GameObject& CreateGameObject(std::string name = "GameObject", Transform* parent = nullptr);
  // Copies an object with its children and registered components; references inside the copy
  // point into the copy. Awake and OnEnable run on the copy before it returns.
  GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
  GameObject& Instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                          Transform* parent = nullptr);
  // Deferred: the object or component is removed after the current physics step's callbacks, or
  // after this frame's updates, or once `delaySeconds` of game time have passed.
  void Destroy(GameObject& target, float delaySeconds = 0);
  void Destroy(Component& target, float delaySeconds = 0);
  void DestroyImmediate(GameObject& target);
  void DontDestroyOnLoad(GameObject& target);

  // Active objects only, as game engines define these look-ups.
  GameObject* Find(std::string_view name) const;
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (const auto& o : objects_) {
      if (o->destroying_ || (!includeInactive && !o->activeInHierarchy_)) continue;
      if (T* t = o->GetComponent<T>()) {
        if constexpr (std::is_base_of_v<Behaviour, T>) {
          if (!includeInactive && !t->Enabled()) continue;
        }
        return t;
      }
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> found;
    for (const auto& o : objects_) {
      if (o->destroying_ || (!includeInactive && !o->activeInHierarchy_)) continue;
      for (T* t : o->GetComponents<T>()) {
        if constexpr (std::is_base_of_v<Behaviour, T>) {
          if (!includeInactive && !t->Enabled()) continue;
        }
        found.push_back(t);
      }
    }
    return found;
  }
  // Objects without a parent in a scene, in the order they were made.
  std::vector<GameObject*> RootObjects(SceneId scene) const;
  std::size_t ObjectCount() const { return objects_.size(); }

  // Scenes. Loading replaces the active scene at the end of the frame; the loader is installed by
  // the content layer and reads content/scenes.
  const SceneInfo& ActiveScene() const { return activeScene_; }
  void LoadScene(int buildIndex);
  void LoadScene(std::string_view name);
  Event<int>& SceneLoaded() { return sceneLoaded_; }
  // Builds the objects of a scene into the world (after BeginScene); false when it cannot be read.
  using SceneLoader = std::function<bool(World&, const SceneRequest&)>;
  static void SetSceneLoader(SceneLoader loader);
  // Empties the active scene at once and makes a new empty one (tests, and the loader).
  SceneInfo& BeginScene(std::string name, int buildIndex);
  // True while the scene's objects are being removed because the scene is unloaded or the world
  // goes away, so an OnDestroy can leave out what only a destroyed object in play should leave behind.
  bool IsSceneUnloading(SceneId scene) const { return tearingDown_ || unloadingScene_ == scene; }

  template <class T>
  T& GetSystem() {
    if (T* found = FindSystem<T>()) return *found;
    auto system = std::make_unique<T>(*this);
    T& ref = *system;
    AddSystem(std::type_index(typeid(T)), std::move(system));
    return ref;
  }
  template <class T>
  T* FindSystem() const {
    auto it = systemsByType_.find(std::type_index(typeid(T)));
    return it == systemsByType_.end() ? nullptr : static_cast<T*>(it->second);
  }

  // While one exists, added components get no Awake or OnEnable; Activate then calls them for a tree.
  class BuildScope {
   public:
    explicit BuildScope(World& world) : world_(world) { ++world_.building_; }
    ~BuildScope() { --world_.building_; }
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;

   private:
    World& world_;
  };
  // Runs Awake and OnEnable for every component of a freshly built tree, parents first.
  void Activate(GameObject& root);

  void Quit() { quitRequested_ = true; }
  bool QuitRequested() const { return quitRequested_; }
  // Calls OnApplicationQuit on every live behaviour.
  void NotifyQuit();

  std::unique_ptr<PeerSlotBase>& PeerSlot(std::size_t slot);

 private:
  friend class GameObject;
  friend class Behaviour;
  friend class Transform;

  struct DelayedDestroy {
    double when;
    Handle target;
  };

  void AddSystem(std::type_index type, std::unique_ptr<WorldSystem> system);
  std::vector<WorldSystem*> SystemsNow() const;
  void RunFixedStep();
  void RunPendingStarts();
  template <class F>
  void ForEachLive(F&& call);
  void FlushDestroyed();
  void ProcessDelayedDestroys();
  void DestroyNow(GameObject& target);
  void DestroyComponentNow(Component& component);
  // OnDisable and OnDestroy for a behaviour that is going away, with its routines stopped.
  void Retire(Behaviour& behaviour);
  void RunPendingSceneLoad();
  void UnloadScene(SceneId scene);
  void Remove(GameObject& target);

  // Called by behaviours as they become live or stop being live.
  void Register(Behaviour& behaviour);
  void Unregister(Behaviour& behaviour);
  void QueueStart(Behaviour& behaviour);
  // Awake if it has not woken yet, then OnEnable if it is enabled on an active object.
  void Wake(Behaviour& behaviour);

  std::string name_;
  Clock clock_;
  RoutineScheduler routines_{clock_};
  Random random_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Behaviour*> live_;
  bool liveHasGaps_ = false;
  std::vector<Ref<Behaviour>> pendingStart_;
  std::vector<Handle> pendingDestroy_;
  std::vector<DelayedDestroy> delayedDestroy_;
  SceneInfo activeScene_;
  SceneId nextSceneId_ = 1;
  std::optional<SceneRequest> pendingScene_;
  Event<int> sceneLoaded_;
  std::vector<std::unique_ptr<WorldSystem>> systems_;
  std::unordered_map<std::type_index, WorldSystem*> systemsByType_;
  std::vector<std::unique_ptr<PeerSlotBase>> peerSlots_;
  bool quitRequested_ = false;
  bool tearingDown_ = false;
  std::optional<SceneId> unloadingScene_;
  int building_ = 0;  // while content or a copy is being built, lifecycle calls wait
};

// Shorthands for game code, acting on the current world.
inline void Destroy(GameObject& target, float delaySeconds = 0) { World::Current()->Destroy(target, delaySeconds); }
inline void Destroy(Component& target, float delaySeconds = 0) { World::Current()->Destroy(target, delaySeconds); }

}  // namespace platform
