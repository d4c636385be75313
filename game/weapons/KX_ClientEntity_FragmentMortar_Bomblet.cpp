#include "game/weapons/KX_ClientEntity_FragmentMortar_Bomblet.h"

#include <new>

#include "game/weapons/KX_ClientMachineProjectile.h"

KX_ClientEntity_FragmentMortar_Bomblet::KX_ClientEntity_FragmentMortar_Bomblet(const Tavik_Message& message)
    : KX_ClientEntity_Grenade(message) {
    // Shown as a grenade whatever entity type its updates carry; interpolated on every level, since only
    // the shell is updated every frame on the level where the shell goes without.
    m_usClassification = KX_ClientEntity_Grenade::kClassification;
    m_bTickEnabled = false;
}

KX_ClientEntity_FragmentMortar_Bomblet::~KX_ClientEntity_FragmentMortar_Bomblet() = default;

KX_ClientEntity_FragmentMortar_Bomblet* KX_ClientEntity_FragmentMortar_Bomblet::Create(const Tavik_Message* message) {
    if (!client_machine_projectiles::IsWholeUpdate(message)) {
        return nullptr;
    }
    auto* const twin = new (std::nothrow) KX_ClientEntity_FragmentMortar_Bomblet(*message);
    if (twin != nullptr) {
        twin->StartGrenadeFromMessage(*message, true);
    }
    return twin;
}
