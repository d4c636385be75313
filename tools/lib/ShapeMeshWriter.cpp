/*
 * Turns mesh descriptions into the bytes of render data and shape chunks, and builds simple meshes
 * to feed them. Quad is the building block of Box; BoxModel runs the whole path, from two corners
 * to a resource chunk and a shape chunk with collision. Fields left unset in a description are
 * derived from its arrays when the bytes are written.
 */
#include "tools/lib/ShapeMeshWriter.h"

#include "engine/core/Tavik_GetHashID.h"
#include "tools/lib/ResourceChunkWriter.h"

namespace tools {

namespace {

Tavik_Bounding_Box BoxAround(const std::vector<ShapeVertex>& vertices) {
    Tavik_Bounding_Box box;
    // With no vertices the box stays as constructed; SetEmpty is only for a box that at least one
    // point will then grow.
    if (vertices.empty()) {
        return box;
    }
    box.SetEmpty();
    for (const ShapeVertex& vertex : vertices) box.AddPoint(vertex.position);
    return box;
}

}  // namespace

std::vector<uint8_t> ShapeMeshWriter::RenderData(const ShapeMesh& mesh) {
    ChunkWriter data;
    data.U32(mesh.hash);
    data.S32(mesh.material);
    // An override changes only the number written here. The arrays below are still written whole,
    // so the field and the data can disagree on purpose.
    data.U32(mesh.indexCountField.value_or(static_cast<uint32_t>(mesh.indices.size())));
    data.U32(mesh.vertexCountField.value_or(static_cast<uint32_t>(mesh.vertices.size())));
    const Tavik_Bounding_Box box = mesh.box.value_or(BoxAround(mesh.vertices));
    // The box goes out as minimum and maximum per axis, not as two corners.
    data.Float(box.minX).Float(box.maxX).Float(box.minY).Float(box.maxY).Float(box.minZ).Float(box.maxZ);
    for (const ShapeVertex& vertex : mesh.vertices) {
        data.Float(vertex.position.x).Float(vertex.position.y).Float(vertex.position.z);
        data.Float(vertex.normal.x).Float(vertex.normal.y).Float(vertex.normal.z);
        data.Float(vertex.texCoord[0]).Float(vertex.texCoord[1]);
    }
    for (uint16_t index : mesh.indices) data.U16(index);
    return data.Data();
}

// The name and mesh.hash are not checked against each other, so the caller has to pass a matching
// pair, as BoxModel does.
void ShapeMeshWriter::Resource(ChunkWriter& writer, const std::string& name, const ShapeMesh& mesh) {
    ResourceFileRecord record;
    record.kind = ResourceFileRecord::CONSOLE_RESOURCE;
    record.parameter = 1;
    record.name = name;
    record.data = RenderData(mesh);
    ResourceChunkWriter::ResourceFile(writer, record);
}

// Each flag bit follows from what is present, and the parts are written in rising bit order. A
// collision mesh with a fragment type gives 0x1 | 0x4 = 5, then the mesh bytes, then the type.
std::vector<uint8_t> ShapeMeshWriter::Payload(const ShapePayload& payload) {
    uint32_t flags = 0;
    flags |= payload.collisionMesh ? ShapePayload::kCollisionMesh : 0u;
    flags |= payload.renderData ? ShapePayload::kRenderData : 0u;
    flags |= payload.fragmentType ? ShapePayload::kFragmentType : 0u;
    flags |= payload.secondMesh ? ShapePayload::kSecondMesh : 0u;
    ChunkWriter body;
    body.U32(flags);
    if (payload.collisionMesh) body.Bytes(LevelWorldWriter::CollisionMeshBytes(*payload.collisionMesh));
    // Only the size of this block counts, as the reader passes over it: 260 bytes of 0xEE.
    if (payload.renderData) body.Padding(ShapePayload::kRenderDataSize, 0xEE);
    if (payload.fragmentType) body.U32(*payload.fragmentType);
    if (payload.secondMesh) body.Bytes(LevelWorldWriter::CollisionMeshBytes(*payload.secondMesh));
    return body.Data();
}

void ShapeMeshWriter::Shape(ChunkWriter& writer, uint32_t hash, const ShapePayload& payload) {
    ResourceChunkWriter::Shape(writer, hash, Payload(payload));
}

ShapeMesh ShapeMeshWriter::Quad(uint32_t hash, const Tavik_Vector_3& a, const Tavik_Vector_3& b,
                                const Tavik_Vector_3& c, const Tavik_Vector_3& d, int32_t material) {
    // With a = (0,0,0), b = (1,0,0) and c = (1,1,0) this is (0,0,1). The three corners must not
    // lie on one line, or the cross product has no direction.
    const Tavik_Vector_3 normal = (b - a).Cross(c - b).Normalised();
    ShapeMesh mesh;
    mesh.hash = hash;
    mesh.material = material;
    mesh.vertices = {{a, normal, {0.0f, 0.0f}}, {b, normal, {1.0f, 0.0f}}, {c, normal, {1.0f, 1.0f}},
                     {d, normal, {0.0f, 1.0f}}};
    // A strip flips every second triangle, so 0, 1, 3, 2 gives a, b, d and then d, b, c, both
    // wound the same way.
    mesh.indices = {0, 1, 3, 2};
    return mesh;
}

ShapeMesh ShapeMeshWriter::Box(uint32_t hash, const Tavik_Vector_3& minimum, const Tavik_Vector_3& maximum,
                               int32_t material) {
    // The minimum must not exceed the maximum: a negative half extent on one axis would turn the
    // faces inside out.
    const Tavik_Vector_3 centre = (minimum + maximum) * 0.5f;
    const Tavik_Vector_3 half = (maximum - minimum) * 0.5f;
    const Tavik_Vector_3 x(half.x, 0, 0);
    const Tavik_Vector_3 y(0, half.y, 0);
    const Tavik_Vector_3 z(0, 0, half.z);
    // Per face its outward half-axis n and two half-axes u, v with u x v along n.
    struct Face {
        Tavik_Vector_3 n, u, v;
    };
    const Face faces[] = {{x, y, z}, {x * -1.0f, z, y}, {y, z, x}, {y * -1.0f, x, z}, {z, x, y}, {z * -1.0f, y, x}};
    ShapeMesh mesh;
    mesh.hash = hash;
    mesh.material = material;
    for (const Face& face : faces) {
        // The corners run so that b - a is 2u and c - b is 2v; their cross product lies along n,
        // which makes Quad's normal point outwards.
        const Tavik_Vector_3 middle = centre + face.n;
        const ShapeMesh quad = Quad(hash, middle - face.u - face.v, middle + face.u - face.v,
                                    middle + face.u + face.v, middle - face.u + face.v, material);
        // Has to be read before this face's vertices are added below: 0 for the first face, 4 for
        // the second, 20 for the last.
        const uint16_t base = static_cast<uint16_t>(mesh.vertices.size());
        // After 0 1 3 2 the second face adds 2 4 and then 4 5 7 6. Faces thus start at even places
        // 0, 6, 12 and so on, and the strip has 6 * 4 + 5 * 2 = 34 indices.
        if (!mesh.indices.empty()) {
            // Two repeated indices join the faces with empty triangles and keep every face's winding.
            mesh.indices.push_back(mesh.indices.back());
            mesh.indices.push_back(static_cast<uint16_t>(base + quad.indices[0]));
        }
        for (uint16_t index : quad.indices) mesh.indices.push_back(static_cast<uint16_t>(base + index));
        mesh.vertices.insert(mesh.vertices.end(), quad.vertices.begin(), quad.vertices.end());
    }
    return mesh;
}

CollisionMeshData ShapeMeshWriter::BoxCollision(const Tavik_Vector_3& minimum, const Tavik_Vector_3& maximum) {
    CollisionMeshData mesh;
    // Each bit of the corner number picks the maximum on its axis: corner 5 is 4 + 1, so maximum
    // x, minimum y, maximum z.
    for (int corner = 0; corner < 8; ++corner) {
        mesh.vertices.push_back({(corner & 1) ? maximum.x : minimum.x, (corner & 2) ? maximum.y : minimum.y,
                                 (corner & 4) ? maximum.z : minimum.z});
    }
    // Corner bits: 1 x, 2 y, 4 z.
    mesh.polygons = {{{{0, 2, 6, 4}}}, {{{1, 5, 7, 3}}}, {{{0, 4, 5, 1}}},
                     {{{2, 3, 7, 6}}}, {{{0, 1, 3, 2}}}, {{{4, 6, 7, 5}}}};
    return mesh;
}

void ShapeMeshWriter::BoxModel(ChunkWriter& writer, const char* name, const Tavik_Vector_3& minimum,
                               const Tavik_Vector_3& maximum, int32_t material) {
    // One hash goes into both the render data and the shape chunk, which ties the two together.
    const uint32_t hash = Tavik_GetHashID(name);
    Resource(writer, name, Box(hash, minimum, maximum, material));
    Shape(writer, hash, {.collisionMesh = BoxCollision(minimum, maximum)});
}

}  // namespace tools
