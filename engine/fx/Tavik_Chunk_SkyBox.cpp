/*
 * Reads the sky chunk into local values and, once the last byte has been read without error, hands
 * them to the skybox's static state. The version decides which parts are present, so the parts
 * must be read strictly in file order. Version 1 takes a short path of its own that has no body to
 * read.
 */
#include "engine/fx/Tavik_Chunk_SkyBox.h"

#include <bit>

#include "engine/fx/Tavik_Skybox.h"
#include "engine/resource/Tavik_Chunk_CountedRead.h"

// Names fill the slots from 0 up, so the result must never exceed the skybox's slot count; slots
// without a name stay empty.
uint32_t Tavik_Chunk_SkyBox::GetNumTextureNames(uint32_t uVersion) {
    if (uVersion == 2) {
        return 6;
    }
    if (uVersion == 3 || uVersion == 4) {
        return 7;
    }
    if (uVersion >= 5 && uVersion <= 10) {
        return 8;
    }
    return 0;
}

bool Tavik_Chunk_SkyBox::Process(Tavik_Chunk_Stream& xStream) {
    const uint32_t uVersion = m_xHeader.GetVersion();
    // The header words hold the bit patterns of floats, so 0x437F0000 becomes 255.0; a numeric
    // cast would give a wrong value.
    const float fRed = std::bit_cast<float>(m_xHeader.GetExtraWord(0));
    const float fGreen = std::bit_cast<float>(m_xHeader.GetExtraWord(1));
    const float fBlue = std::bit_cast<float>(m_xHeader.GetExtraWord(2));
    if (uVersion == 1) {
        Tavik_Skybox::SetColours(fRed, fGreen, fBlue);
        Tavik_Skybox::SetOrientationAroundYAxis(0.0f);
        for (uint32_t uSlot = 0; uSlot < Tavik_Skybox::NUM_TEXTURES; ++uSlot) {
            Tavik_Skybox::SetTexture("", uSlot);
        }
        return true;
    }

    float fOrientation = 0.0f;
    if (!Tavik_ChunkHasBytes(xStream, 4) || !xStream.ReadFloat(fOrientation)) {
        return false;
    }
    Tavik_String axNames[Tavik_Skybox::NUM_TEXTURES];
    const uint32_t uNumNames = GetNumTextureNames(uVersion);
    for (uint32_t uName = 0; uName < uNumNames; ++uName) {
        uint32_t uSlot = uName;
        if (uVersion < 6 && (uName == 2 || uName == 3)) {
            // Flipping the lowest bit swaps the pair: name 2 goes to slot 3 and name 3 to slot 2.
            uSlot = uName ^ 1u;  // older files keep these two faces the other way round
        }
        if (!Tavik_ReadChunkString(xStream, axNames[uSlot])) {
            return false;
        }
    }

    // Starting from the current switches lets versions 2 and 3, which carry no word for them,
    // follow the cloud setting already in force.
    bool bDrawClouds = Tavik_Skybox::s_bDrawClouds;
    bool bBackIsFront = Tavik_Skybox::s_bBackTextureIsFrontUpsideDown;
    bool bRightIsLeft = Tavik_Skybox::s_bRightTextureIsLeftUpsideDown;
    if (uVersion >= 4) {
        uint32_t uWord = 0;
        if (!Tavik_ChunkHasBytes(xStream, 4) || !xStream.ReadU32(uWord)) {
            return false;
        }
        // From version 6 each bit is a switch of its own: 5 turns on clouds and right-is-left. In
        // versions 4 and 5 the same word would only mean clouds on.
        if (uVersion >= 6) {
            bDrawClouds = (uWord & FLAG_DRAW_CLOUDS) != 0;
            bBackIsFront = (uWord & FLAG_BACK_IS_FRONT_UPSIDE_DOWN) != 0;
            bRightIsLeft = (uWord & FLAG_RIGHT_IS_LEFT_UPSIDE_DOWN) != 0;
        } else {
            bDrawClouds = uWord != 0;
        }
    }
    // With clouds off, the two cloud slots are later set with empty names, whatever the file
    // named.
    if (!bDrawClouds) {
        axNames[Tavik_Skybox::FIRST_CLOUD_TEXTURE].Clear();
        axNames[Tavik_Skybox::FIRST_CLOUD_TEXTURE + 1].Clear();
    }

    Tavik_Chunk_GrowingArray<Tavik_Skybox::SkyboxObject> xObjects;
    if (uVersion >= 7) {
        uint32_t uCount = 0;
        if (!Tavik_ChunkHasBytes(xStream, 4) || !xStream.ReadU32(uCount) ||
            !Tavik_ChunkCanHold(xStream, uCount, MIN_OBJECT_SIZE)) {
            return false;
        }
        for (uint32_t u = 0; u < uCount; ++u) {
            Tavik_Skybox::SkyboxObject xObject;
            uint32_t uAnimationHash = 0;
            // The count check covered only the 56-byte minimum per object, and optional tails use
            // up bytes too, so each object is checked again.
            if (!Tavik_ChunkHasBytes(xStream, MIN_OBJECT_SIZE)) {
                return false;
            }
            xStream >> xObject.m_xOffset;
            for (auto& afRow : xObject.m_xOrientation.m) {
                xStream >> afRow[0] >> afRow[1] >> afRow[2];
            }
            xStream >> xObject.m_uShapeHash >> uAnimationHash;
            xObject.m_uAnimationHash = uAnimationHash;
            // An animated object in version 9 has 8 more bytes, 64 in all; without an animation it
            // has only the flags, 60 in all.
            const uint32_t uTailBytes = (uAnimationHash != 0 ? 4u : 0u) + (uVersion >= 9 ? 4u : 0u);
            if (!Tavik_ChunkHasBytes(xStream, uTailBytes)) {
                return false;
            }
            if (uAnimationHash != 0) {
                xStream >> xObject.m_iPlayMode;
            }
            if (uVersion >= 9) {
                xStream >> xObject.m_uFlags;
            }
            if (xStream.IsInError()) {
                return false;
            }
            // An object without a shape is dropped only after its bytes are read, which keeps the
            // stream in step for the next one.
            if (xObject.m_uShapeHash != 0) {
                Tavik_Skybox::SkyboxObject* const pxKept = xObjects.Add();
                if (pxKept == nullptr) {
                    return false;
                }
                *pxKept = xObject;
            }
        }
    }

    // White stands in for versions before 8, which carry no object colour.
    float afObjectColour[3] = {255.0f, 255.0f, 255.0f};
    if (uVersion >= 8) {
        if (!Tavik_ChunkHasBytes(xStream, 12)) {
            return false;
        }
        xStream >> afObjectColour[0] >> afObjectColour[1] >> afObjectColour[2];
    }
    if (uVersion >= 10 && !Tavik_SkipChunkString(xStream)) {
        return false;
    }
    if (xStream.IsInError()) {
        return false;
    }

    // From here on the skybox changes; any new field must be read above this point.
    Tavik_Skybox::SetColours(fRed, fGreen, fBlue);
    Tavik_Skybox::SetOrientationAroundYAxis(fOrientation);
    for (uint32_t uSlot = 0; uSlot < Tavik_Skybox::NUM_TEXTURES; ++uSlot) {
        Tavik_Skybox::SetTexture(axNames[uSlot].GetTextOrEmpty(), uSlot);
    }
    if (uVersion >= 4) {
        Tavik_Skybox::s_bDrawClouds = bDrawClouds;
    }
    if (uVersion >= 6) {
        Tavik_Skybox::SetBackTextureIsFrontUpsideDown(bBackIsFront);
        Tavik_Skybox::SetRightTextureIsLeftUpsideDown(bRightIsLeft);
    }
    for (uint32_t u = 0; u < xObjects.GetCount(); ++u) {
        if (!Tavik_Skybox::AddSkyboxObject(xObjects[u])) {
            return false;
        }
    }
    Tavik_Skybox::SetObjectColours(afObjectColour[0], afObjectColour[1], afObjectColour[2]);
    return true;
}
