// Beams: short-lived textured strips between two points (bullet tracers, aiming lasers, emplacement and
// launcher beams, the segments of electric arcs). Each is made from a template that gives its radius and
// colours at birth and at death, the speeds of its two ends and how fast it fades; it then moves and
// fades by itself. A fixed pool of 128 beams; the live ones are kept packed at the front of the pointer
// array, so callers keep ids, not pointers, across frames.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_DataReader;
class Tavik_DataWriter;
struct Tavik_Message;

// 92 bytes on the wire: every field 32 bits, big-endian, in this order.
struct Tavik_Beam_Template {
    static constexpr uint32_t kDataSize = 92;

    float m_fRadiusBirth = 0.0f;
    float m_fRadiusDeath = 0.0f;
    float m_fNearSpeed = 0.0f;
    float m_fFarSpeed = 0.0f;
    float m_fFadeRate = 0.0f;  // life lost per second; 0: the caller supplies it
    uint32_t m_uTileHash = 0;
    int32_t m_iTileHandle = -1;  // filled at start-up from the tile hash; -1 when the tile is missing
    float m_afNearColourBirth[4] = {};
    float m_afFarColourBirth[4] = {};
    float m_afNearColourDeath[4] = {};
    float m_afFarColourDeath[4] = {};

    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_fRadiusBirth, m_fRadiusDeath, m_fNearSpeed, m_fFarSpeed, m_fFadeRate, m_uTileHash, m_iTileHandle);
        archive(m_afNearColourBirth, m_afFarColourBirth, m_afNearColourDeath, m_afFarColourDeath);
    }
};

// Message 117: a beam made on every client from a whole template.
struct Tavik_Msg_Beam {
    static constexpr uint16_t kMessageID = 117;
    static constexpr uint32_t kDataSize = 120;

    Tavik_Vector_3 m_xStart;
    Tavik_Vector_3 m_xEnd;
    Tavik_Beam_Template m_xTemplate;
    float m_fFadeRate = 0.0f;  // used when above 0

    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_xStart, m_xEnd, m_xTemplate, m_fFadeRate);
    }
    // False, the fields back at their defaults, when fewer than 120 bytes remain.
    bool Read(Tavik_DataReader& reader) { return Tavik_FieldList::Read(reader, *this); }
    bool Write(Tavik_DataWriter& writer) const { return Tavik_FieldList::Write(writer, *this); }
};

class Tavik_Beam {
public:
    // Moves a live beam; direction must be a unit vector.
    void SetPositions(const Tavik_Vector_3& start, const Tavik_Vector_3& direction, float length);
    // Each channel from death to birth by the life; the alphas times their factors. Inline: the drawing
    // asks for every live beam's values once per camera.
    void CalcCurColours(float nearColour[4], float farColour[4]) const {
        const Tavik_Beam_Template& beamTemplate = *m_pxTemplate;
        for (uint32_t channel = 0; channel < 4; ++channel) {
            const float nearDeath = beamTemplate.m_afNearColourDeath[channel];
            const float farDeath = beamTemplate.m_afFarColourDeath[channel];
            nearColour[channel] = nearDeath + m_fLife * (beamTemplate.m_afNearColourBirth[channel] - nearDeath);
            farColour[channel] = farDeath + m_fLife * (beamTemplate.m_afFarColourBirth[channel] - farDeath);
        }
        nearColour[3] *= m_fNearAlphaFactor;
        farColour[3] *= m_fFarAlphaFactor;
    }
    void CalcCurRadii(float& nearRadius, float& farRadius) const {
        const float radius =
            m_pxTemplate->m_fRadiusDeath + m_fLife * (m_pxTemplate->m_fRadiusBirth - m_pxTemplate->m_fRadiusDeath);
        nearRadius = radius * m_fNearRadiusFactor;
        farRadius = radius * m_fFarRadiusFactor;
    }
    Tavik_Vector_3 CalcCurFarPos() const { return m_xStart + m_xDirection * m_fLength; }

    const Tavik_Beam_Template* m_pxTemplate = nullptr;
    uint32_t m_uID = 0;  // 0: no beam
    float m_fNearRadiusFactor = 1.0f;
    float m_fFarRadiusFactor = 1.0f;
    float m_fSpeedFactor = 1.0f;
    float m_fNearAlphaFactor = 1.0f;
    float m_fFarAlphaFactor = 1.0f;
    float m_fLife = 1.0f;
    float m_fFadeRate = 0.0f;
    float m_fTimeslice = -1.0f;  // 0 or more: the next update's step instead of the frame's
    Tavik_Vector_3 m_xStart;
    Tavik_Vector_3 m_xDirection;
    float m_fLength = 0.0f;
    uint8_t m_ucFlag = 0;
    // A beam made from a message keeps its own copy of the template: the message's data is not kept.
    Tavik_Beam_Template m_xOwnedTemplate;
};

class Tavik_Beam_System {
public:
    static constexpr uint32_t kMaxBeams = 128;
    static constexpr float kMinLengthSquared = 1e-6f;

    static void Initialise();
    static void Shutdown();
    static void Reset();
    static void Update();
    static void Render();

    // Null when the pool is full, the template's tile is missing, or the ends are under 0.001 apart.
    static Tavik_Beam* CreateBeam(const Tavik_Vector_3& start, const Tavik_Vector_3& end,
                                  const Tavik_Beam_Template* beamTemplate);
    // 0 or an unknown id does nothing.
    static void DeallocateBeam(uint32_t id);
    static Tavik_Beam* GetBeamByID(uint32_t id);
    // Slices given before one update add up; that update runs on their sum instead of the frame step.
    static void SetTimesliceForBeam(uint32_t id, float seconds);
    // Message 117 makes a beam that owns a copy of the sent template; its tile comes from the tile hash.
    static void HandleMessage(const Tavik_Message* message);
    // Each template's tile handle from its tile hash (-1 when the tile is missing).
    static void SetupTemplates(Tavik_Beam_Template* templates, uint32_t count);

    static uint32_t GetNumActiveBeams() { return s_uNumActiveBeams; }
    static Tavik_Beam* GetActiveBeam(uint32_t index) { return index < s_uNumActiveBeams ? s_apxBeamPtrs[index] : nullptr; }

    // The game's half: its template table.
    static void Project_Initialise();
    static void Project_Reset();
    static void Project_Shutdown();
    // The console half: the drawing of the live beams into every camera.
    static void Platform_Initialise() {}
    static void Platform_Shutdown() {}
    static void Platform_RenderStart();
    static void Platform_Render();
    static void Platform_RenderEnd();

    static float s_fEndEffectAngleTolerance;
    static Tavik_Beam s_axBeams[kMaxBeams];
    static Tavik_Beam* s_apxBeamPtrs[kMaxBeams];
    static uint32_t s_uNumActiveBeams;
    static uint32_t s_uNextBeamID;
    static int32_t s_iTiledTextureTextureID;

private:
    static void ResetPool();
};
