// The effect that engine and game code create by effect template hash: one source per entry of its
// template, placed relative to the effect; it runs its cycle (start, loop, stop, death), keeps its
// bounding box around everything its particles can reach even while it moves, carries its particles
// along when asked, and drives the template's point lights and 3-D sound. Callers keep the id that
// Create returns and look the effect up through Tavik_PFX_System::s_xHandler each time they use it.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/fx/Tavik_PFX_Effect.h"
#include "engine/fx/Tavik_PFX_Volume.h"

class Tavik_PFX_Effect_Template;
class Tavik_PFX_Source;
struct Tavik_Photon;

class Tavik_PFX_Entity_Effect : public Tavik_PFX_Effect {
public:
    static constexpr uint32_t STATE_VOLUME = 0x80000000u;
    static constexpr uint32_t STATE_PLANE = 0x40000000u;
    static constexpr uint32_t STATE_KEEP = 0x20000000u;
    static constexpr uint32_t STATE_MOVED = 0x10000000u;
    static constexpr uint32_t STATE_PREWARM = 0x08000000u;

    // Starts an effect of the template (name hash) at the position with the orientation; the flags'
    // low four bits select the cameras (15: all). The effect's id, or 0 when the budget of effects is
    // spent or the effect is dead at birth (unknown template, no usable source): such an effect keeps
    // its slot until the next render pass of its type removes it. A given volume replaces the
    // template's own volumes.
    static uint32_t Create(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation, uint32_t templateHash,
                           const Tavik_PFX_Volume* volume, uint16_t flags);
    // As above, facing the direction (it becomes the orientation's third axis).
    static uint32_t Create(const Tavik_Vector_3& position, const Tavik_Vector_3& direction, uint32_t templateHash,
                           const Tavik_PFX_Volume* volume, uint16_t flags);

    Tavik_PFX_Entity_Effect(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation, uint32_t templateHash,
                            const Tavik_PFX_Volume* volume, uint16_t flags);
    ~Tavik_PFX_Entity_Effect() override;

    // Places the sources again and starts the cycle from age 0.
    void Start();
    // Now: the effect ends at once (dormant when kept), its lights and sound go; otherwise emission
    // stops and the effect dies once its particles and sound are gone.
    void Stop(bool now);
    void Update() override;
    void Render() override;
    // Moves the live effect and its sources (carriers such as animation attachments call it every
    // frame); teleport clears the effect's movement, so new particles are not set back along the jump.
    void SetPosition(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation, bool teleport);
    void SetPosition(const Tavik_Vector_3& position, bool teleport);
    // Turns the sources of the group; group 0 turns the effect too.
    void SetOrientation(const Tavik_Matrix_3x3& orientation, int32_t group);
    // Jumps the effect and its sources to the age, a fraction of the template's cycle.
    void SetAge(float age);
    void SetCollisionPlane(const Tavik_Vector_3& point, const Tavik_Vector_3& normal);

    bool GetCollisionPlane(Tavik_Vector_3& point, Tavik_Vector_3& normal) const override;
    bool GetGravityPosition(Tavik_Vector_3& position) const override;
    const Tavik_Matrix_3x3* GetOrientation() const override { return &m_xOrientation; }
    Tavik_PFX_Source* GetSource(int32_t index) override;
    Tavik_PFX_Entity_Effect* AsEntityEffect() override { return this; }

    const Tavik_PFX_Effect_Template* GetTemplate() const { return m_pxTemplate; }
    uint32_t GetNumSources() const { return m_uNumSources; }
    float GetAge() const { return m_fAge; }
    uint32_t GetNumLights() const { return m_uNumLights; }
    int32_t GetSound() const { return m_iSound; }
    float GetSoundTimer() const { return m_fSoundTimer; }
    const Tavik_Bounding_Box& GetExtents() const { return m_xExtents; }

    Tavik_Vector_3 m_xPosition;
    Tavik_Matrix_3x3 m_xOrientation;

private:
    void OnStart();
    void PlaceSource(uint32_t index, bool aimVelocity);
    void SetPosAndOri(const Tavik_Vector_3& position, const Tavik_Matrix_3x3* orientation, bool teleport);
    void CreateSound();
    void UpdateSound(float step);
    float RandomSoundDelay() const;
    void InitialisePhotons(uint32_t count);
    void UpdatePhotons();
    void DestroyLights();
    void DestroySound();
    bool IsLitSource(uint32_t index) const;
    void SetBoxFromPeriods();

    const Tavik_PFX_Effect_Template* m_pxTemplate = nullptr;
    Tavik_Vector_3 m_xPlanePoint;
    Tavik_Vector_3 m_xPlaneNormal;
    Tavik_Photon** m_ppxLights = nullptr;
    uint32_t m_uLightCapacity = 0;
    uint32_t m_uNumLights = 0;
    int32_t m_iSound = -1;
    float m_fSoundTimer = -1.0f;
    float m_fAge = 0.0f;
    Tavik_Bounding_Box m_xExtents{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    Tavik_Bounding_Box m_xPeriodBox;
    Tavik_Bounding_Box m_xPreviousPeriodBox;
    float m_fMaxLife = 0.0f;
    float m_fPeriodTimer = 0.0f;
    uint32_t m_uStateFlags = 0;
    Tavik_PFX_Volume m_xVolume;
    Tavik_PFX_Source** m_ppxSources = nullptr;
    uint32_t m_uNumSources = 0;
};
