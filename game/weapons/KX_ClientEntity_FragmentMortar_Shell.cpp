/*
 * Makes a grenade twin that does not tick and, on one story level, drops its interpolator. Create
 * checks the message before making the twin and then starts it through the grenade's own start, so
 * updating is left to the grenade class.
 */
#include "game/weapons/KX_ClientEntity_FragmentMortar_Shell.h"

#include <new>

#include "game/core/KX_Settings.h"
#include "game/weapons/KX_ClientMachineProjectile.h"

KX_ClientEntity_FragmentMortar_Shell::KX_ClientEntity_FragmentMortar_Shell(const Tavik_Message& message)
    : KX_ClientEntity_Grenade(message) {
    // Shown as a grenade whatever entity type its updates carry.
    m_usClassification = KX_ClientEntity_Grenade::kClassification;
    // While this is false UpdateTick returns before it counts the fuse, so m_fFuseLeft stays at
    // 2.0.
    m_bTickEnabled = false;
    if (KX_Settings::s_eGameType == 0 && KX_Settings::s_uLevel == kUninterpolatedLevel) {
        DeleteInterpolator();
    }
}

KX_ClientEntity_FragmentMortar_Shell::~KX_ClientEntity_FragmentMortar_Shell() = default;

KX_ClientEntity_FragmentMortar_Shell* KX_ClientEntity_FragmentMortar_Shell::Create(const Tavik_Message* message) {
    if (!client_machine_projectiles::IsWholeUpdate(message)) {
        return nullptr;
    }
    auto* const twin = new (std::nothrow) KX_ClientEntity_FragmentMortar_Shell(*message);
    if (twin != nullptr) {
        twin->StartGrenadeFromMessage(*message, true);
    }
    return twin;
}
