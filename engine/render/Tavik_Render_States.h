// The shared cache of GPU render states. Every part of the renderer changes blend, depth, alpha-test,
// cull and texture state through it, comparing with the cached value first and calling a setter only on
// a change (only the texture-index setter skips unchanged values by itself).
#pragma once

#include "engine/core/Tavik_Base.h"

// Blend modes: the result is source x source factor + destination x destination factor. A value above 9
// is stored and changes nothing else.
enum TAVIK_TRANSLUCENCY_MODE : int32_t {
    TAVIK_TRANSLUCENCY_OPAQUE = 0,            // one, zero (blending off)
    TAVIK_TRANSLUCENCY_ALPHA_BLEND = 1,       // source alpha, 1 - source alpha
    TAVIK_TRANSLUCENCY_DARKEN = 2,            // zero, 1 - source colour
    TAVIK_TRANSLUCENCY_MULTIPLY = 3,          // destination colour, zero
    TAVIK_TRANSLUCENCY_MULTIPLY_2X = 4,       // destination colour, source colour
    TAVIK_TRANSLUCENCY_ADDITIVE = 5,          // source alpha, one
    TAVIK_TRANSLUCENCY_INVERSE_DEST = 6,      // 1 - destination colour, zero
    TAVIK_TRANSLUCENCY_NO_COLOUR = 7,         // zero, one: the colour buffer stays as it is
    TAVIK_TRANSLUCENCY_DEST_ALPHA = 8,        // destination alpha, zero
    TAVIK_TRANSLUCENCY_DEST_ADD = 9,          // destination colour, one
};

enum TAVIK_ZBUFFERCMP_ID : int32_t {
    TAVIK_ZBUFFERCMP_LESSEQUAL = 0,
    TAVIK_ZBUFFERCMP_ALWAYS = 1,
    TAVIK_ZBUFFERCMP_EQUAL = 2,
};

enum TAVIK_CULLMODE_ID : int32_t {
    TAVIK_CULLMODE_NONE = 0,
    TAVIK_CULLMODE_BACK = 1,   // the front faces when the picture is mirrored
    TAVIK_CULLMODE_FRONT = 2,  // the back faces when the picture is mirrored
};

using TAVIK_TEXTUREOP_ID = int32_t;

class Tavik_Render_States {
public:
    static constexpr int32_t kNumTextureStages = 4;
    // A stage whose binding is unknown: the next real index is bound again.
    static constexpr int32_t kTextureIndexUnknown = -2;
    static constexpr int32_t kDefaultAlphaReference = 10;

    int32_t m_aiTextureIndex[kNumTextureStages] = {-1, -1, -1, -1};
    bool m_bWireFrame = false;
    bool m_bDithering = true;
    bool m_bZBufferEnabled = true;
    TAVIK_ZBUFFERCMP_ID m_eZBufferCompareMode = TAVIK_ZBUFFERCMP_LESSEQUAL;
    bool m_bZBufferWriteEnabled = true;
    bool m_bAlphaBlending = false;
    TAVIK_TRANSLUCENCY_MODE m_eTranslucencyMode = TAVIK_TRANSLUCENCY_OPAQUE;
    TAVIK_TEXTUREOP_ID m_eTextureOpMode = 0;
    bool m_bAlphaTest = true;
    int32_t m_iAlphaReference = kDefaultAlphaReference;
    bool m_bDynamicLights = false;
    TAVIK_CULLMODE_ID m_eCullMode = TAVIK_CULLMODE_NONE;

    // Binds only when the index differs from the cached one.
    void SetTextureIndex(int32_t iStage, int32_t iIndex);
    // As SetTextureIndex, but the unknown mark binds nothing: it is only stored, so that the next real
    // index binds again.
    void SetTextureIndexOrMark(int32_t iStage, int32_t iIndex) {
        if (iIndex != kTextureIndexUnknown) {
            SetTextureIndex(iStage, iIndex);
        } else if (iStage >= 0 && iStage < kNumTextureStages) {
            m_aiTextureIndex[iStage] = iIndex;
        }
    }
    void SetWireFrameMode(bool bOn);
    void SetDitheringMode(bool bOn);
    // Each stores its value, then sends all three depth values together.
    void SetZBufferEnabled(bool bOn);
    void SetZBufferCompareMode(TAVIK_ZBUFFERCMP_ID eMode);
    void SetZBufferWriteEnabled(bool bOn);
    // Stores only.
    void SetAlphaBlending(bool bOn);
    void SetTranslucencyMode(TAVIK_TRANSLUCENCY_MODE eMode);
    void SetTextureOpMode(TAVIK_TEXTUREOP_ID eMode);
    // On: the alpha test passes above the stored reference, depth tested after texturing. Off: every
    // fragment passes, depth tested before texturing.
    void SetAlphaTest(bool bOn);
    // Stores the reference; it reaches the GPU with the next SetAlphaTest.
    void SetAlphaReference(int32_t iReference) { m_iAlphaReference = iReference; }
    void SetDynamicLights(bool bOn);
    void SetCullMode(TAVIK_CULLMODE_ID eMode);

    // Depth test on, writes on, less-or-equal compare: each setter is called only where the cache differs,
    // in that order.
    void EnsureDepthTestAndWrites() {
        if (!m_bZBufferEnabled) {
            SetZBufferEnabled(true);
        }
        if (!m_bZBufferWriteEnabled) {
            SetZBufferWriteEnabled(true);
        }
        if (m_eZBufferCompareMode != TAVIK_ZBUFFERCMP_LESSEQUAL) {
            SetZBufferCompareMode(TAVIK_ZBUFFERCMP_LESSEQUAL);
        }
    }

    // A pass laid over what is already drawn: the given blend, no culling, depth tested or not but never
    // written. As above, each setter is called only where the cache differs, in that order.
    void EnsureOverlayPass(TAVIK_TRANSLUCENCY_MODE eMode, bool bDepthTest) {
        if (m_eTranslucencyMode != eMode) {
            SetTranslucencyMode(eMode);
        }
        if (m_eCullMode != TAVIK_CULLMODE_NONE) {
            SetCullMode(TAVIK_CULLMODE_NONE);
        }
        if (m_bZBufferEnabled != bDepthTest) {
            SetZBufferEnabled(bDepthTest);
        }
        if (m_bZBufferWriteEnabled) {
            SetZBufferWriteEnabled(false);
        }
    }

    // Through the setters, the states every frame may assume: the back end's start state, and what is
    // put back after foreign drawing code (the home-button menu) changed them.
    void SetToDefaults();
};
