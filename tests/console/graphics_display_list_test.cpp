// The display-list decoder: draws come out as immediate drawing would make them, indexed attributes are
// fetched from their arrays in the console's byte order, register loads are stepped over, and every
// opcode, count and index is checked before it is used.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/graphics.h"
#include "console/graphics_recorder.h"

namespace gfx = console::gfx;
using gfx::Attribute;
using gfx::ComponentCount;
using gfx::ComponentType;
using gfx::DisplayListResult;
using gfx::InputType;

namespace {
namespace graphics_display_list_test_scope {

// Big-endian bytes, as the files and the console's memory hold them.
struct Bytes {
    std::vector<uint8_t> data;
    // The cast keeps the low 8 bits, and U16 and U32 rely on that: they pass values with higher
    // bits still set. U32(0x12345678) ends in U8(0x123456), which stores 0x56, and then
    // U8(0x12345678), which stores 0x78.
    Bytes& U8(uint32_t value) {
        data.push_back(static_cast<uint8_t>(value));
        return *this;
    }
    Bytes& U16(uint32_t value) { return U8(value >> 8).U8(value); }
    Bytes& U32(uint32_t value) { return U16(value >> 16).U16(value); }
    // Copies the bit pattern instead of converting the number, so 1.0f is stored as 3F 80 00 00.
    Bytes& F32(float value) {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return U32(bits);
    }
    // The other list must be a different object, since a vector may not insert a range of its own
    // elements.
    Bytes& Append(const Bytes& other) {
        data.insert(data.end(), other.data.begin(), other.data.end());
        return *this;
    }
};

// Format 0: float positions, RGBA8 colour 0, texture coordinate 0 as S16 with 8 fraction bits.
// Format 3: S16 positions with 4 fraction bits, RGBA6 colour 0.
void DeclareFormats() {
    gfx::SetVertexAttributeFormat(0, Attribute::Position, ComponentCount::XYZ, ComponentType::F32, 0);
    gfx::SetVertexAttributeFormat(0, Attribute::Colour0, ComponentCount::Rgba, ComponentType::Rgba8, 0);
    gfx::SetVertexAttributeFormat(0, Attribute::TexCoord0, ComponentCount::ST, ComponentType::S16, 8);
    gfx::SetVertexAttributeFormat(3, Attribute::Position, ComponentCount::XYZ, ComponentType::S16, 4);
    gfx::SetVertexAttributeFormat(3, Attribute::Colour0, ComponentCount::Rgba, ComponentType::Rgba6, 0);
    gfx::SetVertexAttributeFormat(3, Attribute::TexCoord0, ComponentCount::ST, ComponentType::F32, 0);
}

// A direct triangle in format 0: positions (i, 2i, 3i) and colours (10i, 20i, 30i, 40i) for i = 1..3.
Bytes DirectTriangle() {
    Bytes list;
    // The low bits of a draw opcode carry the format number, here 0; the 16-bit vertex count
    // follows it.
    list.U8(gfx::kDlDrawTriangles | 0).U16(3);
    for (uint32_t i = 1; i <= 3; ++i) {
        list.F32(static_cast<float>(i)).F32(2.0f * i).F32(3.0f * i);
        list.U8(10 * i).U8(20 * i).U8(30 * i).U8(40 * i);
    }
    return list;
}

// The graphics state and the log are global, so each test starts from a reset and the same
// declared formats, with position and colour 0 direct.
class DisplayLists : public testing::Test {
protected:
    void SetUp() override {
        gfx::ResetHardware();
        gfx::InitDisplay();
        gfx::InitGpu(nullptr, 0);
        gfx::KeepLogAcrossFrames(true);
        DeclareFormats();
        // Texture coordinate 0 has a format but stays out of the description, so a format 0 vertex
        // takes 12 + 4 = 16 bytes in the list. Enabling it here would make the decoder expect more
        // bytes than DirectTriangle writes.
        gfx::ClearVertexDescription();
        gfx::SetVertexDescription(Attribute::Position, InputType::Direct);
        gfx::SetVertexDescription(Attribute::Colour0, InputType::Direct);
        // Comes last so that nothing logged during the setup is counted by a test.
        gfx::ClearLog();
    }
    void TearDown() override {
        gfx::KeepLogAcrossFrames(false);
        gfx::ResetHardware();
    }

    // The exact byte count is the limit the decoder checks against, which is why the lists with
    // missing bytes can simply stop early.
    DisplayListResult Call(const Bytes& list) {
        return gfx::CallDisplayList(list.data.data(), static_cast<uint32_t>(list.data.size()));
    }
};

// Draws the same triangle twice, first from the list and then by immediate calls, so draws[0] is
// the decoded one and draws[1] the reference.
TEST_F(DisplayLists, ADirectDrawGivesTheVerticesImmediateDrawingGives) {
    EXPECT_EQ(Call(DirectTriangle()), DisplayListResult::Complete);
    gfx::Begin(gfx::Primitive::Triangles, 0, 3);
    for (uint8_t i = 1; i <= 3; ++i) {
        gfx::Position3f(i, 2.0f * i, 3.0f * i);
        gfx::Colour4u8(10 * i, 20 * i, 30 * i, 40 * i);
    }
    gfx::End();

    const std::vector<gfx::Command> draws = gfx::GetLogged(gfx::Op::Draw);
    // An assertion, not an expectation: the indexing below would run past the vector if a draw
    // were missing.
    ASSERT_EQ(draws.size(), 2u);
    // The description holds the primitive, format and vertex count but no vertex data, so
    // positions and colours are compared byte for byte below.
    EXPECT_EQ(draws[0].Describe(), draws[1].Describe());
    ASSERT_EQ(draws[0].vertices.size(), 3u);
    for (size_t vertex = 0; vertex < 3; ++vertex) {
        const gfx::Vertex& decoded = draws[0].vertices[vertex];
        const gfx::Vertex& immediate = draws[1].vertices[vertex];
        EXPECT_EQ(0, std::memcmp(decoded.position, immediate.position, sizeof decoded.position)) << vertex;
        EXPECT_EQ(0, std::memcmp(decoded.colour, immediate.colour, sizeof decoded.colour)) << vertex;
    }
    // The decode is one logged entry after its draws: size, draws, result.
    EXPECT_EQ(gfx::DescribeLog({"CallDisplayList"}), (std::vector<std::string>{"CallDisplayList(51,1,0)"}));
}

TEST_F(DisplayLists, IndexedAttributesAreFetchedBigEndianThroughStrideAndFormat) {
    // Positions: stride 16 (12 bytes of S16 xyz with padding), 4 fraction bits; texture coordinates:
    // floats, stride 8. Indices: 16-bit for positions, 8-bit for coordinates.
    Bytes positions;
    for (int i = 0; i < 4; ++i) {
        // With 4 fraction bits the stored number is divided by 16: for i = 3, 48 gives 3, -48
        // (stored as FF D0) gives -3, and 8 gives 0.5.
        positions.U16(static_cast<uint16_t>(16 * i)).U16(static_cast<uint16_t>(-16 * i)).U16(8);
        // Ten filler bytes bring the 6 bytes of coordinates up to the stride of 16. Stepping by 6
        // instead would read filler as positions and fail the comparisons.
        positions.U16(0xDEAD).U32(0xDEADBEEF).U32(0xBEEFBEEF);
    }
    Bytes texCoords;
    for (int i = 0; i < 4; ++i) {
        texCoords.F32(0.25f * i).F32(1.0f - 0.25f * i);
    }
    // The arrays are registered by pointer, so both vectors have to be filled before this and stay
    // unchanged until the list has been called.
    gfx::SetArray(Attribute::Position, positions.data.data(), 16, static_cast<uint32_t>(positions.data.size()));
    gfx::SetArray(Attribute::TexCoord0, texCoords.data.data(), 8, static_cast<uint32_t>(texCoords.data.size()));
    gfx::ClearVertexDescription();
    gfx::SetVertexDescription(Attribute::Position, InputType::Index16);
    gfx::SetVertexDescription(Attribute::Colour0, InputType::Direct);
    gfx::SetVertexDescription(Attribute::TexCoord0, InputType::Index8);

    Bytes list;
    list.U8(gfx::kDlDrawTriangleStrip | 3).U16(3);
    // Out of order and with 1 left out, so an index mistaken for the running vertex number gives
    // wrong values.
    const uint16_t order[3] = {3, 0, 2};
    for (uint16_t index : order) {
        // Each vertex holds its attributes in the order position, colour, texture coordinate,
        // whatever their input types: 2 index bytes, 3 colour bytes, 1 index byte.
        list.U16(index);
        list.U8(0xFC).U8(0x0F).U8(0xC3);  // RGBA6: 63, 0, 63, 3
        list.U8(index);
    }
    EXPECT_EQ(Call(list), DisplayListResult::Complete);
    const std::vector<gfx::Command> draws = gfx::GetLogged(gfx::Op::Draw);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].Describe(), "Draw(2,3,3)") << "strip, format 3, three vertices";
    for (size_t vertex = 0; vertex < 3; ++vertex) {
        const float i = order[vertex];
        const gfx::Vertex& v = draws[0].vertices[vertex];
        // Exact comparison is fine for these values: they are small multiples of powers of two,
        // which a float holds without rounding.
        EXPECT_EQ(v.position[0], i) << vertex;
        EXPECT_EQ(v.position[1], -i) << vertex;
        EXPECT_EQ(v.position[2], 0.5f) << vertex;
        EXPECT_EQ(v.texCoord[0][0], 0.25f * i) << vertex;
        EXPECT_EQ(v.texCoord[0][1], 1.0f - 0.25f * i) << vertex;
        EXPECT_EQ(v.colour[0][0], 255) << vertex;
        EXPECT_EQ(v.colour[0][1], 0) << vertex;
        EXPECT_EQ(v.colour[0][2], 255) << vertex;
        // Six bits widen to eight by repeating the top bits at the bottom: 3 becomes 3 * 4 + 0 =
        // 12, and 63 becomes 252 + 3 = 255.
        EXPECT_EQ(v.colour[0][3], 12) << vertex;
    }
}

TEST_F(DisplayLists, ColourFormatsExpandToEightBits) {
    struct Case {
        const char* name;
        ComponentCount count;
        ComponentType type;
        std::vector<uint8_t> bytes;
        uint8_t rgba[4];
    };
    // Narrow channels widen by bit repetition: 0x1F80 as RGBA4 is 1, 15, 8, 0 and gives 17, 255,
    // 136, 0. Bytes 04 10 41 as RGBA6 are four ones, each giving 4. Formats without alpha come out
    // as 255, and the fourth RGBX8 byte is read but not used.
    const Case cases[] = {
        {"RGB565", ComponentCount::Rgb, ComponentType::Rgb565, {0xF8, 0x1F}, {255, 0, 255, 255}},
        {"RGB8", ComponentCount::Rgb, ComponentType::Rgb8, {1, 2, 3}, {1, 2, 3, 255}},
        {"RGBX8", ComponentCount::Rgb, ComponentType::Rgbx8, {1, 2, 3, 4}, {1, 2, 3, 255}},
        {"RGBA4", ComponentCount::Rgba, ComponentType::Rgba4, {0x1F, 0x80}, {17, 255, 136, 0}},
        {"RGBA6", ComponentCount::Rgba, ComponentType::Rgba6, {0x04, 0x10, 0x41}, {4, 4, 4, 4}},
        {"RGBA6 declared without alpha is opaque", ComponentCount::Rgb, ComponentType::Rgba6, {0, 0, 0},
         {0, 0, 0, 255}},
        {"RGBA8", ComponentCount::Rgba, ComponentType::Rgba8, {9, 8, 7, 6}, {9, 8, 7, 6}},
    };
    for (const Case& c : cases) {
        gfx::ClearLog();
        // Redefines just colour 0 of format 0; the position format from the setup still applies to
        // the point below.
        gfx::SetVertexAttributeFormat(0, Attribute::Colour0, c.count, c.type, 0);
        Bytes list;
        list.U8(gfx::kDlDrawPoints).U16(1).F32(0).F32(0).F32(0);
        for (uint8_t byte : c.bytes) {
            list.U8(byte);
        }
        // Complete also tests the size taken for the colour: in the RGBX8 case, reading 3 bytes
        // would leave the 4 to be taken as an opcode.
        EXPECT_EQ(Call(list), DisplayListResult::Complete) << c.name;
        const std::vector<gfx::Command> draws = gfx::GetLogged(gfx::Op::Draw);
        ASSERT_EQ(draws.size(), 1u) << c.name;
        EXPECT_EQ(0, std::memcmp(draws[0].vertices[0].colour[0], c.rgba, 4))
            << c.name << ": " << int{draws[0].vertices[0].colour[0][0]} << "," << int{draws[0].vertices[0].colour[0][1]}
            << "," << int{draws[0].vertices[0].colour[0][2]} << "," << int{draws[0].vertices[0].colour[0][3]};
    }
}

// Lists with faults in them: what is drawn before the fault stays, the draw with the fault and
// everything after it is not drawn.
TEST_F(DisplayLists, EveryCommandCountAndIndexIsCheckedBeforeUse) {
    static const uint8_t positions[2 * 12] = {};
    struct Case {
        const char* name;
        Bytes list;
        // Must agree with how the list was built, since it selects the vertex description the list
        // is decoded with.
        bool indexed;  // positions as 8-bit indices into a two-element array
        DisplayListResult result;
        size_t draws;
    };
    Bytes registerLoads;
    // Each load is followed by operands that would be taken for opcodes if its length were wrong.
    // A CP load has 1 address byte and 4 value bytes.
    registerLoads.U8(gfx::kDlNop).U8(gfx::kDlLoadCpRegister).U8(0x50).U32(0x12345678);
    // The upper half of the XF header is the word count minus one, so 0x0001 announces two words,
    // 8 bytes.
    registerLoads.U8(gfx::kDlLoadXfRegister).U32(0x0001'1000).U32(1).U32(2);  // two words
    registerLoads.U8(gfx::kDlLoadIndexedA).U32(0xB000'0000).U8(gfx::kDlLoadBpRegister).U32(0x4900'0000);
    registerLoads.U8(gfx::kDlInvalidateVertexCache);
    Bytes unknownBetween = DirectTriangle();
    // The second triangle is valid, so a decoder that skipped the unknown byte and went on would
    // log 2 draws instead of 1.
    unknownBetween.U8(0x77).Append(DirectTriangle());
    Bytes shortVertices;
    // Two vertices need 32 bytes and 16 are present. The first vertex is whole, yet the case
    // expects no draw at all.
    shortVertices.U8(gfx::kDlDrawTriangles).U16(2).F32(1).F32(2).F32(3).U32(0);
    Bytes shortCount;
    shortCount.U8(gfx::kDlDrawTriangles).U8(0);
    Bytes shortXf;
    // 0x0003 announces four words, 16 bytes, but only 4 follow.
    shortXf.U8(gfx::kDlLoadXfRegister).U32(0x0003'1000).U32(1);
    Bytes shortCp;
    shortCp.U8(gfx::kDlLoadCpRegister).U8(0x50).U16(0);
    Bytes padded = DirectTriangle();
    for (int pad = 0; pad < 15; ++pad) {
        padded.U8(gfx::kDlNop);
    }
    Bytes empty;
    empty.U8(gfx::kDlDrawQuads).U16(0);
    // Builds points made of one index byte and four colour bytes, which fits only the cases marked
    // as indexed.
    auto indexedPoints = [](std::vector<uint8_t> indices) {
        Bytes list;
        list.U8(gfx::kDlDrawPoints).U16(static_cast<uint32_t>(indices.size()));
        for (uint8_t index : indices) {
            list.U8(index).U8(1).U8(2).U8(3).U8(4);
        }
        return list;
    };
    Bytes goodThenBadIndex = indexedPoints({0, 1});
    // Index 2 would start at byte 24 of a 24-byte array. The second draw is dropped although its
    // first index, 1, is good, leaving the one draw before it.
    goodThenBadIndex.Append(indexedPoints({1, 2}));
    Bytes xfHugeCount;
    // 0xFFFF plus one is 65536, which needs more than 16 bits. A count wrapped to 0 would make
    // this list end as Complete.
    xfHugeCount.U8(gfx::kDlLoadXfRegister).U32(0xFFFF'0000);

    // The register loads are copied before the triangle is appended, so the named list stays as
    // built.
    const Case cases[] = {
        {"register loads are stepped over whole", Bytes(registerLoads).Append(DirectTriangle()), false,
         DisplayListResult::Complete, 1},
        {"padding after the last draw", padded, false, DisplayListResult::Complete, 1},
        {"a draw of no vertices draws nothing", empty, false, DisplayListResult::Complete, 0},
        {"an unknown opcode stops the list", unknownBetween, false, DisplayListResult::UnknownOpcode, 1},
        {"vertices past the end", shortVertices, false, DisplayListResult::Truncated, 0},
        {"a count cut off", shortCount, false, DisplayListResult::Truncated, 0},
        {"an XF payload past the end", shortXf, false, DisplayListResult::Truncated, 0},
        {"an XF count of 65536 words", xfHugeCount, false, DisplayListResult::Truncated, 0},
        {"a CP load cut off", shortCp, false, DisplayListResult::Truncated, 0},
        {"an index past its array", goodThenBadIndex, true, DisplayListResult::IndexOutOfRange, 1},
    };
    for (const Case& c : cases) {
        gfx::ClearLog();
        gfx::ClearVertexDescription();
        gfx::SetVertexDescription(Attribute::Position, c.indexed ? InputType::Index8 : InputType::Direct);
        gfx::SetVertexDescription(Attribute::Colour0, InputType::Direct);
        // Set for every case, though only the indexed one reads from it.
        gfx::SetArray(Attribute::Position, positions, 12, sizeof positions);
        EXPECT_EQ(Call(c.list), c.result) << c.name;
        EXPECT_EQ(gfx::GetLogged(gfx::Op::Draw).size(), c.draws) << c.name;
        // The call is logged even when the list fails, with the draws made before the fault and
        // the result after the size.
        const std::vector<gfx::Command> entries = gfx::GetLogged(gfx::Op::CallDisplayList);
        ASSERT_EQ(entries.size(), 1u) << c.name;
        EXPECT_EQ(entries[0].i[1], static_cast<int32_t>(c.draws)) << c.name;
        EXPECT_EQ(entries[0].i[2], static_cast<int32_t>(c.result)) << c.name;
    }
}

TEST_F(DisplayLists, AnArrayElementMustLieWhollyInsideTheArray) {
    // Two elements of 12 bytes at stride 12, but the array is declared 23 bytes long: element 1 ends past it.
    static const uint8_t positions[24] = {};
    // Element 0 ends at byte 12 and passes; element 1 starts inside the array at 12 but would end
    // at 24, beyond 23. Checking only the start would let it through.
    gfx::SetArray(Attribute::Position, positions, 12, 23);
    gfx::ClearVertexDescription();
    gfx::SetVertexDescription(Attribute::Position, InputType::Index16);
    Bytes first;
    // The second 16-bit value is the index; with colour left out of the description it is the
    // whole vertex.
    first.U8(gfx::kDlDrawPoints).U16(1).U16(0);
    Bytes second;
    second.U8(gfx::kDlDrawPoints).U16(1).U16(1);
    EXPECT_EQ(Call(first), DisplayListResult::Complete);
    EXPECT_EQ(Call(second), DisplayListResult::IndexOutOfRange);

    // An indexed attribute without any array reads nothing.
    gfx::SetArray(Attribute::Position, nullptr, 12, 1000);
    // The same list succeeded above, so the null array alone makes the difference; the declared
    // size of 1000 does not help.
    EXPECT_EQ(Call(first), DisplayListResult::IndexOutOfRange);
    // The log is not cleared between the three calls, so this one draw is the first call's.
    EXPECT_EQ(gfx::GetLogged(gfx::Op::Draw).size(), 1u);
}

TEST_F(DisplayLists, AFormatThatCannotHoldTheAttributeStopsTheList) {
    // Colour 0 declared as floats: no colour is stored that way.
    gfx::SetVertexAttributeFormat(0, Attribute::Colour0, ComponentCount::Rgba, ComponentType::F32, 0);
    // The bad pairing is reported when a draw uses the format, as the result of the call.
    EXPECT_EQ(Call(DirectTriangle()), DisplayListResult::BadFormat);
    // Positions declared as colours.
    gfx::SetVertexAttributeFormat(1, Attribute::Position, ComponentCount::Rgba, ComponentType::Rgba8, 0);
    gfx::SetVertexAttributeFormat(1, Attribute::Colour0, ComponentCount::Rgba, ComponentType::Rgba8, 0);
    Bytes list;
    // Eight bytes are enough for two 4-byte attributes, so the list is not short and the position
    // format is the only thing wrong with it.
    list.U8(gfx::kDlDrawPoints | 1).U16(1).U32(0).U32(0);
    EXPECT_EQ(Call(list), DisplayListResult::BadFormat);
    EXPECT_TRUE(gfx::GetLogged(gfx::Op::Draw).empty());
}

}  // namespace graphics_display_list_test_scope
}  // namespace
