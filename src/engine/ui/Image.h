#pragma once
#include "engine/ui/Graphic.h"

#include <memory>
#include <string>

namespace bb {

struct Sprite;

// A sprite (or a flat colour when it has none) stretched over the rectangle. Sliced draws the
// sprite's borders unscaled around a stretched centre. Filled shows only the fill amount of the
// image, growing from the fill origin; the fill amount only matters for this type.
class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    // Horizontal fills start at Left or Right, vertical ones at Bottom or Top, radial ones sweep
    // from the direction of any of the four.
    enum class FillOrigin { Bottom, Right, Top, Left };

    // Loads "path" as a sprite resource; throws ResourceError when it is missing.
    void SetSprite(const std::string& path);
    void SetSprite(std::shared_ptr<const Sprite> sprite) { sprite_ = std::move(sprite); }
    const std::shared_ptr<const Sprite>& GetSprite() const { return sprite_; }

    Type GetType() const { return type_; }
    void SetType(Type t) { type_ = t; }
    float FillAmount() const { return fill_; }
    // Clamped to 0..1; not-a-number reads as 0.
    void SetFillAmount(float amount);
    FillMethod GetFillMethod() const { return method_; }
    void SetFillMethod(FillMethod m) { method_ = m; }
    FillOrigin GetFillOrigin() const { return origin_; }
    void SetFillOrigin(FillOrigin o) { origin_ = o; }
    bool FillClockwise() const { return clockwise_; }
    void SetFillClockwise(bool on) { clockwise_ = on; }

    // Sizes the rectangle to the sprite's pixels (one canvas unit per pixel).
    void SetNativeSize();

    void Emit(UiDrawContext& context) const override;

private:
    void EmitSliced(UiDrawContext& context, glm::vec4 colour) const;
    void EmitFilled(UiDrawContext& context, glm::vec4 colour) const;

    std::shared_ptr<const Sprite> sprite_;
    Type type_ = Type::Simple;
    FillMethod method_ = FillMethod::Radial360;
    FillOrigin origin_ = FillOrigin::Bottom;
    bool clockwise_ = true;
    float fill_ = 1.0f;
};

} // namespace bb
