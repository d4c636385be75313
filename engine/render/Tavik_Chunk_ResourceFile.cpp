/*
 * Takes one embedded resource from a level file and passes it to the system that owns its kind.
 * Process reads the name that starts the body, then chooses by header word 0; words 1 and 2 carry
 * a parameter, whose meaning depends on the kind, and the data size. Console resources go through
 * a store that keeps their bytes until a renderer has accepted them, textures and sound banks are
 * loaded through the stream's file handle, and the two sound tables are read here record by
 * record. A further-file resource loads another whole file before this one continues.
 */
#include "engine/render/Tavik_Chunk_ResourceFile.h"

#include "engine/core/Tavik_Core.h"
#include "engine/render/Tavik_Chunk_ResourceFile_Wii_StreamedSounds.h"
#include "engine/render/Tavik_ConsoleResource_Store.h"
#include "engine/render/Tavik_ResourceName.h"
#include "engine/resource/Tavik_Chunk_BoundedRead.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "engine/sound/Tavik_Sound_System.h"

namespace {

// The texture and sound loaders take the size as a signed 32-bit number; anything larger would
// turn negative in the cast.
constexpr uint32_t kMaxSignedSize = 0x7FFFFFFFu;

}  // namespace

bool Tavik_Chunk_ResourceFile::Process(Tavik_Chunk_Stream& xStream) {
    char acName[Tavik_Chunk_Stream::STRING_CAPACITY];
    // The name precedes the data for every kind, so it is read even for the sound tables, which
    // make no use of it; otherwise they would start at the wrong byte.
    if (!Tavik_ReadChunkString(xStream, acName, sizeof(acName))) {
        return false;
    }
    const uint32_t uParameter = m_xHeader.GetExtraWord(1);
    const uint32_t uDataSize = m_xHeader.GetExtraWord(2);
    switch (m_xHeader.GetExtraWord(0)) {
        case KIND_CONSOLE_RESOURCE:
            return ProcessConsoleResource(xStream, acName);
        case KIND_TEXTURE:
            return ProcessTexture(xStream, acName);
        case KIND_SOUND_BANK:
            if (uDataSize > xStream.GetChunkBytesLeft() || uDataSize > kMaxSignedSize) {
                return false;
            }
            // The bank is loaded from the file handle, not through xStream, which is why its size
            // is held against the chunk first.
            return Tavik_Sound_System::LoadSoundFromResourceFile(xStream.GetFileHandle(), static_cast<int32_t>(uDataSize),
                                                                uParameter, acName);
        case KIND_SOUND_PROPERTIES:
            return LoadSoundPropertiesFromResource(xStream);
        case KIND_SOUND_ID_MAPPING:
            return LoadSoundIDMappingFromResource(xStream);
        case KIND_FURTHER_FILE:
            return ProcessFurtherFile(acName);
        case KIND_NONE:
        default:
            return false;
    }
}

// The parameter selects the format: the streamed-sound table has its own reader, kinds known to
// the store are kept and offered to a renderer, and the rest is skipped by its stated size.
bool Tavik_Chunk_ResourceFile::ProcessConsoleResource(Tavik_Chunk_Stream& xStream, const char* pszName) {
    const uint32_t uParameter = m_xHeader.GetExtraWord(1);
    if (uParameter == CONSOLE_STREAMED_SOUNDS) {
        Tavik_Chunk_ResourceFile_Wii_StreamedSounds xTable(m_xHeader);
        return xTable.Process(xStream);
    }
    if (uParameter < Tavik_ConsoleResource_Store::KIND_COUNT) {
        // Each renderer reads its own format from here to the chunk's end.
        if (!Tavik_ConsoleResource_Store::Keep(uParameter, pszName, m_xHeader.GetVersion(), m_xHeader.GetFlags(), xStream,
                                               xStream.GetChunkBytesLeft())) {
            return false;
        }
        if (uParameter == Tavik_ConsoleResource_Store::KIND_LEVEL_GEOMETRY) {
            // Geometry is taken with GetFirst, whereas HandMeshToRenderer takes the last resource
            // of its kind.
            const Tavik_ConsoleResource_Store::Resource* const pxGeometry =
                Tavik_ConsoleResource_Store::GetFirst(Tavik_ConsoleResource_Store::KIND_LEVEL_GEOMETRY);
            if (pxGeometry != nullptr) {
                // A refusal is only reported: the bytes stay in the store and the chunk still
                // counts as processed.
                if (Platform_LoadLevelGeometry(pxGeometry->m_pBytes, pxGeometry->m_uSize)) {
                    // The renderer keeps its own copy in the second memory bank.
                    Tavik_ConsoleResource_Store::Release(Tavik_ConsoleResource_Store::KIND_LEVEL_GEOMETRY);
                } else {
                    Tavik_Report("Level geometry \"%s\" refused\n", pszName);
                }
            }
        } else {
            HandMeshToRenderer(uParameter, pszName);
        }
        return true;
    }
    const uint32_t uDataSize = m_xHeader.GetExtraWord(2);
    // An unknown kind succeeds when its data can be passed over, and fails when it claims more
    // bytes than the chunk has left.
    return uDataSize <= xStream.GetChunkBytesLeft() && xStream.SkipData(uDataSize);
}

// Call this straight after Keep: it finds the mesh as the last resource of its kind, so another
// one kept in between would be loaded under the wrong name.
void Tavik_Chunk_ResourceFile::HandMeshToRenderer(uint32_t uKind, const char* pszName) {
    using Store = Tavik_ConsoleResource_Store;
    using Loader = bool (*)(const char*, uint32_t, uint32_t, const uint8_t*, uint32_t);
    // The four loaders share one signature, so the switch only picks a function and the hand-over
    // below is written once.
    Loader pfnLoad = nullptr;
    switch (uKind) {
        case Store::KIND_SHAPE_RENDER_DATA:
            pfnLoad = Platform_LoadShapeMesh;
            break;
        case Store::KIND_HIERARCHY_RENDER_DATA:
            pfnLoad = Platform_LoadHierarchyMesh;
            break;
        case Store::KIND_SMOOTH_SKIN_RENDER_DATA:
            pfnLoad = Platform_LoadSmoothSkinMesh;
            break;
        case Store::KIND_TEXTURE_ALPHA_MAPPING:
            pfnLoad = Platform_LoadTextureAlphaMapping;
            break;
        default:
            // Kinds without a loader here simply remain in the store.
            return;
    }
    const Store::Resource* const pxMesh = Store::GetLast(uKind);
    if (pxMesh == nullptr) {
        return;
    }
    // Version and flags come from the stored resource, where Keep put the chunk header's values.
    if (pfnLoad(pszName, pxMesh->m_uVersion, pxMesh->m_uFlags, pxMesh->m_pBytes, pxMesh->m_uSize)) {
        // The renderer holds its own copy; a refused mesh stays with the store, as a refused geometry does.
        Store::ReleaseLast(uKind);
    } else {
        Tavik_Report("Console resource \"%s\" (kind %u) refused\n", pszName, uKind);
    }
}

bool Tavik_Chunk_ResourceFile::ProcessTexture(Tavik_Chunk_Stream& xStream, const char* pszName) {
    const uint32_t uDataSize = m_xHeader.GetExtraWord(2);
    // A texture without data is accepted and registers nothing.
    if (uDataSize == 0) {
        return true;
    }
    // Checked before anything is registered: a refused chunk leaves no texture behind.
    if (uDataSize > xStream.GetChunkBytesLeft() || uDataSize > kMaxSignedSize) {
        return false;
    }
    // The folder prefix is dropped before the name is checked, so the check applies to the very
    // name that gets registered.
    const char* pszTexture = Tavik_ResourceName::DropFolderPrefix(pszName);
    if (pszTexture == nullptr || !Tavik_ResourceName::IsConfined(pszTexture, true)) {
        return false;
    }
    using TM = Tavik_Texture_Management;
    const int32_t iTexture = TM::AddTextureWithResetGroup(pszTexture, TM::s_uCurResetGroup, nullptr);
    // Without a usable index there is nothing to load into; the chunk still counts as processed.
    if (iTexture < 0 || iTexture >= TM::MAX_TEXTURES) {
        return true;
    }
    const uint32_t uFlags = m_xHeader.GetExtraWord(1);
    if (uFlags != 0) {
        // Bits are added and none are cleared: 0x1 joined by 0x4 gives 0x5. This comes before the
        // loaded test, so a texture that is already loaded gains the flags too.
        TM::TextureFlags[iTexture] |= uFlags;
    }
    // A copy already loaded in a reset group is skipped; one loaded while the group was 0 is loaded again.
    if (TM::Loaded[iTexture] > 0) {
        return true;
    }
    const int32_t iFileHandle = xStream.GetFileHandle();
    if (iFileHandle < 0) {
        return false;
    }
    // Records the reset group rather than a plain yes, and the test above reads the same value
    // back.
    TM::Loaded[iTexture] = static_cast<int32_t>(TM::s_uCurResetGroup);
    TM::Platform_LoadTextureFromResource(iFileHandle, static_cast<int32_t>(uDataSize), iTexture);
    return true;
}

// Loads the named file in the middle of this one, so its chunks are processed before the next
// chunk here.
bool Tavik_Chunk_ResourceFile::ProcessFurtherFile(const char* pszName) {
    // The name comes from the file: only a plain relative disc name is followed.
    if (!Tavik_ResourceName::IsConfined(pszName, false)) {
        return false;
    }
    char acName[Tavik_Chunk_Stream::STRING_CAPACITY];
    uint32_t uLength = 0;
    // Stops one short of the buffer's size to leave room for the terminator.
    for (; pszName[uLength] != '\0' && uLength + 1 < sizeof(acName); ++uLength) {
        acName[uLength] = pszName[uLength];
    }
    acName[uLength] = '\0';
    // The result does not matter to this file: whatever the further file holds has been processed.
    LoadTavikFile(acName);
    return true;
}

// Overrides the properties of sounds that are already known; it creates none, so the sounds must
// exist before this table is read.
bool Tavik_Chunk_ResourceFile::LoadSoundPropertiesFromResource(Tavik_Chunk_Stream& xStream) {
    uint32_t uUnused = 0;
    uint32_t uCount = 0;
    // The two leading words take 8 bytes. The count is compared with a quotient, so a huge count
    // cannot overflow a product.
    if (xStream.GetChunkBytesLeft() < 8 || !xStream.ReadU32(uUnused) || !xStream.ReadU32(uCount) ||
        uCount > xStream.GetChunkBytesLeft() / SOUND_PROPERTIES_RECORD_SIZE) {
        return false;
    }
    for (uint32_t uRecord = 0; uRecord < uCount; ++uRecord) {
        uint32_t uSoundID = 0;
        float afValues[4] = {};
        xStream >> uSoundID >> afValues[0] >> afValues[1] >> afValues[2] >> afValues[3];
        if (xStream.IsInError()) {
            return false;
        }
        Tavik_Sound_Properties* pxProperties = Tavik_Sound_System::GetSoundPropertiesByID(uSoundID);
        if (pxProperties == nullptr) {
            // The record has been read in full by now, so skipping an unknown sound keeps the
            // stream aligned on the next record.
            continue;
        }
        // Same order as the values in the file. A record of -1, 0.5, -1, 20 changes the volume and
        // the outer radius and keeps the pitch and the inner radius.
        float* const apfFields[4] = {&pxProperties->m_fPitch, &pxProperties->m_fVolume, &pxProperties->m_fInnerRadius,
                                     &pxProperties->m_fOuterRadius};
        for (uint32_t uField = 0; uField < 4; ++uField) {
            // A negative value keeps the field; NaN compares false and keeps it too.
            if (afValues[uField] >= 0.0f) {
                *apfFields[uField] = afValues[uField];
            }
        }
    }
    return true;
}

// Passes each record to the sound system as soon as it is read, so mappings made before a read
// error remain.
bool Tavik_Chunk_ResourceFile::LoadSoundIDMappingFromResource(Tavik_Chunk_Stream& xStream) {
    uint32_t uVersion = 0;
    uint32_t uCount = 0;
    if (xStream.GetChunkBytesLeft() < 8 || !xStream.ReadU32(uVersion) || !xStream.ReadU32(uCount)) {
        return false;
    }
    // The hash adds a third word from version 1 on: 25 bytes left hold 2 records of 12 bytes, or 3
    // of 8 in version 0.
    const uint32_t uRecordSize = uVersion >= 1 ? 12u : 8u;
    if (uCount > xStream.GetChunkBytesLeft() / uRecordSize) {
        return false;
    }
    for (uint32_t uRecord = 0; uRecord < uCount; ++uRecord) {
        uint32_t uID = 0;
        uint32_t uTarget = 0;
        // Stays 0 for version 0 tables, which carry no hash.
        uint32_t uTargetHash = 0;
        xStream >> uID >> uTarget;
        if (uVersion >= 1) {
            xStream >> uTargetHash;
        }
        if (xStream.IsInError()) {
            return false;
        }
        Tavik_Sound_System::LoadSoundIDMapping(uID, uTarget, uTargetHash);
    }
    return true;
}
