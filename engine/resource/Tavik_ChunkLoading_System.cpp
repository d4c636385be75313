/*
 * Walks a resource file's chunks on static state, so a reader that loads a further file re-enters
 * the same loop one level deeper. LoadTavikFile holds the file handle and the level,
 * LoadTavikFileMain loops over one stream, and ProcessChunk takes that stream from id to header to
 * body to chunk end. The tag table and the reader array share one index, found by FindTagIndex.
 * The loop moves the progress display only at level 0, and the display needs both UseLoadingBar
 * and SetFileSize before it can advance.
 */
#include "engine/resource/Tavik_ChunkLoading_System.h"

#include "engine/core/Tavik_FileAccess.h"
#include "engine/resource/Tavik_Chunk_File_Stream.h"
#include "engine/resource/Tavik_Chunk_FileInfo.h"
#include "engine/resource/Tavik_LoadingProgress.h"

uint32_t Tavik_ChunkLoading_System::s_eCurrentChunkID = 0;
// Starts at -1 so that the increment on entering LoadTavikFile gives the outermost file level 0.
int32_t Tavik_ChunkLoading_System::s_iRecursionLevel = -1;
Tavik_LoadingProgress* Tavik_ChunkLoading_System::s_pxProgressDisplay = nullptr;
float Tavik_ChunkLoading_System::s_fLoadingBarInitialValue = 0.0f;
float Tavik_ChunkLoading_System::s_fLoadingBarEndValue = 0.0f;
void (*Tavik_ChunkLoading_System::s_pfnRender)() = nullptr;
// Zero until SetFileSize runs; progress updates return early while it is zero, which also keeps
// them from dividing by it.
float Tavik_ChunkLoading_System::s_fUncompressedFileSize = 0.0f;
Tavik_ProjectChunkParser Tavik_ChunkLoading_System::s_pfnProjectChunkParser = nullptr;
void (*Tavik_ChunkLoading_System::s_pfnFileStartCallback)() = nullptr;

namespace {

using TagInfo = Tavik_ChunkLoading_System::TagInfo;
constexpr uint32_t kReader = Tavik_ChunkLoading_System::TAG_READER;

// Every tag the engine's loader knows, with its header size (the common 16 bytes included). The
// readers of most tags are built with the systems that own their data and register themselves; until
// then their chunks are skipped.
const TagInfo s_axTagTable[Tavik_ChunkLoading_System::TAG_COUNT] = {
    {"ATBL", 24, kReader, "Tavik_Chunk_AnimationTable"},
    {"ATEX", 16, kReader, "Tavik_Chunk_ExportedAnimationTable"},
    {"CRNA", 20, kReader, "Tavik_Chunk_Corona"},
    {"CTAC", 24, kReader, "Tavik_Chunk_Actor"},
    {"CTAT", 20, kReader, "Tavik_Chunk_CutsceneAttachment"},
    {"CTEV", 24, kReader, "Tavik_Chunk_CutsceneEvent"},
    {"CTTR", 20, kReader, "Tavik_Chunk_CutsceneTrack"},
    {"CUTS", 36, kReader, "Tavik_Chunk_Cutscene"},
    {"EMOD", 20, kReader, "Tavik_Chunk_Environment_ModuleList"},
    {"ENGU", 16, Tavik_ChunkLoading_System::TAG_IGNORED, nullptr},
    {"ENTI", 24, kReader, "Tavik_Chunk_Entity"},
    {"ENTT", 32, kReader, "Tavik_Chunk_Entity_ToolsData"},
    {"FNFO", 16, kReader, "Tavik_Chunk_FileInfo"},
    {"FNTK", 16, kReader, "Tavik_Chunk_Font_Kerning"},
    {"FOG ", 16, kReader, "Tavik_Chunk_Fog"},
    {"FONT", 16, kReader, "Tavik_Chunk_Font"},
    {"FRAG", 16, kReader, "Tavik_Chunk_Fragment"},
    {"FXET", 20, kReader, "Tavik_Chunk_PFX_EffectTemp"},
    {"FXPT", 20, kReader, "Tavik_Chunk_PFX_ParticleTemp"},
    {"FXST", 20, kReader, "Tavik_Chunk_PFX_SourceTemp"},
    {"GISN", 116, kReader, "Tavik_Chunk_GI_Solution"},
    {"HANM", 16, kReader, "Tavik_Chunk_Hierarchy_Anim"},
    {"HCAN", 44, kReader, "Tavik_Chunk_Hierarchy_CompressedAnim"},
    {"HMPT", 20, kReader, "Tavik_Chunk_Hierarchy_MarkerPoints"},
    {"HSBB", 16, kReader, "Tavik_Chunk_Hierarchy_SectionBBs"},
    {"HSKL", 16, kReader, "Tavik_Chunk_Hierarchy_SkinLOD"},
    {"HSKN", 24, kReader, "Tavik_Chunk_Hierarchy_Skin"},
    {"HSND", 20, kReader, "Tavik_Chunk_Hierarchy_Sounds"},
    {"HTXT", 20, kReader, "Tavik_Chunk_HashedLocalisedText"},
    {"LBAB", 16, kReader, "Tavik_Chunk_EnvironmentLBAABBTrees"},
    {"LITE", 32, kReader, "Tavik_Chunk_Lights"},
    {"LTXT", 20, kReader, "Tavik_Chunk_LocalText"},
    {"LVIS", 20, kReader, "Tavik_Chunk_LightVisibilities"},
    {"MLIN", 20, kReader, "Tavik_Chunk_ModuleLinking"},
    {"MMUS", 20, kReader, "Tavik_Chunk_MetaMusic"},
    {"MRVB", 24, kReader, "Tavik_Chunk_ModuleReverb"},
    {"MTNM", 20, kReader, "Tavik_Chunk_MaterialNames"},
    {"MTRL", 20, kReader, "Tavik_Chunk_Material"},
    {"NAV1", 24, kReader, "Tavik_Chunk_Navigation"},
    {"PADD", 16, Tavik_ChunkLoading_System::TAG_PADDING, nullptr},
    {"PHON", 20, kReader, "Tavik_Chunk_Phonons"},
    {"PTXT", 24, kReader, "Tavik_Chunk_LocalText_Page"},
    {"REND", 16, kReader, "Tavik_Chunk_RenderSettings"},
    {"RSCF", 28, kReader, "Tavik_Chunk_ResourceFile"},
    {"RSFL", 20, kReader, "Tavik_Chunk_ResourceFileList"},
    {"SBSN", 28, kReader, "Tavik_Chunk_StreamingBackgroundSound"},
    {"SHAP", 16, kReader, "Tavik_Chunk_Shape"},
    {"SHPD", 16, kReader, "Tavik_Chunk_ShapeData"},
    {"SHSN", 20, kReader, "Tavik_Chunk_ShapeSound"},
    {"SKYB", 28, kReader, "Tavik_Chunk_SkyBox"},
    {"SMSG", 20, kReader, "Tavik_Chunk_StaticMessages"},
    {"STPS", 64, kReader, "Tavik_Chunk_StartPosition"},
    {"SUBT", 16, kReader, "Tavik_Chunk_FMVSubtitles"},
    {"TEXT", 20, kReader, "Tavik_Chunk_TextureNames"},
    {"TTXT", 20, kReader, "Tavik_Chunk_TiledTexture"},
    {"TXAN", 16, kReader, "Tavik_Chunk_TextureAnimation"},
    {"TXFL", 20, kReader, "Tavik_Chunk_TextureFlags"},
    {"WTCN", 16, kReader, "Tavik_Chunk_WaterControl"},
    {"WTHR", 16, kReader, "Tavik_Chunk_WeatherSystem"},
    {"WTPK", 24, kReader, "Tavik_Chunk_WaterPacket"},
};

// The first character lands in the lowest byte: "FNFO" gives 0x4F464E46. The result must agree
// with TAVIK_CHUNK_ID, whose ids are looked up against it. The casts to uint8_t keep a character
// above 127 from spreading its sign into the higher bytes.
uint32_t TagToID(const char* pszTag) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(pszTag[3])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(pszTag[2])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(pszTag[1])) << 8) |
           static_cast<uint32_t>(static_cast<uint8_t>(pszTag[0]));
}

// Builds each row's id as it scans, so the table needs no particular order. If a tag stood in two
// rows, only the first would be found.
int32_t FindTagIndex(uint32_t uID) {
    for (uint32_t i = 0; i < Tavik_ChunkLoading_System::TAG_COUNT; ++i) {
        if (TagToID(s_axTagTable[i].pszTag) == uID) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// The readers in table order; the engine's own file-information reader from the start.
Tavik_ChunkReader s_apfnReaders[Tavik_ChunkLoading_System::TAG_COUNT];
bool s_bReadersSetUp = false;

// Runs at the start of ProcessChunk, SetChunkReader and GetChunkReader, so readers can be
// registered before the first load. Without the flag, each of those calls would put the default
// FNFO reader back over one registered later.
void SetUpReaders() {
    if (s_bReadersSetUp) {
        return;
    }
    s_bReadersSetUp = true;
    // The index is used without a test for -1, so the FNFO row has to stay in the table.
    s_apfnReaders[FindTagIndex(TAVIK_CHUNK_ID("FNFO"))] = &Tavik_RunChunkReader<Tavik_Chunk_FileInfo>;
}

}  // namespace

// ---- Loading --------------------------------------------------------------------------------------------

bool Tavik_ChunkLoading_System::LoadTavikFile(const char* pszName, const void* pFlag) {
    // Raised before the level is tested, and lowered on both ways out, so a failed open leaves the
    // level as it was.
    ++s_iRecursionLevel;
    if (s_pxProgressDisplay != nullptr && s_iRecursionLevel == 0) {
        // Taken afresh for each outermost file, so a second file under the same display carries on
        // from where the first left it. A nested file leaves the span alone.
        s_fLoadingBarInitialValue = s_pxProgressDisplay->GetProgress();
    }
    const int32_t iHandle = Tavik_FileAccess::Open(pszName, pFlag != nullptr ? 1u : 0u);
    if (iHandle < 0) {
        --s_iRecursionLevel;
        return false;
    }
    const bool bResult = LoadTavikFileMain(iHandle);
    // The stream over this handle is local to LoadTavikFileMain, so it is gone before the handle
    // closes.
    Tavik_FileAccess::Close(iHandle);
    --s_iRecursionLevel;
    return bResult;
}

bool Tavik_ChunkLoading_System::LoadTavikFileMain(int32_t iFileHandle) {
    Tavik_Chunk_File_Stream xStream(iFileHandle);
    // A refused header ends the load before the start callback and before any chunk is processed.
    if (!Tavik_FileAccess::ProcessTavikFileHeader(iFileHandle)) {
        return false;
    }
    if (s_pfnFileStartCallback != nullptr) {
        s_pfnFileStartCallback();
    }
    bool bMoreChunks = true;
    while (bMoreChunks) {
        // While the home-button menu is open nothing is read, but progress frames keep being drawn.
        if (!Platform_ShouldPauseLoading()) {
            // While loading is paused bMoreChunks stays true, so the loop keeps turning without
            // moving the stream and resumes at the same chunk.
            bMoreChunks = ProcessChunk(xStream);
        }
        if (s_pxProgressDisplay != nullptr && s_iRecursionLevel == 0) {
            UpdateLoadingBarWithForcedFilePosition(xStream.GetPosition());
        }
    }
    if (s_pxProgressDisplay != nullptr && s_iRecursionLevel == 0) {
        UpdateLoadingBarWithForcedFilePosition(xStream.GetPosition());
    }
    // Only a sequence read through to its terminator is a complete load.
    return xStream.GetState() == Tavik_Chunk_Stream::STATE_TERMINATOR_READ;
}

// The stream must go through id, header and chunk end in that order, with the header read once.
// bHandled records that the header step has been dealt with, whether by a table reader or by the
// game's parser.
bool Tavik_ChunkLoading_System::ProcessChunk(Tavik_Chunk_File_Stream& xStream) {
    SetUpReaders();
    Tavik_Chunk_Header xHeader;
    if (!xStream.ReadChunk_GetNextID(xHeader)) {
        // Nothing was opened at the terminator or after an error, so ReadChunk_End is not called.
        return false;
    }
    // Kept apart because xHeader is handed on below to be filled with the whole header.
    const uint32_t uID = xHeader.GetID();
    s_eCurrentChunkID = uID;

    bool bHandled = false;
    const int32_t iIndex = FindTagIndex(uID);
    if (iIndex >= 0) {
        const TagInfo& xInfo = s_axTagTable[iIndex];
        if (xInfo.eKind == TAG_READER) {
            // The size from the table covers the common 16 bytes and the tag's own words: 116 for
            // GISN leaves 100 bytes of its own. If this read fails, the reader is not called.
            if (xStream.ReadChunk_GetNextHeader(xHeader, xInfo.uHeaderSize)) {
                const Tavik_ChunkReader pfnReader = s_apfnReaders[iIndex];
                // A reader's failure only costs its own chunk: the rest of it is skipped below.
                if (pfnReader != nullptr) {
                    pfnReader(xHeader, xStream);
                }
            }
            // Set even when the header read failed or no reader is registered, so the plain skip
            // below does not read a header a second time.
            bHandled = true;
        }
        // PADD and ENGU fall through to the plain skip; ENGU never reaches the game's parser.
    } else if (s_pfnProjectChunkParser != nullptr) {
        s_pfnProjectChunkParser(&xHeader, &xStream);
        // The parser took the chunk if it read the header itself, whatever it answered.
        bHandled = xStream.GetState() == Tavik_Chunk_Stream::STATE_HEADER_READ || xStream.IsInError();
    }
    // Reached by PADD, ENGU and unknown tags that no parser took. Only the common header is read,
    // since any further words count as body to be passed over.
    if (!bHandled) {
        xStream.ReadChunk_GetNextHeader(xHeader, Tavik_Chunk_Header::COMMON_SIZE);
    }
    xStream.ReadChunk_End();
    // An error left by the reader, the parser or the skip ends the loop here, and the load then
    // returns false because the terminator was not reached.
    return !xStream.IsInError();
}

// ---- Tag table --------------------------------------------------------------------------------------------

const Tavik_ChunkLoading_System::TagInfo* Tavik_ChunkLoading_System::FindTag(uint32_t uID) {
    const int32_t iIndex = FindTagIndex(uID);
    return iIndex >= 0 ? &s_axTagTable[iIndex] : nullptr;
}

// An index of 60 or more gives row 0 (ATBL), so the reference is always to a real row; the caller
// cannot tell this from a request for row 0.
const Tavik_ChunkLoading_System::TagInfo& Tavik_ChunkLoading_System::GetTagInfo(uint32_t uIndex) {
    return s_axTagTable[uIndex < TAG_COUNT ? uIndex : 0];
}

// Gives 116 for GISN and 16 for PADD; an unknown id also gives 16, so the result does not show
// whether the tag is in the table.
uint32_t Tavik_ChunkLoading_System::GetHeaderSize(uint32_t uID) {
    const TagInfo* pxInfo = FindTag(uID);
    return pxInfo != nullptr ? pxInfo->uHeaderSize : Tavik_Chunk_Header::COMMON_SIZE;
}

Tavik_ChunkReader Tavik_ChunkLoading_System::SetChunkReader(uint32_t uID, Tavik_ChunkReader pfnReader) {
    // Has to come before the store: otherwise a later first setup would overwrite a reader
    // registered here for FNFO.
    SetUpReaders();
    const int32_t iIndex = FindTagIndex(uID);
    if (iIndex < 0 || s_axTagTable[iIndex].eKind != TAG_READER) {
        return nullptr;
    }
    // Handed back so that a caller can restore it later. A null result can mean either an empty
    // slot or a refused tag.
    const Tavik_ChunkReader pfnPrevious = s_apfnReaders[iIndex];
    s_apfnReaders[iIndex] = pfnReader;
    return pfnPrevious;
}

// PADD and ENGU give null like an unknown tag, because SetChunkReader never fills their slots.
Tavik_ChunkReader Tavik_ChunkLoading_System::GetChunkReader(uint32_t uID) {
    SetUpReaders();
    const int32_t iIndex = FindTagIndex(uID);
    return iIndex >= 0 ? s_apfnReaders[iIndex] : nullptr;
}

// ---- Progress display -------------------------------------------------------------------------------------

void Tavik_ChunkLoading_System::UseLoadingBar(Tavik_LoadingProgress* pxDisplay, float fEndValue, void (*pfnRender)()) {
    // Only the pointer is kept, so the display must outlive its use here, until KillLoadingBar or
    // another UseLoadingBar call.
    s_pxProgressDisplay = pxDisplay;
    s_fLoadingBarEndValue = fEndValue;
    s_pfnRender = pfnRender;
    // Also read here because LoadTavikFile reads it only as an outermost file starts; a display
    // installed during a load would otherwise move from a stale value.
    s_fLoadingBarInitialValue = pxDisplay != nullptr ? pxDisplay->GetProgress() : 0.0f;
}

// Drops the pointers without deleting the display. The file size and the start and end values keep
// their last contents.
void Tavik_ChunkLoading_System::KillLoadingBar() {
    s_pxProgressDisplay = nullptr;
    s_pfnRender = nullptr;
}

// A float holds whole numbers exactly up to 16777216; a larger size may be rounded, which shifts
// the bar only slightly.
void Tavik_ChunkLoading_System::SetFileSize(uint32_t uBytes) { s_fUncompressedFileSize = static_cast<float>(uBytes); }

void Tavik_ChunkLoading_System::UpdateLoadingBarWithForcedFilePosition(uint32_t uPosition) {
    if (s_pxProgressDisplay == nullptr || s_fUncompressedFileSize <= 0.0f) {
        return;
    }
    // Moves linearly between the two values: from 0.2 to 0.8, position 500 of 1000 gives 0.2 + 0.6
    // * 500 / 1000 = 0.5.
    float fValue = s_fLoadingBarInitialValue + (s_fLoadingBarEndValue - s_fLoadingBarInitialValue) *
                                                   static_cast<float>(uPosition) / s_fUncompressedFileSize;
    // A position beyond the recorded size overshoots the end value: with 0.2 to 0.8, position 2000
    // of 1000 gives 1.4, held to 1. The limits are 0 and 1, not the end value, so position 1200
    // gives 0.92.
    if (fValue < 0.0f) {
        fValue = 0.0f;
    } else if (fValue > 1.0f) {
        fValue = 1.0f;
    }
    const bool bChanged = s_pxProgressDisplay->Update(fValue);
    // During a pause the position stands still, so bChanged alone would stop the frames.
    if (bChanged || Platform_ShouldPauseLoading()) {
        s_pxProgressDisplay->DrawFrame(s_pfnRender);
    }
}

void Tavik_ChunkLoading_System::YieldBackgroundProcessing() {}

// ---- Free functions ---------------------------------------------------------------------------------------

bool LoadTavikFile(const char* pszName) { return Tavik_ChunkLoading_System::LoadTavikFile(pszName, nullptr); }

// Replaces any parser installed before. Null removes it, and chunks with unknown tags are then
// skipped.
void SetProjectSpecificChunkParser(Tavik_ProjectChunkParser pfnParser) {
    Tavik_ChunkLoading_System::s_pfnProjectChunkParser = pfnParser;
}
