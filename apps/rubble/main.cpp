// The game's entry point.
#include "platform/base/log.h"

int main() {
  platform::Log::Info("Rubble starting");
  return 0;
}
