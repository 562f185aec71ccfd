#pragma once
#include "engine/render/RenderComponent.h"

#include <memory>
#include <vector>

namespace bb {

class Material;
class Mesh;

// Draws a mesh with its object's world transform. Sub-mesh i takes material i (the last one when
// there are fewer). Materials are shared, never copied: changing one changes every renderer using it.
class MeshRenderer : public RenderComponent {
public:
    MeshRenderer() : RenderComponent(Kind::Mesh) {}
    MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material);

    const std::shared_ptr<Mesh>& GetMesh() const { return mesh_; }
    void SetMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }

    // The first material, or null when there is none.
    const std::shared_ptr<Material>& GetMaterial() const;
    // Replaces the first material (adds it when there is none).
    void SetMaterial(std::shared_ptr<Material> material);
    const std::vector<std::shared_ptr<Material>>& Materials() const { return materials_; }
    void SetMaterials(std::vector<std::shared_ptr<Material>> materials) { materials_ = std::move(materials); }

    bool CastShadows() const { return castShadows_; }
    void SetCastShadows(bool on) { castShadows_ = on; }
    bool ReceiveShadows() const { return receiveShadows_; }
    void SetReceiveShadows(bool on) { receiveShadows_ = on; }

private:
    std::shared_ptr<Mesh> mesh_;
    std::vector<std::shared_ptr<Material>> materials_;
    bool castShadows_ = true;
    bool receiveShadows_ = true;
};

} // namespace bb
