// The server half of anything thrown or fired: it spins at a set rate, counts a timer down and reports
// impacts. What a timer or an impact does is the derived projectile's business.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entities/Tavik_ServerEntity_PhysicalObject.h"
#include "engine/entity/Tavik_Entity_Server.h"

class Tavik_Chunk_Stream;
class Tavik_DataReader;
class Tavik_DataWriter;
struct Tavik_Message;

class Tavik_ServerEntity_ProjectileObject : public virtual Tavik_Entity_Server,
                                             public virtual Tavik_ServerEntity_PhysicalObject {
public:
    // Version, owner, impulse, spin velocity, spin angles, timer.
    static constexpr uint32_t kChunkBytes = 48;

    // A dynamic (moving) dynamic object is made for it.
    Tavik_ServerEntity_ProjectileObject();
    ~Tavik_ServerEntity_ProjectileObject() override;

    // The 48-byte record; its version word is not looked at. Short data is refused and changes nothing.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    // The same record from the loader's stream (bounded by the record), for the game's constructors.
    bool ReadLevelData(Tavik_Chunk_Stream& data);
    // Spins, counts the timer down and reports an impact. Replaces the physical object's update: no
    // animation time, no parent following.
    void Update() override;
    bool HandleMessage(const Tavik_Message* message) override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    uint32_t GetChunkBufferSize() override;

    // Runs once when a running timer reaches zero.
    virtual void TimerReachedZero();
    // Runs after a move that collided while the projectile is alive and not destroyed.
    virtual void ProcessImpact();

    // Takes the spin angles back from the dynamic object's orientation.
    void UpdateSpinAngle();

    // The orientation for Euler angles x, y, z in radians, as the projectile spins.
    static Tavik_Matrix_3x3 MatrixFromSpinAngles(const Tavik_Vector_3& angles);

    uint32_t GetOwnerGuid() const { return m_uOwnerGuid; }
    void SetOwnerGuid(uint32_t guid) { m_uOwnerGuid = guid; }
    const Tavik_Vector_3& GetSpinVelocity() const { return m_xSpinVelocity; }
    void SetSpinVelocity(const Tavik_Vector_3& velocity) { m_xSpinVelocity = velocity; }
    const Tavik_Vector_3& GetSpinAngles() const { return m_xSpinAngles; }
    void SetSpinAngles(const Tavik_Vector_3& angles) { m_xSpinAngles = angles; }
    float GetTimer() const { return m_fTimer; }
    // 0.0 stops the timer.
    void SetTimer(float seconds) { m_fTimer = seconds; }

protected:
    template <class Cursor>
    bool ReadRecord(Cursor& cursor);

    uint32_t m_uOwnerGuid = kGuidNone;
    Tavik_Vector_3 m_xSpinVelocity{0.0f, 0.0f, 0.0f};  // radians per second about x, y, z
    Tavik_Vector_3 m_xSpinAngles{0.0f, 0.0f, 0.0f};
    float m_fTimer = 0.0f;  // seconds left; 0.0: no timer
};
