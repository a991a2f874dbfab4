/*
 * Builds one pool of inactive copies per effect template on waking, then hands the copies out in
 * rotation. Awake has to run before getEffect, which matches the instantiated object's name and
 * not the template's path.
 */
#include "world/effect_pool.h"

#include "platform/base/log.h"
#include "platform/object/content.h"
#include "platform/object/world.h"

void EffectPool::Awake() {
  instance = this;
  for (const platform::TemplateRef& effect : effects) {
    Pool pool;
    // Not fixed: the first copy's name can raise it inside the loop, with the default budget from
    // 5 to 20 * 5 = 100.
    int count = effectBudget;
    for (int i = 0; i < count; ++i) {
      platform::GameObject* copy = platform::Content::Instantiate(GetWorld(), effect.path);
      if (!copy) break;
      // High-quality debris is many short bursts at once; it gets a larger pool.
      if (i == 0 && copy->Name() == "DebrisHQ") count = 20 * effectBudget;
      pool.name = copy->Name();
      copy->SetActive(false);
      if (auto* particles = copy->GetComponent<platform::ParticleSystem>()) pool.copies.emplace_back(particles);
    }
    pools.push_back(std::move(pool));
  }
}

platform::ParticleSystem* EffectPool::getEffect(std::string_view fx) {
  for (auto pool = pools.rbegin(); pool != pools.rend(); ++pool) {
    if (pool->name != fx) continue;
    if (pool->copies.empty()) return nullptr;
    platform::Ref<platform::ParticleSystem> next = pool->copies.front();
    pool->copies.erase(pool->copies.begin());
    // Going to the back makes this copy the last to be reused: A, B, C are served as A, B, C, A.
    pool->copies.push_back(next);
    platform::ParticleSystem* particles = next.Get();
    if (particles) particles->gameObject().SetActive(true);
    return particles;
  }
  platform::Log::Warning("Effect " + std::string(fx) + " was not found");
  return nullptr;
}
