/*
 * Builds a texture animation from its chunk. The name is read and checked first, then the
 * sequences with their frames are gathered in a separate array, and only then is the animation
 * created and given that array. Until this hand-over the reading code owns the array and deletes
 * it when a step fails. The reading sits in a function of its own, so its early returns cannot
 * skip the pop of the memory type.
 */
#include "engine/render/Tavik_Chunk_TextureAnimation.h"

#include <bit>
#include <new>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_ResourceAllocator.h"
#include "engine/render/Tavik_ResourceName.h"
#include "engine/resource/Tavik_Chunk_BoundedRead.h"
#include "engine/render/Tavik_TextureAnimation_System.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace {

constexpr uint32_t kSequenceHeaderBytes = 12;

// Reads one sequence's frames; false when the count does not fit the chunk or a read fails.
bool ReadSequence(Tavik_Chunk_Stream& xStream, uint32_t uVersion, Tavik_TextureAnimationSequence& xSequence) {
    uint32_t uLengthBits = 0;
    uint32_t uFlags = 0;
    uint32_t uNumFrames = 0;
    if (xStream.GetChunkBytesLeft() < kSequenceHeaderBytes || !xStream.ReadU32(uLengthBits) ||
        !xStream.ReadU32(uFlags) || !xStream.ReadU32(uNumFrames)) {
        return false;
    }
    // Three 4-byte values per frame, or five from version 1 on: with 100 bytes left, 8 frames fit
    // in version 0 and 5 in the later ones.
    const uint32_t uFrameBytes = uVersion >= 1 ? 20u : 12u;
    // Evaluation always has a current key, so a sequence needs at least one.
    if (uNumFrames == 0 || uNumFrames > xStream.GetChunkBytesLeft() / uFrameBytes) {
        return false;
    }
    // The word's bits are taken as a float, not its number converted: 0x3F800000 gives 1.0.
    xSequence.m_fLength = std::bit_cast<float>(uLengthBits);
    xSequence.m_uFlags = uFlags;
    xSequence.m_pxFrames = static_cast<Tavik_TextureAnimationFrame*>(
        Tavik_Malloc(sizeof(Tavik_TextureAnimationFrame) * static_cast<size_t>(uNumFrames)));
    if (xSequence.m_pxFrames == nullptr) {
        return false;
    }
    xSequence.m_uNumFrames = uNumFrames;
    for (uint32_t uFrame = 0; uFrame < uNumFrames; ++uFrame) {
        Tavik_TextureAnimationFrame& xFrame = xSequence.m_pxFrames[uFrame];
        // No constructor has run on the allocated memory, so each frame first gets its default
        // values; in version 0 the two flag words keep them.
        xFrame = Tavik_TextureAnimationFrame();
        xStream >> xFrame.m_fU >> xFrame.m_fV >> xFrame.m_fKeyTime;
        if (uVersion >= 1) {
            // Version 1 has to read these words too, or the next frame would start 8 bytes early.
            xStream >> xFrame.m_uFlagsToSet >> xFrame.m_uFlagsToClear;
            // Version 1 wrote these words before they meant anything.
            if (uVersion < 2) {
                xFrame.m_uFlagsToSet = 0;
                xFrame.m_uFlagsToClear = 0;
            }
        }
    }
    // The frame reads are not checked one by one; the stream's error state is asked once after the
    // last.
    return !xStream.IsInError();
}

bool ReadAnimation(const Tavik_Chunk_Header& xHeader, Tavik_Chunk_Stream& xStream) {
    // Versions above MAX_VERSION read as it does.
    const uint32_t uVersion = xHeader.GetVersion();
    char acName[Tavik_Chunk_Stream::STRING_CAPACITY];
    if (!Tavik_ReadChunkString(xStream, acName, sizeof(acName)) || acName[0] == '\0') {
        return false;
    }
    Tavik_TextureAnimation_Handler& xHandler = Tavik_TextureAnimation_System::s_xHandler;
    // A second animation of one name is refused and the first one stays.
    if (xHandler.IsReadOnly() || xHandler.GetAnimation(Tavik_GetHashID(acName)) != nullptr) {
        return false;
    }
    uint32_t uNumSequences = 0;
    // A first bound that limits the array before it is allocated. It counts only the 12-byte
    // headers; ReadSequence checks the frames against what is then left.
    if (xStream.GetChunkBytesLeft() < 4 || !xStream.ReadU32(uNumSequences) ||
        uNumSequences > xStream.GetChunkBytesLeft() / kSequenceHeaderBytes) {
        return false;
    }
    Tavik_TextureAnimationSequence* pxSequences = nullptr;
    // A count of 0 is accepted: the animation is then registered with a null array.
    if (uNumSequences > 0) {
        pxSequences = new (std::nothrow) Tavik_TextureAnimationSequence[uNumSequences];
        if (pxSequences == nullptr) {
            return false;
        }
    }
    for (uint32_t uSequence = 0; uSequence < uNumSequences; ++uSequence) {
        if (!ReadSequence(xStream, uVersion, pxSequences[uSequence])) {
            delete[] pxSequences;
            return false;
        }
    }
    Tavik_TextureAnimation* pxAnimation = nullptr;
    // The handler can still refuse, and the array has no other owner yet, so it is deleted here.
    if (!xHandler.NewAnimation(acName, pxAnimation)) {
        delete[] pxSequences;
        return false;
    }
    pxAnimation->m_pxSequences = pxSequences;
    pxAnimation->m_uNumSequences = uNumSequences;
    return true;
}

}  // namespace

bool Tavik_Chunk_TextureAnimation::Process(Tavik_Chunk_Stream& xStream) {
    // Sequences and their key frames are counted as texture-animation memory.
    Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE_TEXTURE_ANIMATION);
    const bool bRead = ReadAnimation(m_xHeader, xStream);
    Tavik_ResourceAllocator::PopResource();
    return bRead;
}
