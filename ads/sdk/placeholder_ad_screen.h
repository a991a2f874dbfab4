// Where the placeholder networks draw: a canvas of its own above every other, one pixel to a unit,
// kept across scene loads. It also delivers their answers a frame later, as a real network's come.
#pragma once

#include <functional>

#include "ads/sdk/default_ad_network.h"
#include "platform/base/math.h"
#include "platform/object/behaviour.h"
#include "platform/object/game_object.h"
#include "platform/object/ref.h"
#include "platform/time/routine.h"

class PlaceholderAdScreen : public platform::Behaviour {
 public:
  // Above the game's canvases, so an open advertisement takes the pointers beneath it.
  static constexpr int kSortingOrder = 32767;

  // The current world's screen, made on first use.
  static PlaceholderAdScreen& Current();

  // A hidden panel labelled "Ad".
  platform::GameObject& AddBanner(AdPlacement placement, platform::Color background);
  // A full-screen panel with a close button, unless one is open already (then false). The button
  // closes it and then calls `onClosed`.
  bool OpenInterstitial(std::function<void()> onClosed);
  bool InterstitialOpen() const { return static_cast<bool>(interstitial_); }
  void NextFrame(std::function<void()> call);

 private:
  platform::Routine CallNextFrame(std::function<void()> call);
  platform::GameObject& Panel(const char* name, platform::Color color);

  platform::Ref<platform::GameObject> interstitial_;
};
