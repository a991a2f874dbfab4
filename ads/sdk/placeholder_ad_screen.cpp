/*
 * Builds one overlay object per world and draws banners and a single interstitial on it as
 * ordinary UI panels. Current finds or makes the overlay, and the other methods hang their panels
 * beneath its transform. The reference to the open interstitial doubles as the flag that refuses a
 * second one, and closing clears it. NextFrame runs callbacks through a coroutine on the overlay
 * itself.
 */
#include "ads/sdk/placeholder_ad_screen.h"

#include <utility>

#include "platform/object/peer_local.h"
#include "platform/object/world.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace {

using platform::Color;
using platform::GameObject;
using platform::RectTransform;
using platform::Vector2;

platform::PeerLocal<platform::Ref<PlaceholderAdScreen>> current;

constexpr Color kInterstitialColor{0.10f, 0.12f, 0.16f, 1};
constexpr Color kCloseColor{0.85f, 0.85f, 0.85f, 1};
constexpr Color kLabelColor{0.12f, 0.12f, 0.12f, 1};

RectTransform& Layout(GameObject& object, Vector2 anchor, Vector2 position, Vector2 size) {
  RectTransform& rect = object.AddComponent<RectTransform>();
  // With anchors and pivot on the same point, the position is the offset from the parent's corner
  // to the panel's matching corner, and sizeDelta is its full size. The close button's {1, 1} with
  // {-16, -16} thus sits 16 units in from the top right.
  rect.anchorMin = rect.anchorMax = rect.pivot = anchor;
  rect.anchoredPosition = position;
  rect.sizeDelta = size;
  return rect;
}

void Label(GameObject& parent, const char* text, float fontSize, Color color) {
  GameObject& label = parent.GetWorld().CreateGameObject("Label", &parent.transform());
  label.AddComponent<RectTransform>().Stretch();
  platform::Text& shown = label.AddComponent<platform::Text>();
  shown.text = text;
  shown.fontSize = fontSize;
  shown.alignment = platform::TextAnchor::MiddleCenter;
  shown.color = color;
  // Keeps the text out of pointer hits, so a press on the word "Close" reaches the button under
  // it.
  shown.raycastTarget = false;
}

}  // namespace

PlaceholderAdScreen& PlaceholderAdScreen::Current() {
  if (PlaceholderAdScreen* screen = current.Get().Get()) return *screen;
  platform::World& world = *platform::World::Current();
  GameObject& object = world.CreateGameObject("PlaceholderAds");
  world.DontDestroyOnLoad(object);
  object.AddComponent<RectTransform>();
  object.AddComponent<platform::Canvas>().sortingOrder = kSortingOrder;
  PlaceholderAdScreen& screen = object.AddComponent<PlaceholderAdScreen>();
  current = &screen;
  return screen;
}

GameObject& PlaceholderAdScreen::Panel(const char* name, Color color) {
  GameObject& panel = GetWorld().CreateGameObject(name, &transform());
  panel.AddComponent<platform::Image>().color = color;
  return panel;
}

GameObject& PlaceholderAdScreen::AddBanner(AdPlacement placement, Color background) {
  GameObject& banner = Panel("Banner", background);
  // Placement counts y down from the top while the layout counts it up, hence the sign change: y
  // 10 becomes -10.
  Layout(banner, {0, 1}, {placement.position.x, -placement.position.y}, placement.size);
  Label(banner, "Ad", placement.size.y * 0.6f, kLabelColor);
  banner.SetActive(false);
  return banner;
}

bool PlaceholderAdScreen::OpenInterstitial(std::function<void()> onClosed) {
  if (interstitial_) return false;
  GameObject& panel = Panel("Interstitial", kInterstitialColor);
  panel.AddComponent<RectTransform>().Stretch();
  Label(panel, "Ad", 96, {0.9f, 0.9f, 0.9f, 1});
  GameObject& close = GetWorld().CreateGameObject("Close", &panel.transform());
  Layout(close, {1, 1}, {-16, -16}, {140, 56});
  close.AddComponent<platform::Image>().color = kCloseColor;
  Label(close, "Close", 28, kLabelColor);
  close.AddComponent<platform::Button>().onClick.Subscribe(
      [this, onClosed = std::move(onClosed)] {
        // The panel goes and the reference is cleared before the callback runs, so a handler may
        // open the next interstitial at once; with the reference still set it would be refused.
        if (GameObject* open = interstitial_.Get()) platform::Destroy(*open);
        interstitial_ = nullptr;
        onClosed();
      });
  interstitial_ = &panel;
  return true;
}

void PlaceholderAdScreen::NextFrame(std::function<void()> call) { StartCoroutine(CallNextFrame(std::move(call))); }

// Takes the callback by value because the coroutine outlives the caller's argument across the
// wait.
platform::Routine PlaceholderAdScreen::CallNextFrame(std::function<void()> call) {
  co_await platform::NextFrame();
  call();
}
