/*
 * Aligns the weapon by turning it first and moving it second, since turning also shifts its sight.
 */
#include "world/test.h"

void Test::Update() {
  if (!upd || !ScreenCenter || !Weapon || !Sight) return;
  Weapon->SetEulerAngles(Weapon->EulerAngles() + ScreenCenter->EulerAngles() - Sight->EulerAngles());
  Weapon->SetPosition(Weapon->Position() + ScreenCenter->Position() - Sight->Position());
}
