/*
 * Turns mesh descriptions into the resource chunks of two console model kinds: rigid meshes, whose
 * strips each name a bone, and smooth skins, whose vertices carry bone weights. The box helpers
 * append vertices and indices to a mesh; the payload functions then build a display list per strip
 * or material and pack it with headers and fixed-point vertex data. The resource functions wrap
 * that payload in a record and hand it to ResourceChunkWriter. Display lists refer to vertices by
 * index, so the vertex arrays must keep the order they had when the indices were made.
 */
#include "tools/lib/SkinnedMeshWriter.h"

#include <algorithm>
#include <cmath>

#include "console/graphics.h"
#include "engine/core/Tavik_GetHashID.h"
#include "tools/lib/ResourceChunkWriter.h"

namespace tools {

namespace {

constexpr uint8_t kRigidFormat = 1;
constexpr uint8_t kSmoothFormat = 0;
// A draw's vertex count is 16 bits; a multiple of three keeps every triangle in one draw.
constexpr size_t kMaxDrawVertices = 65535;

int16_t Fixed(float value, uint32_t fractionBits) {
    const float scaled = std::round(value * static_cast<float>(1u << fractionBits));
    return static_cast<int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

// The 8-bit counterpart of Fixed. With the 6 fraction bits used for smooth normals, 1.0 becomes 64
// and the range is -2 to just under 2.
int8_t Fixed8(float value, uint32_t fractionBits) {
    const float scaled = std::round(value * static_cast<float>(1u << fractionBits));
    return static_cast<int8_t>(std::clamp(scaled, -128.0f, 127.0f));
}

// Triangle draws over the indices; each vertex's attributes are written by writeVertex.
template <typename WriteVertex>
std::vector<uint8_t> TriangleDraws(uint8_t format, const std::vector<uint16_t>& indices, WriteVertex&& writeVertex) {
    ChunkWriter list;
    // Splits long index runs into several draws: 65538 indices give one draw of 65535 and one of
    // 3. An empty run gives an empty list.
    for (size_t first = 0; first < indices.size(); first += kMaxDrawVertices) {
        const size_t count = std::min(kMaxDrawVertices, indices.size() - first);
        // Each draw starts with three bytes: the opcode combined with the vertex format, then the
        // 16-bit vertex count.
        list.U8(static_cast<uint8_t>(console::gfx::kDlDrawTriangles | format));
        list.U16(static_cast<uint16_t>(count));
        for (size_t index = first; index < first + count; ++index) {
            writeVertex(list, indices[index]);
        }
    }
    return list.Data();
}

}  // namespace

// ==== Rigid ====================================================================================================

std::vector<uint8_t> SkinnedMeshWriter::RigidDisplayList(const RigidMesh& mesh, const RigidMeshStrip& strip) {
    // A ready-made list replaces the generated one unchanged; the strip's indices then only feed
    // the triangle count in RigidPayload.
    if (strip.displayList) {
        return *strip.displayList;
    }
    // The order position, normal, colour, texture coordinate is fixed by the console's display
    // list format. One index serves all of them because RigidPayload interleaves a vertex's
    // attributes. With normals and texture coordinates a vertex takes 6 bytes, so a box of 36
    // indices makes a list of 3 + 36 × 6 = 219 bytes.
    return TriangleDraws(kRigidFormat, strip.indices, [&](ChunkWriter& list, uint16_t vertex) {
        list.U16(vertex);
        if ((mesh.flags & RigidMesh::kNormals) != 0) {
            list.U16(vertex);
        }
        // The alpha index takes the colour's place in the list: one byte, the same for the whole
        // strip, and it wins when both flags are set. The colours in the vertex data depend on
        // kColours alone.
        if ((mesh.flags & RigidMesh::kAlphaIndex) != 0) {
            list.U8(strip.alphaIndex);
        } else if ((mesh.flags & RigidMesh::kColours) != 0) {
            list.U16(vertex);
        }
        if ((mesh.flags & RigidMesh::kTexCoords) != 0) {
            list.U16(vertex);
        }
    });
}

std::vector<uint8_t> SkinnedMeshWriter::RigidPayload(const RigidMesh& mesh) {
    // The lists are built before anything is written, because the header holds their total size
    // and each strip header its own size, while the bytes themselves come last.
    std::vector<std::vector<uint8_t>> lists;
    uint32_t listBytes = 0;
    for (const RigidMeshStrip& strip : mesh.strips) {
        lists.push_back(RigidDisplayList(mesh, strip));
        listBytes += static_cast<uint32_t>(lists.back().size());
    }
    ChunkWriter payload;
    payload.U32(Tavik_GetHashID(mesh.skinName.c_str()));
    payload.U32(mesh.flags);
    // The optional fields change only the number written here; the arrays that follow are still
    // written in full.
    payload.U32(mesh.stripCountField.value_or(static_cast<uint32_t>(mesh.strips.size())));
    payload.U32(mesh.displayListBytesField.value_or(listBytes));
    payload.U32(mesh.vertexCountField.value_or(static_cast<uint32_t>(mesh.vertices.size())));
    if (mesh.version >= 4) {
        payload.U32(mesh.positionFractionBits);
    }
    // Before version 4 the payload has no field for the position scale, so it is fixed at 10
    // fraction bits.
    const uint32_t fractionBits = mesh.version >= 4 ? mesh.positionFractionBits : 10;
    for (size_t index = 0; index < mesh.strips.size(); ++index) {
        const RigidMeshStrip& strip = mesh.strips[index];
        payload.U32(static_cast<uint32_t>(strip.material));
        if (mesh.version >= 5) {
            payload.U16(strip.bone);
        }
        payload.U32(strip.listLengthField.value_or(static_cast<uint32_t>(lists[index].size())));
        payload.U32(strip.triangleCountField.value_or(static_cast<uint32_t>(strip.indices.size() / 3)));
    }
    for (const RigidMeshVertex& vertex : mesh.vertices) {
        // Bytes written so far for this vertex, needed only to align the colour: 6 for the
        // position, 12 with a normal.
        size_t size = 6;
        payload.S16(Fixed(vertex.position.x, fractionBits))
            .S16(Fixed(vertex.position.y, fractionBits))
            .S16(Fixed(vertex.position.z, fractionBits));
        if ((mesh.flags & RigidMesh::kNormals) != 0) {
            payload.S16(Fixed(vertex.normal.x, 14)).S16(Fixed(vertex.normal.y, 14)).S16(Fixed(vertex.normal.z, 14));
            size = 12;
        }
        if ((mesh.flags & RigidMesh::kColours) != 0) {
            // Pads to a multiple of four from the start of the vertex. Without normals two zero
            // bytes are added (6 to 8); with them none are needed (12).
            for (; size % 4 != 0; ++size) {
                payload.U8(0);
            }
            payload.Bytes(vertex.colour.data(), vertex.colour.size());
            size += 4;
        }
        if ((mesh.flags & RigidMesh::kTexCoords) != 0) {
            payload.S16(Fixed(vertex.texCoord[0], 10)).S16(Fixed(vertex.texCoord[1], 10));
        }
    }
    // Same order as the strip headers, which store lengths but no offsets.
    for (const std::vector<uint8_t>& list : lists) {
        payload.Bytes(list);
    }
    return payload.Data();
}

void SkinnedMeshWriter::RigidResource(ChunkWriter& writer, const std::string& name, const RigidMesh& mesh) {
    ResourceFileRecord record;
    record.kind = ResourceFileRecord::CONSOLE_RESOURCE;
    record.parameter = kRigidResource;
    record.name = name;
    // The payload layout depends on the version but does not contain it, so the record must carry
    // the same number.
    record.version = mesh.version;
    record.data = RigidPayload(mesh);
    ResourceChunkWriter::ResourceFile(writer, record);
}

// ==== Smooth skins ==============================================================================================

std::vector<uint8_t> SkinnedMeshWriter::SmoothSkinDisplayList(const SmoothSkinMesh& mesh,
                                                              const SmoothSkinMaterial& material) {
    if (material.displayList) {
        return *material.displayList;
    }
    // Unlike rigid vertices, smooth ones always have a texture coordinate and never a colour
    // index.
    return TriangleDraws(kSmoothFormat, material.indices, [&](ChunkWriter& list, uint16_t vertex) {
        list.U16(vertex);
        if (mesh.normals) {
            list.U16(vertex);
        }
        list.U16(vertex);  // texture coordinate
    });
}

std::vector<uint8_t> SkinnedMeshWriter::SmoothSkinPayload(const SmoothSkinMesh& mesh) {
    // Total over all vertices, since the header comes before the pairs.
    uint32_t pairs = 0;
    for (const SmoothSkinVertex& vertex : mesh.vertices) {
        pairs += static_cast<uint32_t>(vertex.weights.size());
    }
    ChunkWriter payload;
    payload.U32(Tavik_GetHashID(mesh.skinName.c_str()));
    payload.U32(mesh.vertexCountField.value_or(static_cast<uint32_t>(mesh.vertices.size())));
    payload.U32(mesh.weightPairCountField.value_or(pairs));
    payload.U32(mesh.materialCountField.value_or(static_cast<uint32_t>(mesh.materials.size())));
    for (const SmoothSkinMaterial& material : mesh.materials) {
        // Here each list directly follows its own material header, instead of being gathered at
        // the end as in RigidPayload.
        const std::vector<uint8_t> list = SmoothSkinDisplayList(mesh, material);
        payload.U32(static_cast<uint32_t>(material.material));
        payload.U32(static_cast<uint32_t>(list.size()));
        payload.U32(material.triangleCountField.value_or(static_cast<uint32_t>(material.indices.size() / 3)));
        payload.Bytes(list);
    }
    payload.U32(mesh.colourStride);
    payload.Bytes(mesh.colours);
    for (const SmoothSkinVertex& vertex : mesh.vertices) {
        payload.S16(Fixed(vertex.position.x, 10)).S16(Fixed(vertex.position.y, 10)).S16(Fixed(vertex.position.z, 10));
        if (mesh.normals) {
            // The zero byte pads the three normal bytes to four, making 10 bytes per vertex with
            // the position. The casts keep the bit pattern: -1.0 becomes -64, stored as 0xC0.
            payload.U8(static_cast<uint8_t>(Fixed8(vertex.normal.x, 6)))
                .U8(static_cast<uint8_t>(Fixed8(vertex.normal.y, 6)))
                .U8(static_cast<uint8_t>(Fixed8(vertex.normal.z, 6)))
                .U8(0);
        }
    }
    // Texture coordinates and weights are separate arrays after the positions, in the same vertex
    // order.
    for (const SmoothSkinVertex& vertex : mesh.vertices) {
        payload.S16(Fixed(vertex.texCoord[0], 10)).S16(Fixed(vertex.texCoord[1], 10));
    }
    // The pairs run on from vertex to vertex with no run lengths; only their total is in the
    // header.
    for (const SmoothSkinVertex& vertex : mesh.vertices) {
        for (const auto& [bone, weight] : vertex.weights) {
            payload.U8(bone).U8(weight);
        }
    }
    return payload.Data();
}

void SkinnedMeshWriter::SmoothSkinResource(ChunkWriter& writer, const std::string& name, const SmoothSkinMesh& mesh) {
    ResourceFileRecord record;
    record.kind = ResourceFileRecord::CONSOLE_RESOURCE;
    record.parameter = kSmoothSkinResource;
    record.name = name;
    // Bit 0 is the only record of whether normals are present; the payload has no field for it.
    record.flags = mesh.normals ? 0x1u : 0u;
    record.data = SmoothSkinPayload(mesh);
    ResourceChunkWriter::ResourceFile(writer, record);
}

// Turns fractional shares into byte weights that add up to exactly 255. The last bone takes
// whatever is left, so its own share is not read and rounding errors cannot accumulate: shares
// 0.25, 0.25, 0.5 give 64, 64, 127. No shares give an empty run.
std::vector<std::pair<uint8_t, uint8_t>> SkinnedMeshWriter::Weights(const std::vector<std::pair<uint8_t, float>>& shares) {
    std::vector<std::pair<uint8_t, uint8_t>> run;
    uint32_t used = 0;
    for (size_t index = 0; index < shares.size(); ++index) {
        uint32_t weight = 255 - used;
        if (index + 1 < shares.size()) {
            // Capping at the remainder keeps 255 - used from wrapping below zero when the shares
            // add up to more than 1; later bones then get 0.
            weight = std::min<uint32_t>(weight, static_cast<uint32_t>(std::lround(shares[index].second * 255.0f)));
        }
        run.emplace_back(shares[index].first, static_cast<uint8_t>(weight));
        used += weight;
    }
    return run;
}

// ==== Boxes =====================================================================================================

SkinnedMeshWriter::BoxGeometry SkinnedMeshWriter::Box(const Tavik_Vector_3& lo, const Tavik_Vector_3& hi) {
    struct Face {
        Tavik_Vector_3 normal;
        std::array<Tavik_Vector_3, 4> corners;  // counter-clockwise seen from outside
    };
    const Face faces[6] = {
        {{1, 0, 0}, {{{hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}}}},
        {{-1, 0, 0}, {{{lo.x, lo.y, hi.z}, {lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}}}},
        {{0, 1, 0}, {{{lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}}}},
        {{0, -1, 0}, {{{lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, lo.y, lo.z}, {lo.x, lo.y, lo.z}}}},
        {{0, 0, 1}, {{{hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}}}},
        {{0, 0, -1}, {{{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}}}},
    };
    const std::array<float, 2> uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    BoxGeometry box;
    for (const Face& face : faces) {
        const uint16_t first = static_cast<uint16_t>(box.positions.size());
        for (int corner = 0; corner < 4; ++corner) {
            box.positions.push_back(face.corners[corner]);
            box.normals.push_back(face.normal);
            box.texCoords.push_back(uvs[corner]);
        }
        // Two triangles share the diagonal from corner 0 to corner 2. For the third face, first is
        // 8 and the indices are 8, 9, 10, 8, 10, 11.
        for (uint16_t offset : {0, 1, 2, 0, 2, 3}) {
            box.indices.push_back(static_cast<uint16_t>(first + offset));
        }
    }
    return box;
}

// Appends the box as a strip of its own, so each box can have its own bone and material. The mesh
// flags are left alone: normals and texture coordinates are stored but written only if the caller
// sets their flags.
void SkinnedMeshWriter::AddRigidBox(RigidMesh& mesh, const Tavik_Vector_3& minimum, const Tavik_Vector_3& maximum,
                                    uint16_t bone, int32_t material) {
    const BoxGeometry box = Box(minimum, maximum);
    // Box indices start at 0 and are shifted past the vertices already present. Indices are 16
    // bits, so the mesh must stay within 65536 vertices, which is 2730 boxes of 24.
    const uint16_t first = static_cast<uint16_t>(mesh.vertices.size());
    for (size_t index = 0; index < box.positions.size(); ++index) {
        RigidMeshVertex vertex;
        vertex.position = box.positions[index];
        vertex.normal = box.normals[index];
        vertex.texCoord = box.texCoords[index];
        mesh.vertices.push_back(vertex);
    }
    RigidMeshStrip strip;
    strip.material = material;
    strip.bone = bone;
    for (uint16_t index : box.indices) {
        strip.indices.push_back(static_cast<uint16_t>(first + index));
    }
    mesh.strips.push_back(strip);
}

// All 24 vertices get the same weights, so the box moves as one piece. Boxes given the same slot
// add to one material's indices and share its display list.
void SkinnedMeshWriter::AddSmoothBox(SmoothSkinMesh& mesh, const Tavik_Vector_3& minimum, const Tavik_Vector_3& maximum,
                                     const std::vector<std::pair<uint8_t, uint8_t>>& weights, uint32_t materialSlot) {
    const BoxGeometry box = Box(minimum, maximum);
    const uint16_t first = static_cast<uint16_t>(mesh.vertices.size());
    for (size_t index = 0; index < box.positions.size(); ++index) {
        SmoothSkinVertex vertex;
        vertex.position = box.positions[index];
        vertex.normal = box.normals[index];
        vertex.texCoord = box.texCoords[index];
        vertex.weights = weights;
        mesh.vertices.push_back(vertex);
    }
    // Slots may be filled in any order: slot 2 on an empty mesh creates three materials, the first
    // two default ones that are still written to the payload.
    if (mesh.materials.size() <= materialSlot) {
        mesh.materials.resize(materialSlot + 1);
    }
    for (uint16_t index : box.indices) {
        mesh.materials[materialSlot].indices.push_back(static_cast<uint16_t>(first + index));
    }
}

}  // namespace tools
