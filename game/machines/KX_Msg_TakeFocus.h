// A take-focus object's request to its server twin (message 0x805C, from the object to itself): give
// the focus to the user, or free it with 999. The sender, the server and the tests share this layout.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"

struct KX_Msg_TakeFocus : Tavik_Payload<KX_Msg_TakeFocus, 0x805C, 4> {
    template <class Archive> void Fields(Archive& archive) { archive(m_uUserGUID); }

    KX_Msg_TakeFocus() = default;
    explicit KX_Msg_TakeFocus(uint32_t user) : m_uUserGUID(user) {}

    uint32_t m_uUserGUID = 999;
};
