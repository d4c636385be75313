/*
 * Packs a launch point and a target into a message of fixed size, and unpacks them again on the
 * receiving side.
 */
#include "game/weapons/KX_Msg_WeaponLaunch.h"

#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"

Tavik_Message* KX_Msg_WeaponLaunch::CreateMsgAndFillInData(const Tavik_Vector_3& launchPoint,
                                                          const Tavik_Vector_3& target) {
    Tavik_Message* const message = Tavik_Network::CreateMessage(kMessageID, kDataSize, 0, nullptr);
    if (message == nullptr) {
        return nullptr;
    }
    // The values are matched to the fields by position, so the launch point must stay first.
    const KX_Msg_WeaponLaunch launch{launchPoint, target};
    if (!Tavik_MessageData::Write(launch, *message)) {
        Tavik_Network::DestroyMessage(message);
        return nullptr;
    }
    return message;
}

bool KX_Msg_WeaponLaunch::ReadWhole(const Tavik_Message* message, KX_Msg_WeaponLaunch& launch) {
    // The null test comes first so that the message is dereferenced only when there is one.
    return message != nullptr && Tavik_MessageData::Read(*message, launch);
}
