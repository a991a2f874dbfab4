// Hands a world's UI to its renderer: the screen canvases as the overlay, the world canvases as
// draws in the picture, and the pictures UI sprites name through the TextureLibrary.
#pragma once

#include "platform/ui/world_canvas_hits.h"

namespace platform {

class Renderer;
class UiSystem;

// Both must live as long as the connection is used; the renderer's UI sources can be cleared
// with SetOverlay(nullptr, nullptr) and SetWorldCanvases(nullptr).
// Also points the UI's pointers into the world through the main camera.
void ConnectUiToRenderer(UiSystem& ui, Renderer& renderer);

// Rays from the main camera of the current world through screen points.
PointerRays MainCameraRays();

}  // namespace platform
