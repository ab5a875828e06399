#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "data/config_builder.h"
#include "data/table_copy.h"
#include "platform/db/catalog.h"
#include "platform/db/database.h"
#include "platform/ui/prompts.h"
#include "sheets/sheet_ctrl.h"
#include "test_support.h"

// A report file without cases, its tables made from the templates of `main`.
inline std::unique_ptr<TDatabase> EmptyReportFile(TDatabase& main, const QString& path) {
    std::unique_ptr<TDatabase> rec = TDatabase::Create(path);
    for (const QString& t : TCatalog(main).Tables())
        if (t.startsWith("to"))
            CopyTable(main, *rec, t, true, "1<>1");
    return rec;
}

// The shipped configuration and an empty report file of one case made from its templates,
// with the engine alone: nothing is shown.
class EngineFixture : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        Config = new TTempFolder;
        BuildConfigDatabase(SourceDir() + "/config", Config->Path("Filora.MDB"));
    }
    static void TearDownTestSuite() {
        delete Config;
        Config = nullptr;
    }

    void SetUp() override {
        Main = TDatabase::Open(Config->Path("Filora.MDB"));
        Rec = EmptyReportFile(*Main, Temp.Path("case.mdb"));
        Rec->Execute("insert into toRec (RecID, BizID) values (1, 101)");
        Rec->Execute("insert into toRec (RecID, BizID) values (2, 101)");
    }
    void TearDown() override { Ctrl.reset(); }

    TInSheetCtrl& Load(int biz, int recID = 1, int expected = kLoadOk) {
        Ctrl = std::make_unique<TInSheetCtrl>(*Main, *Rec);
        Ctrl->BizID = biz;
        Ctrl->RecItem = {recID, biz, biz, 4095};
        AttachView();
        EXPECT_EQ(Ctrl->Load(), expected);
        return *Ctrl;
    }
    // Shows the sheets somewhere before they are loaded; nowhere here.
    virtual void AttachView() {}

    TInSheet* SheetOf(int id) {
        const int i = Ctrl->IndexOfSheetID(id);
        return i < 0 ? nullptr : Ctrl->Sheet(i);
    }
    TInSheet* Show(int id) {
        const int i = Ctrl->IndexOfSheetID(id);
        Ctrl->SetCurrentSheet(i);
        return Ctrl->Sheet(i);
    }
    TSheetData* DataOf(const QString& phy) {
        const int i = Ctrl->IndexOfDataUpper(phy);
        return i < 0 ? nullptr : Ctrl->Data(i);
    }

    static inline TTempFolder* Config = nullptr;
    TTempFolder Temp;
    TScopedPrompts Prompts;
    std::unique_ptr<TDatabase> Main, Rec;
    std::unique_ptr<TInSheetCtrl> Ctrl;
};
