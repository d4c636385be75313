// A scratch disc with the file layer, on which a test puts a level file described with the chunk
// writer and loads it through the loader. Watch(tag) wraps the reader registered for a tag so that
// each call's answer is recorded (the loader itself only skips a chunk whose reader fails).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "console/disc.h"
#include "console/os.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_Header.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/ResourceFileWriter.h"
#include "tools/lib/ScratchDisc.h"

class LevelFileTest : public testing::Test {
protected:
    void SetUp() override {
        console::os::SetReportSink([](const char*) {});
        console::disc::SetFolder(disc_.Path());
        Tavik_FileAccess::Initialise();
        Answers().clear();
    }
    void TearDown() override {
        for (const auto& [id, reader] : WatchedReaders()) {
            Tavik_ChunkLoading_System::SetChunkReader(id, reader);
        }
        WatchedReaders().clear();
        Tavik_FileAccess::Shutdown();
        console::disc::SetFolder("");
        console::os::SetReportSink(nullptr);
    }

    // Records the answers of the reader registered for the tag from now on. Call it again after the
    // owner's Initialise has registered its reader anew.
    static void Watch(const std::string& tag) {
        const uint32_t id = tools::ChunkWriter::TagID(tag);
        const Tavik_ChunkReader previous = Tavik_ChunkLoading_System::SetChunkReader(id, &WatchingReader);
        if (previous != &WatchingReader) {
            WatchedReaders()[id] = previous;
        }
    }
    // The recorded answers, in call order.
    static std::vector<bool>& Answers() {
        static std::vector<bool> answers;
        return answers;
    }

    // Adds the terminator, writes a plain resource file and loads it. False when the load broke off
    // (a reader asked for bytes past its chunk).
    bool Load(tools::ChunkWriter writer, const std::string& name = "level.tvkBE") {
        writer.Terminator();
        disc_.WriteFile(name, tools::ResourceFileWriter::Store(writer.Data(), tools::ResourceFileWriter::Storage::Plain));
        return LoadTavikFile(name.c_str());
    }
    // Loads one chunk and answers what its watched reader said (false also when it was not called).
    bool LoadOne(const tools::ChunkWriter& writer) {
        Answers().clear();
        const bool loaded = Load(writer);
        EXPECT_TRUE(loaded) << "the load broke off: a reader read past its chunk";
        return loaded && Answers().size() == 1 && Answers()[0];
    }

    tools::ScratchDisc disc_;

private:
    static std::map<uint32_t, Tavik_ChunkReader>& WatchedReaders() {
        static std::map<uint32_t, Tavik_ChunkReader> readers;
        return readers;
    }
    static bool WatchingReader(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream) {
        const Tavik_ChunkReader reader = WatchedReaders()[header.GetID()];
        const bool answer = reader != nullptr && reader(header, stream);
        Answers().push_back(answer);
        return answer;
    }
};
