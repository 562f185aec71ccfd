#include "game/screens/AboutCo.h"

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/data/GameVersion.h"
#include "game/screens/ScreenText.h"

#include <string>

void AboutCo::OnFirstActive() {
    engine().scheduler().After(&gameObject(), kArmSeconds, [this] { OnInit(); });
    // The game's own version; the ad SDK's (sdkVer) is no business of the player's.
    if (_verText) _verText->SetText(ScreenText::Say("Version ", "版本 ") + std::string(GameVersion()));
}

void AboutCo::OnInit() {
    if (auto* button = gameObject().GetComponent<bb::Button>()) button->onClick.AddListener([this] { onClickBtn(); });
}

void AboutCo::onClickBtn() {
    engine().Destroy(_root ? _root : &gameObject());
}
