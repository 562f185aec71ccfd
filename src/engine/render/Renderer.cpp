/*
 * Draws a frame through OpenGL: Gather sorts the shown components into lists by kind, RenderCamera
 * runs for the cameras in depth order, and the UI layer goes on top. One camera's order is shadow
 * map, light values, clear, opaque meshes, blob shadows, transparent meshes, world overlay. The
 * passes share the instance, stream and batch buffers and refill them, so one pass must issue its
 * draws before the next fills them. Renderer's public methods work through Impl, and activeTarget
 * names the framebuffer that reads and binds refer to.
 */
#include "detail/RendererImpl.h"
#include "engine/render/RenderSet.h"

#include <glm/gtc/matrix_transform.hpp>

namespace bb {

using namespace detail;

void Renderer::Impl::Init() {
    if (!context || !context->Alive() || !context->MakeCurrent()) throw std::runtime_error("renderer: no GL context");
    gles = !compat::GlIsDesktop();
    const int version = compat::GlVersion();
    // The version is compared as two digits, 33 for 3.3, and the floor depends on the flavour: 32
    // passes on ES and fails on desktop.
    if ((gles && version < 30) || (!gles && version < 33))
        throw std::runtime_error("renderer: needs OpenGL 3.3 or OpenGL ES 3.0, got version " + std::to_string(version));
    GLint fb = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fb);
    screenFramebuffer = static_cast<GLuint>(fb);
    screenSize = glm::max(context->DrawableSize(), glm::ivec2(1));

    // Only the program every frame uses is built here; the others (the shadow casters' depth, the
    // surface variants) on first use, so the first picture is not kept waiting for them.
    immediate.Build("immediate", detail::kImmediateVertex, detail::kImmediateFragment, gles);
    immediate.Use();
    // Texture units are fixed: 0 for the material or batch texture, 1 for the shadow map, 2 for
    // the glyph atlas. Once is enough, because a program keeps its uniforms.
    immediate.Set("u_texture", 0);
    immediate.Set("u_atlas", 2);

    glGenBuffers(1, &instanceBuffer);
    cache.SetInstanceBuffer(instanceBuffer);
    glGenVertexArrays(1, &streamVao);
    glGenBuffers(1, &streamVbo);
    glGenBuffers(1, &streamEbo);
    // The vertex array records the layout and the index buffer bound below. Locations 4 to 6 stay
    // disabled in it, so DrawStream can feed them constants in place of instance data.
    glBindVertexArray(streamVao);
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamEbo);
    glBindVertexArray(0);
    batch.Init();

    glGenTextures(1, &whiteTexture);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    const uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Unit 1 holds a depth texture at all times; a one-texel one until a light first casts
    // shadows (only the shadowed variants sample it, and those only after the map is drawn).
    AllocateShadowMap(1);
    ready = true;
}

// Makes the shadow map a square of this many texels, at least 1, and returns at once if it has
// that size. Texture and framebuffer names survive a change of size; the storage alone is
// replaced.
void Renderer::Impl::AllocateShadowMap(int texels) {
    const int size = std::max(texels, 1);
    if (shadowAllocated == size) return;
    if (!shadowTexture) glGenTextures(1, &shadowTexture);
    if (!shadowFramebuffer) glGenFramebuffers(1, &shadowFramebuffer);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With comparison on, a sample tells whether the reference depth is <= the stored one, and
    // linear filtering blends that answer between neighbouring texels, which softens shadow edges.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
    // A depth-only target: no colour buffer to draw into or read from.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    shadowAllocated = size;
}

// Frees the GL objects while the context can still be made current. ready is cleared first, so a
// second call returns at once and later frames do nothing.
void Renderer::Impl::Shutdown() {
    if (!ready) return;
    ready = false;
    // A context torn down first took every GL object with it.
    if (!context || !context->Alive() || !context->MakeCurrent()) return;
    cache.ReleaseAll();
    batch.Release();
    for (auto& p : surface)
        p.Release();
    if (streamVao) glDeleteVertexArrays(1, &streamVao);
    if (streamVbo) glDeleteBuffers(1, &streamVbo);
    if (streamEbo) glDeleteBuffers(1, &streamEbo);
    depth.Release();
    immediate.Release();
    dots.Release();
    if (instanceBuffer) glDeleteBuffers(1, &instanceBuffer);
    if (whiteTexture) glDeleteTextures(1, &whiteTexture);
    if (shadowTexture) glDeleteTextures(1, &shadowTexture);
    if (shadowFramebuffer) glDeleteFramebuffers(1, &shadowFramebuffer);
    if (atlasTexture) glDeleteTextures(1, &atlasTexture);
}

// Rebuilds the frame's lists in the set's creation order. They hold raw component pointers beside
// a copy of the world matrix, so they serve this frame alone.
void Renderer::Impl::Gather() {
    meshes.clear();
    lines.clear();
    texts.clear();
    particles.clear();
    blobs.clear();
    cameras.clear();
    light = nullptr;
    // One stamp per frame: each object's world matrix is worked out once, shared by its children.
    static uint64_t stamps = 0;
    const uint64_t stamp = ++stamps;
    // A crowd's components and objects lie scattered in memory, and each is read once here: asking
    // for them some entries ahead (the component first, then its object) hides most of the waits.
    const std::vector<RenderComponent*>& shown = RenderSet::Get(engine).Shown();
    // Two distances, because finding an object's transform means reading its component first. At i
    // = 8 the transform of entry 16 is located through the component that was asked for at i = 0.
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < shown.size(); ++i) {
        if (i + 2 * kAhead < shown.size()) __builtin_prefetch(shown[i + 2 * kAhead]);
        if (i + kAhead < shown.size()) {
            const char* ahead = reinterpret_cast<const char*>(&shown[i + kAhead]->gameObject().transform());
            for (size_t line = 0; line < sizeof(Transform); line += 64)
                __builtin_prefetch(ahead + line);
        }
        RenderComponent* rc = shown[i];
        const GameObject& object = rc->gameObject();
        const glm::mat4& world = object.transform().WorldMatrixAt(stamp);
        switch (rc->RenderKind()) {
        case RenderComponent::Kind::Mesh: {
            auto* mr = static_cast<MeshRenderer*>(rc);
            // Renderers with nothing to draw are dropped here, which lets the later passes
            // dereference GetMesh() without testing it.
            if (!mr->GetMesh() || mr->GetMesh()->Indices().empty()) break;
            meshes.push_back({mr, world, mr->GetMesh()->GetBounds().Transformed(world), object.Layer()});
            break;
        }
        case RenderComponent::Kind::Line:
            lines.push_back({rc, world, object.Layer()});
            break;
        case RenderComponent::Kind::Text:
            texts.push_back({rc, world, object.Layer()});
            break;
        case RenderComponent::Kind::Particles:
            particles.push_back({rc, world, object.Layer()});
            break;
        case RenderComponent::Kind::BlobShadow:
            blobs.push_back({rc, world, object.Layer()});
            break;
        case RenderComponent::Kind::Camera:
            cameras.push_back({static_cast<Camera*>(rc), world});
            break;
        case RenderComponent::Kind::Light:
            // The first light in creation order is used and later ones are ignored.
            if (!light) {
                light = static_cast<const Light*>(rc);
                lightWorld = world;
            }
            break;
        }
    }
}

glm::ivec2 Renderer::Impl::TargetSize(const std::shared_ptr<RenderTexture>& target) const {
    return target ? target->Size() : screenSize;
}

// A null target means the screen. Otherwise the cache supplies the framebuffer, so asking here is
// what gets a new or resized target its GL objects.
GLuint Renderer::Impl::TargetFramebuffer(const std::shared_ptr<RenderTexture>& target) {
    return target ? cache.UseTarget(target).framebuffer : screenFramebuffer;
}

void Renderer::Impl::BindTarget(const std::shared_ptr<RenderTexture>& target) {
    glBindFramebuffer(GL_FRAMEBUFFER, TargetFramebuffer(target));
}

// Sends all instances at once; draws then pick their part by byte offset. Capacity at least
// doubles when it grows: with 1000 bytes in place and 1200 needed it becomes 2000, so a slowly
// growing crowd does not enlarge it every frame.
void Renderer::Impl::UploadInstances() {
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    const size_t bytes = instances.size() * sizeof(InstanceData);
    if (bytes > instanceCapacity) instanceCapacity = std::max(bytes, instanceCapacity * 2);
    // Orphaned each time, so the driver need not wait for draws still reading the old contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(std::max<size_t>(instanceCapacity, 64)), nullptr,
                 GL_STREAM_DRAW);
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());
}

void Renderer::Impl::RenderFrame(glm::ivec2 size) {
    if (!ready || !context->Alive() || !context->MakeCurrent()) return;
    ++frames;
    stats = {};
    screenSize = glm::max(size, glm::ivec2(1));
    if (frames % 120 == 0) cache.Collect();

    Gather();

    ui.Clear();
    if (uiSource) uiSource(ui, screenSize);

    const std::shared_ptr<RenderTexture> previous = activeTarget;

    glFrontFace(GL_CW); // a left-handed view mirrors the meshes' counter-clockwise fronts
    // glClear obeys the scissor test and the write masks, which earlier drawing may have left
    // changed, so both are reset before clearing.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The whole screen goes black first, so areas no camera covers, or a camera that clears
    // nothing, do not show old pixels.
    glBindFramebuffer(GL_FRAMEBUFFER, screenFramebuffer);
    glViewport(0, 0, screenSize.x, screenSize.y);
    glClearColor(0, 0, 0, 1);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Lower depths draw first and higher ones land on top. A stable sort keeps cameras of equal
    // depth in creation order.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const auto& a, const auto& b) { return a.first->Depth() < b.first->Depth(); });
    for (auto& [camera, world] : cameras) {
        RenderCamera(*camera);
        ++stats.cameras;
    }

    // Screen canvases over everything, in pixels with the origin at the top-left.
    activeTarget = nullptr;
    BindTarget(nullptr);
    glViewport(0, 0, screenSize.x, screenSize.y);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Two rounds at most: the second begins with the atlas just restarted, and without an atlas
    // the first is enough.
    for (int pass = 0; pass < 2; ++pass) {
        batch.Clear();
        const uint64_t generation = atlas ? atlas->Generation() : 0;
        AddUiLayerItems(false, glm::mat4(1.0f));
        // The atlas started over while filling: earlier glyphs moved, so lay the text out again.
        if (!atlas || atlas->Generation() == generation) break;
    }
    if (!batch.Empty()) {
        UploadAtlas();
        immediate.Use();
        // Bottom and top are swapped to put y = 0 at the top: on a 1280 by 720 screen (0, 0) maps
        // to clip (-1, 1) and (1280, 720) to (1, -1).
        immediate.Set("u_mvp", glm::ortho(0.0f, float(screenSize.x), float(screenSize.y), 0.0f, -1.0f, 1.0f));
        stats.drawCalls += batch.Draw(atlasTexture);
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);

    activeTarget = previous;
    BindTarget(activeTarget);
}

// Draws one camera into its target. The shadow map comes first because it binds its own
// framebuffer and viewport, which BindTarget and ClearViewport then replace, and because SetUpPass
// needs its result. A rectangle less than a pixel wide or high draws nothing and calls no
// listeners.
void Renderer::Impl::RenderCamera(Camera& camera) {
    const std::shared_ptr<RenderTexture> target = camera.TargetTexture();
    const glm::ivec2 size = TargetSize(target);
    const glm::vec4 px = camera.PixelRect(glm::vec2(size));
    if (px.z < 1 || px.w < 1) return;
    const glm::mat4 viewProj = camera.ProjectionMatrix(px.z / px.w) * camera.DrawViewMatrix();

    glm::mat4 lightViewProj(1.0f);
    const bool shadows = DrawShadowMap(camera, lightViewProj);
    SetUpPass(viewProj, lightViewProj, shadows);

    activeTarget = target;
    BindTarget(target);
    ClearViewport(camera, px, size);

    std::vector<DrawItem>& opaque = opaqueItems;
    std::vector<DrawItem>& transparent = transparentItems;
    opaque.clear();
    transparent.clear();
    SortVisible(camera, viewProj, px.w, opaque, transparent);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    DrawMeshes(opaque, false, shadows);

    // Transparent things still test against opaque depth but write none, so a near one does not
    // hide another drawn after it.
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    // Blob shadows lie on the ground, under everything transparent.
    DrawBlobShadows(camera, viewProj);
    DrawMeshes(transparent, true, shadows);
    DrawWorldOverlay(camera, px.w, viewProj);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);

    // Listeners run while activeTarget still names this camera's target, so ReadPixels inside
    // OnPostRender gets the picture just finished. The bind afterwards undoes a framebuffer change
    // they may have made.
    for (const auto& c : camera.gameObject().Components())
        if (auto* listener = dynamic_cast<CameraListener*>(c.get())) listener->OnPostRender(camera);
    BindTarget(activeTarget);
}

// Collects the values the surface programs share for one camera. Raising passId marks those
// uniforms as out of date, and Surface sends them again when it next uses a variant. Must run
// after DrawShadowMap and before DrawMeshes.
void Renderer::Impl::SetUpPass(const glm::mat4& viewProj, const glm::mat4& lightViewProj, bool shadows) {
    ++passId;
    pass.viewProj = viewProj;
    pass.lightViewProj = lightViewProj;
    pass.toLight = glm::normalize(glm::vec3(-0.3f, 1.0f, -0.6f));
    pass.lightColor = glm::vec3(0.85f);
    pass.sky = glm::vec3(0.55f, 0.60f, 0.68f);
    pass.ground = glm::vec3(0.38f, 0.36f, 0.34f);
    pass.shadowStrength = 0;
    if (light) {
        // A light shines along its own +z. w = 0 leaves out its position, and the minus makes the
        // vector point from the surface to the light.
        pass.toLight = -glm::normalize(glm::vec3(lightWorld * glm::vec4(0, 0, 1, 0)));
        pass.lightColor = light->Color() * light->Intensity();
        pass.sky = light->AmbientSky();
        pass.ground = light->AmbientGround();
        pass.shadowStrength = shadows ? light->ShadowStrength() : 0.0f;
    }
}

void Renderer::Impl::ClearViewport(const Camera& camera, const glm::vec4& px, glm::ivec2 targetSize) {
    const glm::vec2 origin = GlViewportOrigin(px, targetSize);
    glViewport(GLint(origin.x), GLint(origin.y), GLsizei(px.z), GLsizei(px.w));
    // Nothing keeps earlier colour and depth, but the viewport is set by then. Other settings
    // clear depth, and Color clears colour too, inside a scissor because glClear ignores the
    // viewport.
    if (camera.ClearFlags() == Camera::Clear::Nothing) return;
    glEnable(GL_SCISSOR_TEST);
    glScissor(GLint(origin.x), GLint(origin.y), GLsizei(px.z), GLsizei(px.w));
    glDepthMask(GL_TRUE);
    GLbitfield bits = GL_DEPTH_BUFFER_BIT;
    if (camera.ClearFlags() == Camera::Clear::Color) {
        const glm::vec4 c = camera.BackgroundColor();
        glClearColor(c.r, c.g, c.b, c.a);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    glClear(bits);
    glDisable(GL_SCISSOR_TEST);
}

// Culls meshes by layer and frustum, picks a level of detail and emits one DrawItem per submesh.
// Items point into meshes and to mesh pointers held elsewhere, so neither may change until they
// are drawn. Transparent items are sorted here; opaque ones are left for DrawMeshes to order.
void Renderer::Impl::SortVisible(const Camera& camera, const glm::mat4& viewProj, float viewportHeight,
                                 std::vector<DrawItem>& opaque, std::vector<DrawItem>& transparent) {
    static const std::shared_ptr<Material> fallback = Material::Create(glm::vec4(1.0f));
    const detail::Frustum frustum(viewProj);
    const glm::vec3 eye = camera.transform().Position();
    const glm::vec3 forward = camera.transform().Forward();
    // Pixels per world unit at clip w = 1: the projection's vertical scale over half the viewport.
    const float pixelsAtUnitW =
        glm::length(glm::vec3(viewProj[0][1], viewProj[1][1], viewProj[2][1])) * 0.5f * viewportHeight;
    for (size_t k = 0; k < meshes.size(); ++k) {
        // Each renderer's fields are read once more here, from scattered components: asked for ahead.
        if (k + 8 < meshes.size()) {
            const char* ahead = reinterpret_cast<const char*>(meshes[k + 8].renderer);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + 64);
        }
        const MeshItem& m = meshes[k];
        if (!camera.Sees(m.layer) || !frustum.Intersects(m.bounds)) continue;
        const glm::vec3 centre = m.bounds.Center();
        // In a perspective view w is the centre's view depth, so span / w is the size on screen.
        // With a viewport 720 high and a vertical scale of 1, pixelsAtUnitW is 360; extents of
        // length 0.5 give a span of 360, or 36 pixels at w = 10.
        const float w = (viewProj * glm::vec4(centre, 1.0f)).w;
        const float span = 2.0f * glm::length(m.bounds.Extents()) * pixelsAtUnitW;
        // The coarsest form still wider than its mesh's limit (the limits are in pixels at w = 1).
        const std::shared_ptr<Mesh>* shown = &m.renderer->GetMesh();
        // With its centre level with or behind the eye a mesh has no usable size and stays in full
        // detail. Otherwise the limit is multiplied by w: a limit of 50 at w = 10 is 500, so a
        // span of 360 moves on to the distant form.
        if (w > 0)
            while ((*shown)->DistantForm() && span < (*shown)->DistantPixels() * w)
                shown = &(*shown)->DistantForm();
        const auto& mesh = *shown;
        // Faces of one normal each are lit alike at their corners and at every pixel.
        const bool pixelLit = (w <= 0 || span > kVertexLitPixels * w) && !mesh->FlatNormals();
        const auto& mats = m.renderer->Materials();
        const size_t subs = mesh->SubMeshes().size();
        for (uint32_t s = 0; s < subs; ++s) {
            // Submeshes past the end of the material list reuse the last entry: three submeshes
            // with two materials take 0, 1 and 1. An empty list or a null entry gives plain white.
            const Material* mat = mats.empty() ? fallback.get() : mats[std::min<size_t>(s, mats.size() - 1)].get();
            if (!mat) mat = fallback.get();
            // Depth is measured along the view direction, not as distance from the eye, and from
            // the centre of the bounds, so the submeshes of one mesh share it.
            const float d = glm::dot(centre - eye, forward);
            (mat->Transparent() ? transparent : opaque)
                .push_back({&m, &mesh, mat, s, d, mat->Id(), mesh->Id(), m.renderer->ReceiveShadows(), pixelLit,
                            mesh->FlatFaces()});
        }
    }
    // Queue decides first; within a queue farther items come first, so nearer ones blend over
    // them.
    std::stable_sort(transparent.begin(), transparent.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.material->Queue() != b.material->Queue()) return a.material->Queue() < b.material->Queue();
        return a.depth > b.depth;
    });
}

// Lays a flat dark quad at ground height for each blob shadow the camera sees, when the light is
// in Blob mode. Without a light none are drawn.
void Renderer::Impl::DrawBlobShadows(const Camera& camera, const glm::mat4& viewProj) {
    batch.Clear();
    const bool blobsOn = light ? light->ShadowMode() == Light::Shadows::Blob : false;
    if (!blobsOn) return;
    ImmediateBatch::State onGround;
    onGround.depthTest = true; // hidden by whatever stands in front of the ground
    onGround.texture = whiteTexture;
    for (const Placed& p : blobs) {
        if (!camera.Sees(p.layer)) continue;
        const auto* b = static_cast<const BlobShadow*>(p.component);
        const glm::vec3 pos(p.world[3]);
        const float height = pos.y - b->GroundHeight();
        // With ground height 0 and fade height 4, an object at y = 1 gets fade 0.75: its dot is
        // 1.075 times the radius and three quarters as opaque. From y = 4 up it is skipped. Below
        // the ground the clamp holds fade at 1, and a fade height of 0 turns fading off.
        const float fade = b->FadeHeight() > 0 ? 1.0f - std::clamp(height / b->FadeHeight(), 0.0f, 1.0f) : 1.0f;
        if (fade <= 0) continue;
        const float r = b->Radius() * (1.0f + 0.3f * (1.0f - fade));
        // This lift and the negative polygon offset below both bring the dot in front of the
        // ground, which would otherwise compete with it at the same depth.
        const float y = b->GroundHeight() + 0.01f;
        batch.Quad(onGround,
                   {glm::vec3(pos.x - r, y, pos.z + r), glm::vec3(pos.x + r, y, pos.z + r),
                    glm::vec3(pos.x + r, y, pos.z - r), glm::vec3(pos.x - r, y, pos.z - r)},
                   {glm::vec2(0, 0), glm::vec2(1, 0), glm::vec2(1, 1), glm::vec2(0, 1)},
                   glm::vec4(0, 0, 0, b->Opacity() * fade), kModeDot);
    }
    if (batch.Empty()) return;
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -1.0f);
    if (!dots.Id())
        dots.Build("dots", detail::kImmediateVertex, detail::kImmediateFragment, gles, "#define DOTS_ONLY\n");
    dots.Use();
    dots.Set("u_mvp", viewProj);
    stats.drawCalls += batch.Draw(atlasTexture);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// Draws what BuildWorldImmediate puts in the batch. u_mvp is set again here because the UI pass
// uses the same program with a pixel projection.
void Renderer::Impl::DrawWorldOverlay(Camera& camera, float viewportHeight, const glm::mat4& viewProj) {
    BuildWorldImmediate(camera, viewportHeight);
    if (batch.Empty()) return;
    UploadAtlas();
    glDisable(GL_CULL_FACE);
    immediate.Use();
    immediate.Set("u_mvp", viewProj);
    stats.drawCalls += batch.Draw(atlasTexture);
}

// Renders depth as seen from the light and returns whether there is a map to sample. It boxes the
// camera's view in the light's frame, widens the box toward the light for casters, then draws
// them. On false lightViewProj stays as the caller set it, and SetUpPass makes the shadow strength
// 0.
bool Renderer::Impl::DrawShadowMap(Camera& camera, glm::mat4& lightViewProj) {
    const bool wanted = light && light->ShadowMode() == Light::Shadows::Map && shadowSize > 0 && light->Intensity() > 0;
    if (!wanted) return false;
    AllocateShadowMap(shadowSize);

    const glm::vec3 dir = glm::normalize(glm::vec3(lightWorld * glm::vec4(0, 0, 1, 0)));
    // A light within about 8 degrees of vertical is nearly parallel to the usual up vector, which
    // would make the cross products in lookAt degenerate, so z serves as up.
    const glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // Placing this frame at the world origin, not at the camera, keeps the texel grid still while
    // the camera moves.
    const glm::mat4 lightView = glm::lookAtLH(glm::vec3(0.0f), dir, up);

    glm::vec3 lo, hi;
    ShadowedBox(camera, lightView, lo, hi);
    const std::vector<const MeshItem*> casters = ShadowCasters(camera, lightView, lo, hi);
    if (casters.empty()) return false;
    // Snapping the box to whole texels keeps shadow edges from crawling as the camera moves.
    const float texel = std::max(hi.x - lo.x, hi.y - lo.y) / static_cast<float>(shadowSize);
    if (texel <= 0) return false;
    // The map is square, so the longer side sets the texel for both axes: a box 40 by 25 on 1024
    // texels has texels of about 0.039 and covers 40 by 40.
    const float side = texel * shadowSize;
    lo.x = std::floor(lo.x / texel) * texel;
    lo.y = std::floor(lo.y / texel) * texel;
    const glm::mat4 lightProj = glm::orthoLH_NO(lo.x, lo.x + side, lo.y, lo.y + side, lo.z - 1.0f, hi.z + 1.0f);
    lightViewProj = lightProj * lightView;
    DrawCasters(casters, lightViewProj);
    return true;
}

// Finds the light-space bounds of the view, cut off at the shadow distance, from the eight corners
// of the frustum. A shorter distance spends the same texels on a smaller area, so shadows get
// sharper.
void Renderer::Impl::ShadowedBox(const Camera& camera, const glm::mat4& lightView, glm::vec3& lo, glm::vec3& hi) {
    // The part of the camera's view that gets shadows, boxed in the light's frame.
    const float reach = std::min(camera.FarClip(), light->ShadowDistance());
    const glm::vec4 px = camera.PixelRect(glm::vec2(TargetSize(camera.TargetTexture())));
    const glm::mat4 inv = glm::inverse(camera.ProjectionMatrix(px.z / std::max(px.w, 1.0f)) * camera.ViewMatrix());
    lo = glm::vec3(1e30f);
    hi = glm::vec3(-1e30f);
    const float nearZ = camera.NearClip();
    const glm::vec3 fwd = camera.transform().Forward();
    for (int corner = 0; corner < 8; ++corner) {
        // The bits of corner choose the place: 1 is right, 2 is top, 4 is the far end, so 5 is far
        // bottom right. a and b are the near and far ends of the same frustum edge.
        const glm::vec2 ndc(corner & 1 ? 1.0f : -1.0f, corner & 2 ? 1.0f : -1.0f);
        glm::vec4 a = inv * glm::vec4(ndc, -1.0f, 1.0f);
        glm::vec4 b = inv * glm::vec4(ndc, 1.0f, 1.0f);
        a /= a.w;
        b /= b.w;
        const glm::vec3 rayDir = glm::vec3(b - a);
        const float len = glm::length(rayDir);
        // Distance along the ray that reaches `reach` in view depth.
        const float along = glm::dot(rayDir / len, fwd);
        // Edge rays lean away from the view direction and must run farther to reach a given depth:
        // with near 0.1, reach 30 and along 0.8, t is 29.9 / 0.8, about 37.4, cut to the ray's
        // length. The floor under along prevents a division by zero.
        const float t = (corner & 4) ? std::min(len, (reach - nearZ) / std::max(along, 1e-3f)) : 0.0f;
        const glm::vec3 p = glm::vec3(lightView * glm::vec4(glm::vec3(a) + rayDir / len * t, 1.0f));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
}

// Picks the meshes whose shadows can fall into the box and lowers lo.z to take them in. It goes
// through all gathered meshes, not just those in the camera's frustum, since something off screen
// can shadow something on it. The pointers refer into meshes.
std::vector<const MeshItem*> Renderer::Impl::ShadowCasters(const Camera& camera, const glm::mat4& lightView,
                                                           glm::vec3& lo, const glm::vec3& hi) const {
    // Casters outside the box toward the light still throw shadows into it: the box grows to them.
    std::vector<const MeshItem*> casters;
    for (const MeshItem& m : meshes) {
        if (!m.renderer->CastShadows() || !camera.Sees(m.layer)) continue;
        const Bounds lb = m.bounds.Transformed(lightView);
        // Light travels toward +z here, so a mesh beyond hi.z can shadow nothing in the box. One
        // in front of lo.z is kept, because it can.
        if (lb.max.x < lo.x || lb.min.x > hi.x || lb.max.y < lo.y || lb.min.y > hi.y || lb.min.z > hi.z) continue;
        bool transparentOnly = true;
        // A mesh is left out when it has materials and all are transparent. A null entry or an
        // empty list counts as opaque, matching the white fallback in SortVisible.
        for (const auto& mat : m.renderer->Materials())
            if (!mat || !mat->Transparent()) transparentOnly = false;
        if (transparentOnly && !m.renderer->Materials().empty()) continue;
        lo.z = std::min(lo.z, lb.min.z);
        casters.push_back(&m);
    }
    return casters;
}

// Takes the list by value because it sorts it. Runs are worked out first, then instances and
// stream are uploaded once, then the runs are drawn; an upload replaces the whole buffer, so
// drawing has to wait for it.
void Renderer::Impl::DrawCasters(std::vector<const MeshItem*> casters, const glm::mat4& lightViewProj) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
    glViewport(0, 0, shadowSize, shadowSize);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths slightly away from the light, so rounding does not make lit
    // surfaces shadow themselves.
    glPolygonOffset(1.5f, 3.0f);
    if (!depth.Id()) depth.Build("depth", detail::kDepthVertex, detail::kDepthFragment, gles);
    depth.Use();
    depth.Set("u_viewProj", lightViewProj);

    // Materials do not matter for depth: small casters go into one batch (two, as double-sided
    // ones must not lose their back faces), large ones are instanced per mesh.
    auto twoSided = [](const MeshItem* m) {
        for (const auto& mat : m->renderer->Materials())
            if (mat && mat->DoubleSided()) return true;
        return false;
    };
    // Small before large, one-sided before two-sided, then by mesh, so casters that can share a
    // draw are neighbours. One double-sided material makes the whole caster two-sided.
    std::stable_sort(casters.begin(), casters.end(), [&](const MeshItem* a, const MeshItem* b) {
        const bool sa = IsSmall(*a->renderer->GetMesh()), sb = IsSmall(*b->renderer->GetMesh());
        if (sa != sb) return sa;
        const bool da = twoSided(a), db = twoSided(b);
        if (da != db) return da < db;
        return a->renderer->GetMesh()->Id() < b->renderer->GetMesh()->Id();
    });
    instances.clear();
    streamVertices.clear();
    streamIndices.clear();
    struct Run {
        size_t caster, count; // casters[caster .. caster + count)
        bool batched, twoSided;
        size_t first, indexCount; // first instance, or first stream index and how many
    };
    std::vector<Run> runs;
    for (size_t k = 0; k < casters.size();) {
        const bool small = IsSmall(*casters[k]->renderer->GetMesh()), sided = twoSided(casters[k]);
        size_t e = k + 1;
        if (small) {
            while (e < casters.size() && IsSmall(*casters[e]->renderer->GetMesh()) && twoSided(casters[e]) == sided)
                ++e;
            // Small casters of different meshes can share a run, since their vertices go into the
            // stream already in world space. The run is the stretch of indices added from here on.
            const size_t before = streamIndices.size();
            for (size_t i = k; i < e; ++i) {
                const Mesh& mesh = *casters[i]->renderer->GetMesh();
                AppendToStream(mesh, casters[i]->world, 0, static_cast<uint32_t>(mesh.Indices().size()));
            }
            runs.push_back({k, e - k, true, sided, before, streamIndices.size() - before});
        } else {
            while (e < casters.size() && casters[e]->renderer->GetMesh() == casters[k]->renderer->GetMesh() &&
                   twoSided(casters[e]) == sided)
                ++e;
            const size_t first = instances.size();
            for (size_t i = k; i < e; ++i)
                StoreInstance(instances.emplace_back(), casters[i]->world);
            runs.push_back({k, e - k, false, sided, first, casters[k]->renderer->GetMesh()->Indices().size()});
        }
        k = e;
    }
    UploadInstances();
    UploadStream();
    for (const Run& r : runs) {
        if (r.twoSided) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
        }
        if (r.batched) {
            DrawStream(r.first, r.indexCount);
            continue;
        }
        auto& gm = cache.UseMesh(casters[r.caster]->renderer->GetMesh());
        glBindVertexArray(gm.vao);
        // The vertex array is bound first, as instance attribute pointers belong to it. The byte
        // offset chooses the run's first instance, so no draw call with a base instance is needed.
        cache.BindInstances(r.first * sizeof(InstanceData));
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(r.indexCount), GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(r.count));
        ++stats.drawCalls;
    }
    glBindVertexArray(0);
    glDisable(GL_POLYGON_OFFSET_FILL);
    stats.shadowCasters += static_cast<int>(casters.size());
}

// Returns the program variant for these options, already in use, and builds it on first request.
// The options form a bit index: lit, textured and shadowed give 1 + 2 + 4 = 7. For unlit surfaces
// the shadow and pixel-light bits are dropped, so they do not lead to extra variants.
GlProgram& Renderer::Impl::Surface(bool litSurface, bool textured, bool shadowed, bool pixelLit, bool flat) {
    const int v = (litSurface ? 1 : 0) | (textured ? 2 : 0) | (litSurface && shadowed ? 4 : 0) |
                  (litSurface && pixelLit ? 8 : 0) | (flat ? 16 : 0);
    GlProgram& p = surface[v];
    if (!p.Id()) {
        std::string defines;
        if (v & 1) defines += "#define LIT\n";
        if (v & 2) defines += "#define TEXTURED\n";
        if (v & 4) defines += "#define SHADOWED\n";
        // 12 covers both 4 and 8: a shadowed variant is lit per pixel even when that was not asked
        // for, so index 7 defines PIXEL_LIT too.
        if (v & 12) defines += "#define PIXEL_LIT\n";
        if (v & 16) defines += "#define FLAT\n";
        defines += detail::kLighting;
        p.Build("surface", detail::kLitVertex, detail::kLitFragment, gles, defines);
        p.Use();
        p.Set("u_texture", 0);
        p.Set("u_shadowMap", 1);
    }
    p.Use();
    // Uniforms stay with their program, so these go out once per variant and pass rather than for
    // each draw. What changes between draws, such as u_color, is the caller's to set.
    if (surfacePass[v] != passId) {
        surfacePass[v] = passId;
        p.Set("u_viewProj", pass.viewProj);
        p.Set("u_lightViewProj", pass.lightViewProj);
        p.Set("u_toLight", pass.toLight);
        p.Set("u_lightColor", pass.lightColor);
        p.Set("u_ambientSky", pass.sky);
        p.Set("u_ambientGround", pass.ground);
        p.Set("u_shadowStrength", pass.shadowStrength);
        p.Set("u_shadowTexel", glm::vec2(1.0f / static_cast<float>(std::max(shadowAllocated, 1))));
    }
    return p;
}

// Judged by vertex count, because batching transforms every vertex on the CPU, a cost that grows
// with the mesh while the draw call it saves does not.
bool Renderer::Impl::IsSmall(const Mesh& mesh) {
    return mesh.Vertices().size() <= kBatchVertices;
}

// Adds one part of a mesh to the stream in world space. All the mesh's vertices are copied even if
// the index range covers one submesh, so a single offset fits: with 24 vertices already there,
// index 3 becomes 27.
void Renderer::Impl::AppendToStream(const Mesh& mesh, const glm::mat4& world, uint32_t firstIndex,
                                    uint32_t indexCount) {
    // The inverse transpose keeps normals perpendicular to their surface under uneven scaling.
    // Their length is not restored here.
    const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(world)));
    const uint32_t base = static_cast<uint32_t>(streamVertices.size());
    for (const Vertex& v : mesh.Vertices()) {
        Vertex& o = streamVertices.emplace_back(v);
        o.position = glm::vec3(world * glm::vec4(v.position, 1.0f));
        o.normal = normal * v.normal;
    }
    const auto& idx = mesh.Indices();
    for (uint32_t k = firstIndex; k < firstIndex + indexCount; ++k)
        streamIndices.push_back(base + idx[k]);
}

// Replaces the stream buffers with what was appended. The vertex array is bound first because the
// index buffer binding belongs to it. Capacities grow but do not shrink, and with no indices
// nothing is sent.
void Renderer::Impl::UploadStream() {
    if (streamIndices.empty()) return;
    glBindVertexArray(streamVao);
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo);
    const size_t vb = streamVertices.size() * sizeof(Vertex), ib = streamIndices.size() * sizeof(uint32_t);
    streamVboCapacity = std::max(vb, streamVboCapacity);
    streamEboCapacity = std::max(ib, streamEboCapacity);
    // Orphaned each time, so the driver need not wait for draws still reading the old contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(streamVboCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vb), streamVertices.data());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(streamEboCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ib), streamIndices.data());
    glBindVertexArray(0);
}

// Adds up triangles across draws and passes and flushes once kFlushTriangles have gathered, so
// many small draws share one flush.
void Renderer::Impl::Submitted(size_t triangles) {
    unflushed += triangles;
    if (unflushed < kFlushTriangles) return;
    glFlush();
    unflushed = 0;
}

void Renderer::Impl::DrawStream(size_t firstIndex, size_t count) {
    if (!count) return;
    glBindVertexArray(streamVao);
    // Already in world space: the instance attributes read as the identity.
    glVertexAttrib4f(4, 1, 0, 0, 0);
    glVertexAttrib4f(5, 0, 1, 0, 0);
    glVertexAttrib4f(6, 0, 0, 1, 0);
    // In pieces, each handed to the rasteriser's threads as soon as it is set up (see FlushEvery).
    const size_t piece = 3 * kFlushTriangles;
    for (size_t at = 0; at < count; at += piece) {
        const size_t n = std::min(piece, count - at);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(n), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>((firstIndex + at) * sizeof(uint32_t)));
        Submitted(n / 3);
    }
    ++stats.drawCalls;
    stats.triangles += count / 3;
}

// Works in three steps: collect groups while filling the instance and stream arrays, upload both,
// then draw the groups. Transparent items keep the order SortVisible gave them, so only neighbours
// are joined; opaque ones can be reordered, as the depth test settles what is seen.
void Renderer::Impl::DrawMeshes(std::vector<DrawItem>& items, bool transparent, bool shadows) {
    if (items.empty()) return;
    auto receives = [](const DrawItem& d) { return d.receives; };
    // Drawn with the same program variant.
    auto alike = [](const DrawItem& a, const DrawItem& b) {
        return a.receives == b.receives && a.pixelLit == b.pixelLit && a.flat == b.flat;
    };
    auto small = [](const DrawItem& d) { return IsSmall(**d.mesh); };
    if (!transparent) {
        // Grouped by material, then by mesh, so each mesh a material shows many times is one instanced
        // draw and the few-times small ones one batch; front to back inside a group so hidden pixels
        // fail the depth test early.
        std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
            if (a.materialId != b.materialId) return a.materialId < b.materialId;
            if (a.receives != b.receives) return a.receives < b.receives;
            if (a.pixelLit != b.pixelLit) return a.pixelLit < b.pixelLit;
            if (a.flat != b.flat) return a.flat < b.flat;
            if (a.meshId != b.meshId) return a.meshId < b.meshId;
            if (a.subMesh != b.subMesh) return a.subMesh < b.subMesh;
            return a.depth < b.depth;
        });
    }
    struct Group {
        size_t item, count;
        bool batched;
        size_t first, indexCount; // first instance, or first stream index and how many
        float depth;
    };
    std::vector<Group> groups;
    instances.clear();
    streamVertices.clear();
    streamIndices.clear();
    // The batch of the current material's small meshes, while one is open.
    size_t openBatch = SIZE_MAX;
    for (size_t k = 0; k < items.size();) {
        const DrawItem& a = items[k];
        size_t e = k + 1;
        float nearest = a.depth;
        // A run goes on while material, mesh, submesh and program variant all match, because one
        // instanced draw has one of each.
        while (e < items.size() && items[e].material == a.material && *items[e].mesh == *a.mesh &&
               items[e].subMesh == a.subMesh && alike(items[e], a))
            nearest = std::min(nearest, items[e++].depth);
        if (openBatch != SIZE_MAX) {
            // An open batch takes further runs until the material or variant changes. An instanced
            // run in between does not close it: that run writes to instances and not to the
            // stream, so the batch's indices stay in one piece.
            const DrawItem& head = items[groups[openBatch].item];
            if (head.material != a.material || !alike(head, a)) openBatch = SIZE_MAX;
        }
        // Small meshes repeated fewer than kInstanceRun times are merged into a batch. Transparent
        // ones are not, as a batch could join runs from either side of another draw and break the
        // back-to-front order.
        if (!transparent && small(a) && e - k < kInstanceRun) {
            if (openBatch == SIZE_MAX) {
                openBatch = groups.size();
                groups.push_back({k, 0, true, streamIndices.size(), 0, nearest});
            }
            Group& g = groups[openBatch];
            for (size_t i = k; i < e; ++i) {
                const SubMesh& sub = (*items[i].mesh)->SubMeshes()[items[i].subMesh];
                AppendToStream(**items[i].mesh, items[i].item->world, sub.firstIndex, sub.indexCount);
            }
            g.count += e - k;
            g.indexCount = streamIndices.size() - g.first;
            g.depth = std::min(g.depth, nearest);
        } else {
            const size_t first = instances.size();
            for (size_t i = k; i < e; ++i)
                StoreInstance(instances.emplace_back(), items[i].item->world);
            groups.push_back({k, e - k, false, first, (*a.mesh)->SubMeshes()[a.subMesh].indexCount, nearest});
        }
        k = e;
    }
    // Groups go front to back by their nearest item. openBatch indexes groups, so it means nothing
    // after this sort.
    if (!transparent)
        std::stable_sort(groups.begin(), groups.end(),
                         [](const Group& a, const Group& b) { return a.depth < b.depth; });
    UploadInstances();
    UploadStream();

    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    for (const Group& g : groups) {
        const DrawItem& first = items[g.item];
        const Material* mat = first.material;
        // Surface leaves the program in use, which setting u_color relies on. Shadows are sampled
        // when this pass has a map and the renderer receives them.
        GlProgram& p = Surface(mat->Lit(), mat->GetTexture() != nullptr, shadows && receives(first),
                               mat->DoubleSided() || first.pixelLit, first.flat);
        p.Set("u_color", mat->Color());
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, mat->GetTexture() ? cache.UseTexture(mat->GetTexture()) : whiteTexture);
        if (mat->DoubleSided()) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
        }
        if (transparent) {
            // Additive adds colour scaled by alpha and leaves the target's alpha alone. Normal
            // blending builds alpha up as coverage: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75.
            if (mat->GetBlend() == Material::Blend::Additive)
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            else
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        }
        stats.instances += static_cast<int>(g.count);
        if (g.batched) {
            DrawStream(g.first, g.indexCount);
            continue;
        }
        const SubMesh& sub = (*first.mesh)->SubMeshes()[first.subMesh];
        auto& gm = cache.UseMesh(*first.mesh);
        glBindVertexArray(gm.vao);
        // In pieces of instances, each flushed when enough triangles have gathered (see Submitted).
        const size_t perInstance = std::max<size_t>(sub.indexCount / 3, 1);
        const size_t piece = std::max<size_t>(kFlushTriangles / perInstance, 1);
        for (size_t at = 0; at < g.count; at += piece) {
            const size_t n = std::min(piece, g.count - at);
            cache.BindInstances((g.first + at) * sizeof(InstanceData));
            glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(sub.indexCount), GL_UNSIGNED_INT,
                                    reinterpret_cast<void*>(static_cast<size_t>(sub.firstIndex) * sizeof(uint32_t)),
                                    static_cast<GLsizei>(n));
            Submitted(perInstance * n);
        }
        ++stats.drawCalls;
        stats.triangles += static_cast<size_t>(sub.indexCount / 3) * g.count;
    }
    glBindVertexArray(0);
}

// Init throws if the context cannot be used, so a Renderer that finishes construction is ready to
// draw.
Renderer::Renderer(Engine& engine, std::shared_ptr<GraphicsContext> context)
    : impl_(std::make_unique<Impl>(engine, std::move(context))) {
    impl_->Init();
}

Renderer::~Renderer() {
    impl_->Shutdown();
}

void Renderer::Render() {
    impl_->RenderFrame(impl_->context->DrawableSize());
}
void Renderer::Render(glm::ivec2 screenSize) {
    impl_->RenderFrame(screenSize);
}
void Renderer::SetRenderEachFrame(bool on) {
    impl_->renderEachFrame = on;
}
bool Renderer::RenderEachFrame() const {
    return impl_->renderEachFrame;
}
// The time argument is unused. With the flag off, a frame is drawn when Render is called directly.
void Renderer::Frame(double) {
    if (impl_->renderEachFrame) Render();
}
void Renderer::SetUiSource(UiSource source) {
    impl_->uiSource = std::move(source);
}

// Null means the screen. The choice is stored even if no context can be made current; otherwise
// the bind happens at once.
void Renderer::SetActiveTarget(std::shared_ptr<RenderTexture> target) {
    impl_->activeTarget = std::move(target);
    if (impl_->ready && impl_->context->MakeCurrent()) impl_->BindTarget(impl_->activeTarget);
}

const std::shared_ptr<RenderTexture>& Renderer::ActiveTarget() const {
    return impl_->activeTarget;
}
glm::ivec2 Renderer::ActiveTargetSize() const {
    return impl_->TargetSize(impl_->activeTarget);
}

PixelImage Renderer::ReadPixels() {
    const glm::ivec2 s = ActiveTargetSize();
    return ReadPixels({0, 0, s.x, s.y});
}

// The rectangle is x, y, width and height from the top-left, cut to the target: x = -5 with width
// 10 yields columns 0 to 4. One fully outside, or an unusable context, gives an empty image.
PixelImage Renderer::ReadPixels(glm::ivec4 rect) {
    Impl& d = *impl_;
    if (!d.ready || !d.context->MakeCurrent()) return {};
    const glm::ivec2 size = d.TargetSize(d.activeTarget);
    const int x0 = std::clamp(rect.x, 0, size.x), y0 = std::clamp(rect.y, 0, size.y);
    const int x1 = std::clamp(rect.x + rect.z, x0, size.x), y1 = std::clamp(rect.y + rect.w, y0, size.y);
    PixelImage image(x1 - x0, y1 - y0);
    if (image.Empty()) return image;
    glBindFramebuffer(GL_FRAMEBUFFER, d.TargetFramebuffer(d.activeTarget));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL counts rows from the bottom: in a target 100 high, y = 10 with height 20 starts at GL row
    // 100 - 30 = 70. Rows arrive bottom first, and FlipRows turns them over.
    glReadPixels(x0, size.y - y1, image.Width(), image.Height(), GL_RGBA, GL_UNSIGNED_BYTE, image.Bytes().data());
    image.FlipRows();
    return image;
}

PixelImage Renderer::ReadTarget(const std::shared_ptr<RenderTexture>& target) {
    const std::shared_ptr<RenderTexture> previous = impl_->activeTarget;
    SetActiveTarget(target);
    PixelImage image = ReadPixels();
    SetActiveTarget(previous);
    return image;
}

// A name lives in one map at a time: setting a texture drops a render target of that name, and the
// other overload does the reverse, so a name cannot stand for both.
void Renderer::SetNamedTexture(const std::string& name, std::shared_ptr<Texture> texture) {
    impl_->namedTargets.erase(name);
    impl_->namedTextures[name] = std::move(texture);
}

void Renderer::SetNamedTexture(const std::string& name, std::shared_ptr<RenderTexture> target) {
    impl_->namedTextures.erase(name);
    impl_->namedTargets[name] = std::move(target);
}

void Renderer::RemoveNamedTexture(const std::string& name) {
    impl_->namedTextures.erase(name);
    impl_->namedTargets.erase(name);
}

std::shared_ptr<Font> Renderer::GetFont() {
    impl_->EnsureFont();
    return impl_->font;
}

// Replaces the font together with the atlas and measurer built from it; a null font clears both.
// The atlas counters return to 0 because they described the old atlas.
void Renderer::SetFont(std::shared_ptr<Font> font) {
    impl_->font = std::move(font);
    impl_->fontTried = true;
    impl_->atlas = impl_->font ? std::make_unique<GlyphAtlas>(impl_->font) : nullptr;
    impl_->measurer = impl_->font ? std::make_shared<FontMeasurer>(impl_->font) : nullptr;
    impl_->atlasVersion = 0;
    impl_->atlasAllocated = 0;
}

GlyphAtlas* Renderer::Atlas() {
    impl_->EnsureFont();
    return impl_->atlas.get();
}

std::shared_ptr<const TextMeasurer> Renderer::Measurer() {
    impl_->EnsureFont();
    return impl_->measurer;
}

void Renderer::Finish() {
    if (impl_->ready && impl_->context->MakeCurrent()) glFinish();
}

// 0 turns mapped shadows off, since DrawShadowMap wants a size above 0. Another size takes effect
// at the next shadow pass, where AllocateShadowMap replaces the storage.
void Renderer::SetShadowMapSize(int texels) {
    impl_->shadowSize = std::clamp(texels, 0, 4096);
}

// The reference shows the live counters, which RenderFrame resets when the next frame starts, so
// copy them to keep them.
const Renderer::Stats& Renderer::LastStats() const {
    return impl_->stats;
}

} // namespace bb
