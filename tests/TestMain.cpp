#include <gtest/gtest.h>

#include "MesaModules.h"

int main(int argc, char** argv)
{
    PinMesaModules();
    testing::InitGoogleTest(&argc, argv);
    // Death tests fork; "threadsafe" re-runs the binary, which SDL's state survives.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return RUN_ALL_TESTS();
}
