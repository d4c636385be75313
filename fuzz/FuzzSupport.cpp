/*
 * Carries a fuzz input from raw bytes to the engine code under test along three paths: as a
 * resource file on a scratch disc, as a single chunk handed to a chosen reader, or as a run of
 * network messages. The libFuzzer initialiser either writes the target's seeds and exits, or
 * silences the console and lets fuzzing begin. The scratch disc and the engine's systems outlive
 * an input, so one-time set-up has to come before the first delivery.
 */
#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/disc.h"
#include "console/os.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/cutscene/Tavik_CutsceneEntity_Factory.h"
#include "engine/entities/Tavik_EngineEntity_Factory.h"
#include "engine/entity/Tavik_ClassifiedList_System.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/render/Tavik_Chunk_ResourceFile.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_Header.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/ResourceFileWriter.h"
#include "tools/lib/ScratchDisc.h"

namespace fuzz {
namespace {
void DropReport(const char* /*text*/) {}
}  // namespace

void Quiet() { console::os::SetReportSink(&DropReport); }

Seeds PlainResourceFiles(const std::vector<std::vector<uint8_t>>& streams) {
    Seeds seeds;
    for (const std::vector<uint8_t>& chunks : streams) {
        seeds.push_back(tools::ResourceFileWriter::Store(chunks, tools::ResourceFileWriter::Storage::Plain));
    }
    return seeds;
}

namespace {
bool ReadResourceFileWithoutTextures(const Tavik_Chunk_Header& xHeader, Tavik_Chunk_Stream& xStream) {
    // A texture counts as read although its body is left untouched; other kinds go to the ordinary
    // reader.
    if (xHeader.GetExtraWord(0) == Tavik_Chunk_ResourceFile::KIND_TEXTURE) {
        return true;
    }
    return Tavik_RunChunkReader<Tavik_Chunk_ResourceFile>(xHeader, xStream);
}
}  // namespace

void ReadResourceFilesWithoutTextures() {
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("RSCF"), &ReadResourceFileWithoutTextures);
}

bool LoadResourceFile(const char* name, const uint8_t* data, size_t size, void (*setUp)()) {
    // The shift binds before the comparison, so an input of exactly 262144 bytes is still loaded.
    if (size > 1 << 18) {
        return false;
    }
    // Made once and kept for the whole run: every input is written over the same file.
    static tools::ScratchDisc* disc = [setUp] {
        // Runs on the first accepted call only, so a different setUp passed later is ignored. The
        // folder is set before setUp, which may therefore already open files from the disc.
        auto* made = new tools::ScratchDisc();
        console::disc::SetFolder(made->Path());
        setUp();
        return made;
    }();
    disc->WriteFile(name, std::vector<uint8_t>(data, data + size));
    LoadTavikFile(name);
    // True means the input was handed to the loader, not that its contents parsed.
    return true;
}

void ReadAsLoaderHandsIt(const uint8_t* data, size_t size, void (*read)(Tavik_Chunk_Stream& stream)) {
    tools::ChunkWriter chunk;
    chunk.Begin("FUZZ").Bytes(data, size).End();
    Tavik_Chunk_Memory_Stream stream(chunk.Data().data(), static_cast<uint32_t>(chunk.Size()));
    Tavik_Chunk_Header header;
    // The ID has to be taken before the rest of the header; after both, the stream stands at the
    // input's first byte.
    if (!stream.ReadChunk_GetNextID(header) || !stream.ReadChunk_GetNextHeader(header, Tavik_Chunk_Header::COMMON_SIZE)) {
        return;
    }
    read(stream);
}

int RunSelectedReader(const Reader* readers, size_t count, void (*setUpOnce)(), const uint8_t* data, size_t size) {
    // The empty check also guards the selector read from data[0] below.
    if (size == 0 || size > 1 << 16) {
        return 0;
    }
    // Called for each accepted input, so the callback itself must make repeats harmless.
    setUpOnce();
    // With five readers a first byte of 7 picks reader 2. A one-byte input gives that reader an
    // empty record.
    readers[data[0] % count](data + 1, size - 1);
    Tavik_Entity_System::DestroyAllEntities();
    return 0;
}

std::vector<uint8_t> Selected(uint8_t reader, const std::vector<uint8_t>& record) {
    std::vector<uint8_t> seed{reader};
    seed.insert(seed.end(), record.begin(), record.end());
    return seed;
}

}  // namespace fuzz

// libFuzzer hands the command line over first: the seed mode is served here and the process ends.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Stops one short of the end so that a folder always follows the flag; a trailing flag without
    // one is ignored and fuzzing starts.
    for (int index = 1; index + 1 < *argc; ++index) {
        if (std::strcmp((*argv)[index], "--write-seeds") == 0) {
            const std::string folder = (*argv)[index + 1];
            const fuzz::Seeds seeds = fuzz::MakeSeeds();
            for (size_t seed = 0; seed < seeds.size(); ++seed) {
                const std::string path = folder + "/seed_" + std::to_string(seed);
                FILE* file = std::fopen(path.c_str(), "wb");
                // Opening does not create the folder, so it must exist already. A failure ends the
                // process with status 1, leaving earlier seeds in place.
                if (file == nullptr) {
                    std::perror(path.c_str());
                    std::exit(1);
                }
                std::fwrite(seeds[seed].data(), 1, seeds[seed].size(), file);
                std::fclose(file);
            }
            std::printf("%zu seeds written to %s\n", seeds.size(), folder.c_str());
            std::exit(0);
        }
    }
    fuzz::Quiet();
    return 0;
}

namespace {

bool DropMessage(Tavik_Message* /*message*/) { return false; }

}  // namespace

// Has no guard against a second call; callers wrap it in a static initialiser.
void fuzz::StartMessageWorld() {
    Quiet();
    Tavik_ClassifiedList_System::Initialise();
    Tavik_Entity_System::Initialise();
    Tavik_EngineEntity_Factory::Register();
    Tavik_CutsceneEntity_Factory::Register();
    Tavik_Network::Initialise(false, true, &DropMessage, &DropMessage, 1, 1, 1, nullptr);
    Tavik_Animation_System::Initialise();
}

void fuzz::DeliverMessages(const uint8_t* data, size_t size, const uint16_t* ids, size_t numIds, uint32_t destination,
                           uint32_t source, void (*deliver)(Tavik_Message& message, void* context), void* context) {
    constexpr int kMaxMessages = 64;
    size_t offset = 0;
    float time = 1.0f;
    // A single leftover byte cannot form a selector and length, so it is ignored.
    for (int count = 0; count < kMaxMessages && offset + 2 <= size; ++count) {
        const uint8_t selector = data[offset];
        size_t length = data[offset + 1];
        offset += 2;
        uint16_t id = 0;
        // The extra slot past the table means "read the id from the input". With eight ids,
        // selector 10 gives ids[1], while 8 and 17 take their own id.
        if (selector % (numIds + 1) < numIds) {
            id = ids[selector % (numIds + 1)];
        } else {
            if (offset + 2 > size) {
                break;
            }
            // High byte first: 0x80 then 0x44 gives 0x8044.
            id = static_cast<uint16_t>((data[offset] << 8) | data[offset + 1]);
            offset += 2;
        }
        // The checks above keep offset within size, so the subtraction cannot wrap.
        if (length > size - offset) {
            length = size - offset;
        }
        // The payload in a buffer of its own length, as a received message holds it.
        std::vector<uint8_t> payload(data + offset, data + offset + length);
        offset += length;

        Tavik_Message message;
        message.m_usID = id;
        message.m_uDestination = destination;
        message.m_uSource = source;
        // Staleness comes from the selector's low two bits, not the message's position. A third
        // message with selector 3 is stamped 0.7 instead of 1.2, and the next still gets 1.3. With
        // eight ids, selectors 3 and 12 name the same id, the first stale and the second on time.
        message.m_fTime = (selector & 0x3) == 0x3 ? time - 0.5f : time;
        time += 0.1f;
        message.m_uSize = static_cast<uint32_t>(payload.size());
        // Points into this iteration's buffer, which is gone once the next message is built.
        message.m_pData = payload.empty() ? nullptr : payload.data();
        deliver(message, context);
    }
}
