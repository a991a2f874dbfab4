// The pause panel of a game scene, the first child of its object: resume, restart (single-player
// Demolition and Deathmatch only), settings, "save map" (the host in Building mode), quit, and the
// scoreboard. The game keeps running while it is open.
#pragma once

#include "platform/object/behaviour.h"
#include "platform/object/peer_local.h"
#include "platform/object/ref.h"

class PauseMenu : public platform::Behaviour {
 public:
  static inline platform::PeerLocal<platform::Ref<PauseMenu>> instance;

  platform::Ref<platform::GameObject> restartButton;
  platform::Ref<platform::GameObject> saveButton;

  // Flips the panel. Opening first hands the game's free memory back to the system.
  void ResumeOrPauseButton();
  bool PauseMenuOpened() const;
  // Closes the panel and opens the settings, after an interstitial when one is due.
  void SettingsButton();
  // Saves the current map. Saved: "Map saved succesfully" on the HUD for 2 s, then an interstitial
  // advertisement. Not written: "Map could not be saved", and no advertisement.
  void SaveMap();
  // Clears fires, AI bodies and what the spawn menu placed, then loads the scene again for everybody.
  void RestartButton();
  // Ends the session, if there is one, and goes back to the main menu.
  void QuitButton();

  void Awake() override;

 private:
  platform::GameObject* Panel() const;
  // The save button for the host in Building mode; the restart button, as authored, only in
  // single-player Demolition and Deathmatch.
  void ShowButtons();

  bool restartAuthored_ = false;
};
