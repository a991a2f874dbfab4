/*
 * Checks the lookup from English to Russian and the labels that follow it, using the project's own
 * text table. The first two tests call the lookup directly, and the last two drive labels through
 * creation, hiding, destruction and language changes. Each test builds its own World before
 * touching the language, and the second one expects language 0 without setting it, so no language
 * may carry over from a test run earlier.
 */
#include "core/language_manager.h"

#include <gtest/gtest.h>

#include "core/localized_text.h"
#include "platform/object/world.h"

namespace {

TEST(LanguageManager, LooksUpRussianByLowerCaseEnglish) {
  platform::World world;
  LanguageManager::Language = 1;
  struct Case {
    const char* english;
    const char* shown;
  };
  // The two resupply rows look alike but start with different letters, Latin C and Cyrillic С, so
  // they are separate keys with separate Russian texts.
  const Case cases[] = {
      {"Settings", "Настройки"},
      {"SETTINGS", "Настройки"},
      {"settings", "Настройки"},
      {"Settings!", "Settings!"},             // not a key: stays English
      {"English", "English"},                 // no key for it on purpose
      {"Click to resupply", "Пополнить запасы"},
      {"Сlick to resupply", "Пополнить запас"},  // Cyrillic С, lower-cased to с
      {"LOBBY CODE:", "Код комнаты:"},
      {"Map could not be saved", "Не удалось сохранить карту"},
      {"Lobby closed", "Комната закрыта"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(LanguageManager::GetLocalizedString(c.english), c.shown) << c.english;
  // Pins the number of distinct keys, so adding or removing an entry in the content means changing
  // this number too.
  EXPECT_EQ(LanguageManager::RussianLanguage().size(), 199u);
}

TEST(LanguageManager, EnglishReturnsEveryTextUnchanged) {
  platform::World world;
  EXPECT_EQ(LanguageManager::Language.Get(), 0);
  // This key gives "Настройки" under language 1, so getting it back untouched shows that language
  // 0 skips the translation.
  EXPECT_EQ(LanguageManager::GetLocalizedString("settings"), "settings");
  EXPECT_EQ(LanguageManager::GetLocalizedString("Wave"), "Wave");
}

TEST(LocalizedText, FollowsLanguageChangesAndSurvivesDestroyedTexts) {
  platform::World world;
  platform::GameObject& shown = world.CreateGameObject("label");
  shown.AddComponent<platform::Text>().text = "Settings";
  LocalizedText& localized = shown.AddComponent<LocalizedText>();
  platform::GameObject& hidden = world.CreateGameObject("hidden");
  hidden.AddComponent<platform::Text>().text = "Back";
  hidden.AddComponent<LocalizedText>();
  platform::GameObject& doomed = world.CreateGameObject("doomed");
  doomed.AddComponent<platform::Text>().text = "Quit";
  doomed.AddComponent<LocalizedText>();
  // Hidden only after Awake has registered it, so the label stays in the list while it is
  // inactive.
  hidden.SetActive(false);
  world.Destroy(doomed);
  world.Step(0.02f);

  LanguageManager::ChangeLanguage(1);
  EXPECT_EQ(localized.text->text, "Настройки");
  hidden.SetActive(true);
  EXPECT_EQ(hidden.GetComponent<platform::Text>()->text, "Назад");
  LanguageManager::ChangeLanguage(0);
  // Localize translates from the stored original and not from the shown text, which is why English
  // can come back from "Настройки".
  EXPECT_EQ(localized.text->text, "Settings");
  // Three labels registered and the destroyed one was dropped. Showing the hidden one again calls
  // Register a second time, which must not add a duplicate.
  EXPECT_EQ(LocalizedText::localizedTexts.Get().size(), 2u);
}

TEST(LocalizedText, ShownAgainItTakesUpATextSetOrAddedWhileItWasAway) {
  platform::World world;
  LanguageManager::ChangeLanguage(1);
  // Filled in by its screen after it was created empty.
  platform::GameObject& late = world.CreateGameObject("late");
  platform::Text& lateText = late.AddComponent<platform::Text>();
  late.AddComponent<LocalizedText>();
  // Awake has already stored an empty original, and only an empty original lets OnEnable read the
  // label again.
  lateText.text = "Back";
  // Given its text component only after it was created.
  platform::GameObject& bare = world.CreateGameObject("bare");
  LocalizedText& bareLocalized = bare.AddComponent<LocalizedText>();
  bare.AddComponent<platform::Text>().text = "Settings";
  // The first OnEnable is skipped as a repeat of Awake, so it takes this off and on to make the
  // component look at its label again.
  for (platform::GameObject* object : {&late, &bare}) {
    object->SetActive(false);
    object->SetActive(true);
  }
  EXPECT_EQ(lateText.text, "Назад");
  EXPECT_EQ(bare.GetComponent<platform::Text>()->text, "Настройки");
  EXPECT_EQ(bareLocalized.text.Get(), bare.GetComponent<platform::Text>());
  LanguageManager::ChangeLanguage(0);
  EXPECT_EQ(lateText.text, "Back");
}

}  // namespace
