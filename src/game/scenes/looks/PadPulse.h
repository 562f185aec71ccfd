#pragma once
#include "engine/core/Component.h"

#include <memory>

#include <glm/vec4.hpp>

namespace bb {
class GameObject;
class Image;
class Material;
} // namespace bb
class DJ;

// Makes a pad read as a power-up: the tile in its kind's colour (gold for x2, orange for BIG), a
// halo that pulses under it, the label bobbing over it. While a die sits on the pad the halo
// takes that die's camp colour and beats faster: the camp about to claim it shows. Drawing only:
// nothing the match reads is touched.
class PadPulse : public bb::Component {
public:
    struct Parts {
        DJ* pad = nullptr;
        std::shared_ptr<bb::Material> tile;
        bb::Image* halo = nullptr;
        bb::GameObject* haloCanvas = nullptr;
        float haloScale = 1.0f;           // the canvas's scale at rest
        bb::GameObject* labels = nullptr; // holds both labels
        bb::Image* icon = nullptr;        // the kind's icon on the tile
    };
    explicit PadPulse(const Parts& parts) : parts_(parts) {}

    // The halo's colour: the camp of the die on the pad, else the kind's colour.
    glm::vec4 HaloColour() const;
    // The halo's scale over its size at rest, at game time `t`.
    float HaloScale(double t) const;

    void OnFrame() override;

    static constexpr float kLabelHeight = 1.0f;

private:
    Parts parts_;
};
