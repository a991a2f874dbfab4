#include "modes/ai_wall.h"

void AiWall::UpdateWallsAtPoints() {
  for (const platform::Ref<AiWall>& wall : AllWalls.Get()) {
    if (wall) wall->UpdateWall();
  }
}

void AiWall::UpdateWall() {}
