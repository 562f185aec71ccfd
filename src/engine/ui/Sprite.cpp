/*
 * Builds a sprite description from a PNG's header and an optional JSON file beside it, without
 * decoding pixels. The registered loader derives the texture key from the file's path and passes
 * both to Read. Read reports failures by throwing, so a sprite it returns has a positive size and
 * no negative border.
 */
#include "engine/ui/Sprite.h"

#include "engine/core/Resources.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>

// Static functions only, so this copy cannot collide with the renderer's stb implementation.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace bb {

std::shared_ptr<Sprite> Sprite::Read(const std::filesystem::path& file, std::string texture) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot be read");
    // The header is all stb needs for the size; a PNG's IHDR sits in its first 33 bytes.
    std::vector<unsigned char> head(64);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    // A file shorter than 64 bytes puts the stream in a failed state but may still hold a full
    // header, so the count of bytes read decides.
    head.resize(static_cast<size_t>(in.gcount()));
    int w = 0, h = 0, comp = 0;
    if (!stbi_info_from_memory(head.data(), static_cast<int>(head.size()), &w, &h, &comp) || w <= 0 || h <= 0)
        throw std::runtime_error("not a PNG image");

    auto sprite = std::make_shared<Sprite>();
    sprite->texture = std::move(texture);
    sprite->size = {w, h};

    auto sidecar = file;
    sidecar.replace_extension(".sprite.json");
    // No borders file leaves the borders at zero; one that opens but is malformed is an error.
    if (std::ifstream meta(sidecar); meta) {
        // With exceptions turned off, bad JSON comes back as a discarded value and ends in the
        // error below, which names the file.
        const auto json = nlohmann::json::parse(std::istreambuf_iterator<char>(meta), {}, nullptr, false);
        if (json.is_discarded() || !json.contains("border") || !json["border"].is_array() || json["border"].size() != 4)
            throw std::runtime_error("bad borders file " + sidecar.filename().string());
        for (int i = 0; i < 4; ++i) {
            const auto& v = json["border"][i];
            if (!v.is_number() || v.get<float>() < 0)
                throw std::runtime_error("bad border in " + sidecar.filename().string());
            sprite->border[i] = v.get<float>();
        }
    }
    return sprite;
}

void Sprite::RegisterLoader(Resources& resources) {
    resources.RegisterLoader<Sprite>({".png"}, [&resources](const std::filesystem::path& file) {
        // The file Brawlbox/Image/im_hand.png under the root gets the key Brawlbox/Image/im_hand,
        // with forward slashes on every platform.
        auto key = file.lexically_relative(resources.Root());
        key.replace_extension();
        return Read(file, key.generic_string());
    });
}

} // namespace bb
