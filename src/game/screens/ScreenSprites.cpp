/*
 * Loads art into widgets and turns a resource error into a false result and a debug log line.
 * Other exceptions still reach the caller.
 */
#include "game/screens/ScreenSprites.h"

#include "engine/core/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Sprite.h"

bool ScreenSprites::Set(bb::Image& image, const std::string& path) {
    try {
        image.SetSprite(path);
        return true;
    } catch (const bb::ResourceError& e) {
        // Clears the sprite so that a reused widget does not keep showing its previous picture.
        image.SetSprite(std::shared_ptr<const bb::Sprite>());
        image.engine().log().Debug(e.what());
        return false;
    }
}

bool ScreenSprites::SetTexture(bb::RawImage& image, const std::string& path) {
    try {
        image.SetTexture(path);
        return true;
    } catch (const bb::ResourceError& e) {
        image.SetTexture(std::shared_ptr<const bb::Sprite>());
        image.engine().log().Debug(e.what());
        return false;
    }
}
