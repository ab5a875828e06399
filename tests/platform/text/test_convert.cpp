/*
 * Checks VarToInt: null and empty give 0, halves round to even, text is trimmed, true gives -1,
 * and non-numeric text, an empty string, a value beyond int range and a date all throw
 * EConvertError carrying one fixed message.
 */
#include <gtest/gtest.h>

#include <QDateTime>

#include "platform/text/convert.h"

namespace {

TEST(Convert, VarToInt) {
    EXPECT_EQ(VarToInt(QVariant()), 0);
    EXPECT_EQ(VarToInt(QVariant::fromValue(nullptr)), 0);
    EXPECT_EQ(VarToInt(QVariant(42)), 42);
    EXPECT_EQ(VarToInt(QVariant(2.5)), 2);  // half to even, as OLE variants convert
    EXPECT_EQ(VarToInt(QVariant(3.5)), 4);
    EXPECT_EQ(VarToInt(QVariant(QString(" 17 "))), 17);
    EXPECT_EQ(VarToInt(QVariant(true)), -1);
    for (const QVariant& bad : {QVariant(QString("abc")), QVariant(QString()), QVariant(1e12),
                                QVariant(QDateTime::currentDateTime())}) {
        try {
            VarToInt(bad);
            ADD_FAILURE() << "converted " << bad.toString().toStdString();
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), "不能将OleVariant转换成Integer");
        }
    }
}

}  // namespace
