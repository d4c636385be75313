// Texture animations: named sets of key-frame sequences that scroll a material's texture coordinates and
// switch material flags on and off per key. The level's texture-animation chunks fill the store; materials
// name an animation by the hash of its name. A controller (time, speed, chosen sequence) says where in a
// sequence an animation is; every animation carries its own, which level logic drives with message 130,
// and objects carry further ones of their own.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_String.h"
#include "engine/core/Tavik_TemplateHashTree.h"

struct Tavik_Message;

struct Tavik_TextureAnimationFrame {
    float m_fU = 0.0f;
    float m_fV = 0.0f;
    // Position in the sequence, 0 to 1.
    float m_fKeyTime = 0.0f;
    // Material flag bits switched on and off while this key is current.
    uint32_t m_uFlagsToSet = 0;
    uint32_t m_uFlagsToClear = 0;
};

struct Tavik_TextureAnimationSequence {
    static constexpr uint32_t FLAG_LOOP = 0x80000000u;
    static constexpr uint32_t FLAG_INTERPOLATE = 0x40000000u;
    static constexpr uint32_t FLAG_RANDOM = 0x20000000u;
    static constexpr uint32_t FLAG_PINGPONG = 0x10000000u;

    Tavik_TextureAnimationSequence() = default;
    ~Tavik_TextureAnimationSequence();
    Tavik_TextureAnimationSequence(const Tavik_TextureAnimationSequence&) = delete;
    Tavik_TextureAnimationSequence& operator=(const Tavik_TextureAnimationSequence&) = delete;

    uint32_t m_uNumFrames = 0;
    // Owned, from Tavik_Malloc.
    Tavik_TextureAnimationFrame* m_pxFrames = nullptr;
    // Seconds of game time.
    float m_fLength = 0.0f;
    uint32_t m_uFlags = FLAG_LOOP;
};

struct Tavik_TextureAnimationController {
    // Starts again at time 0 when the sequence changes; the same sequence again keeps the time.
    void SetSequence(uint32_t uSequence);

    // Evaluating an animation advances its controller (at most once a frame), even through a const
    // controller: the advance is part of asking where the animation is this frame.
    mutable float m_fTime = 0.0f;
    // Frame number of the last advance.
    mutable uint32_t m_uFrameStamp = 0xFFFFFFFFu;
    uint32_t m_uSequence = 0;
    float m_fSpeed = 1.0f;
};

struct Tavik_TextureAnimationOutput {
    float m_fU = 0.0f;
    float m_fV = 0.0f;
};

struct Tavik_TextureAnimationOutputComplete {
    float m_fU = 0.0f;
    float m_fV = 0.0f;
    uint32_t m_uFlagsToSet = 0;
    uint32_t m_uFlagsToClear = 0;
};

struct Tavik_TextureAnimation {
    Tavik_TextureAnimation() = default;
    ~Tavik_TextureAnimation();
    Tavik_TextureAnimation(const Tavik_TextureAnimation&) = delete;
    Tavik_TextureAnimation& operator=(const Tavik_TextureAnimation&) = delete;

    // Frees the sequences (and their frames).
    void FreeSequences();

    // Where the animation is for a controller (its own when null) this frame: advances the controller
    // once per frame by speed x the frame's game step, wraps, loops or ping-pongs the time, picks the
    // current key and gives its offsets (interpolated or randomised as the sequence says) and flag masks.
    // A sequence of length 0 stands on its first key. False when the controller's sequence is not one of
    // the animation's.
    bool GetAnimationState(const Tavik_TextureAnimationController* controller,
                           Tavik_TextureAnimationOutputComplete* output) const;

    Tavik_String m_xName;
    uint32_t m_uNumSequences = 0;
    // Owned array (new[]).
    Tavik_TextureAnimationSequence* m_pxSequences = nullptr;
    Tavik_TextureAnimationController m_xController;
};

// Animations by the hash of their full name (extension included), one per hash.
class Tavik_TextureAnimation_Handler : public Tavik_TemplateHashTree<Tavik_TextureAnimation> {
public:
    // Registers an animation with a copy of the name, no sequences and a fresh controller, and answers
    // true. A name already registered hands back the existing animation and answers false; while the
    // store is locked (read-only) the answer is null and false.
    bool NewAnimation(const char* pszName, Tavik_TextureAnimation*& pxAnimation);
    // Null for hash 0 and unknown hashes.
    Tavik_TextureAnimation* GetAnimation(uint32_t uHash);

    // The offsets of the animation for a controller (the animation's own when null); false for hash 0,
    // an unknown hash or a sequence out of range. Answers are cached per (hash, controller, frame).
    bool GetAnimationState(uint32_t hash, const Tavik_TextureAnimationController* controller,
                           Tavik_TextureAnimationOutput* output);
    // (flags OR the current key's flags to set) AND NOT its flags to clear; flags unchanged when the
    // animation has no state (hash 0 included). Shares the cache with GetAnimationState.
    uint32_t GetMaterialFlags(uint32_t hash, const Tavik_TextureAnimationController* controller, uint32_t flags);

    // Forgets the cached answer (the animations it came from are going).
    static void InvalidateCache();
};

// The one-entry result cache of GetAnimationState and GetMaterialFlags, keyed by hash, controller and
// frame number.
extern uint32_t g_uCachedAnimHash;
extern const Tavik_TextureAnimationController* g_pxCachedAnimController;
extern uint32_t g_uCachedFrameStamp;
extern bool g_bCachedReturnValue;
extern Tavik_TextureAnimationOutputComplete g_xCachedOutput;

class Tavik_TextureAnimation_System {
public:
    // Registers the texture-animation chunk reader.
    static void Initialise();
    // Free every animation.
    static void Shutdown();
    static void Reset();
    // Message 130 (from the network's client handler): the named animation's own controller takes the
    // message's sequence (time 0 when it changes) and speed. Other messages and short data do nothing.
    static void HandleMessage(const Tavik_Message* message);

    static Tavik_TextureAnimation_Handler s_xHandler;
};
