#pragma once

namespace bb {

// Anything with an opacity that a tween can fade: UI widgets, canvas groups, materials.
// A Fadable that is also a Component ties its fades to its object: they end when the object is
// removed.
class Fadable {
public:
    virtual ~Fadable() = default;
    virtual float Alpha() const = 0;
    virtual void SetAlpha(float alpha) = 0;
};

} // namespace bb
