// The dropships' client update: the vehicle record, whose position travels in the dropship's own field
// only, sent to the client twin; the hull's animation flags are cleared once the update is made.
#pragma once

#include "engine/core/Tavik_Vector_3.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "game/vehicles/KX_ServerActor_Vehicle.h"

struct KX_DropshipClientUpdate {
    // The update's own fields other than the vehicle record and the position are filled by the caller.
    template <class Update>
    static void Send(KX_ServerActor_Vehicle& dropship, Update& update) {
        Tavik_Message* const message = Tavik_Network::CreateMessage(Update::kMessageID, Update::kDataSize,
                                                                    dropship.GetClassification(), nullptr);
        if (message != nullptr) {
            update.m_xVehicle.FillVehicle(dropship);
            update.m_xVehicle.m_xActor.m_xPosition = Tavik_Vector_3(0.0f, 0.0f, 0.0f);
            update.m_xPosition = dropship.GetPosition();
            if (Tavik_MessageData::Write(update, *message)) {
                dropship.Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
            } else {
                Tavik_Network::DestroyMessage(message);
            }
        }
        dropship.GetAnimFlags().ClearAll();
    }
};
