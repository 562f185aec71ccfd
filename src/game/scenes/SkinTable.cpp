/*
 * Turns a JSON document into skin records and registers the accessory templates those records
 * name. Load makes two passes: the first builds part lists and materials for the accessories, the
 * second reads the skins and looks their accessories up by name, so the order of the passes
 * matters. Maps local to Load carry the results from one pass to the other, and the registered
 * builders hold their own copies of the part lists. An error inside an entry is thrown again with
 * the path and the entry in its message.
 */
#include "game/scenes/SkinTable.h"

#include "engine/core/Engine.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace {

using nlohmann::json;

// Only a missing key gives the fallback. A key that is present but is not an array of three
// throws, and so does an element that is not a number.
glm::vec3 Vec3(const json& j, const char* key, glm::vec3 fallback) {
    if (!j.contains(key)) return fallback;
    const json& a = j.at(key);
    if (!a.is_array() || a.size() != 3) throw std::invalid_argument(std::string("'") + key + "' needs 3 numbers");
    return {a[0].get<float>(), a[1].get<float>(), a[2].get<float>()};
}

// There is no fallback: a missing key throws from at(). Alpha is 1 when three numbers are given.
glm::vec4 Color(const json& j, const char* key) {
    const json& a = j.at(key);
    if (!a.is_array() || (a.size() != 3 && a.size() != 4))
        throw std::invalid_argument(std::string("'") + key + "' needs 3 or 4 numbers");
    return {a[0].get<float>(), a[1].get<float>(), a[2].get<float>(), a.size() == 4 ? a[3].get<float>() : 1.0f};
}

// Each kind reads "size" in its own way, and a part without one gets 0.1 on all three axes. A
// cylinder of [0.2, 0.5, 0] is a cone 0.5 high with a base radius of 0.2, as y and z change places
// in the call.
std::shared_ptr<bb::Mesh> PartMesh(const json& part) {
    const std::string kind = part.at("mesh").get<std::string>();
    const glm::vec3 size = Vec3(part, "size", glm::vec3(0.1f));
    if (kind == "box") return bb::Primitives::Box(size);
    // Accessories are a few pixels on the board and copied onto a couple of hundred soldiers:
    // coarse round parts keep a crowded frame within the software rasteriser's budget.
    // Cylinders and cones: size = (bottom radius, height, top radius).
    if (kind == "cylinder") return bb::Primitives::Cylinder(size.x, size.z, size.y, 8);
    // Only x is used, as the radius.
    if (kind == "sphere") return bb::Primitives::Sphere(size.x, 8, 5);
    if (kind == "capsule") return bb::Primitives::Capsule(size.x, size.y);
    // Rings: size = (inner radius, outer radius, unused).
    if (kind == "ring") return bb::Primitives::Ring(size.x, size.y);
    throw std::invalid_argument("unknown mesh '" + kind + "'");
}

// Copying a Part copies the pointers, not the mesh or material, so a copied list can be given
// another material while the first list keeps its own.
struct Part {
    std::shared_ptr<bb::Mesh> mesh;
    std::shared_ptr<bb::Material> material;
    glm::vec3 position{0.0f};
    glm::vec3 rotation{0.0f};
};

// Builds an accessory: an empty root with one child per part, so the record's placement can be
// applied to the root without disturbing the parts.
bb::GameObject* BuildAccessory(bb::Engine& engine, const std::string& name, const std::vector<Part>& parts) {
    bb::GameObject* root = engine.CreateObject(name);
    for (const Part& p : parts) {
        bb::GameObject* child = engine.CreateObject("Part", root);
        child->transform().SetLocalPosition(p.position);
        child->transform().SetLocalEulerAngles(p.rotation);
        child->AddComponent<bb::MeshRenderer>(p.mesh, p.material);
    }
    return root;
}

// The match is exact and case-sensitive: "head" throws.
EnemySprit::EnumBip ParseBip(const std::string& s) {
    if (s == "Head") return EnemySprit::EnumBip::Head;
    if (s == "Arm") return EnemySprit::EnumBip::Arm;
    if (s == "Empty") return EnemySprit::EnumBip::Empty;
    throw std::invalid_argument("unknown bip '" + s + "'");
}

} // namespace

std::vector<EnemySprit> SkinTable::Load(bb::Engine& engine, const std::string& path) {
    json doc;
    try {
        doc = json::parse(engine.resources().LoadText(path));
    } catch (const json::exception& error) {
        // Only JSON errors are reworded here; a ResourceError from LoadText passes through
        // unchanged.
        throw std::invalid_argument(path + ": " + error.what());
    }

    // Accessories first: their first material is the camp colour fallback of a skin. A part whose
    // colour is "camp" wears the skin's own material (the camp colour on hats), so an accessory
    // with such parts gets one template per skin that wears it.
    std::map<std::string, std::shared_ptr<bb::Material>> firstMaterial;
    std::map<std::string, std::vector<Part>> accessoryParts;
    // Indices into the part list of the same name. An accessory has an entry only if it has a
    // "camp" part, so finding one is the test for a template per skin.
    std::map<std::string, std::vector<size_t>> campParts;
    for (const auto& [name, acc] : doc.at("accessories").items()) {
        try {
            // Made anew for each accessory, so parts share a material within one accessory but not
            // between two.
            std::map<std::string, std::shared_ptr<bb::Material>> byColor;
            std::vector<Part> parts;
            for (const json& pj : acc.at("parts")) {
                Part p;
                p.mesh = PartMesh(pj);
                if (pj.contains("color") && pj.at("color").is_string()) {
                    if (pj.at("color").get<std::string>() != "camp")
                        throw std::invalid_argument("a part's colour is 3 or 4 numbers or \"camp\"");
                    // The part is appended at the end of this round, so the present size is the
                    // index it will get: 2 for the third part.
                    campParts[name].push_back(parts.size());
                    // White holds the place until a skin's own copy replaces it; the template
                    // under the plain accessory name keeps it.
                    p.material = bb::Material::Create(glm::vec4(1.0f));
                } else {
                    const glm::vec4 c = Color(pj, "color");
                    // The key is made from the parsed floats, so [1, 0, 0] and [1, 0, 0, 1] share
                    // one material.
                    const std::string key = json(std::vector<float>{c.r, c.g, c.b, c.a}).dump();
                    auto& m = byColor[key];
                    if (!m) {
                        m = bb::Material::Create(c);
                        m->SetName(name);
                    }
                    p.material = m;
                }
                p.position = Vec3(pj, "position", glm::vec3(0.0f));
                p.rotation = Vec3(pj, "rotation", glm::vec3(0.0f));
                parts.push_back(std::move(p));
            }
            // Must come before front(), which is undefined on an empty list.
            if (parts.empty()) throw std::invalid_argument("no parts");
            firstMaterial[name] = parts.front().material;
            accessoryParts[name] = parts;
            // A named copy: clang 14 (the web build's compiler) cannot capture a structured binding.
            engine.templates().Register(
                name, [id = std::string(name), parts](bb::Engine& e) { return BuildAccessory(e, id, parts); });
        } catch (const std::exception& error) {
            throw std::invalid_argument(path + ": accessory '" + name + "': " + error.what());
        }
    }

    std::vector<EnemySprit> skins;
    int index = 0;
    for (const json& sj : doc.at("skins")) {
        try {
            EnemySprit skin;
            skin._order = sj.at("order").get<int>();
            skin._mater = bb::Material::Create(Color(sj, "color"));
            skin._mater->SetName(sj.value("name", std::string("Skin")));
            skin._bip = ParseBip(sj.at("bip").get<std::string>());
            // For "Empty" the accessory and placement keys are not read, and _bodyObj stays as
            // constructed.
            if (skin._bip != EnemySprit::EnumBip::Empty) {
                const std::string acc = sj.at("accessory").get<std::string>();
                auto it = firstMaterial.find(acc);
                if (it == firstMaterial.end()) throw std::invalid_argument("unknown accessory '" + acc + "'");
                skin._bodyObj.templateName = acc;
                skin._bodyObj.material = it->second;
                if (auto camp = campParts.find(acc); camp != campParts.end()) {
                    // A copy, so the white placeholders in the stored list are still there for the
                    // next skin that wears this accessory.
                    std::vector<Part> parts = accessoryParts.at(acc);
                    for (size_t i : camp->second)
                        parts[i].material = skin._mater;
                    // The index keeps the names apart when skins share an accessory: "Cap" worn by
                    // skins 2 and 5 gives "Cap@2" and "Cap@5".
                    const std::string name = acc + "@" + std::to_string(index);
                    engine.templates().Register(
                        name, [name, parts](bb::Engine& e) { return BuildAccessory(e, name, parts); });
                    skin._bodyObj.templateName = name;
                    // This is the skin's own material if the first part is a "camp" part,
                    // otherwise the accessory's first colour.
                    skin._bodyObj.material = parts.front().material;
                }
                // The placement is kept in the record and not built into the template, so skins
                // can share a template and still place it differently. Without these keys the
                // accessory has no offset, no turn and a scale of 1.
                skin._bodyObj.localPosition = Vec3(sj, "position", glm::vec3(0.0f));
                skin._bodyObj.localRotation = bb::Transform::Euler(Vec3(sj, "rotation", glm::vec3(0.0f)));
                skin._bodyObj.localScale = Vec3(sj, "scale", glm::vec3(1.0f));
            }
            skins.push_back(std::move(skin));
        } catch (const std::exception& error) {
            throw std::invalid_argument(path + ": skin " + std::to_string(index) + ": " + error.what());
        }
        // Counts from 0 in file order, in step with the entry being read, so the error message and
        // the template names refer to the same skin.
        ++index;
    }
    return skins;
}
