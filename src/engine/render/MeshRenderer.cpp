/*
 * Manages the material list behind a mesh renderer, where the single-material calls read and write
 * just the first entry.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace bb {

MeshRenderer::MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material)
    : RenderComponent(Kind::Mesh), mesh_(std::move(mesh)) {
    // A null material leaves the list empty instead of storing a null entry.
    if (material) materials_.push_back(std::move(material));
}

const std::shared_ptr<Material>& MeshRenderer::GetMaterial() const {
    // The getter returns a reference, so the empty case needs an object that outlives the call.
    static const std::shared_ptr<Material> none;
    return materials_.empty() ? none : materials_.front();
}

void MeshRenderer::SetMaterial(std::shared_ptr<Material> material) {
    if (materials_.empty())
        materials_.push_back(std::move(material));
    else
        materials_.front() = std::move(material);
}

} // namespace bb
