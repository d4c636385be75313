// Shared by the benchmarks that run over a generated level: collision quads, the links of a grid of
// modules, and a module handler of its own filled straight from the tools' level description (module
// tree, per-module polygon trees and collision meshes), so no other benchmark's level is touched.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/physics/Tavik_CollisionMesh.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/physics/Tavik_Environment_System.h"
#include "engine/physics/Tavik_LOS.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/physics/Tavik_LBAABB_Tree.h"
#include "engine/physics/Tavik_Module_Handler.h"
#include "tools/lib/LevelWorldWriter.h"

namespace bench_level {

// Appends the quad a, b, c, d (in that corner order) to the mesh.
inline void AddQuad(tools::CollisionMeshData& mesh, const Tavik_Vector_3& a, const Tavik_Vector_3& b,
                    const Tavik_Vector_3& c, const Tavik_Vector_3& d) {
    const auto first = static_cast<uint16_t>(mesh.vertices.size());
    mesh.vertices.insert(mesh.vertices.end(), {a, b, c, d});
    tools::CollisionPolygon polygon;
    polygon.vertices = {first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2),
                        static_cast<uint16_t>(first + 3)};
    mesh.polygons.push_back(polygon);
}

// A floor of tilesPerSide x tilesPerSide quads at y = 0 (facing up, -y), size across and centred on the
// module's position, row by row from the -x, -z corner.
inline void AddTiledFloor(tools::CollisionMeshData& mesh, float size, int tilesPerSide) {
    const float tile = size / static_cast<float>(tilesPerSide);
    const float origin = -size * 0.5f;
    for (int row = 0; row < tilesPerSide; ++row) {
        for (int column = 0; column < tilesPerSide; ++column) {
            const float x = origin + column * tile;
            const float z = origin + row * tile;
            AddQuad(mesh, {x, 0, z}, {x + tile, 0, z}, {x + tile, 0, z + tile}, {x, 0, z + tile});
        }
    }
}

// The modules of a grid (numbered row by row) up to two steps from the one at column, row, itself left out.
inline std::vector<uint32_t> GridLinks(int column, int row, int columns, int rows) {
    std::vector<uint32_t> links;
    for (int linkedRow = std::max(0, row - 2); linkedRow <= std::min(rows - 1, row + 2); ++linkedRow) {
        for (int linkedColumn = std::max(0, column - 2); linkedColumn <= std::min(columns - 1, column + 2);
             ++linkedColumn) {
            if (linkedRow != row || linkedColumn != column) {
                links.push_back(static_cast<uint32_t>(linkedRow * columns + linkedColumn));
            }
        }
    }
    return links;
}

// Fills a tree from the tools' description of it.
inline bool SetTree(Tavik_LBAABB_Tree& tree, const tools::LBAABBTree& description) {
    std::vector<Tavik_LBAABB_Tree_Double_Node> doubles((description.internalNodeCount + 1) / 2);
    for (size_t node = 0; node < description.nodes.size(); ++node) {
        for (size_t byte = 0; byte < 6; ++byte) {
            doubles[node / 2].m_acBytes[(node % 2) * 6 + byte] = description.nodes[node][byte];
        }
    }
    return tree.SetTree(description.internalNodeCount, description.root, doubles.data());
}

// The modules' collision, their module tree and polygon trees in a handler of its own. Loaded() is false
// when any part did not build.
class ModuleLevel {
public:
    explicit ModuleLevel(std::vector<tools::LevelModule> modules) {
        // Orders each module's polygons to match its polygon tree's leaves.
        const tools::LevelTrees trees = tools::LevelWorldWriter::BuildTrees(modules);
        environment_.m_iNumModules = static_cast<int32_t>(modules.size());
        if (!handler_.AllocateModuleStorage(&environment_) || !handler_.CreateLBAABBModuleTree() ||
            !handler_.CreateModuleTreeLBAABBConversionArray(static_cast<int32_t>(trees.conversion.size())) ||
            !handler_.CreateLBAABBTreeForModule(static_cast<int32_t>(modules.size())) ||
            !SetTree(*handler_.GetModuleTree(), trees.moduleTree)) {
            return;
        }
        for (size_t leaf = 0; leaf < trees.conversion.size(); ++leaf) {
            handler_.GetConversionArray()[leaf] = static_cast<int32_t>(trees.conversion[leaf]);
        }
        for (size_t index = 0; index < modules.size(); ++index) {
            const auto module = static_cast<int32_t>(index);
            const std::vector<uint8_t> bytes = tools::LevelWorldWriter::CollisionMeshBytes(*modules[index].mesh);
            Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
            Tavik_Module* record = handler_.GetModuleData(module);
            record->m_pxCollisionMesh = new Tavik_CollisionMesh(reader);
            record->m_xPosition = modules[index].position;
            Tavik_LBAABB_Tree* tree = handler_.CreatePolygonTree(module);
            if (!record->m_pxCollisionMesh->IsValid() || tree == nullptr ||
                !SetTree(*tree, *trees.polygonTrees[index])) {
                return;
            }
            polygons_ += static_cast<int>(record->m_pxCollisionMesh->GetNumPolys());
        }
        loaded_ = true;
    }
    bool Loaded() const { return loaded_; }
    int Polygons() const { return polygons_; }
    Tavik_Module_Handler& Handler() { return handler_; }

private:
    Tavik_Environment environment_;
    Tavik_Module_Handler handler_;
    int polygons_ = 0;
    bool loaded_ = false;
};

// For one benchmark's run: the dynamics system started with the level as its level; on leaving, the
// level it had before is put back and the system shut down.
class DynamicsOnLevel {
public:
    explicit DynamicsOnLevel(ModuleLevel& level) {
        Tavik_Dynamics_System::Initialise();
        savedHandler_ = Tavik_Dynamics_System::s_pxLevelModuleHandler;
        Tavik_Dynamics_System::s_pxLevelModuleHandler = &level.Handler();
    }
    ~DynamicsOnLevel() {
        Tavik_Dynamics_System::s_pxLevelModuleHandler = savedHandler_;
        Tavik_Dynamics_System::Shutdown();
    }
    DynamicsOnLevel(const DynamicsOnLevel&) = delete;
    DynamicsOnLevel& operator=(const DynamicsOnLevel&) = delete;

private:
    Tavik_Module_Handler* savedHandler_ = nullptr;
};

// A plain 20 x 20 x 5 box room, made once, for the benchmarks that move players about a hall.
inline ModuleLevel& BoxHall() {
    static ModuleLevel* level = [] {
        tools::LevelModule hall;
        hall.name = "hall";
        hall.mesh = tools::LevelWorldWriter::BoxRoom(20.0f, 20.0f, 5.0f);
        return new ModuleLevel({hall});
    }();
    return *level;
}

// A line of sight against the box hall's polygons alone (no entities); the answer holds until the next call.
inline Tavik_LOS_OutputData* BoxHallOnly(const Tavik_LOS_InputData& input) {
    static Tavik_LOS_OutputData answer;
    answer.Reset(input.m_fMaxDistance);
    Tavik_LOS::SetPolyFilters(input);
    answer.m_bHitEnvironment = BoxHall().Handler().FindPolyInLOS_New(&input, &answer);
    return &answer;
}

}  // namespace bench_level
