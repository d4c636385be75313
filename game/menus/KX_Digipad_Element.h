// One item cell of the digipad's manufacture and upgrade tabs: it shows a manufacture record (icon, name,
// the count held in batches) or an upgrade record (level box, icon, name), highlighted while selected.
// Its page owns it.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_2.h"
#include "engine/menu/Tavik_MenuElement.h"

struct KX_ManufactureData;
struct KX_UpgradeData;

class KX_Digipad_Element : public Tavik_MenuElement {
public:
    static constexpr uint32_t kBackgroundColour = 0x2E4238u;
    static constexpr uint32_t kOutlineColour = 0xB8C88Eu;
    static constexpr uint32_t kHighlightTextColour = 0x8BCCB4u;
    // A cell's text (and the tint of its icon) when not highlighted: pale grey, as the keyboard's letters
    // and the objective boxes' numbers, rather than the footers' grey 0x878993, which stood out from the
    // cell's dark green by only 2.6:1 in 16:9, where the squash spreads each one-texel stroke over two
    // pixels.
    static constexpr uint32_t kTextColour = 0xCCCCCCu;
    static constexpr uint32_t kLevelBoxColour = 0x446356u;
    static constexpr uint32_t kLevelFillColour = 0x8FD1B8u;
    static constexpr int32_t kLockedString = 923;

    explicit KX_Digipad_Element(Tavik_MenuLayer* layer);
    ~KX_Digipad_Element() override;

    Tavik_Vector_2 GetExtent() override;
    bool Render() override;
    bool OnSelect(int32_t device) override;
    bool OnDeselect(int32_t device) override;

    // A cell shows one record at a time: setting one clears the other.
    void SetManufactureData(const KX_ManufactureData* record);
    void SetUpgradeData(const KX_UpgradeData* record);
    // The item the cell shows, -1 for none.
    int32_t GetItem() const;
    bool IsHighlighted() const { return m_bHighlighted; }

    const KX_ManufactureData* m_pxManufactureData = nullptr;
    const KX_UpgradeData* m_pxUpgradeData = nullptr;
    bool m_bHighlighted = false;
};
