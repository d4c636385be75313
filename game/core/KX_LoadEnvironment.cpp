#include "game/core/KX_LoadEnvironment.h"

#include "engine/core/Tavik_FileAccess.h"
#include "engine/core/Tavik_PrintfToBfr.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_File_Stream.h"
#include "game/core/KX_Connection.h"

const char* KX_LoadEnvironment::DefaultFileToLoad{};

namespace {

constexpr uint32_t kLogFlags = 2;

// Why the last load failed: kept for a caller that must report it once more where its user will see it.
char16_t g_wszLastFailure[320] = {};

// Chunks that only a level carries: its structure, atmosphere, sound, navigation and entities. A
// resource file without any of them (a language or font file, say) would load "successfully" into an
// empty level, so it is refused by name instead.
constexpr uint32_t kLevelChunkIDs[] = {
    TAVIK_CHUNK_ID("EMOD"), TAVIK_CHUNK_ID("LBAB"), TAVIK_CHUNK_ID("MLIN"), TAVIK_CHUNK_ID("MRVB"),
    TAVIK_CHUNK_ID("STPS"), TAVIK_CHUNK_ID("REND"), TAVIK_CHUNK_ID("FOG "), TAVIK_CHUNK_ID("SKYB"),
    TAVIK_CHUNK_ID("LITE"), TAVIK_CHUNK_ID("LVIS"), TAVIK_CHUNK_ID("GISN"), TAVIK_CHUNK_ID("WTHR"),
    TAVIK_CHUNK_ID("WTPK"), TAVIK_CHUNK_ID("WTCN"), TAVIK_CHUNK_ID("PHON"), TAVIK_CHUNK_ID("SBSN"),
    TAVIK_CHUNK_ID("MMUS"), TAVIK_CHUNK_ID("NAV1"), TAVIK_CHUNK_ID("ENTI"), TAVIK_CHUNK_ID("ENTT"),
    TAVIK_CHUNK_ID("SMSG"),
};

bool IsLevelChunk(uint32_t id) {
    for (const uint32_t levelID : kLevelChunkIDs) {
        if (id == levelID) {
            return true;
        }
    }
    return false;
}

// Walks the file's chunk headers without reading any chunk, and answers what makes the file unfit to
// be loaded as a level, or null when it is fit. Done before the load so that a file that is not a
// level never reaches the readers (a language file's texts would otherwise replace the game's).
const char16_t* FindLevelFileProblem(const char* name) {
    const int32_t handle = Tavik_FileAccess::Open(name);
    if (handle < 0) {
        // The disc also refuses folders and names outside it: to the game they do not exist.
        return u"not found";
    }
    const char16_t* problem = nullptr;
    if (!Tavik_FileAccess::ProcessTavikFileHeader(handle)) {
        problem = u"not a resource file";
    } else {
        Tavik_Chunk_File_Stream stream(handle);
        Tavik_Chunk_Header header;
        bool hasLevelChunk = false;
        while (stream.ReadChunk_GetNextID(header)) {
            hasLevelChunk = hasLevelChunk || IsLevelChunk(header.GetID());
            if (!stream.ReadChunk_GetNextHeader(header, Tavik_ChunkLoading_System::GetHeaderSize(header.GetID())) ||
                !stream.ReadChunk_End()) {
                break;
            }
        }
        if (stream.GetState() != Tavik_Chunk_Stream::STATE_TERMINATOR_READ) {
            problem = u"truncated (its chunks break off before the terminator)";
        } else if (!hasLevelChunk) {
            problem = u"no level chunks";
        }
    }
    Tavik_FileAccess::Close(handle);
    return problem;
}

}  // namespace

const char16_t* KX_LoadEnvironment::GetLastFailure() { return g_wszLastFailure; }

bool KX_LoadEnvironment::Load() {
    g_wszLastFailure[0] = 0;
    if (DefaultFileToLoad == nullptr || DefaultFileToLoad[0] == '\0') {
        Tavik_PrintfToBfr(g_wszLastFailure, u"no level file named", sizeof g_wszLastFailure / sizeof(char16_t), true);
        KX_Connection::Log(kLogFlags, u"Level load failed: %s", g_wszLastFailure);
        return false;
    }
    const char16_t* problem = FindLevelFileProblem(DefaultFileToLoad);
    if (problem == nullptr && !Tavik_ChunkLoading_System::LoadTavikFile(DefaultFileToLoad, nullptr)) {
        problem = u"a chunk could not be read";
    }
    if (problem != nullptr) {
        Tavik_PrintfToBfr(g_wszLastFailure, u"%S: %s", sizeof g_wszLastFailure / sizeof(char16_t), true,
                          DefaultFileToLoad, problem);
        KX_Connection::Log(kLogFlags, u"Level load failed: %s", g_wszLastFailure);
        return false;
    }
    return true;
}
