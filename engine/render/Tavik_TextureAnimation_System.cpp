/*
 * Turns a texture animation and a controller into a texture offset and material flag changes for
 * the current frame. A query goes through a one-entry cache keyed by hash, controller and frame;
 * on a miss the animation advances the controller, wraps or holds its time, picks a key and writes
 * the result to the cache. GetAnimationState and GetMaterialFlags share that entry, so asking for
 * both in a row evaluates once. Whatever changes the animations or their own controllers within a
 * frame has to invalidate the cache, as NewAnimation, HandleMessage, Shutdown and Reset do.
 */
#include "engine/render/Tavik_TextureAnimation_System.h"

#include <cmath>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/render/Tavik_Chunk_TextureAnimation.h"
#include "engine/render/Tavik_Msg_TextureAnimation.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"

Tavik_TextureAnimation_Handler Tavik_TextureAnimation_System::s_xHandler;

// Zero marks the cache as empty: both queries turn away hash 0 before they look here, so it cannot
// match.
uint32_t g_uCachedAnimHash = 0;
const Tavik_TextureAnimationController* g_pxCachedAnimController = nullptr;
uint32_t g_uCachedFrameStamp = 0xFFFFFFFFu;
bool g_bCachedReturnValue = false;
Tavik_TextureAnimationOutputComplete g_xCachedOutput;

namespace {

float Clamp(float fValue, float fLow, float fHigh) {
    // A value that is no number at all sits at the low end rather than travelling on.
    if (!(fValue >= fLow)) {
        return fLow;
    }
    return fValue > fHigh ? fHigh : fValue;
}

// Wraps a controller's time into the sequence's period: loop and ping-pong sequences wrap round it,
// the others hold at its ends.
float WrapTime(float fTime, float fPeriod, bool bWraps) {
    // A time exactly equal to the period is left alone, so the sequence reaches its end before it
    // wraps.
    if (fTime > fPeriod) {
        if (!bWraps) {
            return fPeriod;
        }
        // Time 7.5 in a period of 3 drops two whole periods and gives 1.5. The clamp catches
        // rounding that lands just outside the period.
        const float fWrapped = fPeriod > 0.0f ? fTime - fPeriod * std::trunc(fTime / fPeriod) : 0.0f;
        return Clamp(fWrapped, 0.0f, fPeriod);
    }
    if (fTime < 0.0f) {
        if (!bWraps) {
            return 0.0f;
        }
        // Truncation goes toward zero, so one more period is added to bring a negative time back
        // in range: -1 in a period of 3 gives 2.
        const float fWrapped = fPeriod > 0.0f ? fTime - fPeriod * (std::trunc(fTime / fPeriod) - 1.0f) : 0.0f;
        return Clamp(fWrapped, 0.0f, fPeriod);
    }
    return fTime;
}

// One draw of the shared generator in [0, 1).
float RandomFactor() {
    return static_cast<float>(Tavik_Random::s_xSharedGenerator.Step() >> 1) / 2147483648.0f;
}

}  // namespace

Tavik_TextureAnimationSequence::~Tavik_TextureAnimationSequence() {
    // The frames go back through Tavik_Free and not delete[], so whatever fills m_pxFrames must
    // use the matching allocator.
    Tavik_Free(m_pxFrames);
    m_pxFrames = nullptr;
    m_uNumFrames = 0;
}

void Tavik_TextureAnimationController::SetSequence(uint32_t uSequence) {
    // Choosing the sequence already playing leaves its time running, so a repeated request does
    // not restart it.
    if (uSequence != m_uSequence) {
        m_uSequence = uSequence;
        m_fTime = 0.0f;
    }
}

Tavik_TextureAnimation::~Tavik_TextureAnimation() { FreeSequences(); }

void Tavik_TextureAnimation::FreeSequences() {
    delete[] m_pxSequences;
    m_pxSequences = nullptr;
    m_uNumSequences = 0;
}

bool Tavik_TextureAnimation::GetAnimationState(const Tavik_TextureAnimationController* controller,
                                               Tavik_TextureAnimationOutputComplete* output) const {
    // Without a controller the animation's own is used, and everything drawn that way runs in
    // step.
    const Tavik_TextureAnimationController& xController = controller != nullptr ? *controller : m_xController;
    if (xController.m_uSequence >= m_uNumSequences || m_pxSequences == nullptr) {
        return false;
    }
    const Tavik_TextureAnimationSequence& xSequence = m_pxSequences[xController.m_uSequence];
    // The chunk reader refuses sequences without keys; one built by hand has no state to give.
    if (xSequence.m_uNumFrames == 0 || xSequence.m_pxFrames == nullptr) {
        return false;
    }

    // However often a surface is drawn, its controller advances once a frame.
    const uint32_t uFrame = Tavik_Timers::s_uFrameNumber;
    // The stamp lets a second evaluation in the same frame read the time without adding to it. At
    // speed 0 neither time nor stamp changes.
    if (xController.m_fSpeed != 0.0f && xController.m_uFrameStamp != uFrame) {
        xController.m_uFrameStamp = uFrame;
        xController.m_fTime += xController.m_fSpeed * Tavik_Timers::s_fGameTime;
    }

    const bool bPingPong = (xSequence.m_uFlags & Tavik_TextureAnimationSequence::FLAG_PINGPONG) != 0;
    const bool bWraps = bPingPong || (xSequence.m_uFlags & Tavik_TextureAnimationSequence::FLAG_LOOP) != 0;
    const float fLength = xSequence.m_fLength;
    const float fPeriod = bPingPong ? 2.0f * fLength : fLength;
    float fTime = WrapTime(xController.m_fTime, fPeriod, bWraps);
    // An object's controller keeps its unwrapped time; only the animation's own is kept wrapped.
    if (&xController == &m_xController) {
        xController.m_fTime = fTime;
    }
    // The second half of the period plays backwards: with length 2 and period 4, time 3 becomes 1.
    if (bPingPong && fTime > fLength) {
        fTime = Clamp(fPeriod - fTime, 0.0f, fLength);
    }

    const Tavik_TextureAnimationFrame* const pxFrames = xSequence.m_pxFrames;
    const uint32_t uLastKey = xSequence.m_uNumFrames - 1;
    uint32_t uKey = 0;
    float fPosition = 0.0f;
    // A sequence without length stands on its first key.
    const bool bHasLength = fLength > 0.0f;
    if (bHasLength) {
        fPosition = Clamp(fTime / fLength, 0.0f, 1.0f);
        // Searches from the last key down for the latest one already reached. Keys at 0, 0.25 and
        // 0.5 with position 0.3 give key 1. If none is reached, uKey stays 0. The test comes
        // before the decrement, so the unsigned counter visits index 0 and then stops.
        for (uint32_t uCandidate = uLastKey + 1; uCandidate-- > 0;) {
            if (pxFrames[uCandidate].m_fKeyTime <= fPosition) {
                uKey = uCandidate;
                break;
            }
        }
    }
    const Tavik_TextureAnimationFrame& xKey = pxFrames[uKey];

    if ((xSequence.m_uFlags & Tavik_TextureAnimationSequence::FLAG_RANDOM) != 0) {
        // Both factors are drawn afresh on each evaluation, so the offset holds for the frame only
        // while the cache entry does. Another hash or controller queried in between replaces that
        // entry and causes new draws.
        const float fFactorU = RandomFactor();
        const float fFactorV = RandomFactor();
        output->m_fU = xKey.m_fU * fFactorU;
        output->m_fV = xKey.m_fV * fFactorV;
    } else if ((xSequence.m_uFlags & Tavik_TextureAnimationSequence::FLAG_INTERPOLATE) != 0 && bHasLength &&
               uKey < uLastKey) {
        // The last key has no successor, so it holds to the end of the sequence; a looping one
        // jumps back to its first key without blending.
        const Tavik_TextureAnimationFrame& xNext = pxFrames[uKey + 1];
        const float fSpan = xNext.m_fKeyTime - xKey.m_fKeyTime;
        // Keys out of order in the file give a span of 0 or less: the current key then holds.
        const float fBlend = fSpan > 0.0f ? Clamp((fPosition - xKey.m_fKeyTime) / fSpan, 0.0f, 1.0f) : 0.0f;
        // With keys at 0.25 and 0.75, position 0.5 gives a blend of 0.5, halfway between the two
        // offsets.
        output->m_fU = xKey.m_fU + fBlend * (xNext.m_fU - xKey.m_fU);
        output->m_fV = xKey.m_fV + fBlend * (xNext.m_fV - xKey.m_fV);
    } else {
        output->m_fU = xKey.m_fU;
        output->m_fV = xKey.m_fV;
    }
    // Flags come whole from the current key and are not blended, so they switch when the next key
    // is reached.
    output->m_uFlagsToSet = xKey.m_uFlagsToSet;
    output->m_uFlagsToClear = xKey.m_uFlagsToClear;
    return true;
}

bool Tavik_TextureAnimation_Handler::NewAnimation(const char* pszName, Tavik_TextureAnimation*& pxAnimation) {
    pxAnimation = nullptr;
    if (IsReadOnly()) {
        return false;
    }
    const uint32_t uHash = Tavik_GetHashID(pszName);
    Tavik_TextureAnimation* pxExisting = GetDataByHash(uHash);
    if (pxExisting != nullptr) {
        // The caller tells the two kinds of false apart by the pointer: set for a name already
        // registered, null when the store is locked or the node could not be added.
        pxAnimation = pxExisting;
        return false;
    }
    Tavik_TextureAnimation* pxNew = AddNode(uHash);
    if (pxNew == nullptr) {
        return false;
    }
    pxNew->m_xName.Set(pszName);
    pxAnimation = pxNew;
    // A hash cached as unknown this frame is known now.
    InvalidateCache();
    return true;
}

Tavik_TextureAnimation* Tavik_TextureAnimation_Handler::GetAnimation(uint32_t uHash) {
    return uHash != 0 ? GetDataByHash(uHash) : nullptr;
}

namespace {

// The cached answer for (hash, controller, this frame), evaluated into the cache when it is not there.
bool EvaluateThroughCache(Tavik_TextureAnimation_Handler& xHandler, uint32_t uHash,
                          const Tavik_TextureAnimationController* pxController) {
    const uint32_t uFrame = Tavik_Timers::s_uFrameNumber;
    if (uHash == g_uCachedAnimHash && pxController == g_pxCachedAnimController && uFrame == g_uCachedFrameStamp) {
        return g_bCachedReturnValue;
    }
    const Tavik_TextureAnimation* const pxAnimation = xHandler.GetAnimation(uHash);
    // Failures are cached too. A failed evaluation may leave older offsets in g_xCachedOutput, so
    // the return value has to be checked before the output is read.
    g_bCachedReturnValue = pxAnimation != nullptr && pxAnimation->GetAnimationState(pxController, &g_xCachedOutput);
    g_uCachedAnimHash = uHash;
    g_pxCachedAnimController = pxController;
    g_uCachedFrameStamp = uFrame;
    return g_bCachedReturnValue;
}

}  // namespace

bool Tavik_TextureAnimation_Handler::GetAnimationState(uint32_t hash,
                                                       const Tavik_TextureAnimationController* controller,
                                                       Tavik_TextureAnimationOutput* output) {
    if (hash == 0 || !EvaluateThroughCache(*this, hash, controller)) {
        return false;
    }
    // The output is optional; a call without one still evaluates and can advance the controller.
    if (output != nullptr) {
        output->m_fU = g_xCachedOutput.m_fU;
        output->m_fV = g_xCachedOutput.m_fV;
    }
    return true;
}

uint32_t Tavik_TextureAnimation_Handler::GetMaterialFlags(uint32_t hash,
                                                          const Tavik_TextureAnimationController* controller,
                                                          uint32_t flags) {
    if (hash == 0 || !EvaluateThroughCache(*this, hash, controller)) {
        return flags;
    }
    // Clearing comes last, so a bit in both masks ends up off: flags 0x1 with 0x6 to set and 0x4
    // to clear give 0x3.
    return (flags | g_xCachedOutput.m_uFlagsToSet) & ~g_xCachedOutput.m_uFlagsToClear;
}

void Tavik_TextureAnimation_Handler::InvalidateCache() {
    g_uCachedAnimHash = 0;
    g_pxCachedAnimController = nullptr;
    g_uCachedFrameStamp = 0xFFFFFFFFu;
    g_bCachedReturnValue = false;
    g_xCachedOutput = Tavik_TextureAnimationOutputComplete();
}

void Tavik_TextureAnimation_System::Initialise() {
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("TXAN"),
                                              &Tavik_RunChunkReader<Tavik_Chunk_TextureAnimation>);
}

void Tavik_TextureAnimation_System::Shutdown() {
    s_xHandler.Clear();
    // The cache is keyed by hash and frame, so without this it could still answer for an animation
    // that has just been removed.
    Tavik_TextureAnimation_Handler::InvalidateCache();
}

void Tavik_TextureAnimation_System::Reset() {
    s_xHandler.Clear();
    Tavik_TextureAnimation_Handler::InvalidateCache();
}

void Tavik_TextureAnimation_System::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr || message->m_usID != Tavik_Msg_TextureAnimation::kMessageID) {
        return;
    }
    Tavik_Msg_TextureAnimation control;
    if (!Tavik_MessageData::Read(*message, control)) {
        return;
    }
    Tavik_TextureAnimation* const pxAnimation = s_xHandler.GetAnimation(control.m_uAnimationHash);
    if (pxAnimation == nullptr) {
        return;
    }
    // This steers the animation's own controller; surfaces drawn with a controller of their own
    // keep their sequence and speed. The sequence number is not checked here, and one out of range
    // makes GetAnimationState return false.
    pxAnimation->m_xController.SetSequence(control.m_ucSequence);
    pxAnimation->m_xController.m_fSpeed = control.GetSpeed();
    // Surfaces drawn later this frame see the new sequence, not this frame's cached answer.
    Tavik_TextureAnimation_Handler::InvalidateCache();
}
