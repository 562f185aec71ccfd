#include "game/screens/Loading.h"

#include "engine/core/Engine.h"
#include "engine/ui/Slider.h"

#include <algorithm>

void Loading::OnFrame() {
    countTime += static_cast<float>(engine().DeltaTime());
    if (progress) progress->SetValueWithoutNotify(std::min(countTime / kWaitSeconds, 1.0f));
    // The load happens after this frame; asking again on a later frame would only repeat it.
    if (countTime > kWaitSeconds && !requested_) {
        requested_ = true;
        engine().scenes().LoadScene(kGameScene);
    }
}
