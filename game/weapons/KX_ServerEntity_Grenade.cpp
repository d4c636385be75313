/*
 * Gives bouncing, fused explosives their shared server behaviour: model, spin in flight, rest on
 * the ground, detonation and the save record of upgradeable kinds. Construction sets the player's
 * fuse, which SetFirerGuid may then lengthen. Update uses a spin of zero as the mark of a grenade
 * that has lain on the ground. TimerReachedZero leads to Detonate, which takes radius and damage
 * from the derived class. The three chunk helpers must agree on the order and size of their parts.
 */
#include "game/weapons/KX_ServerEntity_Grenade.h"

#include "engine/ai/Tavik_AI_Sound_System.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Random.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/render/Tavik_Shape_System.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_Damage_System.h"
#include "game/fx/KX_SpecialFX_System.h"
#include "game/weapons/KX_Upgradeable_Object.h"

const KX_DamageBlock KX_ServerEntity_Grenade::s_xResistance(5.0f, 0.0f, 0.0f, 1.0e30f, 0.0f);

namespace {
constexpr float kTumbleRange = 5.0f * Tavik_Maths::PI;
constexpr float kTumbleSpeedScale = 6.0f;
constexpr int32_t kGrenadeBox = 4;
constexpr float kElasticity = 0.2f;
constexpr uint16_t kExplosionEffectFlags = 0xF;
constexpr uint32_t kLogFlags = 0x1;
constexpr Tavik_AI_Sound_Type kExplosionSoundType = static_cast<Tavik_AI_Sound_Type>(6);
}  // namespace

float KX_ServerEntity_Grenade::RandomSpin(float scale) {
    // A draw of 0.75 at scale 1 gives -5 pi + 7.5 pi = 2.5 pi; a draw of 0.5 gives no spin.
    return (-kTumbleRange + 2.0f * kTumbleRange * Tavik_Random::s_xSharedGenerator.GetUniformFloat()) * scale;
}

KX_ServerEntity_Grenade::KX_ServerEntity_Grenade(uint32_t modelHash, uint32_t guid, uint16_t classification)
    : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), KX_ServerEntity_Projectile(guid, classification) {
    SetDamageable(true);
    // Shape and skin exclude each other, so the unused hash is set to 0. A model hash of 0 takes
    // the else branch and leaves neither a model nor an animation.
    if (modelHash != 0 && Tavik_Shape_System::s_xHandler.GetDataByHash(modelHash) != nullptr) {
        SetSkinHash(0);
        SetShapeHash(modelHash);
        m_uAnimationHash = 0;
        m_uSecondAnimationWord = 0;
    } else {
        SetShapeHash(0);
        SetSkinHash(modelHash);
        m_uAnimationHash = modelHash != 0 ? Tavik_GetHashID("standard_rest_anim") : 0;
    }
    ResetCollisionObject();
    // Separate statements fix the order of the draws; as constructor arguments they could be
    // evaluated in any order.
    const float x = RandomSpin(1.0f);
    const float y = RandomSpin(1.0f);
    const float z = RandomSpin(1.0f);
    m_xSpinVelocity = Tavik_Vector_3(x, y, z);
    m_fTimer = kPlayerFuse;
    SetBBIndex(kGrenadeBox);
    SetHealth(1.0f);
    if (m_pxDynamicObject != nullptr) {
        m_pxDynamicObject->SetElasticity(kElasticity);
    }
}

KX_ServerEntity_Grenade::~KX_ServerEntity_Grenade() = default;

void KX_ServerEntity_Grenade::SetFirerGuid(uint32_t guid) {
    KX_ServerEntity_Projectile::SetFirerGuid(guid);
    // A live player's guid leaves the timer as it stands. Any other guid restarts it at 3 s, even
    // when it is already running down.
    if (!IsLivePlayer(guid)) {
        m_fTimer = kOtherFuse;
    }
}

void KX_ServerEntity_Grenade::Update() {
    KX_ServerEntity_Projectile::Update();
    // Tested after the base update, so a grenade destroyed during it is left alone.
    if (m_pxDynamicObject == nullptr || IsDestroyed()) {
        return;
    }
    if (m_pxDynamicObject->HasFlags(Tavik_Dynamic_Object::FLAG_FLOOR_CONTACT | Tavik_Dynamic_Object::FLAG_ON_FLOOR)) {
        m_xSpinVelocity = Tavik_Vector_3(0.0f, 0.0f, 0.0f);
        m_pxDynamicObject->AddFlags(Tavik_Dynamic_Object::FLAG_IGNORE_OBJECTS);
        return;
    }
    // Only an exactly zero spin is renewed, so a tumble once drawn lasts until the next ground
    // contact. A speed of 12 gives scale 2, hence up to 10 pi about each axis; at speed 0 the spin
    // stays zero and is drawn again next update.
    if (m_xSpinVelocity.x == 0.0f && m_xSpinVelocity.y == 0.0f && m_xSpinVelocity.z == 0.0f) {
        m_pxDynamicObject->ClearFlags(Tavik_Dynamic_Object::FLAG_IGNORE_OBJECTS);
        const float scale = m_xVelocity.Length() / kTumbleSpeedScale;
        const float x = RandomSpin(scale);
        const float y = RandomSpin(scale);
        const float z = RandomSpin(scale);
        m_xSpinVelocity = Tavik_Vector_3(x, y, z);
    }
}

bool KX_ServerEntity_Grenade::Detonate(uint32_t effect, uint32_t weaponID) {
    if (IsDestroyed()) {
        return false;
    }
    // Marked before the blast is dealt out, so a call that re-enters meanwhile stops at the test
    // above.
    SetThisAndClientsAsDestroyed();
    const Tavik_Vector_3 position = GetPosition();
    const uint32_t firer = GetFirerGuid();
    KX_Connection::Log(kLogFlags, u"Grenade %u of type 0x%04X from %u goes off at (%.2f, %.2f, %.2f)", GetGuid(),
                       static_cast<uint32_t>(GetClassification()), firer, position.x, position.y, position.z);
    if (IsLivePlayer(firer)) {
        Tavik_AI_Sound_System::TriggerSoundForAI(position, kExplosionNoiseRadius, firer, kExplosionNoise,
                                                 kExplosionSoundType, true, 1.0f);
    }
    KX_SpecialFX_System::MakeGlobalPFX(effect, position, KX_SpecialFX_System::s_xEffectOriUp, 999,
                                       kExplosionEffectFlags);
    KX_Damage_System::CreateExplosion(position, Tavik_Vector_3(0.0f, -1.0f, 0.0f), GetBlastRadius(), GetDamage(), 999,
                                      firer, static_cast<KX_WEAPON_ID>(weaponID), GetGuid());
    return true;
}

void KX_ServerEntity_Grenade::TimerReachedZero() { Detonate(GetExplosionEffectHashID(), kGrenadeWeaponID); }

uint32_t KX_ServerEntity_Grenade::UpgradeableChunkBufferSize(const KX_Upgradeable_Object& upgrades) {
    // The 4 bytes are the version word. The calls must stay class-qualified: a plain
    // GetChunkBufferSize would reach the derived override, which calls this helper again without
    // end.
    return 4 + KX_ServerEntity_Projectile::GetChunkBufferSize() + upgrades.KX_Upgradeable_Object::GetChunkBufferSize();
}

bool KX_ServerEntity_Grenade::FillInUpgradeableChunkBuffer(Tavik_DataWriter& writer,
                                                           const KX_Upgradeable_Object& upgrades) {
    return writer.WriteU32(0) && WriteProjectileBlock(writer) &&
           upgrades.KX_Upgradeable_Object::FillInChunkBuffer(writer);
}

bool KX_ServerEntity_Grenade::InitialiseUpgradeableFromChunkBuffer(Tavik_DataReader& reader,
                                                                   KX_Upgradeable_Object& upgrades) {
    uint32_t version = 0;
    if (!reader.ReadU32(version) || !ReadProjectileBlock(reader) ||
        !upgrades.KX_Upgradeable_Object::InitialiseFromChunkBuffer(reader)) {
        reader.SetError();
        return false;
    }
    // Has to follow the projectile's block, since the firer's guid comes from there.
    upgrades.SetUpgradeOwner(GetFirerGuid());
    return true;
}
