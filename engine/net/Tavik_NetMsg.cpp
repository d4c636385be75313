/*
 * Keeps the descriptors of update messages: registers their fields, decodes field lists into data
 * records and owns the per-entity instances of both ends. Constructing a descriptor files it in
 * the shared s_xNetMsgList, where Find looks it up by id and classification. The Register calls
 * all end in AppendFields, whose bounds checks are what UnpackToInstance and CanPackRecord lean on
 * when they use a field's offset without checking it again. Fields must therefore be registered
 * before records are unpacked or checked.
 */
#include "engine/net/Tavik_NetMsg.h"

#include <new>

#include "engine/core/Tavik_BigEndian.h"
#include "engine/net/Tavik_BitUnpacker.h"
#include "engine/net/Tavik_MessagePacking.h"
#include "engine/net/Tavik_NetMsg_MasterInstance.h"
#include "engine/net/Tavik_NetMsg_SlaveInstance.h"

namespace {
// Five bits give 0 to 31; with the two marks below taken out, 0 to 29 remain for fields, which
// matches MAX_FIELDS.
constexpr uint32_t FIELD_ID_BITS = 5;
constexpr uint32_t FIELD_ID_END = 30;
constexpr uint32_t FIELD_ID_ALL = 31;
}  // namespace

Tavik_NetMsg_HashedList<Tavik_NetMsg, 4> Tavik_NetMsg::s_xNetMsgList;

// If the field array cannot be allocated, m_ucMaxFields stays 0: the descriptor is still filed and
// can be found, but AppendFields refuses every field that is offered to it.
Tavik_NetMsg::Tavik_NetMsg(uint16_t usID, uint16_t usClassification, uint8_t ucMaxFields, uint8_t ucDataSize)
    : m_usID(usID), m_usClassification(usClassification), m_ucDataSize(ucDataSize) {
    if (ucMaxFields > 0) {
        m_axFields = new (std::nothrow) Tavik_NetMsg_Field[ucMaxFields];
        if (m_axFields != nullptr) {
            m_ucMaxFields = ucMaxFields;
        }
    }
    s_xNetMsgList.Add(this);
}

// PopAny unlinks each instance before it is deleted, so the lists never point at freed memory. The
// descriptor owns its instances, which must therefore have been made with new.
Tavik_NetMsg::~Tavik_NetMsg() {
    while (Tavik_NetMsg_MasterInstance* pxInstance = m_xMasterInstances.PopAny()) {
        delete pxInstance;
    }
    while (Tavik_NetMsg_SlaveInstance* pxInstance = m_xSlaveInstances.PopAny()) {
        delete pxInstance;
    }
    delete[] m_axFields;
    s_xNetMsgList.Remove(this);
}

// All checks come before the first write to m_axFields, so a request is registered whole or not at
// all. A count of 0 that passes them registers nothing and returns true.
bool Tavik_NetMsg::AppendFields(uint8_t ucType, uint8_t ucOffset, uint32_t uDataBits, uint32_t uPackedBits,
                                uint8_t ucCount, uint8_t ucThresholdType, float fThreshold, float fMinimum,
                                float fMaximum) {
    // A field past the array would overwrite the heap, and one outside the record would be read and
    // written outside the message data; neither is registered.
    const uint32_t uRoom = m_ucMaxFields < MAX_FIELDS ? m_ucMaxFields : MAX_FIELDS;
    // The width is kept in a uint8_t, hence the limit of 255.
    if (ucType >= TAVIK_NETMSG_FIELD_TYPE_COUNT || uDataBits == 0 || uDataBits > 255 ||
        static_cast<uint32_t>(m_ucNumFields) + ucCount > uRoom) {
        return false;
    }
    const bool bHasWireWidth = ucType == TAVIK_NETMSG_FIELD_QUANTISED_FLOAT || ucType == TAVIK_NETMSG_FIELD_UINT_BITS ||
                               ucType == TAVIK_NETMSG_FIELD_INT_BITS || ucType == TAVIK_NETMSG_FIELD_BITFIELD;
    if (bHasWireWidth && (uPackedBits == 0 || uPackedBits > 32)) {
        return false;
    }
    Tavik_NetMsg_Field xField;
    xField.m_ucType = ucType;
    xField.m_ucDataBits = static_cast<uint8_t>(uDataBits);
    xField.m_ucPackedBits = static_cast<uint8_t>(uPackedBits);
    xField.m_ucThresholdType = ucThresholdType;
    xField.m_ucSize = static_cast<uint8_t>(uDataBits);
    const bool bSquared = ucType == TAVIK_NETMSG_FIELD_VECTOR || ucType == TAVIK_NETMSG_FIELD_COMPRESSED_POSITION;
    xField.m_fThreshold = bSquared ? fThreshold * fThreshold : fThreshold;
    xField.m_fMinimum = fMinimum;
    xField.m_fMaximum = fMaximum;
    if (ucType == TAVIK_NETMSG_FIELD_WIDE_STRING && uDataBits < 2) {
        return false;  // not even room for the terminator
    }
    // A field may take more bytes in the record than its width in bits suggests, so the larger of
    // the two figures is tested against the record's end.
    const uint32_t uFieldBytes = xField.GetRecordBytes() > uDataBits / 8 ? xField.GetRecordBytes() : uDataBits / 8;
    const uint32_t uStep = uDataBits / 8;
    for (uint32_t uIndex = 0; uIndex < ucCount; ++uIndex) {
        // Three 32-bit fields from offset 4 lie at 4, 8 and 12 and need a record of at least 16
        // bytes. The sum is made in 32 bits, so it cannot wrap, and an offset that passes fits the
        // uint8_t cast below.
        if (ucOffset + uIndex * uStep + uFieldBytes > m_ucDataSize) {
            return false;
        }
    }
    for (uint32_t uIndex = 0; uIndex < ucCount; ++uIndex) {
        xField.m_ucOffset = static_cast<uint8_t>(ucOffset + uIndex * uStep);
        m_axFields[m_ucNumFields++] = xField;
    }
    return true;
}

bool Tavik_NetMsg::RegisterField(const char* /*pszName*/, uint8_t ucType, uint8_t ucOffset, uint32_t uDataBits,
                                 uint8_t ucCount, uint8_t ucThresholdType, float fThreshold) {
    // The wire width is given as the data width, so for the types that need a wire width this call
    // accepts at most 32 bits.
    return AppendFields(ucType, ucOffset, uDataBits, uDataBits, ucCount, ucThresholdType, fThreshold, 0.0f, 0.0f);
}

bool Tavik_NetMsg::RegisterIntFieldBits(const char* /*pszName*/, uint8_t ucType, uint8_t ucOffset, uint32_t uDataBits,
                                        uint32_t uPackedBits, uint8_t ucCount, uint8_t ucThresholdType) {
    return AppendFields(ucType, ucOffset, uDataBits, uPackedBits, ucCount, ucThresholdType, 0.0f, 0.0f, 0.0f);
}

bool Tavik_NetMsg::RegisterFloatFieldBits(const char* /*pszName*/, uint8_t ucType, uint8_t ucOffset,
                                          uint32_t uDataBits, uint32_t uPackedBits, float fMinimum, float fMaximum,
                                          uint8_t ucCount, uint8_t ucThresholdType, float fThreshold) {
    return AppendFields(ucType, ucOffset, uDataBits, uPackedBits, ucCount, ucThresholdType, fThreshold, fMinimum,
                        fMaximum);
}

uint32_t Tavik_NetMsg::UnpackToInstance(uint8_t* pucRecord, bool& bPreviousIdle, Tavik_BitUnpacker& xUnpacker,
                                        bool& bMalformed, bool& bRefused) const {
    uint32_t uFieldIDsRead = 0;
    bool bEnded = false;
    bMalformed = false;
    bRefused = false;
    // The last bit is left for the previous-idle flag, so a single remaining bit is not taken for
    // the start of a field id.
    while (xUnpacker.GetBitsRemaining() > 1) {
        const uint32_t uFieldID = xUnpacker.Unpack(FIELD_ID_BITS);
        ++uFieldIDsRead;
        if (xUnpacker.HasReadPastEnd()) {
            break;
        }
        if (uFieldID == FIELD_ID_END) {
            bEnded = true;
            break;
        }
        if (uFieldID == FIELD_ID_ALL) {
            for (uint32_t uIndex = 0; uIndex < m_ucNumFields; ++uIndex) {
                // The extraction stands on the left of the || so that it runs even after a
                // refusal; the other way round, later fields would be skipped and their bits
                // misread.
                bRefused = !m_axFields[uIndex].ExtractFieldData(pucRecord, xUnpacker) || bRefused;
            }
            bEnded = true;
            break;
        }
        // The sender never writes an id past its fields; such an id means the package is damaged, and
        // the value behind it cannot even be skipped.
        if (uFieldID >= m_ucNumFields) {
            bMalformed = true;
            // Leaves before the previous-idle bit is read, so bPreviousIdle keeps the caller's
            // value here.
            return uFieldIDsRead;
        }
        bRefused = !m_axFields[uFieldID].ExtractFieldData(pucRecord, xUnpacker) || bRefused;
    }
    bPreviousIdle = xUnpacker.Unpack(1) != 0;
    // A list cut off by the end of the package is as damaged as a bad field id.
    bMalformed = !bEnded || xUnpacker.HasReadPastEnd();
    // The closing id is counted too: ids 2, 5 and 30 give 3, and a full list gives 1.
    return uFieldIDsRead;
}

// Only GUID fields are looked at, read from the record as big-endian numbers.
// Tavik_MessagePacking::PackGuid would write nothing for one that is too large, so the question
// has to be asked beforehand.
bool Tavik_NetMsg::CanPackRecord(const uint8_t* pucRecord) const {
    for (uint32_t uIndex = 0; uIndex < m_ucNumFields; ++uIndex) {
        const Tavik_NetMsg_Field& xField = m_axFields[uIndex];
        if (xField.m_ucType == TAVIK_NETMSG_FIELD_GUID &&
            !Tavik_MessagePacking::CanPackGuid(Tavik_BigEndian::ReadU32(pucRecord + xField.m_ucOffset))) {
            return false;
        }
    }
    return true;
}

Tavik_NetMsg_MasterInstance* Tavik_NetMsg::FindMasterInstance(uint32_t uGuid) const {
    return m_xMasterInstances.Find(uGuid);
}

// Hands the instance over to this descriptor, which deletes it later. An instance already filed
// under the same GUID is not replaced; the new one goes in front and is found first.
void Tavik_NetMsg::AddMasterInstance(Tavik_NetMsg_MasterInstance* pxInstance) {
    m_xMasterInstances.Add(pxInstance);
}

Tavik_NetMsg_SlaveInstance* Tavik_NetMsg::FindSlaveInstance(uint32_t uGuid) const {
    return m_xSlaveInstances.Find(uGuid);
}

void Tavik_NetMsg::AddSlaveInstance(Tavik_NetMsg_SlaveInstance* pxInstance) {
    m_xSlaveInstances.Add(pxInstance);
}

void Tavik_NetMsg::DestroyInstances(uint32_t uGuid) {
    // Loops because a GUID may have been added more than once. Each instance is unlinked before it
    // is deleted, as the next Find walks the same chain.
    while (Tavik_NetMsg_MasterInstance* pxInstance = m_xMasterInstances.Find(uGuid)) {
        m_xMasterInstances.Remove(pxInstance);
        delete pxInstance;
    }
    while (Tavik_NetMsg_SlaveInstance* pxInstance = m_xSlaveInstances.Find(uGuid)) {
        m_xSlaveInstances.Remove(pxInstance);
        delete pxInstance;
    }
}

Tavik_NetMsg* Tavik_NetMsg::Find(uint16_t usID, uint16_t usClassification) {
    Tavik_NetMsg* pxNetMsg = s_xNetMsgList.Find(MakeKey(usID, usClassification));
    // For classification 0 the second key would equal the first, so the search is not repeated.
    if (pxNetMsg == nullptr && usClassification != 0) {
        pxNetMsg = s_xNetMsgList.Find(MakeKey(usID, 0));
    }
    return pxNetMsg;
}

void Tavik_NetMsg::DestroyAll() {
    // The descriptor is already unlinked when its destructor calls Remove, which then finds
    // nothing and returns false.
    while (Tavik_NetMsg* pxNetMsg = s_xNetMsgList.PopAny()) {
        delete pxNetMsg;
    }
}
