// The GPU material and light set-up every mesh renderer draws through: a material becomes texture
// bindings, texture coordinates and combiner stages with its blend, depth-write and alpha-test state; the
// current object's lighting becomes hardware lights and lighting channels.
#include "engine/platform/Tavik_GX.h"

#include "console/graphics.h"
#include "engine/core/Tavik_Round.h"
#include "engine/core/Tavik_SphericalHarmonics_Order2_RGB.h"
#include "engine/platform/Tavik_GX_Texture_Management.h"
#include "engine/render/Tavik_GI_Solution.h"
#include "engine/render/Tavik_Material_System.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_TextureAnimation_System.h"

namespace gfx = console::gfx;

namespace {

using C = gfx::TevColourArg;
using A = gfx::TevAlphaArg;

// SetupMaterial and SetUpEntitySpecular test this same mask, so the stage that reads the highlight
// and the light that makes it are chosen by one rule.
constexpr uint32_t kSpecularFlags = Tavik_Material_System::FLAG_SPECULAR_BRIGHT |
                                    Tavik_Material_System::FLAG_SPECULAR_A | Tavik_Material_System::FLAG_SPECULAR_B;
constexpr uint32_t kTranslucentFlags = Tavik_Material_System::FLAG_TRANSLUCENT | Tavik_Material_System::FLAG_ADDITIVE;
// Texture stage 0 is read from map 0 and its alpha map from map 4; the second texture from map 1.
constexpr uint8_t kColourMap = 0;
constexpr uint8_t kAlphaMap = Tavik_GX_Texture_Management::kAlphaMapOffset;
constexpr uint8_t kSecondMap = 1;
// The constant colour register whose alpha holds the fade.
constexpr uint8_t kFadeConstant = 0;
constexpr int32_t kMaterialAlphaReference = Tavik_Render_States::kDefaultAlphaReference;

uint8_t ToByte(float fValue) { return Tavik_UnitToByteTruncated(fValue); }

// Binds a texture stage as materials do: -2 only marks the cache, so the next real index binds again.
void BindStage(int32_t iStage, int32_t iIndex) { Tavik_Render::CurrentStates.SetTextureIndexOrMark(iStage, iIndex); }

// The combiner computes d + (1 - c) * a + c * b, then applies the scale and clamps. With a and d
// zero this is b * c, so a texture of 0.6 under light 0.5 at scale two comes out as 0.6: half
// light leaves a texture unchanged.
void ColourStage(uint8_t uStage, C eA, C eB, C eC, C eD, gfx::TevScale eScale = gfx::TevScale::One,
                 gfx::TevRegister eOut = gfx::TevRegister::Prev) {
    gfx::SetTevColourIn(uStage, eA, eB, eC, eD);
    gfx::SetTevColourOp(uStage, gfx::TevOp::Add, gfx::TevBias::Zero, eScale, true, eOut);
}

// Uses the same formula as ColourStage, without scaling. The result goes to the previous-result
// register, from which a later stage can pass it on.
void AlphaStage(uint8_t uStage, A eA, A eB, A eC, A eD) {
    gfx::SetTevAlphaIn(uStage, eA, eB, eC, eD);
    gfx::SetTevAlphaOp(uStage, gfx::TevOp::Add, gfx::TevBias::Zero, gfx::TevScale::One, true, gfx::TevRegister::Prev);
}

// A light of the given colour (alpha 255), loaded as hardware light uIndex. A specular light shines from
// the lighting's direction with the half-angle towards the viewer; any other light sits far out along
// the direction, without attenuation.
void SetupLight(uint32_t uIndex, const Tavik_Vector_3& xPosition, const Tavik_Vector_3& xDirection,
                const Tavik_RGBA& xColour, bool bSpecular) {
    gfx::LightObj xLight;
    gfx::InitLightColour(&xLight, gfx::Colour{ToByte(xColour.r), ToByte(xColour.g), ToByte(xColour.b), 255});
    const float(&afView)[3][4] = Tavik_GX::s_xViewMatrix;
    if (bSpecular) {
        Tavik_Vector_3 xViewDirection;
        // Only the rotation part of the view matrix is applied, because a direction must not be
        // moved by the camera's position.
        for (int iRow = 0; iRow < 3; ++iRow) {
            (&xViewDirection.x)[iRow] =
                afView[iRow][0] * xDirection.x + afView[iRow][1] * xDirection.y + afView[iRow][2] * xDirection.z;
        }
        Tavik_Vector_3 xHalf = (xViewDirection + Tavik_Vector_3(0.0f, 0.0f, 1.0f)) * 0.5f;
        const float fLength = xHalf.Length();
        // A light pointing straight away from the viewer, (0, 0, -1) in view space, gives a half
        // vector of zero, which stays zero instead of being divided by its length.
        if (fLength != 0.0f) {
            xHalf = xHalf / fLength;
        }
        gfx::InitSpecularDirHA(&xLight, -xHalf.x, -xHalf.y, -xHalf.z, xHalf.x, xHalf.y, xHalf.z);
        // For a specular light both sets of factors act on the cosine x between normal and half
        // vector, giving x * x / (4 - 3 * x * x). That is 1 at x = 1 but only about 0.08 at x =
        // 0.5, which keeps the highlight tight.
        gfx::InitLightAttn(&xLight, 0.0f, 0.0f, 1.0f, 4.0f, 0.0f, -3.0f);
    } else {
        // At 1000 units the light's rays are nearly parallel across a mesh. This is a point, so
        // unlike the specular direction it also takes the view matrix's translation.
        const Tavik_Vector_3 xWorld = xPosition + xDirection * 1000.0f;
        float afPlaced[3];
        for (int iRow = 0; iRow < 3; ++iRow) {
            afPlaced[iRow] = afView[iRow][0] * xWorld.x + afView[iRow][1] * xWorld.y + afView[iRow][2] * xWorld.z +
                             afView[iRow][3];
        }
        gfx::InitLightPos(&xLight, afPlaced[0], afPlaced[1], afPlaced[2]);
        gfx::InitLightDir(&xLight, 1.0f, 0.0f, 0.0f);
        gfx::InitLightAttn(&xLight, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
    }
    gfx::LoadLightObj(&xLight, gfx::LightBit(uIndex));
}

// In each colour's run of coefficients term 0 is the constant part, used as ambient light, and
// terms 1 to 3 form the direction returned here.
Tavik_Vector_3 DirectionTerm(const Tavik_SphericalHarmonics_Order2_RGB& xLighting, int iChannel) {
    constexpr int kTermsPerChannel = Tavik_SphericalHarmonics_Order2_RGB::COEFFICIENTS_PER_CHANNEL;
    const float* pfTerms = &xLighting.m_afCoefficients[iChannel * kTermsPerChannel];
    return Tavik_Vector_3(pfTerms[1], pfTerms[2], pfTerms[3]);
}

// No material gives no flags, so code that has found a flag set may use the material pointer
// without testing it again.
uint32_t MaterialFlags(const Tavik_Material* pxMaterial) {
    if (pxMaterial == nullptr) {
        return 0;
    }
    return pxMaterial->m_uTextureAnimationHash != 0 ? Tavik_Material_System::GetAnimatedMaterialFlags(pxMaterial)
                                                    : pxMaterial->m_uFlags;
}

}  // namespace

// Texture binding comes first, since the channel count of the bound texture decides the
// coordinates, the stages and the alpha source. The caller may start at a later stage and
// coordinate; the stages here then continue from the result of the stage before uFirstStage.
void Tavik_GX::SetupMaterial(int32_t iMaterialId, uint32_t uFirstStage, uint32_t uFirstTexCoord,
                             int32_t iTextureOverride, float fAlpha) {
    const Tavik_Material* pxMaterial = Tavik_Material_System::GetMaterial(iMaterialId);
    const uint32_t uFlags = MaterialFlags(pxMaterial);
    const auto uS = static_cast<uint8_t>(uFirstStage);
    const auto uT = static_cast<uint8_t>(uFirstTexCoord);

    // 1: texture stage 0.
    const int32_t iTexture = iTextureOverride != -1 ? iTextureOverride
                                                    : (pxMaterial != nullptr ? pxMaterial->m_aiTextureIDs[0] : 0);
    BindStage(0, iTexture);
    // Read only after binding, as it describes the texture now in stage 0. A count of 0 leads to
    // the untextured path below, and 2 means that alpha comes from a separate map.
    const uint8_t uChannels = Tavik_GX_Texture_Management::s_aucTextureChannelsLoaded[0];
    const bool bAlphaMap = uChannels == 2;
    const bool bAlphaOwnCoord = bAlphaMap && Tavik_GX_Texture_Management::s_abAlphaTextureDifferentRes[0];

    // 2: the alpha map's coordinate.
    const auto uAlphaCoord = static_cast<uint8_t>(bAlphaOwnCoord ? uT + 1 : uT);

    // 3: the second texture.
    const int32_t iSecond = pxMaterial != nullptr ? pxMaterial->m_aiTextureIDs[1] : -1;
    if (iSecond != -1) {
        gfx::SetNumTexGens(static_cast<uint8_t>(uT + 2));
        BindStage(1, iSecond);
        gfx::SetTexCoordGen(static_cast<uint8_t>(uT + 1), gfx::TexGenSource::TexCoord1);
    } else {
        // Starting at coordinate 0 this makes one coordinate, or two when the alpha map needs its
        // own.
        gfx::SetNumTexGens(static_cast<uint8_t>(uT + 1 + (bAlphaOwnCoord ? 1 : 0)));
    }

    // 4: texture animation scrolls the first coordinate (and the alpha map's own) through texture matrix 0.
    Tavik_TextureAnimationOutput xOffset;
    const bool bAnimated = Tavik_Material_System::GetTextureAnimationState(iMaterialId, nullptr, &xOffset);
    uint8_t uMatrix = gfx::kTexMtxIdentity;
    if (bAnimated) {
        // The rows add the offset to u and v, so an offset of 0.25 moves u from 0.5 to 0.75. The
        // empty third row is not used by a 2x4 matrix.
        const float afTranslation[3][4] = {{1.0f, 0.0f, 0.0f, xOffset.m_fU}, {0.0f, 1.0f, 0.0f, xOffset.m_fV}, {}};
        gfx::LoadTexMtx(afTranslation, 0, gfx::TexMtxType::Mtx2x4);
        uMatrix = 0;
    }
    gfx::SetTexCoordGen(uT, gfx::TexGenSource::TexCoord0, uMatrix, gfx::TexMtxType::Mtx2x4);
    if (bAlphaOwnCoord && iSecond == -1) {
        gfx::SetTexCoordGen(static_cast<uint8_t>(uT + 1), gfx::TexGenSource::TexCoord0, uMatrix,
                            gfx::TexMtxType::Mtx2x4);
    }

    // 5.
    for (uint8_t uStage = uS; uStage < uS + 3 && uStage < gfx::kMaxTevStages; ++uStage) {
        gfx::SetTevSwapMode(uStage, 0, 0);
    }

    // 6: the fade, or alpha from 0.
    const bool bFade = fAlpha < 1.0f;
    bool bBlended = false;
    bool bAlphaTested = false;
    TAVIK_TRANSLUCENCY_MODE eMode = TAVIK_TRANSLUCENCY_OPAQUE;
    const A eStartAlpha = bFade ? A::Konst : A::Zero;
    if (bFade) {
        gfx::SetTevKColour(kFadeConstant, gfx::Colour{255, 255, 255, static_cast<uint8_t>(ToByte(fAlpha))});
        gfx::SetTevKAlphaSel(uS, gfx::KonstSel::K0A);
        eMode = TAVIK_TRANSLUCENCY_ALPHA_BLEND;
        bBlended = true;
        bAlphaTested = true;
    } else {
        // Without a fade the constant reads as one, so a stage that takes its alpha from Konst
        // comes out fully opaque.
        gfx::SetTevKAlphaSel(uS, gfx::KonstSel::One);
    }
    AlphaStage(uS, A::Zero, A::Zero, A::Zero, eStartAlpha);
    // Later stages hand the fade on so that it survives to the last one. Without a fade they give
    // 0, which does no harm: the kinds that keep this default neither blend nor test alpha.
    const A eLaterAlpha = bFade ? A::PrevAlpha : A::Zero;
    for (uint8_t uStage = static_cast<uint8_t>(uS + 1); uStage < uS + 3 && uStage < gfx::kMaxTevStages; ++uStage) {
        AlphaStage(uStage, A::Zero, A::Zero, A::Zero, eLaterAlpha);
    }

    // 7: the colour stages by kind. "prev" is the lit vertex colour at stage 0, else the stage before.
    const bool bFirst = uS == 0;
    const C ePrev = bFirst ? C::RasColour : C::PrevColour;
    // Only a chain starting at stage 0 reads the lit vertex colour here. A later start takes the
    // previous stage's colour and needs no lighting channel.
    const uint8_t uPrevChannel = bFirst ? gfx::kColourChannel0 : gfx::kColourNull;
    const auto uS1 = static_cast<uint8_t>(uS + 1);
    const auto uS2 = static_cast<uint8_t>(uS + 2);
    uint32_t uStages = 1;
    if (uChannels == 0) {
        gfx::SetTevOrder(uS, gfx::kTexCoordNull, gfx::kTexMapNull, gfx::kColourChannel0);
        // With no texture the lit colour is doubled on its own, matching the scale of the textured
        // kinds.
        ColourStage(uS, C::Zero, C::Zero, C::Zero, C::RasColour, gfx::TevScale::Two);
    } else if ((uFlags & Tavik_Material_System::FLAG_SELF_LIT) != 0) {
        uStages = 2;
        if (bAlphaMap) {
            gfx::SetTevOrder(uS, uAlphaCoord, kAlphaMap, uPrevChannel);
            gfx::SetTevSwapMode(uS, 0, 1);
            // Half the map's value is added to the light before the texture is applied and
            // doubled. With light 0.2 and texture 0.5, a map value of 0 gives 0.5 * 0.2 * 2 = 0.2,
            // and a map value of 1 gives 0.5 * 0.7 * 2 = 0.7.
            ColourStage(uS, C::Zero, C::TexAlpha, C::Half, ePrev);
            gfx::SetTevOrder(uS1, uT, kColourMap, gfx::kColourNull);
            ColourStage(uS1, C::Zero, C::TexColour, C::PrevColour, C::Zero, gfx::TevScale::Two);
        } else {
            gfx::SetTevOrder(uS, uT, kColourMap, gfx::kColourChannel0);
            ColourStage(uS, C::Zero, C::TexColour, C::RasColour, C::Zero, gfx::TevScale::Two);
            gfx::SetTevOrder(uS1, uT, kColourMap, gfx::kColourNull);
            // Adds the texture once more at full strength on top of its lit colour. A texture of
            // 0.4 under light 0.25 gives 0.2 + 0.4 = 0.6, and in darkness it still shows at 0.4.
            ColourStage(uS1, C::Zero, C::TexColour, C::One, C::PrevColour);
        }
    } else if ((uFlags & kTranslucentFlags) != 0) {
        if (bAlphaMap) {
            uStages = 2;
            gfx::SetTevOrder(uS, uT, kColourMap, gfx::kColourChannel0);
            ColourStage(uS, C::Zero, C::TexColour, ePrev, C::Zero, gfx::TevScale::Two);
            if (bFade) {
                // During a fade the alpha is the fade times the vertex alpha, made here and passed
                // unchanged through the next stage: 0.5 and 0.5 give 0.25.
                AlphaStage(uS, A::Zero, A::Konst, A::RasAlpha, A::Zero);
            }
            gfx::SetTevOrder(uS1, uAlphaCoord, kAlphaMap, gfx::kColourChannel0);
            gfx::SetTevSwapMode(uS1, 0, 1);
            // The colour is already finished, so this stage only passes it on; it exists to read
            // the alpha map.
            ColourStage(uS1, C::Zero, C::Zero, C::Zero, C::PrevColour);
            if (bFade) {
                AlphaStage(uS1, A::Zero, A::Zero, A::Zero, A::PrevAlpha);
            } else {
                // Without a fade the map's alpha is scaled by the vertex alpha, so vertices can
                // thin out the surface further.
                AlphaStage(uS1, A::Zero, A::TexAlpha, A::RasAlpha, A::Zero);
            }
        } else {
            gfx::SetTevOrder(uS, uT, kColourMap, gfx::kColourChannel0);
            ColourStage(uS, C::Zero, C::TexColour, C::RasColour, C::Zero, gfx::TevScale::Two);
            // The texture's own alpha, with or without a fade: without an alpha map the surface's
            // translucency is its texture's, and a fade here only switches blending on.
            AlphaStage(uS, A::Zero, A::Zero, A::Zero, A::TexAlpha);
        }
        bAlphaTested = true;
        // Additive is tested first, so it replaces the alpha blend chosen by a fade and applies
        // even with s_bDisableTranslucency set. With that switch on, a plain translucent surface
        // blends only during a fade, keeping the mode from step 6.
        if ((uFlags & Tavik_Material_System::FLAG_ADDITIVE) != 0) {
            eMode = TAVIK_TRANSLUCENCY_ADDITIVE;
            bBlended = true;
        } else if (!s_bDisableTranslucency) {
            eMode = TAVIK_TRANSLUCENCY_ALPHA_BLEND;
            bBlended = true;
        } else if (!bFade) {
            // Level geometry cuts translucent surfaces out by their alpha instead of blending them.
            eMode = TAVIK_TRANSLUCENCY_OPAQUE;
        }
    } else if ((uFlags & kSpecularFlags) != 0) {
        uStages = 2;
        gfx::SetTevOrder(uS, uT, kColourMap, uPrevChannel);
        // This stage is the ordinary lit texture; the next one adds the highlight on top, so the
        // highlight is not tinted by the texture.
        ColourStage(uS, C::Zero, C::TexColour, ePrev, C::Zero, gfx::TevScale::Two);
        // While level geometry draws, channel 1's alpha carries the highlight.
        const C eSpecular = s_bDisableTranslucency ? C::RasAlpha : C::RasColour;
        if (bAlphaMap) {
            gfx::SetTevOrder(uS1, uAlphaCoord, kAlphaMap, gfx::kColourChannel1);
            gfx::SetTevSwapMode(uS1, 0, 1);
            // The alpha map acts as a gloss mask: a highlight of 0.6 where the map holds 0.5 adds
            // 0.3. Without a map the highlight is added in full.
            ColourStage(uS1, C::Zero, eSpecular, C::TexAlpha, C::PrevColour);
        } else {
            gfx::SetTevOrder(uS1, gfx::kTexCoordNull, gfx::kTexMapNull, gfx::kColourChannel1);
            ColourStage(uS1, C::Zero, eSpecular, C::One, C::PrevColour);
        }
    } else if (iSecond != -1) {
        uStages = 3;
        gfx::SetTevOrder(uS, uT, kColourMap, gfx::kColourNull);
        // The first texture is parked in register 1 rather than in the previous result, because
        // with a later first stage the previous result still holds the colour that the third stage
        // multiplies in.
        ColourStage(uS, C::Zero, C::Zero, C::Zero, C::TexColour, gfx::TevScale::One, gfx::TevRegister::Reg1);
        gfx::SetTevOrder(uS1, static_cast<uint8_t>(uT + 1), kSecondMap, gfx::kColourChannel0);
        // The vertex alpha blends between the first texture (alpha 1) and the second (alpha 0).
        ColourStage(uS1, C::TexColour, C::Colour1, C::RasAlpha, C::Zero, gfx::TevScale::One, gfx::TevRegister::Reg1);
        gfx::SetTevOrder(uS2, gfx::kTexCoordNull, gfx::kTexMapNull, uPrevChannel);
        ColourStage(uS2, C::Zero, C::Colour1, ePrev, C::Zero, gfx::TevScale::Two);
    } else {
        gfx::SetTevOrder(uS, uT, kColourMap, uPrevChannel);
        ColourStage(uS, C::Zero, C::TexColour, ePrev, C::Zero, gfx::TevScale::Two);
        // Konst was set in step 6 to the fade or to one, so this single setting serves both cases.
        AlphaStage(uS, A::Zero, A::Zero, A::Zero, A::Konst);
    }
    // The count includes the stages set up before uFirstStage: a specular material starting at
    // stage 1 ends with three.
    gfx::SetNumTevStages(static_cast<uint8_t>(uS + uStages));

    // 8: blending, depth write and the alpha test through the state cache.
    if (!bBlended) {
        eMode = TAVIK_TRANSLUCENCY_OPAQUE;
    }
    // Each state is compared with the cache first, so a run of strips with like materials does not
    // send the same state again.
    Tavik_Render_States& xStates = Tavik_Render::CurrentStates;
    if (xStates.m_eTranslucencyMode != eMode) {
        xStates.SetTranslucencyMode(eMode);
    }
    // Blended surfaces test depth without writing it, so they do not hide what is drawn behind
    // them later. Where a translucent mesh must hide its own far side, its depth is laid down in a
    // separate pass beforehand.
    if (xStates.m_bZBufferWriteEnabled != !bBlended) {
        xStates.SetZBufferWriteEnabled(!bBlended);
    }
    if (xStates.m_bAlphaTest != bAlphaTested || xStates.m_iAlphaReference != kMaterialAlphaReference) {
        xStates.SetAlphaReference(kMaterialAlphaReference);
        xStates.SetAlphaTest(bAlphaTested);
    }
}

// Turns the spherical-harmonic lighting of the current object into ambient light plus three
// hardware lights. It reads s_xSHForCurrentRender, which must already hold that object's lighting.
void Tavik_GX::SetUpEntityLights(const Tavik_Vector_3& xPosition, bool bVertexAlpha) {
    const Tavik_SphericalHarmonics_Order2_RGB& xLighting = Tavik_GI_Solution::s_xSHForCurrentRender;
    constexpr int kTermsPerChannel = Tavik_SphericalHarmonics_Order2_RGB::COEFFICIENTS_PER_CHANNEL;
    // One light per colour: its strength the length of that colour's direction term.
    for (int iChannel = 0; iChannel < 3; ++iChannel) {
        // A red term of (0, 0.3, 0.4) has length 0.5 and becomes a red light of strength 0.5 from
        // direction (0, 0.6, 0.8). A zero term keeps its zero direction and gives a black light.
        Tavik_Vector_3 xDirection = DirectionTerm(xLighting, iChannel);
        const float fLength = xDirection.Length();
        if (fLength != 0.0f) {
            xDirection = xDirection / fLength;
        }
        Tavik_RGBA xColour(0.0f, 0.0f, 0.0f, 1.0f);
        (&xColour.r)[iChannel] = fLength;
        SetupLight(static_cast<uint32_t>(iChannel), xPosition, xDirection, xColour, false);
    }
    // The constant terms are the ambient light (a negative term gives none).
    const gfx::Colour xAmbient{ToByte(xLighting.m_afCoefficients[0]),
                               ToByte(xLighting.m_afCoefficients[kTermsPerChannel]),
                               ToByte(xLighting.m_afCoefficients[2 * kTermsPerChannel]), 255};
    gfx::SetChanAmbColour(4, xAmbient);
    gfx::SetChanMatColour(4, gfx::Colour{255, 255, 255, 255});
    // The signed diffuse function lets a light subtract on surfaces facing away, as the harmonics
    // do. With ambient 0.5 and a direction term of 0.3, a surface facing the light gets 0.8 and
    // one facing away 0.2.
    gfx::SetChanCtrl(0, true, gfx::ColourSource::Register, gfx::ColourSource::Register,
                     gfx::LightBit(0) | gfx::LightBit(1) | gfx::LightBit(2), gfx::DiffuseFn::Sign, gfx::AttnFn::None);
    // Unlit, so the source passes straight through: the vertex's entry for meshes that use the
    // alpha table, otherwise the register set above, with its 255.
    gfx::SetChanCtrl(1, false, gfx::ColourSource::Register,
                     bVertexAlpha ? gfx::ColourSource::Vertex : gfx::ColourSource::Register, 0);
}

// Called per strip, since the highlight depends on the material. It uses light 3 and leaves the
// three diffuse lights from SetUpEntityLights alone.
void Tavik_GX::SetUpEntitySpecular(const Tavik_Vector_3& xPosition, int32_t iMaterialId) {
    const Tavik_Material* pxMaterial = Tavik_Material_System::GetMaterial(iMaterialId);
    const uint32_t uFlags = MaterialFlags(pxMaterial);
    // A set flag implies a material, so the pointer is read only when it is not null. A specular
    // colour of 0 turns the highlight off and leaves one channel.
    const uint32_t uSpecular = (uFlags & kSpecularFlags) != 0 ? pxMaterial->m_uSpecularColour : 0;
    gfx::SetNumChans(uSpecular != 0 ? 2 : 1);
    if (uSpecular != 0) {
        const Tavik_SphericalHarmonics_Order2_RGB& xLighting = Tavik_GI_Solution::s_xSHForCurrentRender;
        // The three colours' direction terms are summed so that one highlight follows the overall
        // direction of the light instead of three separate ones.
        Tavik_Vector_3 xDirection = DirectionTerm(xLighting, 0) + DirectionTerm(xLighting, 1) +
                                    DirectionTerm(xLighting, 2);
        const float fLength = xDirection.Length();
        if (fLength != 0.0f) {
            xDirection = xDirection / fLength;
        }
        Tavik_RGBA xColour;
        // The highlight takes the colour that the lighting gives a surface facing that direction,
        // so it changes with the surroundings.
        xLighting.GetColourForNormal(xDirection, xColour);
        if ((uFlags & Tavik_Material_System::FLAG_SPECULAR_BRIGHT) != 0) {
            xColour = xColour * 2.5f;
        }
        SetupLight(3, xPosition, xDirection, xColour, true);
        Tavik_GXColor xMaterial;
        ARGBToGXColor(uSpecular, xMaterial);
        // With no ambient part the channel carries light from the highlight alone.
        gfx::SetChanAmbColour(5, gfx::Colour{0, 0, 0, 0});
        gfx::SetChanMatColour(5, gfx::Colour{xMaterial.r, xMaterial.g, xMaterial.b, xMaterial.a});
        gfx::SetChanCtrl(2, true, gfx::ColourSource::Register, gfx::ColourSource::Register, gfx::LightBit(3),
                         gfx::DiffuseFn::Clamp, gfx::AttnFn::Specular);
    } else {
        // Switches the channel's lighting off, so the highlight set for an earlier strip does not
        // carry over.
        gfx::SetChanCtrl(2, false, gfx::ColourSource::Register, gfx::ColourSource::Register, 0);
    }
    gfx::SetChanCtrl(3, false, gfx::ColourSource::Register, gfx::ColourSource::Register, 0);
}

// Prepares a pass that fills only the depth buffer. SetupMaterial sets stages, coordinates,
// blending and alpha test anew, so the colour pass can follow directly.
void Tavik_GX::SetupDepthOnly() {
    gfx::SetNumTexGens(0);
    gfx::SetNumTevStages(1);
    gfx::SetTevOrder(0, gfx::kTexCoordNull, gfx::kTexMapNull, gfx::kColourNull);
    ColourStage(0, C::Zero, C::Zero, C::Zero, C::Zero);
    AlphaStage(0, A::Zero, A::Zero, A::Zero, A::Zero);
    gfx::SetChanCtrl(4, false, gfx::ColourSource::Register, gfx::ColourSource::Register, 0);
    Tavik_Render_States& xStates = Tavik_Render::CurrentStates;
    // Alpha 0 blended leaves the colour buffer as it is; only depth is written.
    if (xStates.m_eTranslucencyMode != TAVIK_TRANSLUCENCY_ALPHA_BLEND) {
        xStates.SetTranslucencyMode(TAVIK_TRANSLUCENCY_ALPHA_BLEND);
    }
    xStates.SetTextureIndex(0, -1);
    // The alpha test has to be off, because these pixels have alpha 0 and a rejected pixel would
    // write no depth.
    if (xStates.m_bAlphaTest || xStates.m_iAlphaReference != kMaterialAlphaReference) {
        xStates.SetAlphaReference(kMaterialAlphaReference);
        xStates.SetAlphaTest(false);
    }
    // An earlier blended material leaves depth writing off, and without it this pass would have no
    // effect at all.
    if (!xStates.m_bZBufferWriteEnabled) {
        xStates.SetZBufferWriteEnabled(true);
    }
    if (!xStates.m_bZBufferEnabled) {
        xStates.SetZBufferEnabled(true);
    }
    // Accepting equal depth lets the colour pass draw the same surface over the depth written
    // here.
    if (xStates.m_eZBufferCompareMode != TAVIK_ZBUFFERCMP_LESSEQUAL) {
        xStates.SetZBufferCompareMode(TAVIK_ZBUFFERCMP_LESSEQUAL);
    }
}
