/*
 * Stores two samples of key values and compares them to tell a fresh press from a held key. Update
 * shifts the current sample into the previous one and then asks the derived class for new values
 * through Platform_Update. The constructor and destructor tie the object's lifetime to its slot in
 * Tavik_Input.
 */
#include "engine/input/Tavik_Controller.h"

#include <cstring>

#include "engine/input/Tavik_Input.h"

Tavik_Controller::Tavik_Controller(uint32_t uSlot, uint32_t uKeyCount)
    : m_uSlot(uSlot), m_uKeyCount(uKeyCount), m_pfCurrentValues(nullptr), m_pfPreviousValues(nullptr) {
    if (uKeyCount != 0) {
        const size_t bytes = sizeof(float) * uKeyCount;
        m_pfCurrentValues = static_cast<float*>(Tavik_Malloc(bytes));
        m_pfPreviousValues = static_cast<float*>(Tavik_Malloc(bytes));
        // The arrays exist as a pair or not at all. Setting the key count to 0 is what keeps the
        // loops and getters away from the null pointers.
        if (m_pfCurrentValues == nullptr || m_pfPreviousValues == nullptr) {
            Tavik_Free(m_pfCurrentValues);
            Tavik_Free(m_pfPreviousValues);
            m_pfCurrentValues = nullptr;
            m_pfPreviousValues = nullptr;
            m_uKeyCount = 0;
        } else {
            std::memset(m_pfCurrentValues, 0, bytes);
            std::memset(m_pfPreviousValues, 0, bytes);
        }
    }
    Tavik_Input::RegisterController(m_uSlot, this);
}

Tavik_Controller::~Tavik_Controller() {
    Tavik_Free(m_pfCurrentValues);
    Tavik_Free(m_pfPreviousValues);
    m_pfCurrentValues = nullptr;
    m_pfPreviousValues = nullptr;
    // Another controller may have taken the slot since; its registration must survive this one's
    // destruction.
    if (Tavik_Input::GetController(m_uSlot) == this) {
        Tavik_Input::UnregisterController(m_uSlot);
    }
}

bool Tavik_Controller::HasAnyKeyBeenPressed() const {
    for (uint32_t key = 0; key < m_uKeyCount; ++key) {
        if (m_pfCurrentValues[key] > 0.0f) {
            return true;
        }
    }
    return false;
}

bool Tavik_Controller::DebouncedHasAnyKeyBeenPressed() const {
    for (uint32_t key = 0; key < m_uKeyCount; ++key) {
        // A key going from 0.0 to 0.6 counts, one going from 0.6 to 0.8 does not.
        if (m_pfCurrentValues[key] > 0.0f && !(m_pfPreviousValues[key] > 0.0f)) {
            return true;
        }
    }
    return false;
}

void Tavik_Controller::Platform_Update() {}

void Tavik_Controller::Update() {
    if (m_uKeyCount != 0) {
        // The copy must precede Platform_Update, or both samples would match and no press would be
        // detected. For the same reason a second Update within one sample hides a press.
        std::memcpy(m_pfPreviousValues, m_pfCurrentValues, sizeof(float) * m_uKeyCount);
    }
    Platform_Update();
}

float Tavik_Controller::GetKeyValue(uint32_t uKey) const {
    // This bound also covers a controller without keys, whose array pointer is null.
    return uKey < m_uKeyCount ? m_pfCurrentValues[uKey] : 0.0f;
}

float Tavik_Controller::GetPreviousKeyValue(uint32_t uKey) const {
    return uKey < m_uKeyCount ? m_pfPreviousValues[uKey] : 0.0f;
}
