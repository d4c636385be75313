// Update packages as a client receives them: unpacked and delivered (to no entity: the unpacking and
// its bounds are what is under test).
#include <cstdint>
#include <vector>

#include "engine/net/Tavik_NetMsg_System.h"
#include "fuzz/FuzzSupport.h"
#include "tools/lib/UpdatePackageWriter.h"

fuzz::Seeds fuzz::MakeSeeds() {
    Seeds seeds;
    tools::UpdatePackageWriter one;
    one.Entry(1000, 0x8000).AllFields({tools::Word(1), tools::Float(2.0f)}).PreviousIdle(false);
    seeds.push_back(one.Package());
    tools::UpdatePackageWriter two;
    two.TimeEntry(16).Entry(5, 0x8001, 90).Field(0, {tools::Byte(7)}).EndOfFields().PreviousIdle(true);
    seeds.push_back(two.Package());
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFF) {
        return 0;
    }
    std::vector<uint8_t> package(data, data + size);
    Tavik_NetMsg_System::ProcessSlaveUpdatePackage(package.data(), static_cast<uint16_t>(size), 1.0f);
    return 0;
}
