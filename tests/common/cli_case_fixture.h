#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include "test_support.h"

// A report file of the sample's business 101 made through filora-cli as an administrator makes
// one, in a program folder of its own, with parcels added by name.
class CliCaseFixture : public ::testing::Test {
  protected:
    void MakeCase(const QStringList& parcels) {
        ASSERT_TRUE(QFile::copy(BinDir() + "/Filora.MDB", Temp.Path("Filora.MDB")));
        const TProgramRun made =
            RunCli({"new", "--home", Temp.Path(), "--biz", "101", "--name", "case"});
        ASSERT_EQ(made.Code, 0) << made.Err.toStdString();
        Report = made.Out.trimmed();
        for (const QString& name : parcels) {
            const TProgramRun added =
                RunCli({"groups", Report, "--home", Temp.Path(), "--add", "11", "--name", name});
            ASSERT_EQ(added.Code, 0) << added.Err.toStdString();
        }
    }
    // Runs a statement on the report file; what it printed.
    QString Sql(const QString& statement) {
        const TProgramRun run = RunCli({"sql", Report, statement});
        EXPECT_EQ(run.Code, 0) << run.Err.toStdString();
        return run.Out;
    }

    TTempFolder Temp;
    QString Report;
};
