/*
 * Turns level meshes made of triangle strips into the binary payload of a level resource, and
 * builds simple textured rooms and blocks to feed it. Payload first has DisplayList encode the
 * strips, because the totals in its header depend on the encoded sizes, and then writes the
 * header, the optional normals and the meshes. Resource wraps that payload in a named record. On
 * the building side, BoxRoom and AddBlock compose faces from FacingQuad, which orients and
 * textures a Quad, and Append merges them into one mesh with shifted indices.
 */
#include "tools/lib/LevelGeometryWriter.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "tools/lib/ResourceChunkWriter.h"

namespace tools {

namespace {

constexpr uint8_t kDrawTriangleStrip = 0x98;  // vertex format 0 in the low three bits
constexpr size_t kListAlignment = 32;
constexpr float kTexCoordScale = 1024.0f;  // 10 fraction bits

// Converts to signed fixed point, so 0.25 becomes 256. The clamp comes before the cast because
// converting an out-of-range float is undefined; it limits coordinates to -32 up to just under 32,
// and 40 is stored as 32767.
int16_t FixedTexCoord(float value) {
    const float scaled = std::round(value * kTexCoordScale);
    return static_cast<int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

Tavik_Bounding_Box BoxAround(const std::vector<Tavik_Vector_3>& positions) {
    // Starts inside out so that the first position sets all six faces. With no positions this
    // inverted box is returned as it is.
    Tavik_Bounding_Box box(1e30f, -1e30f, 1e30f, -1e30f, 1e30f, -1e30f);
    for (const Tavik_Vector_3& p : positions) {
        box.minX = std::min(box.minX, p.x);
        box.maxX = std::max(box.maxX, p.x);
        box.minY = std::min(box.minY, p.y);
        box.maxY = std::max(box.maxY, p.y);
        box.minZ = std::min(box.minZ, p.z);
        box.maxZ = std::max(box.maxZ, p.z);
    }
    return box;
}

float Length(const Tavik_Vector_3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

Tavik_Vector_3 Minus(const Tavik_Vector_3& a, const Tavik_Vector_3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

Tavik_Vector_3 Cross(const Tavik_Vector_3& a, const Tavik_Vector_3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const Tavik_Vector_3& a, const Tavik_Vector_3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A quad facing towards `facing`: its corners are put in the order that is drawn when seen from that side.
LevelGeometryMesh FacingQuad(Tavik_Vector_3 a, Tavik_Vector_3 b, Tavik_Vector_3 c, Tavik_Vector_3 d,
                             const Tavik_Vector_3& facing, int32_t material, float texelsPerUnit,
                             std::array<uint8_t, 4> colour) {
    // The cross product gives the normal of the order a, b, c. If it points away from facing,
    // swapping b and d reverses the turning direction while a and c stay put. The room's floor
    // passes unchanged, whereas its wall at z0 comes out with a normal along -z and is swapped.
    if (Dot(Cross(Minus(b, a), Minus(c, a)), facing) < 0.0f) {
        std::swap(b, d);
    }
    LevelGeometryMesh mesh = LevelGeometryWriter::Quad(a, b, c, d, material, 1.0f, colour);
    // Measured after the swap, so u follows whichever side now runs from a to b; on a swapped wall
    // that is the vertical one. Only the sides at a are measured, which suits rectangles and
    // parallelograms.
    const float u = Length(Minus(b, a)) * texelsPerUnit;
    const float v = Length(Minus(d, a)) * texelsPerUnit;
    // Replaces the unit coordinates from Quad, so the texture repeats with the size of the face
    // instead of stretching over it.
    mesh.texCoords = {{0.0f, 0.0f}, {u, 0.0f}, {u, v}, {0.0f, v}};
    return mesh;
}

// Appends one mesh's arrays and strips to another, shifting its indices.
void Append(LevelGeometryMesh& to, const LevelGeometryMesh& from) {
    // Both bases must be read before the inserts, while the sizes still count only the old
    // entries. Indices are 16 bits wide, so the merged mesh can address at most 65536 positions
    // and as many texture coordinates.
    const auto positionBase = static_cast<uint16_t>(to.positions.size());
    const auto texCoordBase = static_cast<uint16_t>(to.texCoords.size());
    to.positions.insert(to.positions.end(), from.positions.begin(), from.positions.end());
    to.texCoords.insert(to.texCoords.end(), from.texCoords.begin(), from.texCoords.end());
    // Iterates by value so that from stays intact while the copy is shifted and moved. Normal
    // indices are left alone because the normal table belongs to the whole geometry, not to a
    // mesh.
    for (LevelGeometryStrip strip : from.strips) {
        for (LevelGeometryVertex& vertex : strip.vertices) {
            vertex.position = static_cast<uint16_t>(vertex.position + positionBase);
            vertex.texCoord = static_cast<uint16_t>(vertex.texCoord + texCoordBase);
        }
        to.strips.push_back(std::move(strip));
    }
}

}  // namespace

std::vector<uint8_t> LevelGeometryWriter::DisplayList(const LevelGeometry& geometry, const LevelGeometryStrip& strip) {
    // A ready-made list is passed through untouched: the strip's vertices and the export flags
    // have no effect on it.
    if (strip.displayList) {
        return *strip.displayList;
    }
    // The vertex count is written as 16 bits, so a longer strip would have its count cut off.
    if (strip.vertices.size() > 0xFFFF) {
        throw std::invalid_argument("a strip holds at most 65535 vertices");
    }
    // The flags set the vertex layout, which must be the same for the whole geometry. A vertex
    // takes 7 bytes (position 2, colour 3, texture coordinate 2), or 8 with a normal index; colour
    // is three bytes with or without alpha.
    const bool normals = (geometry.exportFlags & LevelGeometry::kNormalTable) != 0;
    const bool alpha = (geometry.exportFlags & LevelGeometry::kColourAlpha) != 0;
    ChunkWriter list;
    list.U8(kDrawTriangleStrip).U16(static_cast<uint16_t>(strip.vertices.size()));
    for (const LevelGeometryVertex& vertex : strip.vertices) {
        list.U16(vertex.position);
        if (normals) {
            list.U8(vertex.normal);
        }
        if (alpha) {
            // Six bits per component, red first, in three bytes.
            const uint32_t packed = (static_cast<uint32_t>(vertex.colour[0] >> 2) << 18) |
                                    (static_cast<uint32_t>(vertex.colour[1] >> 2) << 12) |
                                    (static_cast<uint32_t>(vertex.colour[2] >> 2) << 6) |
                                    static_cast<uint32_t>(vertex.colour[3] >> 2);
            // The highest byte goes first. Colour {255, 128, 0, 255} reduces to 63, 32, 0, 63 and
            // packs to 0xFE003F, written as FE 00 3F.
            list.U8(static_cast<uint8_t>(packed >> 16)).U8(static_cast<uint8_t>(packed >> 8)).U8(static_cast<uint8_t>(packed));
        } else {
            list.U8(vertex.colour[0]).U8(vertex.colour[1]).U8(vertex.colour[2]);
        }
        list.U16(vertex.texCoord);
    }
    // The list has a writer of its own, so the alignment counts from the list's start and the
    // padding is part of its reported size. A four-vertex strip without normals is 3 + 4 * 7 = 31
    // bytes and becomes 32; with normals it is 35 and becomes 64.
    list.Align(kListAlignment);
    return list.Data();
}

// Counts set in the geometry replace the computed ones in the output, but the loops still follow
// the actual vectors, so such a field changes the number written and not the data after it.
std::vector<uint8_t> LevelGeometryWriter::Payload(const LevelGeometry& geometry) {
    std::vector<std::vector<std::vector<uint8_t>>> lists;
    uint32_t positions = 0;
    uint32_t texCoords = 0;
    uint32_t listBytes = 0;
    for (const LevelGeometryMesh& mesh : geometry.meshes) {
        positions += static_cast<uint32_t>(mesh.positions.size());
        texCoords += static_cast<uint32_t>(mesh.texCoords.size());
        // This reference holds for one pass only, since the next emplace_back may move the outer
        // vector's elements. One entry is added per mesh and per strip, even for empty ones, which
        // keeps lists[meshIndex][stripIndex] in step below.
        std::vector<std::vector<uint8_t>>& meshLists = lists.emplace_back();
        for (const LevelGeometryStrip& strip : mesh.strips) {
            meshLists.push_back(DisplayList(geometry, strip));
            listBytes += static_cast<uint32_t>(meshLists.back().size());
        }
    }
    const bool normals = (geometry.exportFlags & LevelGeometry::kNormalTable) != 0;
    ChunkWriter payload;
    payload.U32(0);
    payload.U32(geometry.meshCountField.value_or(static_cast<uint32_t>(geometry.meshes.size())));
    payload.U32(geometry.exportFlags);
    payload.U32(geometry.totalPositions.value_or(positions));
    payload.U32(0);
    payload.U32(geometry.totalTexCoords.value_or(texCoords));
    // The normal count and the table depend on the same flag. Without it neither is written, even
    // if geometry.normals has entries.
    if (normals) {
        payload.U32(geometry.normalCountField.value_or(static_cast<uint32_t>(geometry.normals.size())));
    }
    payload.U32(geometry.totalDisplayListBytes.value_or(listBytes));
    if (normals) {
        for (const Tavik_Vector_3& normal : geometry.normals) {
            payload.Float(normal.x).Float(normal.y).Float(normal.z);
        }
    }
    for (size_t meshIndex = 0; meshIndex < geometry.meshes.size(); ++meshIndex) {
        const LevelGeometryMesh& mesh = geometry.meshes[meshIndex];
        payload.U32(static_cast<uint32_t>(mesh.positions.size()));
        payload.U32(static_cast<uint32_t>(mesh.texCoords.size()));
        payload.U32(static_cast<uint32_t>(mesh.strips.size()));
        // A box set on the mesh takes precedence over the one computed from its positions.
        const Tavik_Bounding_Box box = mesh.box.value_or(BoxAround(mesh.positions));
        payload.Float(box.minX).Float(box.maxX).Float(box.minY).Float(box.maxY).Float(box.minZ).Float(box.maxZ);
        for (const Tavik_Vector_3& p : mesh.positions) {
            payload.Float(p.x).Float(p.y).Float(p.z);
        }
        for (const std::array<float, 2>& st : mesh.texCoords) {
            payload.S16(FixedTexCoord(st[0])).S16(FixedTexCoord(st[1]));
        }
        for (size_t stripIndex = 0; stripIndex < mesh.strips.size(); ++stripIndex) {
            const LevelGeometryStrip& strip = mesh.strips[stripIndex];
            const std::vector<uint8_t>& list = lists[meshIndex][stripIndex];
            payload.U32(strip.keptWord);
            payload.S32(strip.material);
            // A strip with a ready-made list may have no vertices; its count then has to come from
            // vertexCountField, or 0 is written.
            payload.U32(strip.vertexCountField.value_or(static_cast<uint32_t>(strip.vertices.size())));
            // The size includes the list's padding, so it matches the bytes that follow and leads
            // to the next strip.
            payload.U32(static_cast<uint32_t>(list.size()));
            payload.Bytes(list);
        }
    }
    return payload.Data();
}

void LevelGeometryWriter::Resource(ChunkWriter& writer, const std::string& name, const LevelGeometry& geometry) {
    ResourceFileRecord record;
    record.kind = ResourceFileRecord::CONSOLE_RESOURCE;
    record.parameter = 0;
    record.name = name;
    record.data = Payload(geometry);
    ResourceChunkWriter::ResourceFile(writer, record);
}

// The corners go round the outline in order, not in strip order. uvScale is the number of texture
// repeats along each side, whatever the quad's size.
LevelGeometryMesh LevelGeometryWriter::Quad(const Tavik_Vector_3& a, const Tavik_Vector_3& b, const Tavik_Vector_3& c,
                                            const Tavik_Vector_3& d, int32_t material, float uvScale,
                                            std::array<uint8_t, 4> colour) {
    LevelGeometryMesh mesh;
    mesh.positions = {a, b, c, d};
    mesh.texCoords = {{0.0f, 0.0f}, {uvScale, 0.0f}, {uvScale, uvScale}, {0.0f, uvScale}};
    LevelGeometryStrip strip;
    strip.material = material;
    // A strip's second triangle turns the other way round, so a, b, d, c keeps both facing alike.
    for (uint16_t corner : {0, 1, 3, 2}) {
        // The strip yields triangles a, b, d and then b, d, c, the second read in reverse.
        // Position and texture coordinate share an index because both arrays list the corners in
        // the same order.
        strip.vertices.push_back({.position = corner, .colour = colour, .texCoord = corner});
    }
    mesh.strips.push_back(std::move(strip));
    return mesh;
}

// centre is the middle of the floor, not of the volume, and y decreases upwards, so the walls rise
// to centre.y - height. No ceiling is made. The result has five strips and 20 positions, as faces
// do not share corners.
LevelGeometryMesh LevelGeometryWriter::BoxRoom(const Tavik_Vector_3& centre, float width, float depth, float height,
                                               int32_t floorMaterial, int32_t wallMaterial) {
    const float x0 = centre.x - width * 0.5f;
    const float x1 = centre.x + width * 0.5f;
    const float z0 = centre.z - depth * 0.5f;
    const float z1 = centre.z + depth * 0.5f;
    const float floor = centre.y;
    const float top = centre.y - height;
    // One texture repeat for every 4 units, so an 8-unit wall shows two. A side reaches the limit
    // of FixedTexCoord at 128 units.
    constexpr float kTexelsPerUnit = 0.25f;
    LevelGeometryMesh room;
    // The floor faces up (-y); each wall faces the room's inside. Baked shading tells the walls apart; the
    // materials draw texture x vertex colour x 2, so 128 shows a texture as it is.
    Append(room, FacingQuad({x0, floor, z0}, {x1, floor, z0}, {x1, floor, z1}, {x0, floor, z1}, {0, -1, 0},
                            floorMaterial, kTexelsPerUnit, {136, 136, 136, 255}));
    Append(room, FacingQuad({x0, floor, z0}, {x1, floor, z0}, {x1, top, z0}, {x0, top, z0}, {0, 0, 1}, wallMaterial,
                            kTexelsPerUnit, {128, 122, 116, 255}));
    Append(room, FacingQuad({x0, floor, z1}, {x1, floor, z1}, {x1, top, z1}, {x0, top, z1}, {0, 0, -1}, wallMaterial,
                            kTexelsPerUnit, {112, 108, 104, 255}));
    Append(room, FacingQuad({x0, floor, z0}, {x0, floor, z1}, {x0, top, z1}, {x0, top, z0}, {1, 0, 0}, wallMaterial,
                            kTexelsPerUnit, {118, 124, 130, 255}));
    Append(room, FacingQuad({x1, floor, z0}, {x1, floor, z1}, {x1, top, z1}, {x1, top, z0}, {-1, 0, 0}, wallMaterial,
                            kTexelsPerUnit, {100, 104, 110, 255}));
    return room;
}

// Adds a block standing on y = 0 to an existing mesh, without a bottom face. Expects x0 < x1, z0 <
// z1 and a positive height: the side at x0 is always faced towards -x and the one at z0 towards
// -z, so exchanged bounds would turn the sides inwards.
void LevelGeometryWriter::AddBlock(LevelGeometryMesh& mesh, float x0, float x1, float z0, float z1, float height,
                                   int32_t material) {
    const float top = -height;
    constexpr float kTexelsPerUnit = 0.25f;
    Append(mesh, FacingQuad({x0, top, z0}, {x1, top, z0}, {x1, top, z1}, {x0, top, z1}, {0, -1, 0}, material,
                            kTexelsPerUnit, {150, 146, 140, 255}));
    // Side colours go by the direction a face looks in and match BoxRoom: a face towards -z has
    // {112, 108, 104} in both, so blocks and walls appear lit alike. Changing a shade in one place
    // calls for the same change in the other.
    Append(mesh, FacingQuad({x0, 0, z0}, {x1, 0, z0}, {x1, top, z0}, {x0, top, z0}, {0, 0, -1}, material,
                            kTexelsPerUnit, {112, 108, 104, 255}));
    Append(mesh, FacingQuad({x0, 0, z1}, {x1, 0, z1}, {x1, top, z1}, {x0, top, z1}, {0, 0, 1}, material,
                            kTexelsPerUnit, {128, 122, 116, 255}));
    Append(mesh, FacingQuad({x0, 0, z0}, {x0, 0, z1}, {x0, top, z1}, {x0, top, z0}, {-1, 0, 0}, material,
                            kTexelsPerUnit, {100, 104, 110, 255}));
    Append(mesh, FacingQuad({x1, 0, z0}, {x1, 0, z1}, {x1, top, z1}, {x1, top, z0}, {1, 0, 0}, material,
                            kTexelsPerUnit, {118, 124, 130, 255}));
}

}  // namespace tools
