#include "game/screens/AboutCo.h"

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/services/AdSdkManager.h"

void AboutCo::OnFirstActive() {
    engine().scheduler().After(&gameObject(), kArmSeconds, [this] { OnInit(); });
    if (_verText) _verText->SetText(AdSdkManager::Instance()->sdkVer);
}

void AboutCo::OnInit() {
    if (auto* button = gameObject().GetComponent<bb::Button>()) button->onClick.AddListener([this] { onClickBtn(); });
}

void AboutCo::onClickBtn() {
    engine().Destroy(_root ? _root : &gameObject());
}
