// The host header's defaults, from C and from C++.
#include <gtest/gtest.h>

#include <cstring>

#include "host/velmora2.h"

extern "C" void DefaultsFromC(InitValues* init, QuickParam* quick);

namespace {

void ExpectDefaults(const InitValues& v) {
    EXPECT_EQ(v.UseText, 0);
    EXPECT_EQ(v.Text, nullptr);
    EXPECT_EQ(v.UseFont, 0);
    EXPECT_EQ(v.FontName, nullptr);
    EXPECT_EQ(v.UseColor, 0);
    EXPECT_EQ(v.Color, 0xFFFFFFu);
    EXPECT_EQ(v.UseAlignment, 0);
    EXPECT_EQ(v.Alignment, 1);
}

}  // namespace

TEST(HostHeader, InitialisersGiveTheDefaultsFromCAndCpp) {
    for (bool fromC : {true, false}) {
        InitValues init;
        QuickParam quick;
        std::memset(&init, 0xA5, sizeof init);  // whatever the host's memory held
        std::memset(&quick, 0xA5, sizeof quick);
        if (fromC) {
            DefaultsFromC(&init, &quick);
        } else {
            VmDefaultInitValues(&init);
            VmDefaultQuickParam(&quick);
        }
        SCOPED_TRACE(fromC ? "C" : "C++");
        ExpectDefaults(init);
        ExpectDefaults(quick.Init);
        // Everything after the head is 0: no edge or shadow extras, no default box, no result.
        QuickParam zero;
        std::memset(&zero, 0, sizeof zero);
        EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(&quick) + sizeof quick.Init,
                              reinterpret_cast<const char*>(&zero) + sizeof zero.Init, sizeof quick - sizeof quick.Init),
                  0);
    }
}
