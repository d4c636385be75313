/*
 * Advances a thrown or fired entity by one time step and stores its state as one flat record.
 * Update turns the spin velocity into angles and the angles into an orientation, then runs the
 * timer, then looks for a collision; the two hooks it calls are empty here and left to derived
 * classes. While the projectile spins, its angles are the master copy: an orientation set by other
 * means lasts only until the next update unless UpdateSpinAngle takes it back into the angles
 * first.
 */
#include "engine/entities/Tavik_ServerEntity_ProjectileObject.h"

#include <cmath>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entities/Tavik_LevelDataCursor.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace {

// The projectile's record. Its version word is not looked at; any bytes read as this layout.
struct ProjectileRecord {
    template <class Archive>
    void Fields(Archive& archive) {
        // This order is the stored order, and the sizes add up to kChunkBytes: 4 + 4 + 3 * 12 + 4
        // = 48. A new field needs that constant changed too, because ReadRecord checks for room
        // with it.
        archive(m_uVersion, m_uOwner, m_xImpulse, m_xSpinVelocity, m_xSpinAngles, m_fTimer);
    }

    // FillInChunkBuffer fills these members by position, so their declaration order matters as
    // well.
    uint32_t m_uVersion = 0;
    uint32_t m_uOwner = Tavik_Entity::kGuidNone;
    Tavik_Vector_3 m_xImpulse;
    Tavik_Vector_3 m_xSpinVelocity;
    Tavik_Vector_3 m_xSpinAngles;
    float m_fTimer = 0.0f;
};

}  // namespace

// Both bases are virtual, so these initialisers count only when this class is the most derived
// one; a derived projectile's constructor initialises them itself.
Tavik_ServerEntity_ProjectileObject::Tavik_ServerEntity_ProjectileObject()
    : Tavik_Entity_Server(kGuidNone), Tavik_ServerEntity_PhysicalObject(-1) {
    Tavik_Dynamics_System::AllocateDynamicsBlock(m_pxDynamicObject, TAVIK_DYNAMIC_BLOCK_DYNAMIC);
}

Tavik_ServerEntity_ProjectileObject::~Tavik_ServerEntity_ProjectileObject() = default;

template <class Cursor>
bool Tavik_ServerEntity_ProjectileObject::ReadRecord(Cursor& cursor) {
    // The whole record must be there before anything is taken: a short one changes nothing.
    ProjectileRecord record;
    if (!Tavik_LevelDataCursor::HasRoomFor(cursor, 1, kChunkBytes) || !Tavik_FieldList::Read(cursor, record)) {
        return false;
    }
    m_uOwnerGuid = record.m_uOwner;
    m_xSpinVelocity = record.m_xSpinVelocity;
    m_xSpinAngles = record.m_xSpinAngles;
    m_fTimer = record.m_fTimer;
    // The impulse has no member in this class: it is handed on here, and FillInChunkBuffer asks
    // for it again through GetImpulse.
    SetLinImpulse(record.m_xImpulse);
    return true;
}

bool Tavik_ServerEntity_ProjectileObject::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    return ReadRecord(reader);
}

bool Tavik_ServerEntity_ProjectileObject::ReadLevelData(Tavik_Chunk_Stream& data) { return ReadRecord(data); }

bool Tavik_ServerEntity_ProjectileObject::FillInChunkBuffer(Tavik_DataWriter& writer) {
    // Without a dynamic object the impulse reads as zero.
    return Tavik_FieldList::Write(writer,
                                  ProjectileRecord{0, m_uOwnerGuid, GetImpulse(), m_xSpinVelocity, m_xSpinAngles, m_fTimer});
}

uint32_t Tavik_ServerEntity_ProjectileObject::GetChunkBufferSize() { return Tavik_FieldList::GetSize(ProjectileRecord{}); }

bool Tavik_ServerEntity_ProjectileObject::HandleMessage(const Tavik_Message* /*message*/) { return false; }

void Tavik_ServerEntity_ProjectileObject::TimerReachedZero() {}

void Tavik_ServerEntity_ProjectileObject::ProcessImpact() {}

// This is the product Ry * Rx * Rz for column vectors: z turns first, then x, then y. Element
// [1][2] is -sin(x) alone, which is what lets UpdateSpinAngle work backwards from the matrix.
Tavik_Matrix_3x3 Tavik_ServerEntity_ProjectileObject::MatrixFromSpinAngles(const Tavik_Vector_3& angles) {
    const float cx = std::cos(angles.x);
    const float sx = std::sin(angles.x);
    const float cy = std::cos(angles.y);
    const float sy = std::sin(angles.y);
    const float cz = std::cos(angles.z);
    const float sz = std::sin(angles.z);
    Tavik_Matrix_3x3 matrix;
    matrix.m[0][0] = cy * cz + sx * sy * sz;
    matrix.m[0][1] = sx * sy * cz - cy * sz;
    matrix.m[0][2] = cx * sy;
    matrix.m[1][0] = cx * sz;
    matrix.m[1][1] = cx * cz;
    matrix.m[1][2] = -sx;
    matrix.m[2][0] = sx * cy * sz - sy * cz;
    matrix.m[2][1] = sy * sz + sx * cy * cz;
    matrix.m[2][2] = cx * cy;
    return matrix;
}

void Tavik_ServerEntity_ProjectileObject::Update() {
    const float step = Tavik_Timers::GetGameTimeSlice();
    // Without spin the orientation is left alone, so angles given through SetSpinAngles are not
    // applied here until there is a spin velocity.
    if (m_xSpinVelocity.x != 0.0f || m_xSpinVelocity.y != 0.0f || m_xSpinVelocity.z != 0.0f) {
        m_xSpinAngles.x += m_xSpinVelocity.x * step;
        m_xSpinAngles.y += m_xSpinVelocity.y * step;
        m_xSpinAngles.z += m_xSpinVelocity.z * step;
        SetOrientation(MatrixFromSpinAngles(m_xSpinAngles));
    }
    if (m_fTimer != 0.0f) {
        // With steps of 0.03 a timer of 0.05 goes to 0.02, then to -0.01, and fires in that second
        // update.
        m_fTimer -= step;
        // Back to 0.0 ("no timer") before the hook runs, so that it fires once whatever the hook does
        // unless the hook starts a new timer.
        if (m_fTimer <= 0.0f) {
            m_fTimer = 0.0f;
            TimerReachedZero();
        }
    }
    // Tested after the timer hook, so a hook that destroys the projectile or takes its last health
    // also prevents the impact.
    if (m_pxDynamicObject != nullptr && m_pxDynamicObject->HasFlags(Tavik_Dynamic_Object::FLAG_COLLIDED) &&
        !IsDestroyed() && m_fHealth > 0.0f) {
        ProcessImpact();
    }
}

void Tavik_ServerEntity_ProjectileObject::UpdateSpinAngle() {
    if (m_pxDynamicObject == nullptr) {
        return;
    }
    const Tavik_Matrix_3x3& matrix = m_pxDynamicObject->GetOrientation();
    const float sine = -matrix.m[1][2];
    // At x = 90 degrees cos(x) is 0 and only y - z can be recovered: [0][1] is its sine and [2][1]
    // its cosine. It all goes into y, so y 0.5 and z 0.2 come back as 0.3 and 0. Using >= also
    // keeps a sine rounded above 1 away from asin, which would return NaN.
    if (sine >= 1.0f) {
        m_xSpinAngles = Tavik_Vector_3(Tavik_Maths::HALF_PI, std::atan2(matrix.m[0][1], matrix.m[2][1]), 0.0f);
    } else if (sine <= -1.0f) {
        // At the other end the matrix holds y + z instead, so the same angles come back as 0.7 and
        // 0.
        m_xSpinAngles = Tavik_Vector_3(-Tavik_Maths::HALF_PI, std::atan2(-matrix.m[2][0], matrix.m[0][0]), 0.0f);
    } else {
        // Here cos(x) is positive, so it drops out of both atan2 calls without changing the
        // quadrant.
        m_xSpinAngles = Tavik_Vector_3(std::asin(sine), std::atan2(matrix.m[0][2], matrix.m[2][2]),
                                       std::atan2(matrix.m[1][0], matrix.m[1][1]));
    }
}
