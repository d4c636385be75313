// The commands message that ends the local player's input pass: once per pass the player tells
// its server half where it stands and looks, what it holds and in which state, the emplacement it mans
// and the one-shot and held commands gathered since the last message.
#include <cmath>

#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "game/core/KX_Settings.h"
#include "game/machines/KX_ClientEntity_GunEmplacement.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Msg_Player_Commands.h"
#include "game/weapons/KX_Weapon.h"
#include "game/weapons/KX_Weapon_Dodeza.h"

namespace {

constexpr float kPi = 3.14159265358979f;
// With another machine in the game the message goes ten times a second, not every pass.
constexpr float kExternalSendInterval = 0.1f;

// Yaw and pitch of an orientation, from its elements in storage order.
void AnglesOf(const Tavik_Matrix_3x3& orientation, float& yaw, float& pitch) {
    const float* const e = &orientation.m[0][0];
    if (-e[5] >= 1.0f) {
        pitch = kPi / 2.0f;
        yaw = std::atan2(e[1], e[7]);
    } else if (-e[5] <= -1.0f) {
        pitch = -kPi / 2.0f;
        yaw = std::atan2(-e[6], e[0]);
    } else {
        pitch = std::asin(-e[5]);
        yaw = std::atan2(e[2], e[8]);
    }
}

}  // namespace

bool KX_ClientActor_Player::FillCommandMessage(KX_Msg_Player_Commands& commands) const {
    commands = KX_Msg_Player_Commands{};
    commands.SetStatusFlag(KX_Msg_Player_Commands::STATUS_IGNORE_DYNAMICS,
                           m_pxClientBody == nullptr || m_pxClientBody->HasFlags(Tavik_Dynamic_Object::FLAG_INACTIVE));
    commands.m_xPosition = GetCurrentPosition();
    uint8_t commandByte = static_cast<uint8_t>(m_usPendingCommandBits & 0xFF);
    if (IsBlindFiring(true)) {
        commandByte |= kCommandBlindFiring;
    }
    if (IsHugging()) {
        commandByte |= kCommandHugging;
    }
    commands.SetCommands(commandByte);
    const uint32_t emplacementGuid = GetTakeFocusObject();
    commands.m_uEmplacementGUID = emplacementGuid;

    using Msg = KX_Msg_Player_Commands;
    const KX_ClientEntity_GunEmplacement* emplacement = nullptr;
    if (emplacementGuid != kGuidNone) {
        // Only a live emplacement speaks for its gunner.
        emplacement = KX_ClientEntity_GunEmplacement::FindEntity(emplacementGuid);
    }
    Tavik_Matrix_3x3 facing = m_xPlayerOrientation;
    if (emplacement != nullptr) {
        // The emplacement's gun speaks for him: its type and state (0 while it has none).
        facing = emplacement->GetCurrentOrientation();
        const KX_Weapon* const gun = emplacement->GetWeapon();
        commands.SetStatusBits(Msg::kWeaponStateShift, Msg::kSixBits, gun != nullptr ? gun->GetState() : 0);
        commands.SetStatusBits(Msg::kWeaponTypeShift, Msg::kSixBits, gun != nullptr ? gun->GetType() : 0);
        commands.SetStatusFlag(Msg::STATUS_UNDERSLUNG_SELECTED, false);
    } else {
        const uint32_t type = m_pxWeapon != nullptr ? m_pxWeapon->GetType() : 0;
        commands.SetStatusBits(Msg::kWeaponTypeShift, Msg::kSixBits, type);
        commands.SetStatusBits(Msg::kWeaponStateShift, Msg::kSixBits, m_pxWeapon != nullptr ? m_pxWeapon->GetState() : 0);
        const bool underslungSelected = !TestPlayerFlag(kFlagMainBarrelSelected);
        commands.SetStatusFlag(Msg::STATUS_UNDERSLUNG_SELECTED, underslungSelected);
        if (const KX_Weapon* const attachment = GetUnderslungWeapon()) {
            const auto* const rifle = static_cast<const KX_Weapon_Dodeza*>(m_pxWeapon);
            commands.SetStatusBits(Msg::kAttachmentTypeShift, Msg::kSixBits, attachment->GetType());
            commands.SetStatusBits(Msg::kBarrelKindShift, Msg::kTwoBits, rifle->GetBarrelAttachment());
            if (underslungSelected) {
                commands.SetStatusBits(Msg::kWeaponStateShift, Msg::kSixBits, attachment->GetState());
            }
        }
    }
    AnglesOf(facing, commands.m_fYaw, commands.m_fPitch);
    commands.SetStatusFlag(Msg::STATUS_HEALTH_PACK, TestPlayerFlag(kFlagHealthPackAnimRunning));
    commands.m_ucAnim = Tavik_Network::IsExternalNetworkActive() && NeedToSendAnimToActors(m_uPrimaryAnim)
                            ? static_cast<uint8_t>(m_uPrimaryAnim)
                            : Msg::kNoAnim;
    commands.SetStatusFlag(Msg::STATUS_ACKNOWLEDGE, TestPlayerFlag(kFlagSendReliably));
    return true;
}

void KX_ClientActor_Player::SendCommandMessage() {
    m_fCommandsSendTimer -= Tavik_Timers::GetGameTimeSlice();
    if (!TestPlayerFlag(kFlagPlaced)) {
        return;
    }
    if (Tavik_Network::IsExternalNetworkActive() && m_fCommandsSendTimer >= 0.0f) {
        return;
    }
    Tavik_Message* const message = Tavik_Network::CreateMessage(KX_Msg_Player_Commands::kMessageID,
                                                                KX_Msg_Player_Commands::kDataSize,
                                                                KX_Msg_Player_Commands::kClassification, nullptr);
    if (message == nullptr) {
        return;  // the pending commands wait for the next pass
    }
    KX_Msg_Player_Commands commands;
    FillCommandMessage(commands);
    // A record without room for the commands would carry none of them and lose the one-shot ones (a
    // laid mine, a thrown grenade): it is given back unsent and the bits wait for the next pass.
    if (message->m_pData == nullptr || !Tavik_MessageData::Write(commands, *message)) {
        Tavik_Network::DestroyMessage(message);
        return;
    }
    m_fCommandsSendTimer = kExternalSendInterval;
    if (TestPlayerFlag(kFlagSendReliably)) {
        message->m_uFlags |= Tavik_Message::kFlagReliable;
        m_uPlayerFlags &= ~kFlagSendReliably;
    }
    m_usPendingCommandBits = 0;
    message->m_uDestination = GetGuid();
    message->m_uSource = GetGuid();
    Tavik_Network::Send(message, true, true);
}
