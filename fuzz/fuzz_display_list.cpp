// Display lists through the graphics stand-in's decoder, as level geometry hands them over: the first
// bytes of an input pick the vertex description (direct or 8/16-bit indexed attributes), the rest is the
// list. The vertex arrays are copies of exactly their declared length, so an index past an array, a count
// past the list or a payload past its end is caught.
#include <cstdint>
#include <vector>

#include "console/graphics.h"
#include "console/graphics_recorder.h"
#include "fuzz/FuzzSupport.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/LevelGeometryWriter.h"

namespace gfx = console::gfx;
using gfx::Attribute;
using gfx::ComponentCount;
using gfx::ComponentType;
using gfx::InputType;

namespace {

constexpr size_t kHeaderBytes = 2;
constexpr uint32_t kArrayElements = 16;

void DeclareFormats() {
    gfx::SetVertexAttributeFormat(0, Attribute::Position, ComponentCount::XYZ, ComponentType::F32, 0);
    gfx::SetVertexAttributeFormat(0, Attribute::Normal, ComponentCount::Nrm, ComponentType::S8, 6);
    gfx::SetVertexAttributeFormat(0, Attribute::Colour0, ComponentCount::Rgba, ComponentType::Rgba8, 0);
    gfx::SetVertexAttributeFormat(0, Attribute::TexCoord0, ComponentCount::ST, ComponentType::S16, 10);
    gfx::SetVertexAttributeFormat(1, Attribute::Position, ComponentCount::XYZ, ComponentType::S16, 4);
    gfx::SetVertexAttributeFormat(1, Attribute::Colour0, ComponentCount::Rgba, ComponentType::Rgba6, 0);
    gfx::SetVertexAttributeFormat(1, Attribute::TexCoord0, ComponentCount::ST, ComponentType::F32, 0);
}

// Two bits per attribute (position, normal, colour 0, texture coordinate 0): none, direct, 8- or 16-bit index.
void Describe(uint8_t bits) {
    gfx::ClearVertexDescription();
    const Attribute attributes[] = {Attribute::Position, Attribute::Normal, Attribute::Colour0, Attribute::TexCoord0};
    for (uint32_t i = 0; i < 4; ++i) {
        gfx::SetVertexDescription(attributes[i], static_cast<InputType>((bits >> (2 * i)) & 3));
    }
}

}  // namespace

fuzz::Seeds fuzz::MakeSeeds() {
    // Level geometry strips as the writer makes them: 16-bit position and texture indices, 8-bit normals,
    // direct colours (description bits: position 3, normal 2, colour 1, texture 3).
    tools::LevelGeometry geometry;
    geometry.exportFlags = tools::LevelGeometry::kNormalTable;
    geometry.normals = {{0.0f, -1.0f, 0.0f}};
    geometry.meshes.push_back(
        tools::LevelGeometryWriter::Quad({0.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 4.0f}, {0.0f, 0.0f, 4.0f}, 0));
    Seeds seeds;
    for (const tools::LevelGeometryStrip& strip : geometry.meshes[0].strips) {
        std::vector<uint8_t> seed = {0xDB, 0x00};
        const std::vector<uint8_t> list = tools::LevelGeometryWriter::DisplayList(geometry, strip);
        seed.insert(seed.end(), list.begin(), list.end());
        seeds.push_back(seed);
    }
    // A direct triangle of format 0 with positions and colours, and register loads between no-ops.
    std::vector<uint8_t> direct = {0x15, 0x00, gfx::kDlDrawTriangles, 0x00, 0x03};
    for (int vertex = 0; vertex < 3; ++vertex) {
        const uint8_t bytes[16] = {0x3F, 0x80, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4};
        direct.insert(direct.end(), bytes, bytes + sizeof bytes);
    }
    seeds.push_back(direct);
    seeds.push_back({0x00, 0x00, gfx::kDlNop, gfx::kDlLoadCpRegister, 0x50, 0, 0, 0, 0, gfx::kDlLoadBpRegister, 1, 2, 3,
                     4, gfx::kDlInvalidateVertexCache, gfx::kDlNop});
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bReady = false;
    if (!s_bReady) {
        fuzz::Quiet();
        gfx::ResetHardware();
        gfx::InitDisplay();
        gfx::InitGpu(nullptr, 0);
        s_bReady = true;
    }
    if (size < kHeaderBytes || size > 1 << 16) {
        return 0;
    }
    // Arrays with element sizes of the widest formats, filled from the input so that values vary too.
    std::vector<uint8_t> positions(kArrayElements * 12);
    std::vector<uint8_t> normals(kArrayElements * 3);
    std::vector<uint8_t> colours(kArrayElements * 4);
    std::vector<uint8_t> texCoords(kArrayElements * 8);
    for (std::vector<uint8_t>* array : {&positions, &normals, &colours, &texCoords}) {
        for (size_t i = 0; i < array->size(); ++i) {
            (*array)[i] = data[i % size];
        }
    }
    DeclareFormats();
    Describe(data[0]);
    gfx::SetArray(Attribute::Position, positions.data(), (data[1] & 1) != 0 ? 6 : 12,
                  static_cast<uint32_t>(positions.size()));
    gfx::SetArray(Attribute::Normal, normals.data(), 3, static_cast<uint32_t>(normals.size()));
    gfx::SetArray(Attribute::Colour0, colours.data(), 4, static_cast<uint32_t>(colours.size()));
    gfx::SetArray(Attribute::TexCoord0, texCoords.data(), (data[1] & 2) != 0 ? 4 : 8,
                  static_cast<uint32_t>(texCoords.size()));
    const std::vector<uint8_t> list(data + kHeaderBytes, data + size);
    gfx::CallDisplayList(list.data(), static_cast<uint32_t>(list.size()));
    gfx::ClearLog();
    return 0;
}
