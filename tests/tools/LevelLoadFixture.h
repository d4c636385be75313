// A scratch disc with the stores that a level's world chunks fill, each started through its own
// Initialise (which registers its readers), and a record of every reader's answer while a file loads,
// so a test can tell that no reader refused a chunk the writers made.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "console/disc.h"
#include "console/os.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/fx/Tavik_SpecialFX_System.h"
#include "engine/physics/Tavik_Environment_System.h"
#include "engine/physics/Tavik_Module_System.h"
#include "engine/platform/Tavik_GX_ShapeRenderer.h"
#include "engine/render/Tavik_Chunk_LightVisibilities.h"
#include "engine/render/Tavik_Chunk_RenderSettings.h"
#include "engine/render/Tavik_GI_Solution.h"
#include "engine/render/Tavik_Lighting_System.h"
#include "engine/render/Tavik_Material_System.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/sound/Tavik_ModuleReverb_System.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/ResourceFileWriter.h"
#include "tools/lib/ScratchDisc.h"

class LevelLoadTest : public testing::Test {
protected:
    struct ReaderAnswer {
        std::string tag;
        bool accepted;
    };

    void SetUp() override {
        console::os::SetReportSink([](const char*) {});
        console::disc::SetFolder(disc_.Path());
        Tavik_FileAccess::Initialise();
        Tavik_Environment_System::Initialise();
        Tavik_Module_System::Initialise();
        Tavik_Material_System::Initialise();
        Tavik_Texture_Management::Initialise();
        Tavik_Lighting_System::Initialise();
        Tavik_GI_Solution::Initialise();
        Tavik_Sound_System::Initialise();
        Tavik_SpecialFX_System::Initialise();
        Tavik_ModuleReverb_System::Initialise();
        // The renderer's own start-up brings up the graphics back end; its two level readers are all a
        // load needs of it.
        Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("REND"),
                                                  &Tavik_RunChunkReader<Tavik_Chunk_RenderSettings>);
        Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("LVIS"),
                                                  &Tavik_RunChunkReader<Tavik_Chunk_LightVisibilities>);
        InstallRecorder();
    }

    void TearDown() override {
        // Readers a test's own systems put in go back to what the next test expects: their systems are
        // shut down below, and a reader left without its system refuses chunks of a later load. (Before
        // the recorder goes, which then puts back the readers it stood in for.)
        for (const SavedReader& saved : savedReaders_) {
            Tavik_ChunkLoading_System::SetChunkReader(saved.id, saved.reader);
        }
        savedReaders_.clear();
        RemoveRecorder();
        Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("REND"), nullptr);
        Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("LVIS"), nullptr);
        Tavik_ModuleReverb_System::Shutdown();
        Tavik_SpecialFX_System::Reset();
        Tavik_SpecialFX_System::Shutdown();
        Tavik_Sound_System::Reset();
        Tavik_Sound_System::Shutdown();
        Tavik_GI_Solution::Shutdown();
        Tavik_Lighting_System::Shutdown();
        Tavik_Texture_Management::Shutdown();
        Tavik_Material_System::Shutdown();
        // The meshes the level handed to the renderer go with it, not with whichever test resets it next.
        Tavik_GX_ShapeRenderer::Reset();
        Tavik_Module_System::Shutdown();
        Tavik_Environment_System::Shutdown();
        Tavik_FileAccess::Shutdown();
        console::disc::SetFolder("");
        console::os::SetReportSink(nullptr);
    }

    // Stores the chunk stream (terminator included) as a plain file and loads it; the loader's answer.
    bool LoadChunks(const std::vector<uint8_t>& chunks, const std::string& name = "envs/world.wii") {
        disc_.WriteFile(name, tools::ResourceFileWriter::Store(chunks, tools::ResourceFileWriter::Storage::Plain));
        s_answers.clear();
        return LoadTavikFile(name.c_str());
    }

    // The tags whose reader refused its chunk during the last load.
    static std::vector<std::string> Refusals() {
        std::vector<std::string> refused;
        for (const ReaderAnswer& answer : s_answers) {
            if (!answer.accepted) {
                refused.push_back(answer.tag);
            }
        }
        return refused;
    }
    static std::vector<std::string> TagsRead() {
        std::vector<std::string> tags;
        for (const ReaderAnswer& answer : s_answers) {
            tags.push_back(answer.tag);
        }
        return tags;
    }

    // Notes the readers of these chunks as they are, to be put back when the test ends; called before the
    // test starts the systems that install their own.
    void KeepChunkReaders(std::initializer_list<uint32_t> ids) {
        for (const uint32_t id : ids) {
            savedReaders_.push_back({id, Tavik_ChunkLoading_System::GetChunkReader(id)});
        }
    }

    tools::ScratchDisc disc_;
    static inline std::vector<ReaderAnswer> s_answers;
    struct SavedReader {
        uint32_t id;
        Tavik_ChunkReader reader;
    };
    std::vector<SavedReader> savedReaders_;

private:
    static bool Record(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream) {
        const uint32_t id = header.GetID();
        const bool accepted = s_readers.at(id)(header, stream);
        std::string tag;
        for (int shift = 0; shift < 32; shift += 8) {
            tag.push_back(static_cast<char>((id >> shift) & 0xFF));
        }
        s_answers.push_back({tag, accepted});
        return accepted;
    }
    static void InstallRecorder() {
        s_readers.clear();
        for (uint32_t index = 0; index < Tavik_ChunkLoading_System::TAG_COUNT; ++index) {
            const uint32_t id = tools::ChunkWriter::TagID(Tavik_ChunkLoading_System::GetTagInfo(index).pszTag);
            if (Tavik_ChunkReader reader = Tavik_ChunkLoading_System::GetChunkReader(id)) {
                s_readers[id] = reader;
                Tavik_ChunkLoading_System::SetChunkReader(id, &Record);
            }
        }
    }
    static void RemoveRecorder() {
        for (const auto& [id, reader] : s_readers) {
            Tavik_ChunkLoading_System::SetChunkReader(id, reader);
        }
        s_readers.clear();
    }

    static inline std::map<uint32_t, Tavik_ChunkReader> s_readers;
};
