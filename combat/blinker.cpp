/*
 * Derives lit or dark from the time within a period of two intervals: at 0.25 s, an elapsed 0.3 s
 * is dark. A zero or negative interval stays lit.
 */
#include "combat/blinker.h"

#include <cmath>

#include "platform/object/game_object.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/time/clock.h"

void Blinker::Update() {
  elapsed_ += platform::Time::DeltaTime();
  const bool lit = !(Interval > 0) || std::fmod(elapsed_, 2 * Interval) < Interval;
  if (auto* light = GetComponent<platform::Light>(); light && light->Enabled() != lit) light->SetEnabled(lit);
  if (auto* mesh = GetComponent<platform::MeshRenderer>(); mesh && mesh->Enabled() != lit) mesh->SetEnabled(lit);
}
