// A scratch disc with the file layer and the stores that the resource chunk readers fill, each started
// through its own Initialise (which registers its readers). Tests describe a file with the chunk
// writers, put it on the disc and load it through the loader.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/disc.h"
#include "console/os.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/entity/Tavik_Fragment_System.h"
#include "engine/render/Tavik_Material_System.h"
#include "engine/render/Tavik_Shape_System.h"
#include "engine/render/Tavik_TextureAnimation_System.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/sound/Tavik_ShapeSound_System.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/ResourceFileWriter.h"
#include "tools/lib/ScratchDisc.h"

class ResourceChunkTest : public testing::Test {
protected:
    void SetUp() override {
        console::os::SetReportSink([](const char*) {});
        console::disc::SetFolder(disc_.Path());
        Tavik_FileAccess::Initialise();
        Tavik_Material_System::Initialise();
        Tavik_Texture_Management::Initialise();
        Tavik_TiledTextureManagement::Shutdown();
        Tavik_TiledTextureManagement::Initialise();
        Tavik_TextureAnimation_System::Initialise();
        Tavik_Sound_System::Initialise();
        Tavik_Shape_System::Initialise();
        Tavik_Fragment_System::Initialise();
        Tavik_ShapeSound_System::Initialise();
    }
    void TearDown() override {
        Tavik_ShapeSound_System::Shutdown();
        Tavik_Fragment_System::Shutdown();
        Tavik_Shape_System::Shutdown();
        Tavik_Sound_System::Shutdown();
        Tavik_TextureAnimation_System::Shutdown();
        Tavik_TiledTextureManagement::Shutdown();
        Tavik_Texture_Management::Shutdown();
        Tavik_Material_System::Shutdown();
        Tavik_FileAccess::Shutdown();
        console::disc::SetFolder("");
        console::os::SetReportSink(nullptr);
    }

    // Writes the chunks (a terminator is added) as a plain resource file.
    void Write(const std::string& name, tools::ChunkWriter writer) {
        writer.Terminator();
        disc_.WriteFile(name, tools::ResourceFileWriter::Store(writer.Data(), tools::ResourceFileWriter::Storage::Plain));
    }
    // Writes and loads; the loader's answer (false when a reader read past its chunk).
    bool Load(const tools::ChunkWriter& writer, const std::string& name = "level.tvkBE") {
        Write(name, writer);
        return LoadTavikFile(name.c_str());
    }

    tools::ScratchDisc disc_;
};
