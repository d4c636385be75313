// What the client wreck tests share: projectile updates of a wreck kind from one server GUID, and the
// wreck trail's template registered under its key.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "game/weapons/KX_Msg_Projectile_ClientUpdate.h"

namespace wreck_twin_test {

constexpr uint32_t kSource = 5600;

struct Update {
    std::vector<uint8_t> bytes;
    Tavik_Message message;
};

// A projectile update of the wreck type at the position, cut to `size` bytes, with the id given.
inline Update MakeUpdate(uint16_t type, const Tavik_Vector_3& position = {1.0f, -20.0f, 3.0f},
                         uint32_t size = KX_Msg_Projectile_ClientUpdate::kDataSize,
                         uint16_t id = KX_Msg_Projectile_ClientUpdate::kMessageID, float time = 1.0f) {
    Update update;
    KX_Msg_Projectile_ClientUpdate fields;
    fields.m_xPhysical.m_xPosition = position;
    fields.m_xPhysical.m_fHealth = 1.0f;
    fields.m_usEntityType = type;
    update.bytes.resize(KX_Msg_Projectile_ClientUpdate::kDataSize);
    update.message.m_uSize = static_cast<uint32_t>(update.bytes.size());
    update.message.m_pData = update.bytes.data();
    EXPECT_TRUE(Tavik_MessageData::Write(fields, update.message));
    update.message.m_usID = id;
    update.message.m_usClassification = type;
    update.message.m_uSource = kSource;
    update.message.m_uSize = size;
    update.message.m_fTime = time;
    Tavik_Entity_System::NextClientGuid = kSource;
    return update;
}

}  // namespace wreck_twin_test
