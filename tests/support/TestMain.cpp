#include "server/StandIn.h"

#include <QApplication>
#include <gtest/gtest.h>

// Every test program runs with a real application object on the offscreen platform.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Sessions on an SQLite stand-in need its server functions.
    korva::standin::install();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
