// The main of test programs that make widgets: one application for all their tests.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/widgets/widget_prompts.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    UseWidgetPrompts();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
