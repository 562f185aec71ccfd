#pragma once
// The renderer's private state, shared by its two source files: Renderer.cpp draws the scene's
// meshes and shadows, RendererOverlay.cpp the immediate geometry (text, widgets, lines, particles).
#include "engine/render/Renderer.h"

#include "detail/GlProgram.h"
#include "detail/GpuCache.h"
#include "detail/ImmediateBatch.h"
#include "detail/Shaders.h"
#include "engine/core/Engine.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/FontMeasurer.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/TextMesh.h"
#include "engine/render/Texture.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/Utf8.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <stdexcept>
#include <string_view>

#include <glm/gtc/matrix_transform.hpp>

namespace bb {

namespace detail {

constexpr const char* kFontResource = "Brawlbox/Font/wqy-microhei";
// The same face the build copies into the assets, for runs from a tree whose assets lack it.
constexpr const char* kSystemFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

constexpr float kModeColor = 0.0f, kModeTexture = 1.0f, kModeGlyph = 2.0f, kModeDot = 3.0f;

struct Frustum {
    glm::vec4 planes[6];
    explicit Frustum(const glm::mat4& m) {
        const glm::mat4 t = glm::transpose(m);
        planes[0] = t[3] + t[0];
        planes[1] = t[3] - t[0];
        planes[2] = t[3] + t[1];
        planes[3] = t[3] - t[1];
        planes[4] = t[3] + t[2];
        planes[5] = t[3] - t[2];
    }
    bool Intersects(const Bounds& b) const {
        const glm::vec3 c = b.Center(), e = b.Extents();
        for (const auto& p : planes) {
            const glm::vec3 n(p);
            const float r = std::abs(n.x) * e.x + std::abs(n.y) * e.y + std::abs(n.z) * e.z;
            if (glm::dot(n, c) + p.w < -r) return false;
        }
        return true;
    }
};

struct MeshItem {
    const MeshRenderer* renderer;
    glm::mat4 world;
    Bounds bounds;
    int layer;
};

struct DrawItem {
    const MeshItem* item;
    const std::shared_ptr<Mesh>* mesh;
    const Material* material;
    uint32_t subMesh;
    float depth; // along the camera's view, for transparent sorting
    // Copies of what the opaque sort compares, so thousands of items sort without chasing pointers.
    uint64_t materialId, meshId;
    bool receives;
    bool pixelLit; // lit per pixel: large on screen (see kVertexLitPixels)
    bool flat;     // the mesh's faces are drawn flat (Mesh::FlatFaces)
};

struct Placed {
    const Component* component;
    glm::mat4 world;
    int layer;
};

inline void StoreInstance(InstanceData& out, const glm::mat4& world) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            out.rows[r * 4 + c] = world[c][r];
}

inline glm::vec2 GlViewportOrigin(const glm::vec4& px, glm::ivec2 target) {
    // Pixel rects run from the top-left; GL's viewport from the bottom-left.
    return {px.x, static_cast<float>(target.y) - (px.y + px.w)};
}

} // namespace detail

using detail::DrawItem;
using detail::GlProgram;
using detail::ImmediateBatch;
using detail::InstanceData;
using detail::MeshItem;
using detail::Placed;

struct Renderer::Impl {
    Engine& engine;
    std::shared_ptr<GraphicsContext> context;
    bool gles = false;
    bool ready = false;
    GLuint screenFramebuffer = 0;
    glm::ivec2 screenSize{1, 1};

    // Surface programs by variant: bit 0 lit, bit 1 textured, bit 2 shadowed, bit 3 lit per pixel
    // (shadowed ones always are), bit 4 flat faces; built on first use.
    std::array<GlProgram, 32> surface;
    std::array<uint64_t, 32> surfacePass{};
    GlProgram depth, immediate;
    GlProgram dots; // the immediate program for dots alone (blob shadows); built on first use
    // Per-pass values every surface program gets once per pass.
    struct PassUniforms {
        glm::mat4 viewProj{1.0f}, lightViewProj{1.0f};
        glm::vec3 toLight{0, 1, 0}, lightColor{1.0f}, sky{0.5f}, ground{0.5f};
        float shadowStrength = 0;
    } pass;
    uint64_t passId = 0;
    // Small meshes sharing a material are put together in world space on the CPU and drawn in one
    // call, except a mesh shown at least kInstanceRun times: that one is instanced (a crowd's parts),
    // which spares the CPU transforming and copying each vertex; a lone draw per mesh would cost
    // more than the batch.
    static constexpr size_t kBatchVertices = 300;
    static constexpr size_t kInstanceRun = 8;
    // Meshes whose bounds span at most this many pixels are lit at their vertices: their triangles
    // are a few pixels across, where lighting per pixel looks the same, and on the software
    // rasteriser every varying costs each triangle's set-up and each pixel. Larger ones (a tree's
    // broad facets, a die held up close) are lit per pixel, unless each of their faces has one
    // normal (a lawn, a box: Mesh::FlatNormals), which lights the same at the corners.
    static constexpr float kVertexLitPixels = 100.0f;
    // The software rasteriser sets up and bins every triangle on this thread, and its own threads
    // start filling only at a flush: flushing after every so many triangles lets them fill the
    // first pieces while the rest are still set up, instead of one after the other. A flush now
    // and then costs a GPU next to nothing.
    static constexpr size_t kFlushTriangles = 16384;
    size_t unflushed = 0;
    GLuint streamVao = 0, streamVbo = 0, streamEbo = 0;
    size_t streamVboCapacity = 0, streamEboCapacity = 0;
    std::vector<Vertex> streamVertices;
    std::vector<uint32_t> streamIndices;
    detail::GpuCache cache;
    ImmediateBatch batch;
    GLuint instanceBuffer = 0;
    size_t instanceCapacity = 0;
    std::vector<InstanceData> instances;
    GLuint whiteTexture = 0;

    int shadowSize = 1024;
    int shadowAllocated = 0;
    GLuint shadowFramebuffer = 0, shadowTexture = 0;

    std::shared_ptr<Font> font;
    bool fontTried = false;
    std::unique_ptr<GlyphAtlas> atlas;
    std::shared_ptr<FontMeasurer> measurer;
    GLuint atlasTexture = 0;
    uint64_t atlasVersion = 0;
    int atlasAllocated = 0;

    std::map<std::string, std::shared_ptr<Texture>, std::less<>> namedTextures;
    std::map<std::string, std::shared_ptr<RenderTexture>, std::less<>> namedTargets;
    std::map<std::string, std::shared_ptr<Texture>, std::less<>> pathTextures;
    std::set<std::string, std::less<>> missingTextures;

    std::shared_ptr<RenderTexture> activeTarget;
    UiSource uiSource;
    UiDrawList ui;
    bool renderEachFrame = true;
    Stats stats;
    uint64_t frames = 0;

    // Per camera, kept between frames so their storage is reused.
    std::vector<DrawItem> opaqueItems, transparentItems;

    // Gathered once per Render.
    std::vector<MeshItem> meshes;
    std::vector<Placed> lines, texts, particles, blobs;
    std::vector<std::pair<Camera*, glm::mat4>> cameras;
    const Light* light = nullptr;
    glm::mat4 lightWorld{1.0f};

    Impl(Engine& e, std::shared_ptr<GraphicsContext> c) : engine(e), context(std::move(c)) {}

    void Init();
    void Shutdown();
    // The shown render components, sorted by kind, with their world matrices.
    void Gather();
    void RenderFrame(glm::ivec2 size);
    // One camera's picture: its shadow map, the pass set-up, clearing, opaque meshes, blob shadows,
    // transparent meshes back to front, then lines, particles and texts in the world.
    void RenderCamera(Camera& camera);
    void SetUpPass(const glm::mat4& viewProj, const glm::mat4& lightViewProj, bool shadows);
    void ClearViewport(const Camera& camera, const glm::vec4& px, glm::ivec2 targetSize);
    // The gathered meshes the camera sees, split by material into opaque and transparent draws (the
    // latter in drawing order).
    void SortVisible(const Camera& camera, const glm::mat4& viewProj, float viewportHeight,
                     std::vector<DrawItem>& opaque, std::vector<DrawItem>& transparent);
    void DrawBlobShadows(const Camera& camera, const glm::mat4& viewProj);
    void DrawWorldOverlay(Camera& camera, float viewportHeight, const glm::mat4& viewProj);
    // The light's depth map over the camera's view; false when nothing casts into it.
    bool DrawShadowMap(Camera& camera, glm::mat4& lightViewProj);
    void ShadowedBox(const Camera& camera, const glm::mat4& lightView, glm::vec3& lo, glm::vec3& hi);
    std::vector<const MeshItem*> ShadowCasters(const Camera& camera, const glm::mat4& lightView, glm::vec3& lo,
                                               const glm::vec3& hi) const;
    void DrawCasters(std::vector<const MeshItem*> casters, const glm::mat4& lightViewProj);
    void DrawMeshes(std::vector<DrawItem>& items, bool transparent, bool shadows);
    // Lit at the vertices unless `pixelLit` or shadowed; each triangle in one colour and normal,
    // its last corner's, when `flat`.
    GlProgram& Surface(bool litSurface, bool textured, bool shadowed, bool pixelLit, bool flat);
    static bool IsSmall(const Mesh& mesh);
    void AppendToStream(const Mesh& mesh, const glm::mat4& world, uint32_t firstIndex, uint32_t indexCount);
    void UploadStream();
    void DrawStream(size_t firstIndex, size_t count);
    // Counts triangles handed to GL and flushes once enough have gathered.
    void Submitted(size_t triangles);
    void BuildWorldImmediate(Camera& camera, float viewportHeight);
    void AddWorldLines(Camera& camera);
    void AddWorldParticles(Camera& camera);
    void AddWorldTexts(Camera& camera, float viewportHeight);
    void AddUiLayerItems(bool worldSpace, const glm::mat4& toDraw);
    void AddTextLine(std::string_view text, float pixelSize, glm::vec2 pen, glm::vec4 color,
                     const std::function<glm::vec3(glm::vec2)>& map, bool depthTest);
    float TextWidth(std::string_view text, float pixelSize);
    void UploadAtlas();
    void BindTarget(const std::shared_ptr<RenderTexture>& target);
    glm::ivec2 TargetSize(const std::shared_ptr<RenderTexture>& target) const;
    GLuint TargetFramebuffer(const std::shared_ptr<RenderTexture>& target);
    std::pair<GLuint, bool> ResolveUiTexture(const std::string& name);
    void EnsureFont();
    void AllocateShadowMap(int texels);
    void UploadInstances();
};

} // namespace bb
