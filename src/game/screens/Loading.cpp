#include "game/screens/Loading.h"

#include "engine/core/Engine.h"

void Loading::OnFrame() {
    countTime += static_cast<float>(engine().DeltaTime());
    // The load happens after this frame; asking again on a later frame would only repeat it.
    if (countTime > kWaitSeconds && !requested_) {
        requested_ = true;
        engine().scenes().LoadScene(kGameScene);
    }
}
