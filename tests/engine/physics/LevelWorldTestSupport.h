// Shared by the level-structure tests: a fixture that registers the level readers and frees every store
// afterwards, a small generated level, and a way to run chunks through the registered readers one by one.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/disc.h"
#include "console/os.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/physics/Tavik_Environment_System.h"
#include "engine/physics/Tavik_ModuleIndex_Conversion.h"
#include "engine/physics/Tavik_Module_System.h"
#include "engine/render/Tavik_Camera.h"
#include "tests/engine/render/CameraTestSupport.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "engine/sound/Tavik_ModuleReverb_System.h"
#include "tests/engine/resource/ChunkReadingSupport.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/LevelWorldWriter.h"
#include "tools/lib/ResourceFileWriter.h"
#include "tools/lib/ScratchDisc.h"

namespace level_test {

inline void QuietReport(const char* /*text*/) {}

// Runs every chunk through the registered readers as the loader does and returns each one's outcome
// (false for a chunk without a reader); a reader that reads past its chunk fails the test.
using chunk_test::ReadChunks;

// Three modules: a hall at the origin (linked to the corridor), a corridor to its +x side (linked back
// to the hall and to the third module), and a module without collision data further on.
//   hall:     x -5..5,   y -4..0, z -5..5
//   corridor: x 15..25,  y -4..0, z -5..5
inline tools::LevelWorld ThreeModuleWorld() {
    tools::LevelWorld world;
    world.environmentName = "levels\\Test_Level";
    tools::LevelModule hall;
    hall.name = "hall";
    hall.mesh = tools::LevelWorldWriter::BoxRoom(10.0f, 10.0f, 4.0f, -1, 0x0100);
    hall.groupBit = 3;
    hall.linkedFlags = 0x10;
    hall.links = {1};
    hall.reverb = 7;
    tools::LevelModule corridor;
    corridor.name = "corridor";
    corridor.position = {20.0f, 0.0f, 0.0f};
    corridor.mesh = tools::LevelWorldWriter::BoxRoom(10.0f, 10.0f, 4.0f, -1, 0x0200);
    corridor.groupBit = 5;
    corridor.linkedFlags = 0x20;
    corridor.links = {0, 2};
    corridor.reverb = 9;
    tools::LevelModule empty;
    empty.name = "empty";
    empty.position = {40.0f, 0.0f, 0.0f};
    empty.groupBit = 40;  // beyond the mask's 32 bits: sets nothing
    empty.linkedFlags = 0x40;
    empty.polygonTree = false;
    empty.reverb = 11;
    world.modules = {hall, corridor, empty};
    tools::StartPositionRecord first;
    first.position = {1.0f, -0.5f, 2.0f};
    first.orientation = {0, 0, 1, 0, 1, 0, -1, 0, 0};
    first.slot = 0;
    first.value = 21;
    tools::StartPositionRecord second;
    second.position = {20.0f, -0.5f, 0.0f};
    second.slot = 1;
    second.value = 22;
    world.startPositions = {first, second};
    world.reverbHeaderWord = 0x55;
    return world;
}

inline tools::ChunkWriter WorldChunks(const tools::LevelWorld& world) {
    tools::ChunkWriter writer;
    tools::LevelWorldWriter::World(writer, world);
    return writer;
}

// Every camera back at its defaults, at the origin and active; one camera in use, camera 0 current.
using camera_test::ResetCameras;

// Registers the level readers and puts every store back afterwards. Cameras start at their defaults:
// camera 0 current, at the origin, looking along +z.
class LevelWorldTest : public testing::Test {
protected:
    void SetUp() override {
        Tavik_Module_System::Initialise();
        Tavik_ModuleReverb_System::Initialise();
        ResetStores();
        ResetCameras();
    }
    void TearDown() override {
        ResetStores();
        ResetCameras();
    }

    static void ResetStores() {
        Tavik_Environment_System::Reset();
        Tavik_Module_System::Reset();
        Tavik_ModuleReverb_System::Reset();
        Tavik_Module_System::UseModLinks = true;
        Tavik_Module_System::s_xHandler.m_bUseLinks = true;
        Tavik_Module_System::s_xHandler.m_bFrustumCull = true;
        Tavik_Module_System::s_xHandler.m_bCullFromFixedPosition = false;
        Tavik_Environment_System::s_xEnvironmentTree.SetReadOnly(false);
    }

    // Points the current camera along a direction from a position (y down).
    static void Look(const Tavik_Vector_3& position, const Tavik_Vector_3& forward) {
        const Tavik_Vector_3 down(0.0f, 1.0f, 0.0f);
        const Tavik_Vector_3 right = down.Cross(forward);
        Tavik_Matrix_3x3 orientation;
        orientation.SetColumn(0, right);
        orientation.SetColumn(1, down);
        orientation.SetColumn(2, forward);
        Tavik_Camera::SetPosition(position);
        Tavik_Camera::SetOrientation(orientation);
    }

    static Tavik_Module_Handler& Handler() { return Tavik_Module_System::s_xHandler; }
    static Tavik_Environment* Current() { return Tavik_Environment_System::s_pxCurrentEnvironment; }
};

}  // namespace level_test
