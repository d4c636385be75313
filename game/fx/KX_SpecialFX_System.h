// The game's effects service: particle effects and impacts that every player sees (made on the server
// and sent to every client but the owner, who made its own already), local impacts with their decals,
// the client's handling of the effect messages, and the frame's screen blurs.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Vector_3.h"

struct Tavik_Beam_Template;
struct Tavik_Message;

class KX_SpecialFX_System {
public:
    static constexpr uint16_t kMessageGlobalPFX = 0x8050;
    static constexpr uint16_t kMessageGlobalImpactPFX = 0x8051;
    static constexpr uint16_t kMessageImpactOnObject = 0x8053;
    static constexpr uint16_t kMessageEMPBlur = 0x8097;
    // Decal type that adds no decal.
    static constexpr int32_t kNoDecal = 4;
    // The cheat that turns human hits into something harmless-looking.
    static constexpr uint32_t kHitSubstitutionCheat = 7;

    // Forwards to the blurs' console half.
    static void RenderAnyBlurs();
    // The console half; empty on this console.
    static void Platform_Initialise() {}
    static void Platform_Shutdown() {}
    static void Platform_Reset() {}

    // The impact particle effect where a shot landed, seen by this machine only, facing the shot's
    // reflection, with a decal unless the type is kNoDecal or the particle budget refused the effect.
    // The hash goes through the blood and cheat substitutions first; one that becomes 0 makes nothing.
    static void MakeLocalImpactPFX(uint32_t effect, const Tavik_Vector_3& position, const Tavik_Vector_3& direction,
                                   const Tavik_Vector_3& normal, int32_t decalType, int32_t flags);
    // Server side: a particle effect on every client but the owner's. Nothing when no message is free.
    static void MakeGlobalPFX(uint32_t effect, const Tavik_Vector_3& position, const Tavik_Quat& rotation,
                              uint32_t ownerGUID, uint16_t flags);
    // Server side: an impact with its decal on every client but the owner's.
    static void MakeGlobalImpactPFX(uint32_t effect, const Tavik_Vector_3& position, const Tavik_Vector_3& direction,
                                    const Tavik_Vector_3& normal, uint32_t ownerGUID, int32_t decalType,
                                    uint16_t flags);
    // Client side: true for the effect messages (a short one is taken and does nothing), false for others.
    static bool HandleMessage(const Tavik_Message* message);
    // A bullet tracer from start along the unit direction. A fade rate of 0 takes the template's; when that
    // is 0 too, a tracer shorter than the distance flies and fades out as its far end arrives, and one
    // that already reaches stands still for a tenth of a second. A camera close to the tracer's path may
    // hear one of the fly-by sounds. A full beam pool only leaves the tracer unseen.
    static void MakeTracer(const Tavik_Beam_Template* beamTemplate, const Tavik_Vector_3& start,
                           const Tavik_Vector_3& direction, float tracerLength, float distance, float fadeRate);
    static constexpr uint32_t kFirstFlyBySound = 1321;

    // The effect that the settings put in place of an impact effect; 0 for none.
    static uint32_t SubstituteImpactEffect(uint32_t effect);

    // A quarter turn about x: an effect's third axis points up.
    static const Tavik_Quat s_xEffectOriUp;
};
