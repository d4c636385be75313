// Shared by the shape tests: registering shapes from written payloads, loading their render meshes, a
// one-bone skin for animated items, and cameras put back at their defaults.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/platform/Tavik_GX_ShapeRenderer.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Shape_System.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "tests/engine/render/CameraTestSupport.h"
#include "tools/lib/ShapeMeshWriter.h"

namespace shape_test {

// Registers a shape from a written chunk payload; null when the registry refused it.
inline Tavik_Shape* RegisterShape(uint32_t hash, const tools::ShapePayload& payload) {
    const std::vector<uint8_t> bytes = tools::ShapeMeshWriter::Payload(payload);
    Tavik_Chunk_Memory_Stream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return Tavik_Shape_System::s_xHandler.NewShape(hash, stream);
}

// The box from min to max as a registered shape with that collision mesh.
inline Tavik_Shape* RegisterBoxShape(uint32_t hash, const Tavik_Vector_3& minimum, const Tavik_Vector_3& maximum) {
    tools::ShapePayload payload;
    payload.collisionMesh = tools::ShapeMeshWriter::BoxCollision(minimum, maximum);
    return RegisterShape(hash, payload);
}

inline bool LoadMesh(const tools::ShapeMesh& mesh) {
    const std::vector<uint8_t> bytes = tools::ShapeMeshWriter::RenderData(mesh);
    return Tavik_GX_ShapeRenderer::AddShape(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// A registered one-bone skin (smooth or rigid) with a culling sphere of the radius about its root.
inline Tavik_Hierarchy_Skin* MakeSkin(const char* name, bool smooth, float radius = 1.0f) {
    Tavik_Hierarchy_Skin* skin = nullptr;
    if (!Tavik_Animation_System::s_xHandler.NewSkin(name, skin) || skin == nullptr) {
        ADD_FAILURE() << "skin " << name << " not registered";
        return nullptr;
    }
    skin->m_iNumBones = 1;
    skin->m_uNumSmoothSkinRecords = smooth ? 1u : 0u;
    skin->m_piParentIndices = new int32_t[1]{-1};
    skin->m_pxRestFrames = new Tavik_Hierarchy_Bone_RestFrame[1];
    skin->m_pxRestPos = new Tavik_Vector_3[1];
    skin->m_pxRestOri = new Tavik_Matrix_3x3[1];
    // One invalid section box: the skin takes part in line-of-sight tests through its radius alone.
    skin->m_pxSectionBBs = new Tavik_Hierarchy_SectionBoundingBox[1];
    skin->CalculateRestPose();
    skin->m_xBB = Tavik_Bounding_Box(-radius, radius, -radius, radius, -radius, radius);
    skin->m_fRadius = radius;
    return skin;
}

using camera_test::ResetCameras;

inline void PlaceCamera(uint32_t camera, const Tavik_Vector_3& position) {
    Tavik_Camera::SetCurrentCamera(camera);
    Tavik_Camera::SetPosition(position);
}

}  // namespace shape_test
